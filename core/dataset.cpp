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
// Rows per block of a windowed data set, and the blocks it keeps at most.
constexpr int kBlockRows = 128;
constexpr size_t kMaxBlocks = 8;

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

QString escapeLike(const QString& text) {
    QString out;
    for (const QChar c : text) {
        if (c == '\\' || c == '%' || c == '_') out += '\\';
        out += c;
    }
    return out;
}

void bindAll(QSqlQuery& q, const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, bindable(values[i]));
}

// The first value of a query run through the connection's kept statements.
QVariant cachedValue(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
    CachedQuery q(db, sql);
    q.exec(values);
    return q->next() ? q->value(0) : QVariant();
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

void DataSet::setWindowed(bool on) {
    if (isActive()) close();
    windowed_ = on;
}

int DataSet::rowsInMemory() const {
    if (!windowActive_) return static_cast<int>(rows_.size());
    size_t n = curLoaded_ ? 1 : 0;
    for (const Block& b : blocks_) n += b.rows.size();
    return static_cast<int>(n);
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
    setCurrent(noRows() ? -1 : 0, true);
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
    windowActive_ = false;
    forgetBlocks();
    total_ = -1;
    known_ = 0;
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
    windowActive_ = false;
    filterSql_.clear();  // set again for the new rows by rebuildView
    filterValues_.clear();
    if (!table_.isEmpty()) {
        baseTable_ = table_;
        if (windowed_) windowActive_ = parseWindowedQuery(table_, QString());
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
            if (windowed_) windowActive_ = parseWindowedQuery(baseTable_, m.captured(2));
            text = QStringLiteral("SELECT rowid AS %1, * FROM %2%3").arg(kRowIdColumn, baseTable_, m.captured(2));
        } else {
            text = sql_;
        }
        values = sqlValues_;
    }
    if (windowActive_) {
        // Only the columns: the rows are read as they are needed.
        text = QStringLiteral("SELECT rowid AS %1, * FROM %2%3 LIMIT 0").arg(kRowIdColumn, quoteIdent(windowTable_), windowWhere(QString()));
        values = windowValues({});
    }

    CachedQuery cached(db(), text);
    cached.exec(values);
    QSqlQuery& q = cached.query();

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
    forgetBlocks();
    total_ = -1;
    known_ = 0;
    if (windowActive_) {
        for (const QString& f : windowOrder_)
            if (fieldIndex(f) < 0) {
                endResetModel();
                throw DbError(QStringLiteral("Unknown sort field: %1").arg(f));
            }
    } else {
        while (q.next()) {
            Row r;
            r.rowid = first ? q.value(0).toLongLong() : static_cast<qint64>(rows_.size());
            r.values.resize(fields_.size());
            for (int i = 0; i < fields_.size(); ++i) r.values[i] = q.value(i + first);
            rows_.push_back(std::move(r));
        }
    }
    endResetModel();
}

// Splits "[where <condition>] [order by <field>, ...]" of a plain query over one table.
// Returns false for anything else (such a query is read whole).
bool DataSet::parseWindowedQuery(const QString& table, const QString& rest) {
    static const QRegularExpression shape(QStringLiteral("\\A\\s*(?:where\\s+(.*?))?\\s*(?:order\\s+by\\s+(.*?))?\\s*\\z"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression field(QStringLiteral("\\A([A-Za-z_][A-Za-z0-9_]*)(\\s+asc)?\\z"),
                                          QRegularExpression::CaseInsensitiveOption);
    const auto m = shape.match(rest);
    if (!m.hasMatch()) return false;
    QStringList order;
    if (m.capturedLength(2) > 0) {
        for (const QString& part : m.captured(2).split(',')) {
            const auto f = field.match(part.trimmed());
            if (!f.hasMatch()) return false;
            order << f.captured(1);
        }
    }
    windowTable_ = table;
    windowWhere_ = m.captured(1).trimmed();
    windowOrder_ = order;
    return true;
}

QString DataSet::windowWhere(const QString& extra) const {
    QStringList parts;
    if (!windowWhere_.isEmpty()) parts << '(' + windowWhere_ + ')';
    if (!filterSql_.isEmpty()) parts << filterSql_;
    if (!extra.isEmpty()) parts << '(' + extra + ')';
    return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

QStringList DataSet::windowOrderFields() const { return sortFields_.isEmpty() ? windowOrder_ : sortFields_; }

QString DataSet::windowOrder() const {
    QStringList parts;
    for (const QString& f : windowOrderFields()) parts << quoteIdent(f);
    parts << QStringLiteral("rowid");
    return QStringLiteral(" ORDER BY ") + parts.join(',');
}

QVariantList DataSet::windowValues(const QVariantList& extra) const { return sqlValues_ + filterValues_ + extra; }

DataSet::Row DataSet::readRow(const QSqlQuery& q) const {
    Row r;
    r.rowid = q.value(0).toLongLong();
    r.values.resize(fields_.size());
    for (int i = 0; i < fields_.size(); ++i) r.values[i] = q.value(i + 1);
    return r;
}

std::vector<DataSet::Row> DataSet::windowSelect(const QString& extra, const QVariantList& extraValues, const QString& tail) const {
    const QString text = QStringLiteral("SELECT rowid AS %1, * FROM %2%3%4%5")
                             .arg(kRowIdColumn, quoteIdent(windowTable_), windowWhere(extra), windowOrder(), tail);
    CachedQuery q(db(), text);
    q.exec(windowValues(extraValues));
    std::vector<Row> rows;
    while (q->next()) rows.push_back(readRow(q.query()));
    return rows;
}

qint64 DataSet::windowCount(const QString& extra, const QVariantList& extraValues) const {
    return cachedValue(db(), QStringLiteral("SELECT count(*) FROM %1%2").arg(quoteIdent(windowTable_), windowWhere(extra)),
                       windowValues(extraValues))
        .toLongLong();
}

// The rows that come before (or after) a row in the data set's order, as an SQL condition
// with its values added to binds. Nulls come first in SQLite's order; rowid breaks ties.
QString DataSet::keyCondition(const Row& row, bool after, QVariantList* binds) const {
    QStringList alternatives;
    QStringList equalSoFar;
    QVariantList equalBinds;
    for (const QString& f : windowOrderFields()) {
        const QVariant v = row.values[fieldIndex(f)];
        const QString c = quoteIdent(f);
        if (!isNullValue(v)) {
            QStringList alt = equalSoFar;
            alt << (after ? QStringLiteral("%1 > ?").arg(c) : QStringLiteral("(%1 < ? OR %1 IS NULL)").arg(c));
            alternatives << alt.join(QStringLiteral(" AND "));
            *binds << equalBinds << v;
            equalSoFar << c + QStringLiteral(" = ?");
            equalBinds << v;
        } else {
            if (after) {
                QStringList alt = equalSoFar;
                alt << c + QStringLiteral(" IS NOT NULL");
                alternatives << alt.join(QStringLiteral(" AND "));
                *binds << equalBinds;
            }
            equalSoFar << c + QStringLiteral(" IS NULL");
        }
    }
    QStringList last = equalSoFar;
    last << (after ? QStringLiteral("rowid > ?") : QStringLiteral("rowid < ?"));
    alternatives << last.join(QStringLiteral(" AND "));
    *binds << equalBinds << row.rowid;
    return '(' + alternatives.join(QStringLiteral(") OR (")) + ')';
}

// The index of a row in the data set's order: the rows that come before it.
int DataSet::positionOf(const Row& row) const {
    QVariantList binds;
    const QString before = keyCondition(row, false, &binds);
    return static_cast<int>(windowCount(before, binds));
}

// The SQL condition that a Locate on the fields makes, with its values added to binds.
// Null and empty compare alike, as in a static data set.
QString DataSet::matchCondition(const QStringList& names, const QVariantList& values, int options, QVariantList* binds) const {
    const bool partial = options & PartialKey;
    const bool caseless = options & CaseInsensitive;
    QStringList parts;
    for (int k = 0; k < names.size(); ++k) {
        const QString c = quoteIdent(names[k]);
        const QString want = isNullValue(values[k]) ? QString() : values[k].toString();
        if (want.isEmpty()) {
            if (!partial) parts << QStringLiteral("(%1 IS NULL OR %1 = '')").arg(c);
            continue;
        }
        if (partial) {
            parts << QStringLiteral("%1 LIKE ? ESCAPE '\\'").arg(c);
            *binds << escapeLike(want) + '%';
            if (!caseless) {
                parts << QStringLiteral("substr(%1, 1, %2) = ? COLLATE BINARY").arg(c).arg(want.size());
                *binds << want;
            }
        } else {
            parts << QStringLiteral("%1 = ? COLLATE NOCASE").arg(c);
            *binds << want;
            if (!caseless) {
                parts << QStringLiteral("%1 = ? COLLATE BINARY").arg(c);
                *binds << want;
            }
        }
    }
    return parts.join(QStringLiteral(" AND "));
}

bool DataSet::findFirst(const QString& fields, const QVariantList& values, int options, Row* found) const {
    const QStringList names = fields.split(';', Qt::SkipEmptyParts);
    if (names.size() != values.size())
        throw DbError(QStringLiteral("Locate needs one value per field: %1").arg(fields));
    QStringList trimmed;
    std::vector<int> idx;
    for (const QString& n : names) {
        const int k = fieldIndex(n.trimmed());
        if (k < 0) throw DbError(QStringLiteral("Field '%1' not found.").arg(n.trimmed()));
        idx.push_back(k);
        trimmed << fields_[k];
    }
    if (windowActive_) {
        QVariantList binds;
        const QString condition = matchCondition(trimmed, values, options, &binds);
        const std::vector<Row> rows = windowSelect(condition, binds, QStringLiteral(" LIMIT 1"));
        if (rows.empty()) return false;
        *found = rows.front();
        return true;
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
            *found = r;
            found->rowid = i;  // the view index, for the caller
            return true;
        }
    }
    return false;
}

void DataSet::forgetBlocks() {
    blocks_.clear();
    curLoaded_ = false;
}

// Tells the grids of more rows (a windowed data set only).
void DataSet::growKnown(int rows) {
    if (!windowActive_ || rows <= known_) return;
    beginInsertRows({}, known_, rows - 1);
    known_ = rows;
    endInsertRows();
}

void DataSet::resetWindow() {
    forgetBlocks();
    total_ = -1;
    known_ = 0;
}

const DataSet::Row* DataSet::rowAt(int index) const {
    if (index < 0) return nullptr;
    if (!windowActive_) return index < static_cast<int>(view_.size()) ? &rows_[view_[index]] : nullptr;
    if (total_ >= 0 && index >= total_) return nullptr;
    const int number = index / kBlockRows;
    const int offset = index % kBlockRows;
    for (Block& b : blocks_) {
        if (b.number != number) continue;
        b.used = ++useClock_;
        return offset < static_cast<int>(b.rows.size()) ? &b.rows[offset] : nullptr;
    }
    Block b;
    b.number = number;
    b.used = ++useClock_;
    // The block after one in memory starts after its last row (the index finds it); any
    // other is counted off from the start.
    const Block* previous = nullptr;
    for (const Block& p : blocks_)
        if (p.number == number - 1 && static_cast<int>(p.rows.size()) == kBlockRows) previous = &p;
    if (previous) {
        QVariantList binds;
        const QString after = keyCondition(previous->rows.back(), true, &binds);
        b.rows = windowSelect(after, binds, QStringLiteral(" LIMIT %1").arg(kBlockRows));
    } else {
        b.rows = windowSelect(QString(), {}, QStringLiteral(" LIMIT %1 OFFSET %2").arg(kBlockRows).arg(qint64(number) * kBlockRows));
    }
    if (static_cast<int>(b.rows.size()) < kBlockRows && (!b.rows.empty() || number == 0))
        total_ = qint64(number) * kBlockRows + static_cast<qint64>(b.rows.size());
    if (blocks_.size() >= kMaxBlocks) {
        auto oldest = std::min_element(blocks_.begin(), blocks_.end(), [](const Block& x, const Block& y) { return x.used < y.used; });
        blocks_.erase(oldest);
    }
    blocks_.push_back(std::move(b));
    const Block& kept = blocks_.back();
    return offset < static_cast<int>(kept.rows.size()) ? &kept.rows[offset] : nullptr;
}

bool DataSet::hasRow(int index) const { return rowAt(index) != nullptr; }

int DataSet::totalRows() const {
    if (!windowActive_) return static_cast<int>(view_.size());
    if (total_ < 0) total_ = windowCount(QString(), {});
    return static_cast<int>(total_);
}

bool DataSet::noRows() const {
    if (!windowActive_) return view_.empty();
    if (total_ >= 0) return total_ == 0;
    for (const Block& b : blocks_)
        if (!b.rows.empty()) return false;
    return !cachedValue(db(), QStringLiteral("SELECT 1 FROM %1%2 LIMIT 1").arg(quoteIdent(windowTable_), windowWhere(QString())),
                        windowValues({}))
                .isValid();
}

QVariant DataSet::fieldValueFor(const Row& row, const QString& field, bool* known) const {
    const int idx = fieldIndex(field);
    *known = idx >= 0;
    return idx >= 0 ? row.values[idx] : QVariant();
}

void DataSet::rebuildView() {
    beginResetModel();
    view_.clear();
    if (windowActive_) {
        filterSql_.clear();
        filterValues_.clear();
        if (filtered_) {
            try {
                filterSql_ = filterExpr_.toSql([this](const QString& f) { return fields_.value(fieldIndex(f)); }, &filterValues_);
            } catch (...) {
                filterValues_.clear();
                endResetModel();
                throw;
            }
        }
        resetWindow();
        endResetModel();
        return;
    }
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
        setCurrent(noRows() ? -1 : 0, true);
    }
}

void DataSet::setFiltered(bool on) {
    if (filtered_ == on) return;
    filtered_ = on;
    if (isActive()) {
        ensureBrowse();
        rebuildView();
        setCurrent(noRows() ? -1 : 0, true);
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
        const Row* had = currentRow();
        const Row keep = had ? *had : Row{};
        rebuildView();
        int index = noRows() ? -1 : 0;
        if (had && windowActive_) {
            index = positionOf(keep);
        } else if (had) {
            for (int i = 0; i < static_cast<int>(view_.size()); ++i)
                if (rows_[view_[i]].rowid == keep.rowid) { index = i; break; }
        }
        setCurrent(index, true);
    }
}

void DataSet::setCurrent(int index, bool forceSignal) {
    const int old = cur_;
    cur_ = index;
    if (old != cur_) curLoaded_ = false;
    if (cur_ < 0) {
        eof_ = bof_ = true;
    } else if (windowActive_ && cur_ >= known_) {
        growKnown(total_ >= 0 ? static_cast<int>(total_) : cur_ + 1);
    }
    if (forceSignal || old != cur_) emit afterScroll();
}

void DataSet::setCurrentRow(int index, Row row, bool forceSignal) {
    const int old = cur_;
    cur_ = index;
    curRow_ = std::move(row);
    curLoaded_ = true;
    if (cur_ >= known_) growKnown(total_ >= 0 ? static_cast<int>(total_) : cur_ + 1);
    if (forceSignal || old != cur_) emit afterScroll();
}

void DataSet::first() {
    ensureBrowse();
    const bool empty = noRows();
    setCurrent(empty ? -1 : 0, true);
    bof_ = true;
    eof_ = empty;
}

void DataSet::last() {
    ensureBrowse();
    const int n = totalRows();
    growKnown(n);
    setCurrent(n == 0 ? -1 : n - 1, true);
    eof_ = true;
    bof_ = n == 0;
}

void DataSet::next() {
    ensureBrowse();
    if (cur_ < 0 && noRows()) { eof_ = bof_ = true; return; }
    if (hasRow(cur_ + 1)) {
        bof_ = false;
        eof_ = false;
        setCurrent(cur_ + 1, false);
    } else {
        eof_ = true;
    }
}

void DataSet::prior() {
    ensureBrowse();
    if (cur_ < 0 && noRows()) { eof_ = bof_ = true; return; }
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
    if (!hasRow(index)) return;
    eof_ = bof_ = false;
    setCurrent(index, false);
}

qint64 DataSet::currentRowId() const {
    const Row* r = currentRow();
    return r ? r->rowid : -1;
}

const DataSet::Row* DataSet::currentRow() const {
    if (!windowActive_) {
        if (cur_ < 0 || cur_ >= static_cast<int>(view_.size())) return nullptr;
        return &rows_[view_[cur_]];
    }
    if (cur_ < 0) return nullptr;
    if (!curLoaded_) {
        const Row* r = rowAt(cur_);
        if (!r) return nullptr;
        curRow_ = *r;
        curLoaded_ = true;
    }
    return &curRow_;
}

int DataSet::recordCount() const {
    const int n = totalRows();
    // Once counted, the grids are told of every row (they still read only what they show).
    if (windowActive_ && state_ == State::Browse) const_cast<DataSet*>(this)->growKnown(n);
    return n;
}

bool DataSet::isEmpty() const { return noRows(); }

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
    Row found;
    if (!findFirst(fields, values, options, &found)) return false;
    eof_ = bof_ = false;
    if (windowActive_) {
        const int index = positionOf(found);
        setCurrentRow(index, std::move(found), false);
    } else {
        setCurrent(static_cast<int>(found.rowid), false);
    }
    return true;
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
        bindAll(q, vals);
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

    if (windowActive_) {
        const bool inserted = state_ == State::Insert;
        bool moved = inserted;
        for (const QString& f : windowOrderFields()) moved = moved || changed_[fieldIndex(f)];
        state_ = State::Browse;
        buffer_.clear();
        changed_.clear();
        forgetBlocks();
        if (inserted && total_ >= 0) ++total_;
        const int index = moved ? positionOf(stored) : cur_;
        if (inserted && index <= known_) {
            beginInsertRows({}, index, index);
            ++known_;
            endInsertRows();
        } else if (moved) {
            beginResetModel();
            endResetModel();
        }
        eof_ = bof_ = false;
        if (!moved) emit dataChanged(this->index(index, 0), this->index(index, columnCount() - 1));
        setCurrentRow(index, std::move(stored), true);
        return;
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
    if (windowActive_) {
        forgetBlocks();
        if (total_ >= 0) --total_;
        if (viewIndex < known_) {
            beginRemoveRows({}, viewIndex, viewIndex);
            --known_;
            endRemoveRows();
        }
        const int next = hasRow(viewIndex) ? viewIndex : viewIndex - 1;
        eof_ = bof_ = next < 0;
        cur_ = -2;  // the row under the cursor is another one now
        setCurrent(next, true);
        return;
    }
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
    if (parent.isValid()) return 0;
    return windowActive_ ? known_ : static_cast<int>(view_.size());
}

int DataSet::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(fields_.size());
}

QVariant DataSet::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= fields_.size()) return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    const Row* r = nullptr;
    try {
        r = rowAt(index.row());
    } catch (const DbError&) {
        return {};  // a grid shows an empty cell; the error reaches whoever moves the cursor
    }
    if (!r) return {};
    const QVariant& v = r->values[index.column()];
    return isNullValue(v) ? QVariant(QString()) : v;
}

QVariant DataSet::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal && section >= 0 && section < fields_.size())
        return fields_[section];
    if (orientation == Qt::Vertical) return section + 1;
    return {};
}

bool DataSet::canFetchMore(const QModelIndex& parent) const {
    if (parent.isValid() || !windowActive_ || state_ == State::Inactive) return false;
    return total_ < 0 || known_ < total_;
}

void DataSet::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    // Reads the block that holds the first row the grids do not know of yet; a short
    // block tells where the rows end.
    bool more = false;
    try {
        more = hasRow(known_);
    } catch (const DbError&) {
        total_ = known_;  // the grid shows what it has
        return;
    }
    if (!more && total_ < 0) total_ = known_;
    const int blockEnd = (known_ / kBlockRows + 1) * kBlockRows;
    growKnown(total_ >= 0 ? static_cast<int>(std::min<qint64>(blockEnd, total_)) : blockEnd);
}

}  // namespace core
