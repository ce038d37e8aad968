#pragma once
// One row of a data set with its rowid, and the column that carries the rowid in the data
// sets' queries. Plain values: any thread, no SQL, nothing thrown.
#include "connection/sql_text.h"

#include <QString>
#include <QVariant>
#include <QVector>

namespace core {

struct DataRow {
    qint64 rowid = -1;
    QVector<QVariant> values;
};

// The column that carries a row's rowid in the data sets' queries.
inline QString rowIdColumn() { return QStringLiteral("__rid"); }

}  // namespace core
