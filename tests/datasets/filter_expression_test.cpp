/*
 * Tests FilterExpression by parsing filter texts of the kind the windows set and matching them
 * against rows kept in a map. Text comparisons ignore case, '' inside quotes stands for one quote,
 * "= null" matches null, like accepts both '*' and '%', and an empty filter matches every row.
 * Malformed filters are refused when parsed, while an unknown field is refused only when a row is
 * matched.
 */
#include "connection/db_error.h"
#include "datasets/filter_expression.h"

#include <QVariantMap>
#include <gtest/gtest.h>

using core::FilterExpression;

namespace {

bool matches(const QString& filter, const QVariantMap& row) {
    // The lookup finds a field without regard to case and returns its value. For a field it does
    // not know, it sets *known to false, which makes matches() throw.
    return FilterExpression::parse(filter).matches([&](const QString& f, bool* known) {
        for (auto it = row.begin(); it != row.end(); ++it)
            if (it.key().compare(f, Qt::CaseInsensitive) == 0) { *known = true; return it.value(); }
        *known = false;
        return QVariant();
    });
}

struct Case {
    const char* filter;
    QVariantMap row;
    bool expected;
};

TEST(FilterExpression, MatchesTheFiltersTheWindowsSet) {
    const QVariant null;
    const std::vector<Case> cases = {
        {"w='W'", {{"w", "W"}}, true},
        {"w='W'", {{"w", "w"}}, true},  // texts compare without regard to case
        {"w=\"W\"", {{"w", "C"}}, false},
        {"sigla='NY'", {{"sigla", "NY"}}, true},
        {"state='NEW YORK'", {{"state", "New York"}}, true},
        {"state='PRINCE GEORGE''S'", {{"state", "PRINCE GEORGE'S"}}, true},
        {"c>0", {{"c", 3}}, true},
        {"c>0", {{"c", 0}}, false},
        {"c>0", {{"c", null}}, false},
        {"number='' or number=null", {{"number", ""}}, true},
        {"number='' or number=null", {{"number", null}}, true},
        {"number='' or number=null", {{"number", "Claimed"}}, false},
        {"number='' or number=null", {{"number", "1234"}}, false},
        {"w='W'and call like 'K1*'", {{"w", "W"}, {"call", "K1ABC"}}, true},
        {"w='W'and call like 'K1*'", {{"w", "W"}, {"call", "AK1ABC"}}, false},
        {"w='W' and call like 'k1%'", {{"w", "W"}, {"call", "K1ABC"}}, true},
        {"sigla='NY' and county='ALBANY' and w='C'", {{"sigla", "NY"}, {"county", "ALBANY"}, {"w", "C"}}, true},
        {"(w='W' or w='C') and not sigla='NY'", {{"w", "C"}, {"sigla", "NJ"}}, true},
        {"call is null", {{"call", null}}, true},
        {"", {{"w", "*"}}, true},
    };
    // Each filter is parsed afresh for each case, so one case cannot affect another.
    for (const Case& c : cases) EXPECT_EQ(matches(QString::fromUtf8(c.filter), c.row), c.expected) << c.filter;
}

TEST(FilterExpression, RefusesBadTextAndUnknownFields) {
    for (const char* bad : {"w=", "w='W", "(w='W'", "w = 'W' and", "w ~ 'W'"})
        EXPECT_THROW(FilterExpression::parse(QString::fromUtf8(bad)), core::DbError) << bad;
    // "nosuchfield='x'" parses without error and fails only once matching asks for a field the row
    // does not have.
    EXPECT_THROW(matches("nosuchfield='x'", {{"w", "*"}}), core::DbError);
}

}  // namespace
