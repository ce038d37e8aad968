/*
 * Compares and matches QVariant values in SQL-like ways. LikePattern turns a wildcard pattern into
 * an anchored, case-insensitive regular expression. filterCompare and sortCompare choose between
 * numeric and case-insensitive text comparison. locateMatches tests a whole or prefix match. A
 * null value is never matched by filterCompare or filterLike, and sortCompare orders nulls first.
 */
#include "connection/value_compare.h"

#include "connection/sql_text.h"

#include <QRegularExpression>

namespace core {

// Both * and % match any run of characters, ? and _ match exactly one, and everything else is
// escaped. For example, "K%1?" becomes \AK.*1.\z, which must span the whole text, newlines
// included.
LikePattern::LikePattern(const QString& pattern) {
    QString rx;
    rx.reserve(pattern.size() * 2 + 4);
    rx += QLatin1String("\\A");
    for (const QChar c : pattern) {
        if (c == '*' || c == '%') rx += QLatin1String(".*");
        else if (c == '?' || c == '_') rx += QLatin1Char('.');
        else rx += QRegularExpression::escape(QString(c));
    }
    rx += QLatin1String("\\z");
    re_ = QRegularExpression(rx, QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // The pattern is compiled once here for repeated matching; likeMatch pays that cost again on
    // every call.
    re_.optimize();
}

bool LikePattern::matches(const QString& text) const { return re_.match(text).hasMatch(); }

bool likeMatch(const QString& text, const QString& pattern) { return LikePattern(pattern).matches(text); }

namespace {

// Numeric types and Bool convert directly. Anything else is parsed as trimmed text, so " 12 "
// gives 12 and true, while "12a" gives false.
bool toNumber(const QVariant& v, double* out) {
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong
        || v.typeId() == QMetaType::UInt || v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::Bool) {
        *out = v.toDouble();
        return true;
    }
    bool ok = false;
    *out = v.toString().trimmed().toDouble(&ok);
    return ok;
}

bool isNumberType(const QVariant& v) {
    const int t = v.typeId();
    return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double || t == QMetaType::UInt
        || t == QMetaType::ULongLong;
}

}  // namespace

// The comparison is numeric only when the literal is a Double and both sides convert. Value "10"
// against literal 9.0 is greater, but against an Int 9 it compares as text, so "10" sorts before
// "9".
bool filterCompare(const QVariant& value, const QString& op, const QVariant& literal) {
    if (isNullValue(value) || isNullValue(literal)) return false;
    int c = 0;
    double x = 0, y = 0;
    if (literal.typeId() == QMetaType::Double && toNumber(value, &x) && toNumber(literal, &y))
        c = x < y ? -1 : (x > y ? 1 : 0);
    else
        c = QString::compare(value.toString(), literal.toString(), Qt::CaseInsensitive);
    if (op == QLatin1String("=")) return c == 0;
    if (op == QLatin1String("<>")) return c != 0;
    if (op == QLatin1String("<")) return c < 0;
    if (op == QLatin1String(">")) return c > 0;
    if (op == QLatin1String("<=")) return c <= 0;
    // Any operator other than the five above is treated as >=.
    return c >= 0;
}

bool filterLike(const QVariant& value, const LikePattern& pattern, bool negate) {
    if (isNullValue(value)) return false;
    return pattern.matches(value.toString()) != negate;
}

// Unlike toNumber, Bool and numeric text are not treated as numbers here. Int 2 sorts before Int
// 10, but the texts "2" and "10" sort the other way.
int sortCompare(const QVariant& a, const QVariant& b) {
    const bool an = isNullValue(a), bn = isNullValue(b);
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
    if (isNumberType(a) && isNumberType(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
}

bool locateMatches(const QVariant& value, const QString& wanted, bool partial, bool caseless) {
    const QString have = isNullValue(value) ? QString() : value.toString();
    // With nothing wanted, a partial match always succeeds, while a whole match needs an empty or
    // null value.
    if (wanted.isEmpty()) return partial || have.isEmpty();  // Qt's null text starts with nothing
    const Qt::CaseSensitivity cs = caseless ? Qt::CaseInsensitive : Qt::CaseSensitive;
    return partial ? have.startsWith(wanted, cs) : have.compare(wanted, cs) == 0;
}

}  // namespace core
