// Locate in the windowed rows: the first row, in the list's order, whose fields match.
#include "connection/database.h"
#include "datasets/window_rows.h"

#include <QSqlQuery>
#include <algorithm>

namespace core {

namespace {

QString escapeLike(const QString& text) {
    QString out;
    for (const QChar c : text) {
        if (c == '\\' || c == '%' || c == '_') out += '\\';
        out += c;
    }
    return out;
}

// The letters other than ASCII ones that fold to an ASCII letter as Qt folds case
// (the Kelvin sign to k, the long s to s).
const std::vector<char32_t>& nonAsciiFoldingTo(char32_t asciiFolded) {
    static const std::vector<std::vector<char32_t>> table = [] {
        std::vector<std::vector<char32_t>> t(0x80);
        for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
            if (c >= 0xD800 && c < 0xE000) continue;
            const char32_t f = QChar::toCaseFolded(c);
            if (f < 0x80) t[f].push_back(c);
        }
        return t;
    }();
    static const std::vector<char32_t> none;
    return asciiFolded < 0x80 ? table[asciiFolded] : none;
}

}  // namespace

// Rows of the table in a range of one of its indexes, counted up to limit (the query's
// condition aside: the count passes over no more than limit entries of the index).
int WindowRows::countInRange(const Cond& range, int limit) const {
    CachedQuery q(db(), QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1 WHERE %2 LIMIT ?)").arg(quoteIdent(table_), range.sql));
    q.exec(QVariantList(range.binds) << limit);
    return q->next() ? q->value(0).toInt() : 0;
}

// The first row in the order that meets the condition, among the few rows of an index
// range: those are read first, through the index, and then ordered.
std::optional<DataRow> WindowRows::firstInRange(const Cond& range, const Cond& extra) const {
    const QString table = quoteIdent(table_);
    const QString text = QStringLiteral("SELECT %1.rowid AS %2, %1.* FROM (SELECT rowid AS r FROM %1 WHERE %3) AS few CROSS JOIN %1 "
                                        "ON %1.rowid = few.r%4%5 LIMIT 1")
                             .arg(table, rowIdColumn(), range.sql, where(extra.sql), order(false, table + QStringLiteral(".rowid")));
    CachedQuery q(db(), text);
    q.exec(range.binds + queryValues() + extra.binds);
    if (!q->next()) return std::nullopt;
    return readRow(q.query());
}

// locate_match decides, as locateMatches does for a static data set; conditions the
// log's indexes serve narrow the rows first. SQLite's LIKE and NOCASE fold ASCII letters
// only, which a case-free search cannot rest on alone: a text that holds one of the few
// other letters folding to an ASCII letter (the Kelvin sign, the long s) is found by a
// range of its own.
std::optional<DataRow> WindowRows::findFirst(const QStringList& fields, const QVariantList& values, bool partial,
                                             bool caseless) {
    QStringList match, narrow, others;
    QVariantList matchBinds, narrowBinds, otherBinds;
    for (int k = 0; k < fields.size(); ++k) {
        const QString c = quoteIdent(fields[k]);
        const QString want = isNullValue(values[k]) ? QString() : values[k].toString();
        if (want.isEmpty()) {
            if (!partial) match << QStringLiteral("(%1 IS NULL OR %1 = '')").arg(c);
            continue;
        }
        if (!caseless && partial) {
            match << QStringLiteral("%1 LIKE ? ESCAPE '\\'").arg(c);
            matchBinds << escapeLike(want) + '%';
        } else if (!caseless) {
            match << QStringLiteral("%1 = ? COLLATE NOCASE").arg(c);
            matchBinds << want;
        } else {
            QString ascii;
            for (const char32_t w : want.toUcs4()) {
                if (w >= 0x80) break;
                for (const char32_t other : nonAsciiFoldingTo(QChar::toCaseFolded(w))) {
                    const char32_t next = other + 1 == 0xD800 ? 0xE000 : other + 1;
                    others << QStringLiteral("(%1 >= ? AND %1 < ?)").arg(c);
                    otherBinds << ascii + QString::fromUcs4(&other, 1) << ascii + QString::fromUcs4(&next, 1);
                }
                ascii += QChar(w);
            }
            if (!ascii.isEmpty()) {
                narrow << QStringLiteral("%1 LIKE ? ESCAPE '\\'").arg(c);
                narrowBinds << escapeLike(ascii) + '%';
            }
        }
        match << QStringLiteral("locate_match(%1, ?, %2, %3)").arg(c).arg(partial ? 1 : 0).arg(caseless ? 1 : 0);
        matchBinds << want;
    }
    const QString matched = joinAnd(match);
    const auto with = [&matched](const QStringList& more) {
        if (more.isEmpty()) return matched;
        return matched.isEmpty() ? joinAnd(more) : matched + QStringLiteral(" AND ") + joinAnd(more);
    };
    // The first match among the rows of a range of the field's index (a typed call's
    // beginning): where the range holds few rows, they are read through that index and
    // ordered; else the list is passed in its order, where matches come early.
    const auto firstOf = [&](const QString& range, const QVariantList& rangeBinds) -> std::optional<DataRow> {
        constexpr int kFewRows = 200;
        const int inRange = countInRange({range, rangeBinds}, kFewRows);
        if (inRange == 0) return std::nullopt;
        if (inRange < kFewRows) return firstInRange({range, rangeBinds}, {matched, matchBinds});
        std::vector<DataRow> rows = select({with({range}), matchBinds + rangeBinds}, 1, 0, false);
        if (rows.empty()) return std::nullopt;
        return std::move(rows.front());
    };
    std::optional<DataRow> found;
    if (narrow.size() == 1 && !matched.isEmpty()) {
        found = firstOf(narrow.front(), narrowBinds);
    } else {
        std::vector<DataRow> rows = select({with(narrow), matchBinds + narrowBinds}, 1, 0, false);
        if (!rows.empty()) found = std::move(rows.front());
    }
    if (!others.isEmpty()) {
        // The rows the narrowing leaves out (rarely any): the first of them, where it comes
        // before the row found.
        const QString other = '(' + others.join(QStringLiteral(" OR ")) + ')';
        std::optional<DataRow> alt;
        if (narrow.size() == 1 && !matched.isEmpty()) {
            alt = firstOf(other, otherBinds);
        } else {
            std::vector<DataRow> rows = select({with({other}), matchBinds + otherBinds}, 1, 0, false);
            if (!rows.empty()) alt = std::move(rows.front());
        }
        if (alt && (!found || positionOf(*alt) < positionOf(*found))) found = std::move(alt);
    }
    return found;
}

}  // namespace core
