/*
 * Turns a filter text into a tree of nodes in three steps. tokenize splits the text, and Parser
 * builds the tree, with or binding looser than and, and and looser than not. The tree is then
 * either tested against one row through a lookup (matches) or written as an SQL condition with
 * bound values (toSql). Both walk the same nodes, so a filter selects the same rows in memory and
 * in a query. A blank text gives an expression with no root, which matches every row and writes no
 * SQL; a bad text, or a field the row or table lacks, throws DbError.
 */
#include "datasets/filter_expression.h"

#include "connection/db_error.h"
#include "connection/sql_text.h"

#include <QRegularExpression>
#include <vector>

namespace core {

// One node of the tree: And and Or use left and right, Not uses left only, and the leaf kinds use
// field with op, value, negate or like as their kind needs.
struct FilterExpression::Node {
    enum Kind { And, Or, Not, Compare, Like, IsNull } kind = Compare;
    std::unique_ptr<Node> left, right;
    QString field;
    QString op;          // =, <>, <, >, <=, >=
    QVariant value;      // null variant means NULL
    bool negate = false; // IS NOT NULL, NOT LIKE
    // Null for a LIKE against null, which evaluate() then treats as selecting no row.
    std::shared_ptr<LikePattern> like;  // the LIKE pattern, made once
};

namespace {


// One token of a filter text; text holds a string's contents without its quotes and a bracketed
// field's name without its brackets.
struct Token {
    enum Type { Ident, String, Number, Op, LParen, RParen, End } type = End;
    QString text;
};

// Splits the text left to right and always ends with an End token, so the parser can peek past the
// last real token without a range check. Either quote delimits a string, and a doubled quote
// inside stands for one, so 'it''s' gives it's. Operators take at most two characters: <>, <= and
// >= pair up, while => gives = then >. A minus or dot starts a number only when a digit follows,
// so -3 and .5 are numbers. Any other character throws.
std::vector<Token> tokenize(const QString& s) {
    std::vector<Token> out;
    int i = 0;
    const int n = s.size();
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) { ++i; continue; }
        if (c == '(') { out.push_back({Token::LParen, "("}); ++i; continue; }
        if (c == ')') { out.push_back({Token::RParen, ")"}); ++i; continue; }
        if (c == '\'' || c == '"') {
            const QChar q = c;
            QString text;
            ++i;
            bool closed = false;
            while (i < n) {
                if (s[i] == q) {
                    if (i + 1 < n && s[i + 1] == q) { text += q; i += 2; continue; }
                    closed = true; ++i; break;
                }
                text += s[i++];
            }
            if (!closed) throw DbError(QStringLiteral("Unterminated text in filter: %1").arg(s));
            out.push_back({Token::String, text});
            continue;
        }
        if (c == '<' || c == '>' || c == '=') {
            QString op(c);
            if (i + 1 < n && ((c == '<' && (s[i + 1] == '>' || s[i + 1] == '=')) || (c == '>' && s[i + 1] == '='))) {
                op += s[i + 1];
                ++i;
            }
            ++i;
            out.push_back({Token::Op, op});
            continue;
        }
        if (c.isDigit() || ((c == '-' || c == '.') && i + 1 < n && s[i + 1].isDigit())) {
            int j = i + 1;
            while (j < n && (s[j].isDigit() || s[j] == '.')) ++j;
            out.push_back({Token::Number, s.mid(i, j - i)});
            i = j;
            continue;
        }
        if (c.isLetter() || c == '_' || c == '[') {
            // A bracketed name runs to the first ] and may hold spaces; an unclosed bracket
            // throws.
            if (c == '[') {
                const int j = s.indexOf(']', i);
                if (j < 0) throw DbError(QStringLiteral("Unterminated field name in filter: %1").arg(s));
                out.push_back({Token::Ident, s.mid(i + 1, j - i - 1)});
                i = j + 1;
                continue;
            }
            // A bare word is letters, digits and underscores; and, or, not, like, is and null are
            // Ident tokens too and are told apart only by the parser.
            int j = i + 1;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == '_')) ++j;
            out.push_back({Token::Ident, s.mid(i, j - i)});
            i = j;
            continue;
        }
        throw DbError(QStringLiteral("Unexpected character '%1' in filter: %2").arg(c).arg(s));
    }
    out.push_back({Token::End, {}});
    return out;
}

// Recursive descent over the tokens with pos_ as its only moving state; each method consumes what
// it recognises and leaves pos_ on the first token it does not. text_ is kept only to quote the
// whole filter in errors.
class Parser {
public:
    Parser(std::vector<Token> tokens, const QString& text) : t_(std::move(tokens)), text_(text) {}

    // Any token left after a complete expression, such as the b in a = 1 b, makes the whole text
    // invalid.
    std::unique_ptr<FilterExpression::Node> parseAll() {
        auto node = parseOr();
        if (peek().type != Token::End) fail();
        return node;
    }

private:
    using Node = FilterExpression::Node;

    const Token& peek() const { return t_[pos_]; }
    Token take() { return t_[pos_++]; }
    // A quoted text never counts as a keyword, because its token is a String, not an Ident.
    bool keyword(const char* word) const {
        return peek().type == Token::Ident && peek().text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    [[noreturn]] void fail() const { throw DbError(QStringLiteral("Invalid filter: %1").arg(text_)); }

    // Loops rather than recursing on the right, so a or b or c groups as (a or b) or c; each
    // operand is a whole and-chain, which makes and bind tighter.
    std::unique_ptr<Node> parseOr() {
        auto left = parseAnd();
        while (keyword("or")) {
            take();
            auto n = std::make_unique<Node>();
            n->kind = Node::Or;
            n->left = std::move(left);
            n->right = parseAnd();
            left = std::move(n);
        }
        return left;
    }
    std::unique_ptr<Node> parseAnd() {
        auto left = parseNot();
        while (keyword("and")) {
            take();
            auto n = std::make_unique<Node>();
            n->kind = Node::And;
            n->left = std::move(left);
            n->right = parseNot();
            left = std::move(n);
        }
        return left;
    }
    // Recurses on itself, so not not a = 1 is allowed; not binds tighter than and, so not a = 1
    // and b = 2 negates only the first comparison.
    std::unique_ptr<Node> parseNot() {
        if (keyword("not")) {
            take();
            auto n = std::make_unique<Node>();
            n->kind = Node::Not;
            n->left = parseNot();
            return n;
        }
        return parsePrimary();
    }
    // Strings stay text, numbers become doubles, and the bare word null gives an invalid QVariant
    // that the rest of the code reads as NULL; any other token throws.
    QVariant parseValue() {
        const Token tok = take();
        switch (tok.type) {
        case Token::String: return tok.text;
        case Token::Number: return tok.text.toDouble();
        case Token::Ident:
            if (tok.text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0) return QVariant();
            fail();
        default: fail();
        }
    }
    // A leaf always starts with a field name, followed by is [not] null, [not] like and a value,
    // or an operator and a value; a value on the left, as in 1 = a, throws.
    std::unique_ptr<Node> parsePrimary() {
        if (peek().type == Token::LParen) {
            take();
            auto n = parseOr();
            if (take().type != Token::RParen) fail();
            return n;
        }
        if (peek().type != Token::Ident) fail();
        auto n = std::make_unique<Node>();
        n->field = take().text;
        if (keyword("is")) {
            take();
            n->kind = Node::IsNull;
            if (keyword("not")) { take(); n->negate = true; }
            if (!keyword("null")) fail();
            take();
            return n;
        }
        // A not after the field belongs to the leaf and sets negate instead of building a Not
        // node; it must be followed by like.
        if (keyword("not")) {
            take();
            n->negate = true;
            if (!keyword("like")) fail();
        }
        if (keyword("like")) {
            take();
            n->kind = Node::Like;
            n->value = parseValue();
            // The pattern is built once here and reused for every row that evaluate() tests.
            if (!isNullValue(n->value)) n->like = std::make_shared<LikePattern>(n->value.toString());
            return n;
        }
        if (peek().type != Token::Op) fail();
        n->kind = Node::Compare;
        n->op = take().text;
        n->value = parseValue();
        return n;
    }

    std::vector<Token> t_;
    QString text_;
    size_t pos_ = 0;
};

// And and Or short-circuit, so a field on the right is only looked up, and only reported unknown,
// when the left side does not settle the result.
bool evaluate(const FilterExpression::Node& n, const FilterExpression::FieldLookup& lookup) {
    using Node = FilterExpression::Node;
    switch (n.kind) {
    case Node::And: return evaluate(*n.left, lookup) && evaluate(*n.right, lookup);
    case Node::Or: return evaluate(*n.left, lookup) || evaluate(*n.right, lookup);
    case Node::Not: return !evaluate(*n.left, lookup);
    default: break;
    }
    bool known = false;
    const QVariant v = lookup(n.field, &known);
    // Checked per row: a filter naming an unknown field parses and only throws when a row is
    // tested.
    if (!known) throw DbError(QStringLiteral("Unknown field in filter: %1").arg(n.field));
    switch (n.kind) {
    // Comparing with negate flips the test, so is not null is true exactly when the value is not
    // null.
    case Node::IsNull: return isNullValue(v) != n.negate;
    case Node::Like: return n.like && filterLike(v, *n.like, n.negate);
    case Node::Compare:
        if (isNullValue(n.value)) {
            // "field = null" selects the rows whose field holds no value.
            const bool null = isNullValue(v);
            if (n.op == "=") return null;
            if (n.op == "<>") return !null;
            // Any other operator against null, such as a < null, selects no row.
            return false;
        }
        return filterCompare(v, n.op, n.value);
    default: return false;
    }
}

// Every condition is true or false, never NULL, so that NOT works as in evaluate().
QString toSqlNode(const FilterExpression::Node& n, const std::function<QString(const QString&)>& fieldName, QVariantList* binds) {
    using Node = FilterExpression::Node;
    // Each node kind is written as the same test evaluate() applies to it, and every value goes
    // into binds, never into the text.
    if (n.kind == Node::And || n.kind == Node::Or) {
        // The left side's values are bound first: one statement each, in order.
        const QString left = toSqlNode(*n.left, fieldName, binds);
        const QString right = toSqlNode(*n.right, fieldName, binds);
        return '(' + left + (n.kind == Node::And ? QStringLiteral(" AND ") : QStringLiteral(" OR ")) + right + ')';
    }
    if (n.kind == Node::Not) return QStringLiteral("NOT ") + toSqlNode(*n.left, fieldName, binds);
    const QString name = fieldName(n.field);
    // An empty name means the table lacks the field; unlike evaluate(), this throws as soon as the
    // SQL is written, whatever the rows.
    if (name.isEmpty()) throw DbError(QStringLiteral("Unknown field in filter: %1").arg(n.field));
    // The column name is quoted into the text, because a placeholder cannot stand for a column.
    const QString f = quoteIdent(name);
    switch (n.kind) {
    case Node::IsNull: return QStringLiteral("(%1 IS %2NULL)").arg(f, n.negate ? QStringLiteral("NOT ") : QString());
    case Node::Like:
        // LIKE against null writes a constant false and binds nothing, as evaluate() returns false
        // without a pattern.
        if (isNullValue(n.value)) return QStringLiteral("0");
        *binds << n.value.toString();
        // negate travels as a literal 1 or 0 argument, so the same function serves like and not
        // like.
        return QStringLiteral("filter_like(%1, ?, %2)").arg(f).arg(n.negate ? 1 : 0);
    case Node::Compare: {
        if (isNullValue(n.value)) {
            // Against null, = and <> become IS NULL and IS NOT NULL with nothing bound, and any
            // other operator writes constant false, as in evaluate().
            if (n.op == "=") return QStringLiteral("(%1 IS NULL)").arg(f);
            if (n.op == "<>") return QStringLiteral("(%1 IS NOT NULL)").arg(f);
            return QStringLiteral("0");
        }
        *binds << n.value;
        // The operator is one of the parser's own: never user text.
        return QStringLiteral("filter_compare(%1, '%2', ?)").arg(f, n.op);
    }
    default: return QStringLiteral("0");
    }
}

}  // namespace

// An expression with no root writes an empty text and adds nothing to binds.
QString FilterExpression::toSql(const std::function<QString(const QString&)>& fieldName, QVariantList* binds) const {
    return root_ ? toSqlNode(*root_, fieldName, binds) : QString();
}

FilterExpression::FilterExpression() = default;
FilterExpression::~FilterExpression() = default;
FilterExpression::FilterExpression(FilterExpression&&) noexcept = default;
FilterExpression& FilterExpression::operator=(FilterExpression&&) noexcept = default;

// A text of spaces only skips the tokenizer and gives the empty expression; any other text must
// parse completely or throws.
FilterExpression FilterExpression::parse(const QString& text) {
    FilterExpression e;
    if (text.trimmed().isEmpty()) return e;
    Parser p(tokenize(text), text);
    e.root_ = p.parseAll();
    return e;
}

bool FilterExpression::isEmpty() const { return !root_; }

// With no root every row matches and the lookup is never called.
bool FilterExpression::matches(const FieldLookup& lookup) const {
    return !root_ || evaluate(*root_, lookup);
}

}  // namespace core
