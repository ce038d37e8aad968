#pragma once
// Small pieces of SQL text the data layer builds: a quoted identifier and what counts as
// no value. Pure functions: any thread, no SQL run, nothing thrown.
#include <QString>
#include <QVariant>

namespace core {

// A table or column name as SQL reads it whatever it holds: in double quotes, with every
// double quote in it doubled.
inline QString quoteIdent(const QString& name) {
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// A value that holds nothing: invalid, or a null of any type.
inline bool isNullValue(const QVariant& v) { return !v.isValid() || v.isNull(); }

}  // namespace core
