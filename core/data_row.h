#pragma once
// One row of a data set with its rowid, and the small SQL helpers its parts share.
#include <QString>
#include <QVariant>
#include <QVector>

namespace core {

struct DataRow {
    qint64 rowid = -1;
    QVector<QVariant> values;
};

inline bool isNullValue(const QVariant& v) { return !v.isValid() || v.isNull(); }

inline QString quoteIdent(const QString& name) {
    QString n = name;
    n.replace('"', QLatin1String("\"\""));
    return '"' + n + '"';
}

// The column that carries a row's rowid in the data sets' queries.
inline QString rowIdColumn() { return QStringLiteral("__rid"); }

}  // namespace core
