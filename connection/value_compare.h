#pragma once
// The comparisons of the program's filters, of Locate and of its data sets' sort, over
// single values. The data sets run them in memory and the connection's SQL functions run
// them inside SQLite (sql_extensions.h), so that both select and order rows alike.
// Pure functions: any thread, no SQL, nothing thrown.
#include <QRegularExpression>
#include <QString>
#include <QVariant>

namespace core {

// A LIKE pattern ('*' or '%' any run, '?' or '_' one character), matched without regard
// to case; made once, matched against many texts.
class LikePattern {
public:
    explicit LikePattern(const QString& pattern);
    bool matches(const QString& text) const;

private:
    QRegularExpression re_;
};

// True when text matches a LIKE pattern, without regard to case.
bool likeMatch(const QString& text, const QString& pattern);

// The tests of one comparison of a filter, shared by matches() and the SQL functions, so
// that a filter selects the same rows in memory and in SQL. A null value never passes;
// a number literal compares as a number with a value that reads as one, and as a text
// otherwise; texts compare without regard to case (Unicode case folding).
bool filterCompare(const QVariant& value, const QString& op, const QVariant& literal);
bool filterLike(const QVariant& value, const LikePattern& pattern, bool negate);

// The order of the data sets' own sort: nulls first, numbers as numbers, texts without
// regard to case (Unicode case folding).
int sortCompare(const QVariant& a, const QVariant& b);

// A Locate's test of one field: the value equals the wanted text, or begins with it
// (partial), with or without regard to case; null and empty are alike.
bool locateMatches(const QVariant& value, const QString& wanted, bool partial, bool caseless);

}  // namespace core
