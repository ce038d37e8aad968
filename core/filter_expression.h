#pragma once
// Parses and evaluates the filter texts that windows put on data sets:
// comparisons of a field with a quoted text, a number or null, LIKE patterns,
// joined with and/or/not and parentheses. Texts compare without regard to case.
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

    struct Node;

private:
    std::unique_ptr<Node> root_;
};

// True when text matches a LIKE pattern ('*' or '%' any run, '?' or '_' one character),
// without regard to case.
bool likeMatch(const QString& text, const QString& pattern);

}  // namespace core
