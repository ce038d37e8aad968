#include "datasets/window_rows.h"

#include "connection/database.h"
#include "connection/db_error.h"
#include "connection/table_tally.h"
#include "datasets/named_connection.h"

#include <QSqlQuery>
#include <algorithm>

namespace core {

QString WindowRows::joinAnd(const QStringList& parts) { return parts.join(QStringLiteral(" AND ")); }

void WindowRows::setQuery(const QString& connection, const QString& table, const QString& where, const QStringList& order,
                          const QVariantList& values) {
    connection_ = connection;
    table_ = table;
    where_ = where;
    order_ = order;
    values_ = values;
    tally_ = QSqlDatabase::contains(connection) ? TableTally::of(QSqlDatabase::database(connection, false), table) : nullptr;
    filterSql_.clear();
    filterValues_.clear();
    sortFields_.clear();
    forget();
}

void WindowRows::setFilter(const QString& sql, const QVariantList& values) {
    filterSql_ = sql;
    filterValues_ = values;
    forget();
}

void WindowRows::setSortFields(const QStringList& fields) {
    sortFields_ = fields;
    forget();
}

void WindowRows::setBlocks(int rows, int maxBlocks) {
    blocks_ = RowBlocks(rows, std::max(2, maxBlocks));
    forget();
}

QSqlDatabase WindowRows::db() const { return namedConnection(connection_); }

QString WindowRows::columnsSql() const {
    return QStringLiteral("SELECT rowid AS %1, * FROM %2%3 LIMIT 0").arg(rowIdColumn(), quoteIdent(table_), where(QString()));
}

void WindowRows::forget() {
    blocks_.clear();
    count_.reset();
    groups_.reset();
}

std::vector<WindowRows::Term> WindowRows::terms() const {
    std::vector<Term> out;
    const auto indexOf = [this](const QString& f) {
        for (int i = 0; i < fields_.size(); ++i)
            if (fields_[i].compare(f, Qt::CaseInsensitive) == 0) return i;
        return -1;
    };
    for (const QString& f : sortFields_) {
        const int k = indexOf(f);
        out.push_back({quoteIdent(fields_.value(k, f)) + QStringLiteral(" COLLATE SORTTEXT"), k});
    }
    for (const QString& f : order_) out.push_back({quoteIdent(f), indexOf(f)});
    return out;
}

QString WindowRows::condition(const QString& extra) const {
    QStringList parts;
    if (!where_.isEmpty()) parts << '(' + where_ + ')';
    if (!filterSql_.isEmpty()) parts << filterSql_;
    if (!extra.isEmpty()) parts << '(' + extra + ')';
    return joinAnd(parts);
}

QString WindowRows::where(const QString& extra) const {
    const QString c = condition(extra);
    return c.isEmpty() ? QString() : QStringLiteral(" WHERE ") + c;
}

TableTally* WindowRows::tally(const QString& field) {
    if (!tally_) return nullptr;
    if (!field.isEmpty() && !tally_->columns().contains(field, Qt::CaseInsensitive)) return nullptr;
    const QString c = condition(QString());
    if (!tally_->covers(c)) return nullptr;
    // The whole table is counted without testing a row, cheaper than any read of the counts.
    if (c.isEmpty() && field.isEmpty() && !tally_->upToDate()) return nullptr;
    if (!tally_->ready()) return nullptr;
    return tally_.get();
}

QString WindowRows::order(bool reversed, const QString& rowid) const {
    const QString direction = reversed ? QStringLiteral(" DESC") : QString();
    QStringList parts;
    for (const Term& t : terms()) parts << t.expr + direction;
    parts << rowid + direction;
    return QStringLiteral(" ORDER BY ") + parts.join(',');
}

// The rows before (or after) a row in the order, as conditions no two of which hold for
// one row. The main one compares row values ("(county, call, rowid) < (?, ?, ?)"), which
// an index on the order's fields answers as one range; SQLite puts nulls first, which a
// row value does not compare, so the rows with a null where the row has a value come
// before it through conditions of their own (each an index lookup).
std::vector<WindowRows::Cond> WindowRows::relativeTo(const DataRow& row, bool after, size_t start, QStringList prefix,
                                                     QVariantList prefixBinds) const {
    const std::vector<Term> ts = terms();
    std::vector<Cond> out;
    const QString op = after ? QStringLiteral(">") : QStringLiteral("<");
    for (size_t i = start;; ++i) {
        bool restHasValues = true;
        for (size_t j = i; j < ts.size(); ++j) restHasValues = restHasValues && !isNullValue(row.values.value(ts[j].field));
        if (restHasValues) {
            QStringList lhs, rhs;
            QVariantList binds = prefixBinds;
            for (size_t j = i; j < ts.size(); ++j) {
                lhs << ts[j].expr;
                rhs << QStringLiteral("?");
                binds << row.values.value(ts[j].field);
            }
            lhs << QStringLiteral("rowid");
            rhs << QStringLiteral("?");
            binds << row.rowid;
            const QString compare = lhs.size() == 1 ? QStringLiteral("rowid %1 ?").arg(op)
                                                    : QStringLiteral("(%1) %2 (%3)").arg(lhs.join(','), op, rhs.join(','));
            out.push_back({joinAnd(QStringList(prefix) << compare), binds});
            if (!after) {
                QStringList equal = prefix;
                QVariantList equalBinds = prefixBinds;
                for (size_t j = i; j < ts.size(); ++j) {
                    out.push_back({joinAnd(QStringList(equal) << ts[j].expr + QStringLiteral(" IS NULL")), equalBinds});
                    equal << ts[j].expr + QStringLiteral(" = ?");
                    equalBinds << row.values.value(ts[j].field);
                }
            }
            return out;
        }
        const QVariant v = row.values.value(ts[i].field);
        if (isNullValue(v)) {
            if (after) out.push_back({joinAnd(QStringList(prefix) << ts[i].expr + QStringLiteral(" IS NOT NULL")), prefixBinds});
            prefix << ts[i].expr + QStringLiteral(" IS NULL");
        } else {
            out.push_back({joinAnd(QStringList(prefix) << ts[i].expr + ' ' + op + QStringLiteral(" ?")), QVariantList(prefixBinds) << v});
            if (!after) out.push_back({joinAnd(QStringList(prefix) << ts[i].expr + QStringLiteral(" IS NULL")), prefixBinds});
            prefix << ts[i].expr + QStringLiteral(" = ?");
            prefixBinds << v;
        }
    }
}

DataRow WindowRows::readRow(const QSqlQuery& q) const {
    DataRow r;
    r.rowid = q.value(0).toLongLong();
    r.values.resize(fields_.size());
    for (int i = 0; i < fields_.size(); ++i) r.values[i] = q.value(i + 1);
    return r;
}

// The rows that meet the extra condition, in the order (or the reverse, given back in
// the order), cut by limit and offset (both bound, so that the text stays one statement).
std::vector<DataRow> WindowRows::select(const Cond& extra, qint64 limit, qint64 offset, bool reversed) const {
    // The rows' places are found first from what an index may hold; only the rows chosen
    // are then read whole.
    const QString table = quoteIdent(table_);
    const QString text = QStringLiteral("SELECT rowid AS %1, * FROM %2 WHERE rowid IN (SELECT rowid FROM %2%3%4 LIMIT ? OFFSET ?)%4")
                             .arg(rowIdColumn(), table, where(extra.sql), order(reversed));
    CachedQuery q(db(), text);
    q.exec(queryValues() + extra.binds + QVariantList{limit, offset});
    std::vector<DataRow> rows;
    while (q->next()) rows.push_back(readRow(q.query()));
    if (reversed) std::reverse(rows.begin(), rows.end());
    return rows;
}

// The first rows (or the last) that meet any of the conditions, no two of which hold for
// one row. Each condition is one range of an index and is read on its own, up to limit
// rows, and the rows read are then ordered: put together with OR, SQLite would either
// read every row of the ranges to order them or pass over the list from its far end
// until it met them.
std::vector<DataRow> WindowRows::selectAny(const std::vector<Cond>& conds, qint64 limit, bool reversed) const {
    if (conds.size() == 1) return select(conds.front(), limit, 0, reversed);
    const QString table = quoteIdent(table_);
    QStringList ranges;
    QVariantList binds;
    for (const Cond& c : conds) {
        ranges << QStringLiteral("SELECT r FROM (SELECT rowid AS r FROM %1%2%3 LIMIT ?)").arg(table, where(c.sql), order(reversed));
        binds << queryValues() << c.binds << limit;
    }
    const QString text = QStringLiteral("SELECT rowid AS %1, * FROM %2 WHERE rowid IN (%3)%4 LIMIT ?")
                             .arg(rowIdColumn(), table, ranges.join(QStringLiteral(" UNION ALL ")), order(reversed));
    CachedQuery q(db(), text);
    q.exec(binds << limit);
    std::vector<DataRow> rows;
    while (q->next()) rows.push_back(readRow(q.query()));
    if (reversed) std::reverse(rows.begin(), rows.end());
    return rows;
}

qint64 WindowRows::count() {
    if (!count_ && groups_) {
        qint64 n = 0;
        for (const Group& g : *groups_) n += g.rows;
        count_ = n;
    }
    if (!count_) count_ = countNow();
    return *count_;
}

// Counted from the table's tally where it answers the condition: one test per value
// counted there, not one per row.
qint64 WindowRows::countNow() {
    const TableTally* t = tally();
    const QString text = t ? QStringLiteral("SELECT coalesce(sum(rows_counted), 0) FROM %1%2").arg(t->source(), where(QString()))
                           : QStringLiteral("SELECT count(*) FROM %1%2").arg(quoteIdent(table_), where(QString()));
    CachedQuery q(db(), text);
    q.exec(queryValues());
    return q->next() ? q->value(0).toLongLong() : 0;
}

int WindowRows::countUpTo(int limit) const {
    CachedQuery q(db(), QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1%2 LIMIT ?)").arg(quoteIdent(table_), where(QString())));
    q.exec(queryValues() << limit);
    return q->next() ? q->value(0).toInt() : 0;
}

bool WindowRows::isEmpty() {
    if (count_) return *count_ == 0;
    if (blocks_.rowsInMemory() > 0) return false;
    return countUpTo(1) == 0;
}

// From the rows counted per value of the first order field where they are at hand (never
// the count of the list kept: this may be asked while the list is read again).
std::optional<DataRow> WindowRows::readAt(int index) {
    if (index < 0) return std::nullopt;
    bool pastTheEnd = false;
    if (index > 0) {
        if (std::optional<DataRow> row = rowByGroups(index, index, &pastTheEnd)) return row;
        if (pastTheEnd) return std::nullopt;
    }
    std::vector<DataRow> rows = select({}, 1, index, false);
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

std::optional<DataRow> WindowRows::byRowid(qint64 rowid) const {
    std::vector<DataRow> rows = select({QStringLiteral("rowid = ?"), {rowid}}, 1, 0, false);
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

std::optional<DataRow> WindowRows::firstAfter(const DataRow& row) const {
    std::vector<DataRow> rows = selectAny(relativeTo(row, true), 1, false);
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

QString WindowRows::countSql(const std::vector<Cond>& conds, QVariantList* binds) const {
    QStringList counts;
    for (const Cond& c : conds) {
        counts << QStringLiteral("(SELECT count(*) FROM %1%2)").arg(quoteIdent(table_), where(c.sql));
        *binds << queryValues() << c.binds;
    }
    return QStringLiteral("SELECT ") + counts.join(QStringLiteral(" + "));
}

namespace {

// SQLite's NOCASE: equal but for the case of ASCII letters.
bool nocaseEqual(const QString& a, const QString& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QChar x = a[i], y = b[i];
        if (x == y) continue;
        if (x.unicode() >= 0x80 || y.unicode() >= 0x80 || QChar::toLower(x.unicode()) != QChar::toLower(y.unicode())) return false;
    }
    return true;
}

}  // namespace

const std::vector<WindowRows::Group>* WindowRows::groups() {
    if (!firstNocase_ || !sortFields_.isEmpty() || order_.isEmpty()) return nullptr;
    if (!groups_) {
        const QString field = quoteIdent(order_.front());
        const TableTally* t = tally(order_.front());
        const QString text = t ? QStringLiteral("SELECT %1, sum(rows_counted) FROM %2%3 GROUP BY %1 ORDER BY %1").arg(field, t->source(), where(QString()))
                               : QStringLiteral("SELECT %1, count(*) FROM %2%3 GROUP BY %1 ORDER BY %1").arg(field, quoteIdent(table_), where(QString()));
        CachedQuery q(db(), text);
        q.exec(queryValues());
        std::vector<Group> groups;
        while (q->next()) groups.push_back({q->value(0), q->value(1).toLongLong()});
        groups_ = std::move(groups);
    }
    return &*groups_;
}

// The rows before the row: those of the values of the first order field that come before
// its own (counted once per change of the table), and those of its own value before it (one
// range of the index). Without such counts, all of them in one range.
QString WindowRows::positionSql(const DataRow& row, QVariantList* binds, qint64* before) {
    *before = 0;
    const std::vector<Term> ts = terms();
    const QVariant first = ts.empty() ? QVariant() : row.values.value(ts.front().field);
    if (!isNullValue(first) && first.typeId() == QMetaType::QString) {
        if (const std::vector<Group>* groups = this->groups()) {
            for (const Group& g : *groups) {
                if (!isNullValue(g.value) && g.value.typeId() == QMetaType::QString && nocaseEqual(g.value.toString(), first.toString()))
                    return countSql(relativeTo(row, false, 1, {ts.front().expr + QStringLiteral(" = ?")}, {first}), binds);
                *before += g.rows;
            }
            *before = 0;
        }
    }
    return countSql(relativeTo(row, false), binds);
}

int WindowRows::positionOf(const DataRow& row) {
    QVariantList binds;
    qint64 before = 0;
    CachedQuery q(db(), positionSql(row, &binds, &before));
    q.exec(binds);
    return static_cast<int>(before + (q->next() ? q->value(0).toLongLong() : 0));
}

// Reads one block: after the block before it or before the block after it when one of
// them is held (an index finds the place); else from its first row, found by the rows
// counted per value of the first order field where that passes over fewer rows than
// counting off from the nearer end of the list.
std::vector<DataRow> WindowRows::readBlock(int number) {
    const int rows = blocks_.blockRows();
    if (const std::vector<DataRow>* before = blocks_.block(number - 1); before && static_cast<int>(before->size()) == rows)
        return selectAny(relativeTo(before->back(), true), rows, false);
    if (const std::vector<DataRow>* after = blocks_.block(number + 1); after && !after->empty())
        return selectAny(relativeTo(after->front(), false), rows, true);
    const qint64 start = qint64(blocks_.firstRowOf(number));
    qint64 passed = start;  // the rows counted off to reach the block
    bool fromEnd = false;
    if (count_) {
        const qint64 end = std::min<qint64>(start + rows, *count_);
        if (end <= start) return {};
        if (*count_ - end < start) {
            passed = *count_ - end;
            fromEnd = true;
        }
    }
    if (passed > 0) {
        bool pastTheEnd = false;
        if (std::optional<DataRow> first = rowByGroups(start, passed, &pastTheEnd)) {
            std::vector<DataRow> block{std::move(*first)};
            for (DataRow& r : selectAny(relativeTo(block.front(), true), rows - 1, false)) block.push_back(std::move(r));
            return block;
        }
        if (pastTheEnd) return {};
    }
    if (fromEnd) return select({}, std::min<qint64>(start + rows, *count_) - start, passed, true);
    return select({}, rows, start, false);
}

// The rows counted per value of the first order field where they are held or the table's
// tally gives them at once; never a pass over the list.
const std::vector<WindowRows::Group>* WindowRows::groupsAtHand() {
    if (groups_) return &*groups_;
    if (order_.isEmpty() || !tally(order_.front())) return nullptr;
    return groups();
}

// The row at index, found among the rows of its value of the first order field (counted
// per value): only those are passed over, from the nearer end of them, and only where
// that is fewer than limit rows. nullopt otherwise; past the end of the list, nullopt
// with *pastTheEnd set.
std::optional<DataRow> WindowRows::rowByGroups(qint64 index, qint64 limit, bool* pastTheEnd) {
    *pastTheEnd = false;
    const std::vector<Group>* groups = groupsAtHand();
    if (!groups) return std::nullopt;
    qint64 before = 0;
    for (const Group& g : *groups) {
        if (index >= before + g.rows) {
            before += g.rows;
            continue;
        }
        const qint64 k = index - before, fromEnd = g.rows - 1 - k;
        if (std::min(k, fromEnd) >= limit) return std::nullopt;
        Cond same;
        const QString expr = terms().front().expr;
        if (isNullValue(g.value)) {
            same.sql = expr + QStringLiteral(" IS NULL");
        } else if (g.value.typeId() == QMetaType::QString) {
            same.sql = expr + QStringLiteral(" = ?");
            same.binds << g.value;
        } else {
            return std::nullopt;
        }
        std::vector<DataRow> rows = k <= fromEnd ? select(same, 1, k, false) : select(same, 1, fromEnd, true);
        if (rows.empty()) return std::nullopt;
        return std::move(rows.front());
    }
    *pastTheEnd = true;
    return std::nullopt;
}

// Keeps a block read; a block shorter than the others is the list's last (or the list is empty).
void WindowRows::keep(int number, std::vector<DataRow> rows) {
    const int read = static_cast<int>(rows.size());
    if (read < blocks_.blockRows() && (read > 0 || number == 0)) count_ = qint64(blocks_.firstRowOf(number)) + read;
    blocks_.keep(number, std::move(rows));
    if (read > 0 && rowsRead) rowsRead(blocks_.firstRowOf(number), blocks_.firstRowOf(number) + read - 1);
}

const DataRow* WindowRows::held(int index) {
    if (index < 0 || (count_ && index >= *count_)) return nullptr;
    return blocks_.find(index);
}

const DataRow* WindowRows::rowAt(int index) {
    if (index < 0 || (count_ && index >= *count_)) return nullptr;
    const int number = blocks_.blockOf(index);
    if (!blocks_.holds(number)) keep(number, readBlock(number));
    return blocks_.find(index);
}

void WindowRows::holdAround(const DataRow& row, int index) {
    const int number = blocks_.blockOf(index);
    if (blocks_.holds(number)) return;
    const int before = index - blocks_.firstRowOf(number);
    std::vector<DataRow> rows;
    if (before > 0) rows = selectAny(relativeTo(row, false), before, true);
    if (static_cast<int>(rows.size()) != before) return;  // the table changed meanwhile
    rows.push_back(row);
    for (DataRow& r : selectAny(relativeTo(row, true), blocks_.blockRows() - before - 1, false)) rows.push_back(std::move(r));
    keep(number, std::move(rows));
}

}  // namespace core
