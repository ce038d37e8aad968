#pragma once
// Parses and evaluates the filter texts that windows put on data sets:
// comparisons of a field with a quoted text, a number or null, LIKE patterns,
// joined with and/or/not and parentheses. Texts compare without regard to case.
// Any thread (an expression is a value, read only once parsed). No SQL is run here:
// toSql() only writes it. parse, matches and toSql throw DbError as said below.
#include "connection/value_compare.h"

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

}  // namespace core
