#pragma once
// Parses and evaluates the filter texts that windows put on data sets:
// comparisons of a field with a quoted text, a number or null, LIKE patterns,
// joined with and/or/not and parentheses. Texts compare without regard to case.
#include <QRegularExpression>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace core {

class FilterExpression {
public:
    // Looks a field's value up by name; returns an invalid QVariant for an unknown field.
    using FieldLookup = std::function<QVariant(const QString& field, bool* known)>;

    FilterExpression();
    ~FilterExpression();
    FilterExpression(FilterExpression&&) noexcept;
    FilterExpression& operator=(FilterExpression&&) noexcept;

    // Throws DbError on a text that is not a valid filter. An empty text matches every row.
    static FilterExpression parse(const QString& text);

    bool isEmpty() const;
    // Throws DbError when the expression names a field the row does not have.
    bool matches(const FieldLookup& lookup) const;
    // The same test as an SQL condition over the table's columns, selecting exactly the
    // rows that matches() accepts: its comparisons call the functions registered on the
    // connection (sql_functions.h), which run filterCompare and filterLike below. Its
    // values are added to binds in order. fieldName gives a field's column name, or an
    // empty text for a field the table does not have (DbError). Empty for an empty
    // expression.
    QString toSql(const std::function<QString(const QString& field)>& fieldName, QVariantList* binds) const;

    struct Node;

private:
    std::unique_ptr<Node> root_;
};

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
