/*
 * Implements the navigation, field access, filter, sort, Locate and delete that both kinds of data
 * set share, on top of the virtual hooks each kind supplies. Calls that read from the rows first
 * check the state (ensureBrowse) and then call catchUp, so a windowed view follows outside writes
 * before it answers. Every move goes through moveTo, which sends afterScroll when the row's index
 * or rowid changed; each caller sets bof and eof around it. recNo, recordCount and isEmpty never
 * throw: a failed read is handed to ReadErrors and they answer with what is already held.
 */
#include "datasets/dataset.h"

#include "connection/database.h"
#include "connection/db_error.h"
#include "datasets/named_connection.h"
#include "datasets/read_errors.h"

#include <QRegularExpression>
#include <QSqlRecord>
#include <algorithm>

namespace core {

DataSet::DataSet(const QString& connectionName, QObject* parent)
    : QAbstractTableModel(parent), connection_(connectionName), errors_(std::make_unique<ReadErrors>()) {}

DataSet::~DataSet() = default;

// setTableName and setSql each close an open data set and clear the other source, so exactly one
// of table_ and sql_ is set, and queryShape, queryText and queryValues pick the table whenever
// table_ is non-empty.
void DataSet::setTableName(const QString& table) {
    if (isActive()) close();
    table_ = table;
    sql_.clear();
    sqlValues_.clear();
}

void DataSet::setSql(const QString& sql, const QVariantList& values) {
    if (isActive()) close();
    table_.clear();
    sql_ = sql;
    sqlValues_ = values;
}

QSqlDatabase DataSet::db() const { return namedConnection(connection_); }

QueryShape DataSet::queryShape() const { return table_.isEmpty() ? QueryShape::of(sql_) : QueryShape::ofTable(table_); }

// Names come from the record's fields at index first onward, and widths are matched to declared
// columns by case-insensitive name. For example, a record (__rid, NAME, SIGLA) with first 1 and
// NAME declared with width 40 gives names NAME, SIGLA and widths 40, 0. A field with no
// declaration keeps 0, and a declared column that is not in the record is ignored.
DataSet::Columns DataSet::columnsOf(const QSqlRecord& record, int first, const std::vector<ColumnInfo>& declared) {
    Columns c;
    for (int i = first; i < record.count(); ++i) c.names << record.fieldName(i);
    c.widths.assign(c.names.size(), 0);
    for (const ColumnInfo& d : declared) {
        const auto at = std::find_if(c.names.begin(), c.names.end(),
                                     [&d](const QString& n) { return n.compare(d.name, Qt::CaseInsensitive) == 0; });
        if (at != c.names.end()) c.widths[static_cast<size_t>(at - c.names.begin())] = d.width;
    }
    return c;
}

void DataSet::takeColumns(Columns columns) {
    fields_ = std::move(columns.names);
    widths_ = std::move(columns.widths);
}

void DataSet::ensureActive() const {
    if (!isActive()) throw DbError(QStringLiteral("Cannot perform this operation on a closed data set."));
}

void DataSet::ensureBrowse() const {
    ensureActive();
    if (state_ != State::Browse) throw DbError(QStringLiteral("The data set is being edited: post or cancel first."));
}

void DataSet::open() {
    if (isActive()) return;
    readQuery();
}

void DataSet::close() {
    if (!isActive()) return;
    beginResetModel();
    clearRows();
    fields_.clear();
    widths_.clear();
    cur_ = -1;
    eof_ = bof_ = true;
    state_ = State::Inactive;
    endResetModel();
}

void DataSet::requery() { readQuery(); }

void DataSet::setFilter(const QString& text) {
    if (text == filterText_) return;
    // An equal text returns before parsing. Parsing comes before any assignment, so a text that
    // does not parse leaves the old filter in place.
    FilterExpression e = FilterExpression::parse(text);  // throws before anything changes
    filterText_ = text;
    filterExpr_ = std::move(e);
    // Only an open data set that is filtering chooses its rows again; in every other case the text
    // is just stored for later. The move to the first row (or to none) always sends afterScroll.
    if (isActive() && filtered_) {
        ensureBrowse();
        rebuildView();
        moveTo(noRows() ? -1 : 0, true);
    }
}

void DataSet::setFiltered(bool on) {
    // Switching filtering on or off re-chooses the rows and goes to the first row, as a new filter
    // text does.
    if (filtered_ == on) return;
    filtered_ = on;
    if (isActive()) {
        ensureBrowse();
        rebuildView();
        moveTo(noRows() ? -1 : 0, true);
    }
}

void DataSet::setSort(const QString& fields) {
    QStringList list;
    // Both separators are accepted and blank pieces are dropped, so "NAME; SIGLA,,COUNTY" becomes
    // NAME, SIGLA, COUNTY.
    for (const QString& f : fields.split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts)) {
        const QString t = f.trimmed();
        if (!t.isEmpty()) list << t;
    }
    // Fields are checked only while the data set is open, since a closed one has no columns. They
    // are checked before anything is stored, so an unknown field leaves the old sort intact.
    if (isActive()) {
        for (const QString& f : list)
            if (fieldIndex(f) < 0) throw DbError(QStringLiteral("Unknown sort field: %1").arg(f));
    }
    sortText_ = fields;
    sortFields_ = list;
    if (!isActive()) return;
    ensureBrowse();
    catchUp();
    // The rowid is taken before the rebuild because the rebuild reorders the rows, and the old
    // index may then hold a different row.
    const qint64 keep = currentRowid();
    rebuildView();
    if (keep < 0) {
        moveTo(noRows() ? -1 : 0, true);
    } else {
        // The same row, at its place in the new order.
        standOnAgain(keep);
        emit afterScroll();
    }
}

qint64 DataSet::currentRowid() const {
    const DataRow* r = currentRow();
    return r ? r->rowid : -1;
}

// Both the index and the rowid are compared, because after a rebuild or a catch-up the same index
// can hold another row.
void DataSet::moveTo(int index, bool forceSignal) {
    const int old = cur_;
    const qint64 oldRowid = currentRowid();
    standOn(index);
    if (cur_ < 0) eof_ = bof_ = true;
    if (forceSignal || old != cur_ || oldRowid != currentRowid()) emit afterScroll();
}

// bof is always true after first; eof is true only when there are no rows.
void DataSet::first() {
    ensureBrowse();
    catchUp();
    const bool empty = noRows();
    moveTo(empty ? -1 : 0, true);
    bof_ = true;
    eof_ = empty;
}

// With no rows, n - 1 is -1, so the data set stands on nothing and bof and eof are both true.
void DataSet::last() {
    ensureBrowse();
    catchUp();
    const int n = countRows();
    moveTo(n - 1, true);
    eof_ = true;
    bof_ = n == 0;
}

// On the last row, next only sets eof and sends nothing. For example, with 3 rows and the cursor
// on index 2, hasRow(3) is false, so the cursor stays on 2 with eof true.
void DataSet::next() {
    ensureBrowse();
    catchUp();
    if (cur_ < 0 && noRows()) {
        eof_ = bof_ = true;
        return;
    }
    if (hasRow(cur_ + 1)) {
        bof_ = eof_ = false;
        moveTo(cur_ + 1, false);
    } else {
        eof_ = true;
    }
}

// On row 0, prior only sets bof, stays put and sends no signal.
void DataSet::prior() {
    ensureBrowse();
    catchUp();
    if (cur_ < 0 && noRows()) {
        eof_ = bof_ = true;
        return;
    }
    if (cur_ > 0) {
        bof_ = eof_ = false;
        moveTo(cur_ - 1, false);
    } else {
        bof_ = true;
    }
}

// An index with no row is ignored silently: the position, the flags and the signals all stay
// unchanged.
void DataSet::setRecNo(int index) {
    ensureBrowse();
    catchUp();
    if (!hasRow(index)) return;
    eof_ = bof_ = false;
    moveTo(index, false);
}

// catchUp runs only in Browse, so while a row is being edited the position is left as it is.
int DataSet::recNo() {
    if (isActive() && state_ == State::Browse) {
        try {
            catchUp();
        } catch (const DbError& e) {
            errors_->failed(e);
        }
    }
    return cur_;
}

// recNo is called here only for its catch-up; its result is not needed.
qint64 DataSet::currentRowId() {
    recNo();
    return currentRowid();
}

// When counting fails, the answer falls back to the model's rowCount, which is the rows already
// known to the grids.
int DataSet::recordCount() {
    if (!isActive()) return 0;
    try {
        catchUp();
        return countRows();
    } catch (const DbError& e) {
        errors_->failed(e);
        return rowCount();
    }
}

bool DataSet::isEmpty() {
    if (!isActive()) return true;
    try {
        catchUp();
        return noRows();
    } catch (const DbError& e) {
        errors_->failed(e);
        return cur_ < 0;
    }
}

// A linear search; the first name that matches regardless of case wins.
int DataSet::fieldIndex(const QString& field) const {
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].compare(field, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// The field index is not checked here; value and valueAt check it before calling.
QVariant DataSet::currentValue(int field) const {
    const DataRow* r = currentRow();
    return r ? r->values[field] : QVariant();
}

QVariant DataSet::value(const QString& field) const {
    ensureActive();
    const int idx = fieldIndex(field);
    if (idx < 0) throw DbError(QStringLiteral("Field '%1' not found.").arg(field));
    return currentValue(idx);
}

QVariant DataSet::valueAt(int field) const {
    ensureActive();
    if (field < 0 || field >= fields_.size()) throw DbError(QStringLiteral("Field number %1 not found.").arg(field));
    return currentValue(field);
}

QString DataSet::text(const QString& field) const {
    const QVariant v = value(field);
    return isNullValue(v) ? QString() : v.toString();
}

// An unknown field gives 0, the same answer as a field with no declared width.
int DataSet::fieldWidth(const QString& field) const {
    const int idx = fieldIndex(field);
    return idx >= 0 ? widths_[idx] : 0;
}

// Field names are split on ';' and each is trimmed. There must be exactly one value per name, and
// every name must be a known field. For example, locate("SIGLA;COUNTY", {"VA", "FAIRFAX"},
// CaseInsensitive) compares two fields without regard to case.
bool DataSet::locate(const QString& fields, const QVariantList& values, int options) {
    ensureBrowse();
    catchUp();
    const QStringList names = fields.split(';', Qt::SkipEmptyParts);
    if (names.size() != values.size()) throw DbError(QStringLiteral("Locate needs one value per field: %1").arg(fields));
    std::vector<int> indexes;
    for (const QString& n : names) {
        const int k = fieldIndex(n.trimmed());
        if (k < 0) throw DbError(QStringLiteral("Field '%1' not found.").arg(n.trimmed()));
        indexes.push_back(k);
    }
    const int old = cur_;
    const qint64 oldRowid = currentRowid();
    // The option bits become booleans, so PartialKey (2) counts as true. On success afterScroll is
    // sent only if the row actually changed.
    if (!standOnFirstMatch(indexes, values, options & PartialKey, options & CaseInsensitive)) return false;
    eof_ = bof_ = false;
    if (old != cur_ || oldRowid != currentRowid()) emit afterScroll();
    return true;
}

// Deletes by rowid from writableTable. An affected count other than 1 means the row no longer
// matches, so this throws and removed() is not called.
void DataSet::remove() {
    ensureBrowse();
    catchUp();
    const DataRow* r = currentRow();
    if (!r) throw DbError(QStringLiteral("There is no current record to delete."));
    const QString table = writableTable();
    if (table.isEmpty()) throw DbError(QStringLiteral("This data set cannot be modified."));
    const int n = execSql(db(), QStringLiteral("DELETE FROM %1 WHERE rowid=?").arg(quoteIdent(table)), {r->rowid});
    if (n != 1) throw DbError(QStringLiteral("The record was changed or deleted by another user."));
    removed();
}

// The model is a flat table, so any valid parent has no columns.
int DataSet::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(fields_.size()); }

QVariant DataSet::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal && section >= 0 && section < fields_.size()) return fields_[section];
    // Row headers are 1-based row numbers, so section 0 shows 1.
    if (orientation == Qt::Vertical) return section + 1;
    return {};
}

}  // namespace core
