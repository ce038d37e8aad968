/*
 * Decides whether a query is a plain SELECT * over one table that a windowed view can page, and
 * takes out its table, WHERE text and ORDER BY fields. tokenize splits the SQL into tokens that
 * keep their places in the text, dropping comments, and Reader walks them clause by clause,
 * cutting clause text from the original SQL. notPageable holds only the first reason found. The
 * table is kept when the refusal comes after the table name, except for grouping and compound
 * queries, which clear it. ofTable gives the shape of a bare table.
 */
#include "datasets/query_shape.h"

#include "connection/sql_text.h"

#include <optional>
#include <vector>

namespace core {

namespace {

// One piece of SQL text: a bare word (a keyword or a name), a quoted name, a text or
// number literal, a placeholder, or one character of punctuation.
struct Token {
    // Word covers keywords and bare names alike; start and end are offsets in the SQL, so clauses
    // can be cut from the text as written.
    enum Kind { Word, Name, Literal, Placeholder, Symbol } kind = Symbol;
    QString text;  // a quoted name without its quotes
    qsizetype start = 0;
    qsizetype end = 0;
};

// Any character above ASCII starts a word, so names in other scripts read as words; $ may continue
// a word but not start one, since a leading $ begins a placeholder.
bool isWordStart(QChar c) { return c.isLetter() || c == QLatin1Char('_') || c.unicode() >= 0x80; }
bool isWordPart(QChar c) { return isWordStart(c) || c.isDigit() || c == QLatin1Char('$'); }

// The text's tokens, comments left out; nothing when a quote or a comment is not closed.
std::optional<std::vector<Token>> tokenize(const QString& sql) {
    std::vector<Token> out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // The end of a quoted run that starts at i (a doubled closing quote stays inside);
    // -1 when it is not closed.
    const auto closing = [&](qsizetype from, QChar close) -> qsizetype {
        for (qsizetype k = from + 1; k < n; ++k) {
            if (sql[k] != close) continue;
            // A ] is never doubled: the first one closes the bracket.
            if (close != QLatin1Char(']') && k + 1 < n && sql[k + 1] == close) {
                ++k;
                continue;
            }
            return k + 1;
        }
        return -1;
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // A -- comment runs to the end of the line or of the text and needs no closing.
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n')) ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype close = sql.indexOf(QLatin1String("*/"), i + 2);
            if (close < 0) return std::nullopt;
            i = close + 2;
            continue;
        }
        Token t;
        t.start = i;
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            const qsizetype end = closing(i, close);
            if (end < 0) return std::nullopt;
            t.kind = Token::Name;
            t.text = sql.mid(i + 1, end - i - 2);
            // Doubled quotes inside a quoted name are undone, so "a""b" gives a"b; a bracketed
            // name is taken as written.
            if (close != QLatin1Char(']')) t.text.replace(QString(2, close), QString(close));
            i = end;
        } else if (c == QLatin1Char('\'')) {
            const qsizetype end = closing(i, c);
            if (end < 0) return std::nullopt;
            // A text literal's token text is its raw span, quotes included.
            t.kind = Token::Literal;
            i = end;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && sql[i + 1].isDigit())) {
            // A number runs on through letters, digits and dots, so 1e5 or 0x1F stays one token.
            t.kind = Token::Literal;
            while (i < n && (sql[i].isLetterOrNumber() || sql[i] == QLatin1Char('.'))) ++i;
        } else if (isWordStart(c)) {
            t.kind = Token::Word;
            while (i < n && isWordPart(sql[i])) ++i;
        } else if (c == QLatin1Char('?') || c == QLatin1Char(':') || c == QLatin1Char('@') || c == QLatin1Char('$')) {
            // ?, :name, @name and $name are each one placeholder token, the prefix and the word
            // after it together.
            t.kind = Token::Placeholder;
            ++i;
            while (i < n && isWordPart(sql[i])) ++i;
        } else {
            // Every other character, such as a comma, dot, parenthesis, semicolon or *, is a
            // one-character symbol.
            t.kind = Token::Symbol;
            ++i;
        }
        t.end = i;
        // Name tokens already hold their unquoted text; every other kind keeps its exact text.
        if (t.kind != Token::Name) t.text = sql.mid(t.start, t.end - t.start);
        out.push_back(std::move(t));
    }
    return out;
}

// The keywords that may follow a table's name in place of an alias.
bool endsTableName(const QString& word) {
    // A bare word in this list is never taken as a name, so in SELECT * FROM t WHERE ... the WHERE
    // is not read as an alias; quoting such a word makes it a name again.
    static const QStringList words = {
        QStringLiteral("where"),   QStringLiteral("group"),  QStringLiteral("having"),   QStringLiteral("window"),
        QStringLiteral("order"),   QStringLiteral("limit"),  QStringLiteral("union"),    QStringLiteral("intersect"),
        QStringLiteral("except"),  QStringLiteral("join"),   QStringLiteral("natural"),  QStringLiteral("left"),
        QStringLiteral("right"),   QStringLiteral("full"),   QStringLiteral("inner"),    QStringLiteral("cross"),
        QStringLiteral("outer"),   QStringLiteral("indexed"), QStringLiteral("not"),     QStringLiteral("on"),
        QStringLiteral("using"),   QStringLiteral("as"),
    };
    return words.contains(word, Qt::CaseInsensitive);
}

// Reads the tokens of one query in order into a QueryShape; sql_ is a reference, so the Reader
// must not outlive the text passed to it.
class Reader {
public:
    Reader(const QString& sql, std::vector<Token> tokens) : sql_(sql), tokens_(std::move(tokens)) {}

    // Only SELECT [ALL] * FROM name is accepted as a start. Refusals before the table name return
    // at once with no table; later ones are recorded and reading goes on, so where and orderBy are
    // still filled.
    QueryShape read() {
        QueryShape s;
        if (!isWord(0, "select")) return refused(s, "it is not a SELECT");
        size_t i = 1;
        if (isWord(i, "all")) ++i;
        if (isWord(i, "distinct")) return refused(s, "it selects distinct rows");
        if (!isSymbol(i, '*') || !isWord(i + 1, "from")) return refused(s, "it names its columns");
        i += 2;
        // A schema-qualified name such as main.t reads the schema as the table and then refuses on
        // the dot.
        if (!isName(i)) return refused(s, "it does not read one table");
        const Token& table = tokens_[i++];
        if (isSymbol(i, '.')) return refused(s, "it names the table's schema");
        bool alias = false;
        // AS is skipped; a name after the table, with or without AS, is an alias.
        if (isWord(i, "as")) ++i;
        if (isName(i)) {
            alias = true;
            ++i;
        }
        // A comma or a join word right after the table or its alias means more than one table.
        if (isSymbol(i, ',') || (i < tokens_.size() && tokens_[i].kind == Token::Word && isJoinWord(tokens_[i].text)))
            return refused(s, "it joins tables");
        s.table = table.text;
        s.tableAsWritten = sql_.mid(table.start, table.end - table.start);
        // Everything after the table name as written, alias and clauses included.
        s.afterTable = sql_.mid(table.end).trimmed();
        if (alias) refuse(s, "it gives the table another name");
        // INDEXED BY or NOT INDEXED is skipped up to the next clause.
        if (isWord(i, "indexed") || (isWord(i, "not") && isWord(i + 1, "indexed"))) {
            refuse(s, "it names an index");
            i = nextClause(i);
        }
        while (i < tokens_.size()) {
            if (isWord(i, "where")) {
                const size_t end = nextClause(i + 1);
                // The condition is cut up to the next clause outside parentheses, so a subquery's
                // own WHERE or ORDER BY stays inside it.
                s.where = text(i + 1, end);
                i = end;
            } else if (isWord(i, "group") || isWord(i, "having") || isWord(i, "window")) {
                // Unlike the other refusals after the table name, these clear the table, so the
                // shape names no table at all.
                s.table.clear();
                s.tableAsWritten.clear();
                return refused(s, "it groups rows");
            } else if (isWord(i, "union") || isWord(i, "intersect") || isWord(i, "except")) {
                s.table.clear();
                s.tableAsWritten.clear();
                return refused(s, "it joins the rows of several queries");
            } else if (isWord(i, "order") && isWord(i + 1, "by")) {
                i = readOrder(i + 2, s);
            } else if (isWord(i, "limit")) {
                refuse(s, "it has a LIMIT");
                i = nextClause(i + 1);
            } else if (isSymbol(i, ';') && i + 1 == tokens_.size()) {
                ++i;
            } else {
                // Anything else is refused and skipped to the next clause, so later clauses are
                // still read.
                refuse(s, "it cannot be read as a condition and an order");
                i = nextClause(i + 1);
            }
        }
        return s;
    }

private:
    static QueryShape refused(QueryShape s, const char* why) {
        refuse(s, why);
        return s;
    }
    // Only the first reason is kept; later calls leave it unchanged.
    static void refuse(QueryShape& s, const char* why) {
        if (s.notPageable.isEmpty()) s.notPageable = QString::fromLatin1(why);
    }
    static bool isJoinWord(const QString& w) {
        for (const char* j : {"join", "natural", "left", "right", "full", "inner", "cross", "outer"})
            if (w.compare(QLatin1String(j), Qt::CaseInsensitive) == 0) return true;
        return false;
    }
    bool isWord(size_t i, const char* word) const {
        return i < tokens_.size() && tokens_[i].kind == Token::Word && tokens_[i].text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(size_t i, char c) const {
        return i < tokens_.size() && tokens_[i].kind == Token::Symbol && tokens_[i].text == QLatin1Char(c);
    }
    // A table's or a column's name: quoted, or a bare word that is not a keyword of a clause.
    bool isName(size_t i) const {
        if (i >= tokens_.size()) return false;
        const Token& t = tokens_[i];
        return t.kind == Token::Name || (t.kind == Token::Word && !endsTableName(t.text));
    }
    // Join words are not clause starts here, since they are refused right after the table.
    bool startsClause(size_t i) const {
        if (isSymbol(i, ';')) return true;
        if (isWord(i, "order") && isWord(i + 1, "by")) return true;
        for (const char* w : {"where", "group", "having", "window", "limit", "union", "intersect", "except"})
            if (isWord(i, w)) return true;
        return false;
    }
    // The first token at or after i, outside brackets, that begins another clause.
    size_t nextClause(size_t i) const {
        // Returns tokens_.size() when no clause follows.
        int depth = 0;
        for (; i < tokens_.size(); ++i) {
            if (isSymbol(i, '(')) ++depth;
            else if (isSymbol(i, ')')) --depth;
            else if (depth == 0 && startsClause(i)) break;
        }
        return i;
    }
    QString text(size_t from, size_t to) const {
        // Cuts the original text from the first token's start to the last token's end, so spacing
        // and comments between them are kept.
        if (from >= to) return {};
        const qsizetype start = tokens_[from].start;
        return sql_.mid(start, tokens_[to - 1].end - start).trimmed();
    }
    // The terms of ORDER BY from i: each a field, ascending.
    size_t readOrder(size_t i, QueryShape& s) const {
        const size_t end = nextClause(i);
        size_t from = i;
        int depth = 0;
        // k runs one past the last term, so the last term is handled at end like a term ended by a
        // comma; commas inside parentheses do not split terms. For ORDER BY a, b ASC, orderBy gets
        // a then b; ORDER BY a DESC refuses.
        for (size_t k = i; k <= end; ++k) {
            if (k < end && isSymbol(k, '(')) ++depth;
            if (k < end && isSymbol(k, ')')) --depth;
            if (k < end && (depth > 0 || !isSymbol(k, ','))) continue;
            const size_t length = k - from;
            if (length == 0) {
                refuse(s, "it orders by nothing");
            } else if (isName(from) && (length == 1 || (length == 2 && isWord(from + 1, "asc")))) {
                s.orderBy << tokens_[from].text;
            } else if (isWord(k - 1, "desc")) {
                refuse(s, "it orders a field in descending order");
            } else if (length == 1 && tokens_[from].kind == Token::Literal) {
                refuse(s, "it orders by a column's place");
            } else {
                refuse(s, "it orders by an expression");
            }
            from = k + 1;
        }
        return end;
    }

    const QString& sql_;
    std::vector<Token> tokens_;
};

}  // namespace

QueryShape QueryShape::of(const QString& sql) {
    // An unclosed quote or comment refuses before any reading, leaving table, where and order
    // empty.
    std::optional<std::vector<Token>> tokens = tokenize(sql);
    if (!tokens) {
        QueryShape s;
        s.notPageable = QStringLiteral("a quote or a comment in it is not closed");
        return s;
    }
    return Reader(sql, std::move(*tokens)).read();
}

// table keeps the name as given, while tableAsWritten holds it quoted for SQL; nothing else is
// set.
QueryShape QueryShape::ofTable(const QString& table) {
    QueryShape s;
    s.table = table;
    s.tableAsWritten = quoteIdent(table);
    return s;
}

}  // namespace core
