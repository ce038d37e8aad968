#include "datasets/dataset.h"

#include "connection/database.h"
#include "connection/db_error.h"
#include "datasets/read_errors.h"

#include <QMetaMethod>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace core {

DataSet::DataSet(const QString& connectionName, QObject* parent)
    : QAbstractTableModel(parent), connection_(connectionName), errors_(std::make_unique<ReadErrors>()) {
    connect(&follower_, &ChangeFollower::changed, this, &DataSet::onTableChanged);
}

DataSet::~DataSet() = default;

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

void DataSet::setWindowed(bool on) {
    if (isActive()) close();
    windowed_ = on;
}

void DataSet::setWindowSize(int blockRows, int maxBlocks) {
    if (isActive()) close();
    blockRows_ = std::max(1, blockRows);
    maxBlocks_ = std::max(2, maxBlocks);
}

std::vector<int> DataSet::rowsHeld() const {
    if (windowActive_) return window_.rowsHeld(known_);
    std::vector<int> out(static_cast<size_t>(rows_.size()));
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int>(i);
    return out;
}

int DataSet::rowsInMemory() const {
    if (!windowActive_) return rows_.held();
    return window_.rowsInMemory() + (cur_ >= 0 ? 1 : 0);
}

QSqlDatabase DataSet::db() const {
    if (!QSqlDatabase::contains(connection_))
        throw DbError(QStringLiteral("The database connection %1 is not open.").arg(connection_));
    return QSqlDatabase::database(connection_, false);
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
    load();
    state_ = State::Browse;
    rebuildView();
    moveTo(noRows() ? -1 : 0, true);
}

void DataSet::close() {
    if (!isActive()) return;
    beginResetModel();
    rows_.clear();
    fields_.clear();
    widths_.clear();
    buffer_.clear();
    changed_.clear();
    cur_ = -1;
    curRow_ = DataRow{};
    eof_ = bof_ = true;
    state_ = State::Inactive;
    windowActive_ = false;
    window_.forget();
    known_ = 0;
    counted_ = stale_ = false;
    follower_.stop();
    endResetModel();
}

void DataSet::requery() {
    if (!isActive()) {
        open();
        return;
    }
    // What the data set holds is set aside, and taken back when the query fails (another
    // program holding the database locked, say): the data set stays open as it was.
    StaticRows rows;
    rows.swap(rows_);
    const QString baseTable = baseTable_;
    const QStringList fields = fields_;
    const std::vector<int> widths = widths_;
    const int cur = cur_;
    const DataRow curRow = curRow_;
    const bool eof = eof_, bof = bof_, windowActive = windowActive_, counted = counted_;
    const int known = known_;
    WindowRows window = window_;
    try {
        load();
        rebuildView();
        moveTo(noRows() ? -1 : 0, true);
    } catch (...) {
        beginResetModel();
        rows_.swap(rows);
        baseTable_ = baseTable;
        fields_ = fields;
        widths_ = widths;
        cur_ = cur;
        curRow_ = curRow;
        eof_ = eof;
        bof_ = bof;
        windowActive_ = windowActive;
        counted_ = counted;
        stale_ = windowActive;  // a windowed one reads again at its next operation
        known_ = known;
        window_ = window;
        state_ = State::Browse;
        endResetModel();
        throw;
    }
}

void DataSet::load() {
    QString text;
    QVariantList values;
    baseTable_.clear();
    windowActive_ = false;
    if (!table_.isEmpty()) {
        baseTable_ = table_;
        if (windowed_) {
            loadWindowed(table_, QString(), {});
            return;
        }
        text = QStringLiteral("SELECT rowid AS %1, * FROM %2 ORDER BY rowid").arg(rowIdColumn(), quoteIdent(table_));
    } else {
        static const QRegularExpression plain(
            QStringLiteral("\\A\\s*select\\s+\\*\\s+from\\s+([A-Za-z_][A-Za-z0-9_]*)(\\s.*)?\\z"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression compound(QStringLiteral("\\b(join|union|group\\s+by|having|distinct)\\b|,\\s*[A-Za-z_]+\\s+(where|order)\\b"),
                                                 QRegularExpression::CaseInsensitiveOption);
        const auto m = plain.match(sql_);
        if (m.hasMatch() && !compound.match(m.captured(2)).hasMatch() && !m.captured(2).trimmed().startsWith(',')) {
            baseTable_ = m.captured(1);
            QString where;
            QStringList order;
            if (WindowRows::parse(m.captured(2), &where, &order)) {
                if (windowed_) {
                    loadWindowed(baseTable_, where, order);
                    return;
                }
                // Rows of equal keys in the order of their rowids, as a windowed data set has them.
                QStringList by;
                for (const QString& f : order) by << quoteIdent(f);
                by << QStringLiteral("rowid");
                text = QStringLiteral("SELECT rowid AS %1, * FROM %2%3 ORDER BY %4")
                           .arg(rowIdColumn(), baseTable_, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where,
                                by.join(','));
            } else {
                text = QStringLiteral("SELECT rowid AS %1, * FROM %2%3").arg(rowIdColumn(), baseTable_, m.captured(2));
            }
        } else {
            text = sql_;
        }
        values = sqlValues_;
    }

    CachedQuery cached(db(), text);
    cached.exec(values);
    QSqlQuery& q = cached.query();
    const std::vector<ColumnInfo> columns = baseTable_.isEmpty() ? std::vector<ColumnInfo>() : tableColumns(db(), baseTable_);
    beginResetModel();
    const QSqlRecord rec = q.record();
    const int first = baseTable_.isEmpty() ? 0 : 1;
    fields_.clear();
    for (int i = first; i < rec.count(); ++i) fields_ << rec.fieldName(i);
    widths_.assign(fields_.size(), 0);
    for (const ColumnInfo& c : columns) {
        const int idx = fieldIndex(c.name);
        if (idx >= 0) widths_[idx] = c.width;
    }
    rows_.load(q, static_cast<int>(fields_.size()), first == 1);
    cur_ = -1;
    curRow_ = DataRow{};
    endResetModel();
}

// A windowed data set reads only the columns when it opens: the rows are read as they
// are needed.
void DataSet::loadWindowed(const QString& table, const QString& where, const QStringList& order) {
    WindowRows window;
    window.setQuery(connection_, table, where, order, table_.isEmpty() ? sqlValues_ : QVariantList());
    window.setBlocks(blockRows_, maxBlocks_);
    CachedQuery cached(db(), window.columnsSql());
    cached.exec(window.queryValues());
    const QSqlRecord rec = cached->record();
    const std::vector<ColumnInfo> columns = tableColumns(db(), table);
    QStringList fields;
    for (int i = 1; i < rec.count(); ++i) fields << rec.fieldName(i);
    for (const QString& f : order)
        if (!fields.contains(f, Qt::CaseInsensitive)) throw DbError(QStringLiteral("Unknown sort field: %1").arg(f));
    window.setFields(fields);
    for (const ColumnInfo& c : columns)
        if (!order.isEmpty() && c.name.compare(order.front(), Qt::CaseInsensitive) == 0)
            window.setFirstOrderFieldNocase(c.collation.compare(QStringLiteral("NOCASE"), Qt::CaseInsensitive) == 0);
    window.rowsRead = [this](int first, int last) {
        last = std::min(last, known_ - 1);
        if (last >= first) emit rowsRead(first, last);
    };
    beginResetModel();
    fields_ = fields;
    widths_.assign(fields_.size(), 0);
    for (const ColumnInfo& c : columns) {
        const int idx = fieldIndex(c.name);
        if (idx >= 0) widths_[idx] = c.width;
    }
    rows_.clear();
    window_ = std::move(window);
    windowActive_ = true;
    cur_ = -1;
    curRow_ = DataRow{};
    known_ = 0;
    counted_ = stale_ = false;
    follower_.follow(db(), table);
    endResetModel();
}

void DataSet::rebuildView() {
    beginResetModel();
    if (windowActive_) {
        QString sql;
        QVariantList values;
        if (filtered_) {
            try {
                sql = filterExpr_.toSql([this](const QString& f) { return fields_.value(fieldIndex(f)); }, &values);
            } catch (...) {
                window_.setFilter(QString(), {});
                endResetModel();
                throw;
            }
        }
        window_.setFilter(sql, values);
        window_.setSortFields(sortFields_);
        known_ = 0;
        counted_ = stale_ = false;
        follower_.look();
        endResetModel();
        return;
    }
    std::vector<int> sortIndexes;
    for (const QString& f : sortFields_) {
        const int k = fieldIndex(f);
        if (k < 0) {
            endResetModel();
            throw DbError(QStringLiteral("Unknown sort field: %1").arg(f));
        }
        sortIndexes.push_back(k);
    }
    const bool useFilter = filtered_ && !filterExpr_.isEmpty();
    rows_.rebuild(useFilter ? &filterExpr_ : nullptr, fields_, sortIndexes);
    endResetModel();
}

void DataSet::setFilter(const QString& text) {
    if (text == filterText_) return;
    FilterExpression e = FilterExpression::parse(text);  // throws before anything changes
    filterText_ = text;
    filterExpr_ = std::move(e);
    if (isActive() && filtered_) {
        ensureBrowse();
        rebuildView();
        moveTo(noRows() ? -1 : 0, true);
    }
}

void DataSet::setFiltered(bool on) {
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
    for (const QString& f : fields.split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts)) {
        const QString t = f.trimmed();
        if (!t.isEmpty()) list << t;
    }
    if (isActive()) {
        for (const QString& f : list)
            if (fieldIndex(f) < 0) throw DbError(QStringLiteral("Unknown sort field: %1").arg(f));
    }
    sortText_ = fields;
    sortFields_ = list;
    if (!isActive()) return;
    ensureBrowse();
    follow();
    const DataRow* had = currentRow();
    const qint64 keep = had ? had->rowid : -1;
    rebuildView();
    if (keep < 0) {
        moveTo(noRows() ? -1 : 0, true);
    } else if (windowActive_) {
        // The same row, at its place in the new order.
        const int index = window_.positionOf(curRow_);
        window_.holdAround(curRow_, index);
        growKnown(index + 1);
        cur_ = index;
        emit afterScroll();
    } else {
        moveTo(std::max(rows_.indexOf(keep), 0), true);
    }
}

// Stands on a row (-1: none) that the caller knows is there.
void DataSet::moveTo(int index, bool forceSignal) {
    const int old = cur_;
    const qint64 oldRowid = curRow_.rowid;
    if (windowActive_) {
        const DataRow* r = index >= 0 ? window_.rowAt(index) : nullptr;
        cur_ = r ? index : -1;
        curRow_ = r ? *r : DataRow{};
        if (cur_ >= known_) growKnown(cur_ + 1);
    } else {
        cur_ = index;
    }
    if (cur_ < 0) eof_ = bof_ = true;
    if (forceSignal || old != cur_ || oldRowid != curRow_.rowid) emit afterScroll();
}

void DataSet::first() {
    ensureBrowse();
    follow();
    const bool empty = noRows();
    moveTo(empty ? -1 : 0, true);
    bof_ = true;
    eof_ = empty;
}

void DataSet::last() {
    ensureBrowse();
    follow();
    const int n = totalRows();
    if (windowActive_) {
        counted_ = true;
        growKnown(n);
    }
    moveTo(n - 1, true);
    eof_ = true;
    bof_ = n == 0;
}

void DataSet::next() {
    ensureBrowse();
    follow();
    if (cur_ < 0 && noRows()) { eof_ = bof_ = true; return; }
    if (hasRow(cur_ + 1)) {
        bof_ = eof_ = false;
        moveTo(cur_ + 1, false);
    } else {
        eof_ = true;
    }
}

void DataSet::prior() {
    ensureBrowse();
    follow();
    if (cur_ < 0 && noRows()) { eof_ = bof_ = true; return; }
    if (cur_ > 0) {
        bof_ = eof_ = false;
        moveTo(cur_ - 1, false);
    } else {
        bof_ = true;
    }
}

void DataSet::setRecNo(int index) {
    ensureBrowse();
    follow();
    if (!hasRow(index)) return;
    eof_ = bof_ = false;
    moveTo(index, false);
}

int DataSet::recNo() {
    if (isActive() && state_ == State::Browse) {
        try {
            follow();
        } catch (const DbError& e) {
            errors_->failed(e);
        }
    }
    return cur_;
}

qint64 DataSet::currentRowId() {
    recNo();
    const DataRow* r = currentRow();
    return r ? r->rowid : -1;
}

const DataRow* DataSet::currentRow() const {
    if (windowActive_) return cur_ >= 0 ? &curRow_ : nullptr;
    return rows_.at(cur_);
}

int DataSet::recordCount() {
    if (!windowActive_) return rows_.size();
    try {
        follow();
        const int n = totalRows();
        // Once counted, the grids are told of every row (they still read only what they show).
        if (state_ == State::Browse) {
            counted_ = true;
            growKnown(n);
        }
        return n;
    } catch (const DbError& e) {
        errors_->failed(e);
        return known_;
    }
}

bool DataSet::isEmpty() {
    if (!windowActive_) return rows_.size() == 0;
    try {
        follow();
        return noRows();
    } catch (const DbError& e) {
        errors_->failed(e);
        return cur_ < 0;
    }
}

int DataSet::fieldIndex(const QString& field) const {
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].compare(field, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant DataSet::value(const QString& field) const {
    ensureActive();
    const int idx = fieldIndex(field);
    if (idx < 0) throw DbError(QStringLiteral("Field '%1' not found.").arg(field));
    if (state_ == State::Edit || state_ == State::Insert) return buffer_[idx];
    const DataRow* r = currentRow();
    return r ? r->values[idx] : QVariant();
}

QString DataSet::text(const QString& field) const {
    const QVariant v = value(field);
    return isNullValue(v) ? QString() : v.toString();
}

int DataSet::fieldWidth(const QString& field) const {
    const int idx = fieldIndex(field);
    return idx >= 0 ? widths_[idx] : 0;
}

bool DataSet::locate(const QString& fields, const QVariantList& values, int options) {
    ensureBrowse();
    follow();
    const QStringList names = fields.split(';', Qt::SkipEmptyParts);
    if (names.size() != values.size()) throw DbError(QStringLiteral("Locate needs one value per field: %1").arg(fields));
    QStringList columns;
    std::vector<int> indexes;
    for (const QString& n : names) {
        const int k = fieldIndex(n.trimmed());
        if (k < 0) throw DbError(QStringLiteral("Field '%1' not found.").arg(n.trimmed()));
        indexes.push_back(k);
        columns << fields_[k];
    }
    const bool partial = options & PartialKey;
    const bool caseless = options & CaseInsensitive;
    if (!windowActive_) {
        const int found = rows_.findFirst(indexes, values, partial, caseless);
        if (found < 0) return false;
        eof_ = bof_ = false;
        moveTo(found, false);
        return true;
    }
    std::optional<DataRow> found = window_.findFirst(columns, values, partial, caseless);
    if (!found) return false;
    // Its place is one count over an index range; its block is read around it.
    const int index = window_.positionOf(*found);
    window_.holdAround(*found, index);
    const int old = cur_;
    const qint64 oldRowid = curRow_.rowid;
    cur_ = index;
    curRow_ = std::move(*found);
    eof_ = bof_ = false;
    if (cur_ >= known_) growKnown(cur_ + 1);
    if (old != cur_ || oldRowid != curRow_.rowid) emit afterScroll();
    return true;
}

QString DataSet::positionSql(qint64 rowid, QVariantList* binds) {
    const std::optional<DataRow> row = window_.byRowid(rowid);
    qint64 before = 0;
    return row ? window_.positionSql(*row, binds, &before) : QString();
}

bool DataSet::hasRow(int index) {
    if (!windowActive_) return index >= 0 && index < rows_.size();
    return window_.rowAt(index) != nullptr;
}

int DataSet::totalRows() {
    if (!windowActive_) return rows_.size();
    return static_cast<int>(window_.count());
}

bool DataSet::noRows() {
    if (!windowActive_) return rows_.size() == 0;
    return window_.isEmpty();
}

}  // namespace core
