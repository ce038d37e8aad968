#include "core/dataset.h"

#include "core/database.h"
#include "core/db_error.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace core {

namespace {

const QString kRowIdColumn = QStringLiteral("__rid");

bool isNullValue(const QVariant& v) { return !v.isValid() || v.isNull(); }

QString quoteIdent(const QString& name) {
    QString n = name;
    n.replace('"', QLatin1String("\"\""));
    return '"' + n + '"';
}

// Order of two values for a client-side sort: nulls first, numbers as numbers,
// texts without regard to case.
int compareForSort(const QVariant& a, const QVariant& b) {
    const bool an = isNullValue(a), bn = isNullValue(b);
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
    const auto numeric = [](const QVariant& v) {
        const int t = v.typeId();
        return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double
            || t == QMetaType::UInt || t == QMetaType::ULongLong;
    };
    if (numeric(a) && numeric(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
}

}  // namespace

DataSet::DataSet(const QString& connectionName, QObject* parent)
    : QAbstractTableModel(parent), connection_(connectionName) {}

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
    setCurrent(view_.empty() ? -1 : 0, true);
}

void DataSet::close() {
    if (!isActive()) return;
    beginResetModel();
    rows_.clear();
    view_.clear();
    fields_.clear();
    widths_.clear();
    buffer_.clear();
    changed_.clear();
    cur_ = -1;
    eof_ = bof_ = true;
    state_ = State::Inactive;
    endResetModel();
}

void DataSet::requery() {
    close();
    open();
}

void DataSet::load() {
    QString text;
    QVariantList values;
    baseTable_.clear();
    if (!table_.isEmpty()) {
        baseTable_ = table_;
        text = QStringLiteral("SELECT rowid AS %1, * FROM %2 ORDER BY rowid").arg(kRowIdColumn, quoteIdent(table_));
    } else {
        static const QRegularExpression plain(
            QStringLiteral("\\A\\s*select\\s+\\*\\s+from\\s+([A-Za-z_][A-Za-z0-9_]*)(\\s.*)?\\z"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression compound(QStringLiteral("\\b(join|union|group\\s+by|having|distinct)\\b|,\\s*[A-Za-z_]+\\s+(where|order)\\b"),
                                                 QRegularExpression::CaseInsensitiveOption);
        const auto m = plain.match(sql_);
        if (m.hasMatch() && !compound.match(m.captured(2)).hasMatch() && !m.captured(2).trimmed().startsWith(',')) {
            baseTable_ = m.captured(1);
            text = QStringLiteral("SELECT rowid AS %1, * FROM %2%3").arg(kRowIdColumn, baseTable_, m.captured(2));
        } else {
            text = sql_;
        }
        values = sqlValues_;
    }

    QSqlQuery q(db());
    q.setForwardOnly(true);
    if (!q.prepare(text)) throw DbError(QStringLiteral("%1\n%2").arg(q.lastError().text(), text));
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, bindable(values[i]));
    if (!q.exec()) throw DbError(QStringLiteral("%1\n%2").arg(q.lastError().text(), text));

    beginResetModel();
    const QSqlRecord rec = q.record();
    const int first = baseTable_.isEmpty() ? 0 : 1;
    fields_.clear();
    for (int i = first; i < rec.count(); ++i) fields_ << rec.fieldName(i);
    widths_.assign(fields_.size(), 0);
    if (!baseTable_.isEmpty()) {
        for (const ColumnInfo& c : tableColumns(db(), baseTable_)) {
            const int idx = fieldIndex(c.name);
            if (idx >= 0) widths_[idx] = c.width;
        }
    }
    rows_.clear();
    while (q.next()) {
        Row r;
        r.rowid = first ? q.value(0).toLongLong() : static_cast<qint64>(rows_.size());
        r.values.resize(fields_.size());
        for (int i = 0; i < fields_.size(); ++i) r.values[i] = q.value(i + first);
        rows_.push_back(std::move(r));
    }
    endResetModel();
}

QVariant DataSet::fieldValueFor(const Row& row, const QString& field, bool* known) const {
    const int idx = fieldIndex(field);
    *known = idx >= 0;
    return idx >= 0 ? row.values[idx] : QVariant();
}

void DataSet::rebuildView() {
    beginResetModel();
    view_.clear();
    view_.reserve(rows_.size());
    const bool useFilter = filtered_ && !filterExpr_.isEmpty();
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        if (useFilter) {
            const Row& r = rows_[i];
            if (!filterExpr_.matches([&](const QString& f, bool* known) { return fieldValueFor(r, f, known); }))
                continue;
        }
        view_.push_back(i);
    }
    if (!sortFields_.isEmpty()) {
        std::vector<int> idx;
        for (const QString& f : sortFields_) {
            const int k = fieldIndex(f);
            if (k < 0) throw DbError(QStringLiteral("Unknown sort field: %1").arg(f));
            idx.push_back(k);
        }
        std::stable_sort(view_.begin(), view_.end(), [&](int a, int b) {
            for (int k : idx) {
                const int c = compareForSort(rows_[a].values[k], rows_[b].values[k]);
                if (c != 0) return c < 0;
            }
            return false;
        });
    }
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
        setCurrent(view_.empty() ? -1 : 0, true);
    }
}

void DataSet::setFiltered(bool on) {
    if (filtered_ == on) return;
    filtered_ = on;
    if (isActive()) {
        ensureBrowse();
        rebuildView();
        setCurrent(view_.empty() ? -1 : 0, true);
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
    if (isActive()) {
        ensureBrowse();
        const qint64 keep = currentRowId();
        const bool had = cur_ >= 0;
        rebuildView();
        int index = view_.empty() ? -1 : 0;
        if (had) {
            for (int i = 0; i < static_cast<int>(view_.size()); ++i)
                if (rows_[view_[i]].rowid == keep) { index = i; break; }
        }
        setCurrent(index, true);
    }
}

void DataSet::setCurrent(int index, bool forceSignal) {
    const int old = cur_;
    cur_ = index;
    if (cur_ < 0) {
        eof_ = bof_ = true;
    }
    if (forceSignal || old != cur_) emit afterScroll();
}

void DataSet::first() {
    ensureBrowse();
    setCurrent(view_.empty() ? -1 : 0, true);
    bof_ = true;
    eof_ = view_.empty();
}

void DataSet::last() {
    ensureBrowse();
    setCurrent(view_.empty() ? -1 : static_cast<int>(view_.size()) - 1, true);
    eof_ = true;
    bof_ = view_.empty();
}

void DataSet::next() {
    ensureBrowse();
    if (view_.empty()) { eof_ = bof_ = true; return; }
    if (cur_ + 1 < static_cast<int>(view_.size())) {
        bof_ = false;
        eof_ = false;
        setCurrent(cur_ + 1, false);
    } else {
        eof_ = true;
    }
}

void DataSet::prior() {
    ensureBrowse();
    if (view_.empty()) { eof_ = bof_ = true; return; }
    if (cur_ > 0) {
        bof_ = false;
        eof_ = false;
        setCurrent(cur_ - 1, false);
    } else {
        bof_ = true;
    }
}

void DataSet::setRecNo(int index) {
    ensureBrowse();
    if (index < 0 || index >= static_cast<int>(view_.size())) return;
    eof_ = bof_ = false;
    setCurrent(index, false);
}

qint64 DataSet::currentRowId() const {
    const Row* r = currentRow();
    return r ? r->rowid : -1;
}

const DataSet::Row* DataSet::currentRow() const {
    if (cur_ < 0 || cur_ >= static_cast<int>(view_.size())) return nullptr;
    return &rows_[view_[cur_]];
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
    const Row* r = currentRow();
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
    const QStringList names = fields.split(';', Qt::SkipEmptyParts);
    if (names.size() != values.size())
        throw DbError(QStringLiteral("Locate needs one value per field: %1").arg(fields));
    std::vector<int> idx;
    for (const QString& n : names) {
        const int k = fieldIndex(n.trimmed());
        if (k < 0) throw DbError(QStringLiteral("Field '%1' not found.").arg(n.trimmed()));
        idx.push_back(k);
    }
    const Qt::CaseSensitivity cs = (options & CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const bool partial = options & PartialKey;
    for (int i = 0; i < static_cast<int>(view_.size()); ++i) {
        const Row& r = rows_[view_[i]];
        bool all = true;
        for (size_t k = 0; k < idx.size() && all; ++k) {
            const QVariant& have = r.values[idx[k]];
            const QVariant& want = values[static_cast<int>(k)];
            const QString h = isNullValue(have) ? QString() : have.toString();
            const QString w = isNullValue(want) ? QString() : want.toString();
            all = partial ? h.startsWith(w, cs) : h.compare(w, cs) == 0;
        }
        if (all) {
            eof_ = bof_ = false;
            setCurrent(i, false);
            return true;
        }
    }
    return false;
}

void DataSet::edit() {
    ensureActive();
    if (state_ != State::Browse) return;
    const Row* r = currentRow();
    if (!r) throw DbError(QStringLiteral("There is no current record to edit."));
    if (!editable()) throw DbError(QStringLiteral("This data set cannot be modified."));
    buffer_ = r->values;
    changed_.assign(fields_.size(), false);
    state_ = State::Edit;
}

void DataSet::append() {
    ensureBrowse();
    if (!editable()) throw DbError(QStringLiteral("This data set cannot be modified."));
    buffer_ = QVector<QVariant>(fields_.size());
    changed_.assign(fields_.size(), false);
    state_ = State::Insert;
}

void DataSet::setValue(const QString& field, const QVariant& value) {
    ensureActive();
    if (state_ == State::Browse) edit();
    const int idx = fieldIndex(field);
    if (idx < 0) throw DbError(QStringLiteral("Field '%1' not found.").arg(field));
    buffer_[idx] = value;
    changed_[idx] = true;
}

void DataSet::checkWidths(const QVector<QVariant>& values) const {
    for (int i = 0; i < fields_.size(); ++i) {
        if (!changed_[i] || widths_[i] <= 0 || isNullValue(values[i])) continue;
        const QString t = values[i].toString();
        if (t.size() > widths_[i])
            throw DbError(QStringLiteral("The value \"%1\" is too long for the field %2 (at most %3 characters).")
                              .arg(t, fields_[i])
                              .arg(widths_[i]));
    }
}

void DataSet::post() {
    ensureActive();
    if (state_ == State::Browse) return;
    checkWidths(buffer_);
    QSqlDatabase database = db();
    QStringList cols;
    QVariantList vals;
    for (int i = 0; i < fields_.size(); ++i) {
        if (!changed_[i]) continue;
        cols << fields_[i];
        vals << buffer_[i];
    }
    qint64 rowid = -1;
    if (state_ == State::Edit) {
        rowid = currentRowId();
        if (!cols.isEmpty()) {
            QStringList sets;
            for (const QString& c : cols) sets << quoteIdent(c) + QStringLiteral("=?");
            vals << rowid;
            const int n = execSql(database,
                                  QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?").arg(quoteIdent(baseTable_), sets.join(',')),
                                  vals);
            if (n != 1) throw DbError(QStringLiteral("The record was changed or deleted by another user."));
        }
    } else {
        QSqlQuery q(database);
        QString text;
        if (cols.isEmpty()) {
            text = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdent(baseTable_));
        } else {
            QStringList quoted, marks;
            for (const QString& c : cols) { quoted << quoteIdent(c); marks << QStringLiteral("?"); }
            text = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoteIdent(baseTable_), quoted.join(','), marks.join(','));
        }
        if (!q.prepare(text)) throw DbError(QStringLiteral("%1\n%2").arg(q.lastError().text(), text));
        for (int i = 0; i < vals.size(); ++i) q.bindValue(i, bindable(vals[i]));
        if (!q.exec()) throw DbError(QStringLiteral("%1\n%2").arg(q.lastError().text(), text));
        rowid = q.lastInsertId().toLongLong();
    }

    // Read the stored row back, so the data set shows what the database holds.
    QSqlQuery q(database);
    q.prepare(QStringLiteral("SELECT * FROM %1 WHERE rowid=?").arg(quoteIdent(baseTable_)));
    q.bindValue(0, rowid);
    Row stored;
    stored.rowid = rowid;
    stored.values = buffer_;
    if (q.exec() && q.next()) {
        const QSqlRecord rec = q.record();
        for (int i = 0; i < fields_.size(); ++i) {
            const int k = rec.indexOf(fields_[i]);
            if (k >= 0) stored.values[i] = q.value(k);
        }
    }

    if (state_ == State::Edit) {
        const int rowIndex = view_[cur_];
        rows_[rowIndex] = std::move(stored);
        state_ = State::Browse;
        emit dataChanged(index(cur_, 0), index(cur_, columnCount() - 1));
    } else {
        state_ = State::Browse;
        beginInsertRows({}, static_cast<int>(view_.size()), static_cast<int>(view_.size()));
        rows_.push_back(std::move(stored));
        view_.push_back(static_cast<int>(rows_.size()) - 1);
        endInsertRows();
        eof_ = bof_ = false;
        setCurrent(static_cast<int>(view_.size()) - 1, true);
    }
    buffer_.clear();
    changed_.clear();
}

void DataSet::cancel() {
    if (state_ == State::Edit || state_ == State::Insert) {
        state_ = State::Browse;
        buffer_.clear();
        changed_.clear();
    }
}

void DataSet::remove() {
    ensureBrowse();
    const Row* r = currentRow();
    if (!r) throw DbError(QStringLiteral("There is no current record to delete."));
    if (!editable()) throw DbError(QStringLiteral("This data set cannot be modified."));
    const int n = execSql(db(), QStringLiteral("DELETE FROM %1 WHERE rowid=?").arg(quoteIdent(baseTable_)), {r->rowid});
    if (n != 1) throw DbError(QStringLiteral("The record was changed or deleted by another user."));
    const int viewIndex = cur_;
    const int rowIndex = view_[viewIndex];
    beginRemoveRows({}, viewIndex, viewIndex);
    rows_.erase(rows_.begin() + rowIndex);
    view_.erase(view_.begin() + viewIndex);
    for (int& v : view_)
        if (v > rowIndex) --v;
    endRemoveRows();
    const int next = view_.empty() ? -1 : std::min(viewIndex, static_cast<int>(view_.size()) - 1);
    eof_ = bof_ = view_.empty();
    setCurrent(next, true);
}

int DataSet::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(view_.size());
}

int DataSet::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(fields_.size());
}

QVariant DataSet::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(view_.size()) || index.column() >= fields_.size())
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    const QVariant& v = rows_[view_[index.row()]].values[index.column()];
    return isNullValue(v) ? QVariant(QString()) : v;
}

QVariant DataSet::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal && section >= 0 && section < fields_.size())
        return fields_[section];
    if (orientation == Qt::Vertical) return section + 1;
    return {};
}

}  // namespace core
