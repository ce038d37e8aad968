#pragma once
// What a data set's query is made of, as far as the data sets need to know: the one
// table whose columns it reads whole, its condition and its order. A static table reads
// any query, and writes back to that table where there is one; a windowed view pages
// only a query of the plain shape "select * from <table> [where <condition>]
// [order by <field> [asc], ...]" and refuses any other.
// Pure functions: any thread, no SQL run, nothing thrown.
#include <QString>
#include <QStringList>

namespace core {

struct QueryShape {
    // The table when the query reads every column of one table and nothing else
    // ("select * from <table> ..." without a join, a compound or a grouping); empty
    // otherwise.
    QString table;
    // Its name as the query writes it, quotes and all.
    QString tableAsWritten;
    // The text after the table's name, as written (its alias, condition, order, limit).
    QString afterTable;
    // The condition after WHERE, as written; empty when there is none.
    QString where;
    // The fields after ORDER BY, each a column in ascending order.
    QStringList orderBy;
    // Why the query cannot be read a block at a time (in words, for a message); empty
    // when it can.
    QString notPageable;

    bool oneTable() const { return !table.isEmpty(); }
    bool pageable() const { return notPageable.isEmpty(); }

    // The shape of a query's text.
    static QueryShape of(const QString& sql);
    // The shape of a whole table in its stored order.
    static QueryShape ofTable(const QString& table);
};

}  // namespace core
