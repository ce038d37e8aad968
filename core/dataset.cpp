/*
 * DataSet is a Qt table model over one SQL query and works in two modes. A static set reads every
 * row into rows_ and keeps view_, the indices the filter and sort leave; a windowed set
 * (setWindowed on a plain query over one table) reads rows on demand in blocks, builds its filter
 * and order into SQL, and finds counts and positions through keyed queries. Both modes share a
 * cursor (cur_, eof_, bof_) and an edit buffer: edit and append fill buffer_, setValue marks
 * changed_, and post writes by rowid. A windowed set follows writes through TableChanges: catchUp
 * marks what it holds as stale, and updateViews finds the current row again and resets the grids.
 */
#include "core/dataset.h"

#include "core/database.h"
#include "core/db_error.h"
#include "core/sql_extensions.h"

#include <QMetaMethod>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <utility>

namespace core {

namespace {

// Every query the set builds gives this alias to rowid, so column 0 carries the rowid and the
// fields start at column 1.
const QString kRowIdColumn = QStringLiteral("__rid");

bool isNullValue(const QVariant& v) { return !v.isValid() || v.isNull(); }

QString quoteIdent(const QString& name) {
    QString n = name;
    n.replace('"', QLatin1String("\"\""));
    return '"' + n + '"';
}

// Used with ESCAPE '\': "50%_x" becomes "50\%\_x", so the wanted text matches literally before the
// appended '%'.
QString escapeLike(const QString& text) {
    QString out;
    for (const QChar c : text) {
        if (c == '\\' || c == '%' || c == '_') out += '\\';
        out += c;
    }
    return out;
}

// The letters other than ASCII ones that fold to an ASCII letter as Qt folds case
// (the Kelvin sign to k, the long s to s).
const std::vector<char32_t>& nonAsciiFoldingTo(char32_t asciiFolded) {
    // Built once, on first use, by case-folding every code point outside the surrogate range.
    // Entry f lists the non-ASCII characters that fold to the ASCII character f.
    static const std::vector<std::vector<char32_t>> table = [] {
        std::vector<std::vector<char32_t>> t(0x80);
        for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
            if (c >= 0xD800 && c < 0xE000) continue;
            const char32_t f = QChar::toCaseFolded(c);
            if (f < 0x80) t[f].push_back(c);
        }
        return t;
    }();
    static const std::vector<char32_t> none;
    // A non-ASCII argument has no entry and gets the empty list.
    return asciiFolded < 0x80 ? table[asciiFolded] : none;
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
    // A table name and a query exclude each other, and changing either closes an open set; the
    // caller opens it again.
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

std::vector<int> DataSet::rowsHeld() const {
    std::vector<int> out;
    // For a static set every view index is held.
    if (!windowActive_) {
        out.resize(view_.size());
        for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int>(i);
        return out;
    }
    // Syncs first, so blocks gone stale after a write are dropped rather than listed. Blocks are
    // kept in use order, hence the sort.
    syncQuietly();
    for (const Block& b : blocks_)
        for (int i = 0; i < static_cast<int>(b.rows.size()); ++i)
            if (b.number * blockRows_ + i < known_) out.push_back(b.number * blockRows_ + i);
    std::sort(out.begin(), out.end());
    return out;
}

void DataSet::setWindowSize(int blockRows, int maxBlocks) {
    if (isActive()) close();
    // Values are clamped: a block holds at least one row, and at least two blocks are kept.
    blockRows_ = std::max(1, blockRows);
    maxBlocks_ = static_cast<size_t>(std::max(2, maxBlocks));
}

int DataSet::rowsInMemory() const {
    if (!windowActive_) return static_cast<int>(rows_.size());
    // A current row held apart from the blocks counts as one more row.
    size_t n = curLoaded_ ? 1 : 0;
    for (const Block& b : blocks_) n += b.rows.size();
    return static_cast<int>(n);
}

QSqlDatabase DataSet::db() const {
    if (!QSqlDatabase::contains(connection_))
        throw DbError(QStringLiteral("The database connection %1 is not open.").arg(connection_));
    // Passing false to database() returns the handle without opening it again.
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
    // load reads the fields and, for a static set, the rows. rebuildView then applies the filter
    // and sort.
    load();
    state_ = State::Browse;
    rebuildView();
    // The signal is forced, so listeners hear even when the set opens empty and cur_ stays at -1.
    setCurrent(noRows() ? -1 : 0, true);
}

void DataSet::close() {
    if (!isActive()) return;
    // The whole teardown sits inside one model reset, so the grids see a single change.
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
    // The link is cut before the changes object is released, so no signal reaches a closed set.
    disconnect(changesLink_);
    changes_.reset();
    curPending_ = viewsPending_ = countedBefore_ = false;
    endResetModel();
}

void DataSet::requery() {
    if (!isActive()) {
        open();
        return;
    }
    // The rows held are set aside, and taken back when the query fails (another
    // program holding the database locked, say): the data set stays open as it was.
    DataSet held(connection_);
    // After the swap this set holds held's empty, inactive state, so open() below does not return
    // early.
    swapOpenState(held);
    // The link to the writes of the rows set aside: replaced by the one open() makes,
    // kept when it fails.
    const QMetaObject::Connection heldLink = std::exchange(changesLink_, {});
    // A copy of the changes handle, put back if open() fails.
    auto heldChanges = changes_;
    try {
        open();
    } catch (...) {
        // close clears whatever a half-done open left behind; the swap then restores the rows set
        // aside.
        close();
        swapOpenState(held);
        changesLink_ = heldLink;
        changes_ = std::move(heldChanges);
        throw;
    }
    // On success the old link is cut. open made its own link when the set is windowed.
    disconnect(heldLink);
}

// Exchanges everything an open data set holds (not its query, filter or sort).
void DataSet::swapOpenState(DataSet& other) {
    beginResetModel();
    std::swap(baseTable_, other.baseTable_);
    std::swap(fields_, other.fields_);
    std::swap(widths_, other.widths_);
    std::swap(rows_, other.rows_);
    std::swap(view_, other.view_);
    std::swap(cur_, other.cur_);
    std::swap(eof_, other.eof_);
    std::swap(bof_, other.bof_);
    std::swap(state_, other.state_);
    std::swap(buffer_, other.buffer_);
    std::swap(changed_, other.changed_);
    std::swap(windowActive_, other.windowActive_);
    std::swap(windowTable_, other.windowTable_);
    std::swap(windowWhere_, other.windowWhere_);
    std::swap(windowOrder_, other.windowOrder_);
    std::swap(filterSql_, other.filterSql_);
    std::swap(filterValues_, other.filterValues_);
    std::swap(total_, other.total_);
    std::swap(known_, other.known_);
    std::swap(blocks_, other.blocks_);
    std::swap(useClock_, other.useClock_);
    std::swap(curRow_, other.curRow_);
    std::swap(curLoaded_, other.curLoaded_);
    endResetModel();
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
        // A windowed set over a table name takes the whole table, with no condition.
        if (windowed_) windowActive_ = parseWindowedQuery(table_, QString());
        // Table rows come in rowid order.
        text = QStringLiteral("SELECT rowid AS %1, * FROM %2 ORDER BY rowid").arg(kRowIdColumn, quoteIdent(table_));
    } else {
        // Matches only "select * from NAME rest". For example, "select * from county" gives the
        // base table county and an empty rest.
        static const QRegularExpression plain(
            QStringLiteral("\\A\\s*select\\s+\\*\\s+from\\s+([A-Za-z_][A-Za-z0-9_]*)(\\s.*)?\\z"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        // If the rest names a join, union, group by, having or distinct, or lists a second table
        // before where or order, the query runs as written with no base table.
        static const QRegularExpression compound(QStringLiteral("\\b(join|union|group\\s+by|having|distinct)\\b|,\\s*[A-Za-z_]+\\s+(where|order)\\b"),
                                                 QRegularExpression::CaseInsensitiveOption);
        const auto m = plain.match(sql_);
        if (m.hasMatch() && !compound.match(m.captured(2)).hasMatch() && !m.captured(2).trimmed().startsWith(',')) {
            baseTable_ = m.captured(1);
            // A rest that splits into where and order is rebuilt with rowid added as the last sort
            // key. The set is windowed only when that was asked for.
            const bool simple = parseWindowedQuery(baseTable_, m.captured(2));
            windowActive_ = windowed_ && simple;
            if (simple) {
                // Rows of equal keys in the order of their rowids, as a windowed data set has them.
                QStringList order;
                for (const QString& f : windowOrder_) order << quoteIdent(f);
                order << QStringLiteral("rowid");
                text = QStringLiteral("SELECT rowid AS %1, * FROM %2%3 ORDER BY %4")
                           .arg(kRowIdColumn, baseTable_,
                                windowWhere_.isEmpty() ? QString() : QStringLiteral(" WHERE ") + windowWhere_, order.join(','));
            } else {
                // A rest the parser cannot split, such as one with a LIMIT, is kept as written,
                // but the rowid column is still added, so rows stay editable by rowid.
                text = QStringLiteral("SELECT rowid AS %1, * FROM %2%3").arg(kRowIdColumn, baseTable_, m.captured(2));
            }
        } else {
            // Any other query runs as written. With no base table the fields start at column 0,
            // and a row's rowid is its place in the result.
            text = sql_;
        }
        values = sqlValues_;
    }
    if (windowActive_) {
        changes_ = TableChanges::of(db());
        if (changes_) {
            // The current change count of the table is taken as seen, so only later writes make
            // the set stale.
            seenChanges_ = changes_->changesToKey(windowTableKey_);
            // Grids hear of a change at once; without one the data set waits until asked.
            changesLink_ = connect(changes_.get(), &TableChanges::changed, this, [this] {
                if (!isActive()) return;
                catchUp();
                if (hasViews()) updateViews();
            });
        }
        // Only the columns: the rows are read as they are needed.
        text = QStringLiteral("SELECT rowid AS %1, * FROM %2%3 LIMIT 0").arg(kRowIdColumn, quoteIdent(windowTable_), windowWhere(QString()));
        // filterValues_ was cleared above, so only the query's own values are bound here.
        values = windowValues({});
    }

    CachedQuery cached(db(), text);
    cached.exec(values);
    QSqlQuery& q = cached.query();

    // Declared widths are known only when there is a base table.
    const std::vector<ColumnInfo> columns = baseTable_.isEmpty() ? std::vector<ColumnInfo>() : tableColumns(db(), baseTable_);
    beginResetModel();
    const QSqlRecord rec = q.record();
    // first = 1 skips the rowid alias column.
    const int first = baseTable_.isEmpty() ? 0 : 1;
    fields_.clear();
    for (int i = first; i < rec.count(); ++i) fields_ << rec.fieldName(i);
    widths_.assign(fields_.size(), 0);
    if (!baseTable_.isEmpty()) {
        for (const ColumnInfo& c : columns) {
            const int idx = fieldIndex(c.name);
            if (idx >= 0) widths_[idx] = c.width;
        }
    }
    rows_.clear();
    forgetBlocks();
    total_ = -1;
    known_ = 0;
    // The order fields are checked now, because every later windowed query names them. The reset
    // is closed before the throw.
    if (windowActive_) {
        for (const QString& f : windowOrder_)
            if (fieldIndex(f) < 0) {
                endResetModel();
                throw DbError(QStringLiteral("Unknown sort field: %1").arg(f));
            }
    } else {
        while (q.next()) {
            Row r;
            // Without a base table, rows are numbered 0, 1, 2 and so on in result order.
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
    // For example, " where band='20M' order by call, date" gives the condition "band='20M'" and
    // the order "call, date".
    static const QRegularExpression shape(QStringLiteral("\\A\\s*(?:where\\s+(.*?))?\\s*(?:order\\s+by\\s+(.*?))?\\s*\\z"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    // Only bare names, optionally followed by asc, are accepted. "date desc" fails, so such a
    // query is read whole.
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
    // The window's fields are set only when the whole rest parsed.
    windowTable_ = table;
    windowTableKey_ = TableChanges::key(table);
    windowWhere_ = m.captured(1).trimmed();
    windowOrder_ = order;
    return true;
}

QString DataSet::windowWhere(const QString& extra) const {
    QStringList parts;
    // With the condition band='20M', a filter F and the extra "rowid = ?", the result is " WHERE
    // (band='20M') AND F AND (rowid = ?)". The placeholders follow the order of windowValues.
    if (!windowWhere_.isEmpty()) parts << '(' + windowWhere_ + ')';
    if (!filterSql_.isEmpty()) parts << filterSql_;
    if (!extra.isEmpty()) parts << '(' + extra + ')';
    return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

// The order of a windowed data set: the fields of setSort (ordered as the in-memory sort
// orders them), then those of the query's ORDER BY; rowid breaks ties. A static data set
// sorts its rows in a stable way, which comes to the same.
std::vector<DataSet::OrderTerm> DataSet::orderTerms() const {
    std::vector<OrderTerm> terms;
    // setSort fields are compared with SORTTEXT. fields_.value gives the stored spelling of the
    // name, or the name as given when it is unknown.
    for (const QString& f : sortFields_) terms.push_back({fields_.value(fieldIndex(f), f), true});
    for (const QString& f : windowOrder_) terms.push_back({f, false});
    return terms;
}

QString DataSet::windowOrder(bool reversed) const {
    const QString direction = reversed ? QStringLiteral(" DESC") : QString();
    QStringList parts;
    for (const OrderTerm& t : orderTerms())
        parts << quoteIdent(t.field) + (t.sortText ? QStringLiteral(" COLLATE SORTTEXT") : QString()) + direction;
    parts << QStringLiteral("rowid") + direction;
    return QStringLiteral(" ORDER BY ") + parts.join(',');
}

// This order has to match windowWhere's: the query's values, then the filter's, then the extra
// condition's.
QVariantList DataSet::windowValues(const QVariantList& extra) const { return sqlValues_ + filterValues_ + extra; }

DataSet::Row DataSet::readRow(const QSqlQuery& q) const {
    Row r;
    r.rowid = q.value(0).toLongLong();
    r.values.resize(fields_.size());
    for (int i = 0; i < fields_.size(); ++i) r.values[i] = q.value(i + 1);
    return r;
}

// The rows of the data set that meet the extra condition, in its order (or the reverse),
// cut by the tail (LIMIT/OFFSET).
std::vector<DataSet::Row> DataSet::windowSelect(const QString& extra, const QVariantList& extraValues, const QString& tail,
                                                bool reversed) const {
    // The rows' places are found first, from what an index may hold (the condition's and
    // the order's fields); only the rows chosen are then read whole.
    const QString table = quoteIdent(windowTable_);
    const QString order = windowOrder(reversed);
    // The inner select picks the rowids using the order and the tail; the outer select reads those
    // rows whole and sorts them again, because IN keeps no order.
    const QString text = QStringLiteral("SELECT rowid AS %1, * FROM %2 WHERE rowid IN (SELECT rowid FROM %2%3%4%5)%4")
                             .arg(kRowIdColumn, table, windowWhere(extra), order, tail);
    CachedQuery q(db(), text);
    q.exec(windowValues(extraValues));
    std::vector<Row> rows;
    while (q->next()) rows.push_back(readRow(q.query()));
    // Rows read backwards are turned around, so callers always get them in forward order.
    if (reversed) std::reverse(rows.begin(), rows.end());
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
    // With the order call (SORTTEXT) then rowid, a row with call 'K1' and rowid 7 gives, for
    // before, ((call < ? OR call IS NULL)) OR (call = ? AND rowid < ?), with the collations added
    // and the binds K1, K1, 7.
    QStringList alternatives;
    QStringList equalSoFar;
    QVariantList equalBinds;
    for (const OrderTerm& t : orderTerms()) {
        const QVariant v = row.values[fieldIndex(t.field)];
        const QString c = quoteIdent(t.field);
        const QString collate = t.sortText ? QStringLiteral(" COLLATE SORTTEXT") : QString();
        if (!isNullValue(v)) {
            QStringList alt = equalSoFar;
            alt << (after ? QStringLiteral("%1 > ?%2").arg(c, collate) : QStringLiteral("(%1 < ?%2 OR %1 IS NULL)").arg(c, collate));
            alternatives << alt.join(QStringLiteral(" AND "));
            *binds << equalBinds << v;
            equalSoFar << c + QStringLiteral(" = ?") + collate;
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
    // The number of rows before the given row is its index: three rows before it means index 3.
    const QString before = keyCondition(row, false, &binds);
    return static_cast<int>(windowCount(before, binds));
}

// The SQL conditions of a Locate on the fields: locate_match decides, as locateMatches
// does for a static data set; conditions the log's indexes serve narrow the rows first.
// SQLite's LIKE and NOCASE fold ASCII letters only, which a case-free search cannot rest
// on alone: a text that holds one of the few other letters folding to an ASCII letter
// (the Kelvin sign, the long s) is found by a range of its own.
DataSet::MatchSql DataSet::matchCondition(const QStringList& names, const QVariantList& values, int options) const {
    const bool partial = options & PartialKey;
    const bool caseless = options & CaseInsensitive;
    MatchSql out;
    for (int k = 0; k < names.size(); ++k) {
        const QString c = quoteIdent(names[k]);
        // A null wanted value counts as empty text.
        const QString want = isNullValue(values[k]) ? QString() : values[k].toString();
        if (want.isEmpty()) {
            // An empty partial key matches every row, so it adds no condition. An empty exact key
            // matches only NULL or ''.
            if (!partial) out.match << QStringLiteral("(%1 IS NULL OR %1 = '')").arg(c);
            continue;
        }
        if (!caseless && partial) {
            // SQLite's LIKE ignores the case of ASCII letters, so this only narrows the rows;
            // locate_match, added below, decides exactly.
            out.match << QStringLiteral("%1 LIKE ? ESCAPE '\\'").arg(c);
            out.matchBinds << escapeLike(want) + '%';
        } else if (!caseless) {
            // Likewise, a NOCASE equality narrows the rows and locate_match checks the case.
            out.match << QStringLiteral("%1 = ? COLLATE NOCASE").arg(c);
            out.matchBinds << want;
        } else {
            // A matching text begins with the ASCII letters the wanted one begins with, in
            // either case; or, where it first differs, with another letter folding alike.
            QString ascii;
            // The ASCII prefix grows until the first non-ASCII character. At each place, every
            // other character that folds like w adds a range covering the texts that begin with
            // the prefix followed by that character.
            for (const char32_t w : want.toUcs4()) {
                if (w >= 0x80) break;
                for (const char32_t other : nonAsciiFoldingTo(QChar::toCaseFolded(w))) {
                    // The upper bound skips the surrogate range, so fromUcs4 is always given a
                    // valid code point.
                    const char32_t after = other + 1 == 0xD800 ? 0xE000 : other + 1;
                    out.others << QStringLiteral("(%1 >= ? AND %1 < ?)").arg(c);
                    out.otherBinds << ascii + QString::fromUcs4(&other, 1) << ascii + QString::fromUcs4(&after, 1);
                }
                ascii += QChar(w);
            }
            // A wanted text that begins with a non-ASCII character has no ASCII prefix, so no LIKE
            // narrowing is added.
            if (!ascii.isEmpty()) {
                out.narrow << QStringLiteral("%1 LIKE ? ESCAPE '\\'").arg(c);
                out.narrowBinds << escapeLike(ascii) + '%';
            }
        }
        // Every non-empty key ends with locate_match, whichever narrowing came before it.
        out.match << QStringLiteral("locate_match(%1, ?, %2, %3)").arg(c).arg(partial ? 1 : 0).arg(caseless ? 1 : 0);
        out.matchBinds << want;
    }
    return out;
}

bool DataSet::findFirst(const QString& fields, const QVariantList& values, int options, Row* found) const {
    // "call;band" names two fields and needs two values. Empty parts such as a trailing ';' are
    // dropped.
    const QStringList names = fields.split(';', Qt::SkipEmptyParts);
    if (names.size() != values.size())
        throw DbError(QStringLiteral("Locate needs one value per field: %1").arg(fields));
    QStringList trimmed;
    std::vector<int> idx;
    for (const QString& n : names) {
        const int k = fieldIndex(n.trimmed());
        if (k < 0) throw DbError(QStringLiteral("Field '%1' not found.").arg(n.trimmed()));
        idx.push_back(k);
        // trimmed holds the stored spelling of each name for the SQL.
        trimmed << fields_[k];
    }
    if (windowActive_) {
        const MatchSql sql = matchCondition(trimmed, values, options);
        const QString match = sql.match.join(QStringLiteral(" AND "));
        const auto with = [&match](const QStringList& more) {
            return more.isEmpty() ? match : match + QStringLiteral(" AND ") + more.join(QStringLiteral(" AND "));
        };
        std::vector<Row> rows = windowSelect(with(sql.narrow), sql.matchBinds + sql.narrowBinds, QStringLiteral(" LIMIT 1"));
        if (!sql.others.isEmpty()) {
            // The rows the narrowing leaves out (rarely any): the first of them, where it
            // comes before the row found.
            const QString others = '(' + sql.others.join(QStringLiteral(" OR ")) + ')';
            const std::vector<Row> other = windowSelect(with({others}), sql.matchBinds + sql.otherBinds, QStringLiteral(" LIMIT 1"));
            if (!other.empty()) {
                QVariantList binds{other.front().rowid};
                const bool earlier =
                    rows.empty() || windowCount(QStringLiteral("rowid = ? AND (%1)").arg(keyCondition(rows.front(), false, &binds)), binds) > 0;
                if (earlier) rows = other;
            }
        }
        if (rows.empty()) return false;
        *found = rows.front();
        return true;
    }
    const bool caseless = options & CaseInsensitive;
    const bool partial = options & PartialKey;
    for (int i = 0; i < static_cast<int>(view_.size()); ++i) {
        const Row& r = rows_[view_[i]];
        bool all = true;
        // Every field must match; the loop stops at the first one that does not.
        for (size_t k = 0; k < idx.size() && all; ++k) {
            const QVariant& want = values[static_cast<int>(k)];
            all = locateMatches(r.values[idx[k]], isNullValue(want) ? QString() : want.toString(), partial, caseless);
        }
        if (all) {
            *found = r;
            found->rowid = i;  // the view index, for the caller
            return true;
        }
    }
    return false;
}

void DataSet::forgetBlocks() const {
    // Dropping the blocks also drops the loaded current row, which may be stale as well.
    blocks_.clear();
    curLoaded_ = false;
}

// Tells the grids of more rows (a windowed data set only).
void DataSet::growKnown(int rows) {
    // known_ only grows here. Shrinking happens through a model reset in updateViews.
    if (!windowActive_ || rows <= known_) return;
    beginInsertRows({}, known_, rows - 1);
    known_ = rows;
    endInsertRows();
}

void DataSet::resetWindow() {
    forgetBlocks();
    total_ = -1;
    known_ = 0;
    curPending_ = viewsPending_ = countedBefore_ = false;
}

bool DataSet::hasViews() const {
    // Any listener on modelReset is taken as a grid showing the set.
    static const QMetaMethod reset = QMetaMethod::fromSignal(&QAbstractItemModel::modelReset);
    return isSignalConnected(reset);
}

// The table was written to: what the data set holds is let go of; the current row is to
// be found again by keepRowid (-1: the row at the cursor's place) and the grids told.
void DataSet::markChanged(qint64 keepRowid) const {
    // The first target is kept until it is resolved, so several writes in a row still return to
    // the row the cursor had before them.
    if (!curPending_) {
        curPending_ = true;
        pendingRowid_ = keepRowid;
    }
    if (!viewsPending_) {
        viewsPending_ = true;
        // This records whether a count was known, so that updateViews counts in full again.
        countedBefore_ = total_ >= 0;
    }
    forgetBlocks();
    total_ = -1;
}

void DataSet::catchUp() const {
    if (!windowActive_ || !changes_ || state_ == State::Inactive) return;
    const quint64 now = changes_->changesToKey(windowTableKey_);
    if (now == seenChanges_) return;
    seenChanges_ = now;
    qint64 keep = -1;
    // The current rowid comes from curRow_, or else from its block. When it is not held, it stays
    // -1, and the cursor keeps its place instead.
    if (curLoaded_) {
        keep = curRow_.rowid;
    } else if (cur_ >= 0) {
        for (const Block& b : blocks_)
            if (b.number == cur_ / blockRows_ && cur_ % blockRows_ < static_cast<int>(b.rows.size()))
                keep = b.rows[cur_ % blockRows_].rowid;
    }
    markChanged(curPending_ ? pendingRowid_ : keep);
}

void DataSet::resolveCurrent() const {
    if (!curPending_) return;
    curPending_ = false;
    // When the row is still selected, the cursor moves to its new index in the order.
    if (pendingRowid_ >= 0) {
        const std::vector<Row> rows = windowSelect(QStringLiteral("rowid = ?"), {pendingRowid_}, QStringLiteral(" LIMIT 1"));
        if (!rows.empty()) {
            cur_ = positionOf(rows.front());
            curRow_ = rows.front();
            curLoaded_ = true;
            return;
        }
    }
    // The row that now stands at the cursor's place, or the last one.
    int index = std::max(cur_, 0);
    // For example, if cur_ was 5 and only 5 rows remain, the cursor lands on index 4.
    if (!hasRow(index)) index = totalRows() - 1;
    cur_ = index;
    eof_ = bof_ = cur_ < 0;
}

void DataSet::updateViews(bool forceSignal) {
    if (!viewsPending_) return;
    const int oldIndex = cur_;
    const qint64 oldRowid = curPending_ ? pendingRowid_ : (curLoaded_ ? curRow_.rowid : -1);
    resolveCurrent();
    viewsPending_ = false;
    int rows = 0;
    if (countedBefore_) {
        rows = totalRows();
    } else if (known_ > 0) {
        // The rows the grids knew of, as far as they are still there.
        rows = static_cast<int>(queryValue(db(), QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1%2 LIMIT %3)")
                                                     .arg(quoteIdent(windowTable_), windowWhere(QString()))
                                                     .arg(known_),
                                           windowValues({}))
                                    .toLongLong());
        if (rows < known_) total_ = rows;
    }
    beginResetModel();
    // The grids always know of at least the rows up to the cursor.
    known_ = std::max(rows, cur_ + 1);
    endResetModel();
    // afterScroll fires when the current row's index or rowid changed, or when it cannot be
    // confirmed.
    if (forceSignal || cur_ != oldIndex || oldRowid < 0 || !curLoaded_ || curRow_.rowid != oldRowid) emit afterScroll();
}

void DataSet::afterOwnWrite(qint64 keepRowid, bool forceSignal) {
    // The set takes its own write as seen, so catchUp does not handle it again. Clearing
    // curPending_ lets keepRowid replace any earlier target.
    if (changes_) seenChanges_ = changes_->changesToKey(windowTableKey_);
    curPending_ = false;
    markChanged(keepRowid);
    // The cursor moves to the first row when it was on no row.
    if (cur_ < 0) cur_ = 0;
    eof_ = bof_ = false;
    updateViews(forceSignal);
}

void DataSet::sync() {
    catchUp();
    if (viewsPending_) updateViews();
}

void DataSet::syncQuietly() const {
    catchUp();
    // Without a grid nobody is to be told; with one, the grid hears of it from the
    // event loop, outside its painting.
    if (viewsPending_ && !hasViews()) const_cast<DataSet*>(this)->updateViews();
    else resolveCurrent();
}

// Reads one block of rows: after the block before it or before the block after it when
// one of them is in memory (an index finds the place), else counted off from the nearer
// end of the rows.
std::vector<DataSet::Row> DataSet::readBlock(int number) const {
    const Block* before = nullptr;
    const Block* after = nullptr;
    for (const Block& p : blocks_) {
        // The block before must be full, so that the rows after its last row start this block. Any
        // non-empty block after will do.
        if (p.number == number - 1 && static_cast<int>(p.rows.size()) == blockRows_) before = &p;
        if (p.number == number + 1 && !p.rows.empty()) after = &p;
    }
    const QString limit = QStringLiteral(" LIMIT %1").arg(blockRows_);
    QVariantList binds;
    if (before) return windowSelect(keyCondition(before->rows.back(), true, &binds), binds, limit);
    // A reversed read of the rows before the next block's first row gives this block's rows.
    if (after) return windowSelect(keyCondition(after->rows.front(), false, &binds), binds, limit, true);
    const qint64 start = qint64(number) * blockRows_;
    if (total_ >= 0) {
        const qint64 end = std::min<qint64>(start + blockRows_, total_);
        if (end <= start) return {};
        // Near the end the block is read backwards. With total 1000, 100 rows a block and block 8,
        // it reads LIMIT 100 OFFSET 100 reversed, which gives rows 800 to 899.
        if (total_ - end < start)
            return windowSelect(QString(), {}, QStringLiteral(" LIMIT %1 OFFSET %2").arg(end - start).arg(total_ - end), true);
    }
    return windowSelect(QString(), {}, QStringLiteral(" LIMIT %1 OFFSET %2").arg(blockRows_).arg(start));
}

const DataSet::Row* DataSet::rowAt(int index) const {
    if (index < 0) return nullptr;
    if (!windowActive_) return index < static_cast<int>(view_.size()) ? &rows_[view_[index]] : nullptr;
    if (total_ >= 0 && index >= total_) return nullptr;
    const int number = index / blockRows_;
    const int offset = index % blockRows_;
    for (Block& b : blocks_) {
        if (b.number != number) continue;
        // A rising clock marks each block's last use, for eviction.
        b.used = ++useClock_;
        return offset < static_cast<int>(b.rows.size()) ? &b.rows[offset] : nullptr;
    }
    Block b;
    b.number = number;
    b.used = ++useClock_;
    b.rows = readBlock(number);
    if (static_cast<int>(b.rows.size()) < blockRows_ && (!b.rows.empty() || number == 0))
        total_ = qint64(number) * blockRows_ + static_cast<qint64>(b.rows.size());
    if (blocks_.size() >= maxBlocks_) {
        // The block used longest ago is evicted.
        auto oldest = std::min_element(blocks_.begin(), blocks_.end(), [](const Block& x, const Block& y) { return x.used < y.used; });
        blocks_.erase(oldest);
    }
    blocks_.push_back(std::move(b));
    const Block& kept = blocks_.back();
    if (!kept.rows.empty()) {
        const int first = number * blockRows_;
        const int last = std::min(first + static_cast<int>(kept.rows.size()), known_) - 1;
        // rowsRead is emitted only for rows the grids already know of.
        if (last >= first) emit const_cast<DataSet*>(this)->rowsRead(first, last);
    }
    return offset < static_cast<int>(kept.rows.size()) ? &kept.rows[offset] : nullptr;
}

bool DataSet::hasRow(int index) const { return rowAt(index) != nullptr; }

int DataSet::totalRows() const {
    if (!windowActive_) return static_cast<int>(view_.size());
    // The count is made once and kept until a write or a window reset clears it.
    if (total_ < 0) total_ = windowCount(QString(), {});
    return static_cast<int>(total_);
}

bool DataSet::noRows() const {
    if (!windowActive_) return view_.empty();
    if (total_ >= 0) return total_ == 0;
    // A held block with rows answers without a query.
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
                // The filter becomes SQL. An unknown field name maps to an empty text.
                filterSql_ = filterExpr_.toSql([this](const QString& f) { return fields_.value(fieldIndex(f)); }, &filterValues_);
            } catch (...) {
                // filterSql_ was never assigned, so the set is left unfiltered; the model reset is
                // closed before the rethrow.
                filterValues_.clear();
                endResetModel();
                throw;
            }
        }
        resetWindow();
        if (changes_) seenChanges_ = changes_->changesToKey(windowTableKey_);
        endResetModel();
        return;
    }
    view_.reserve(rows_.size());
    // An empty expression lets every row through.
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
        // The stable sort keeps rows with equal keys in their order in rows_.
        std::stable_sort(view_.begin(), view_.end(), [&](int a, int b) {
            for (int k : idx) {
                const int c = sortCompare(rows_[a].values[k], rows_[b].values[k]);
                if (c != 0) return c < 0;
            }
            return false;
        });
    }
    endResetModel();
}

void DataSet::setFilter(const QString& text) {
    if (text == filterText_) return;
    // The expression is parsed before anything changes, so a parse error leaves the old filter in
    // place.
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
    // "call, band;date" gives call, band and date.
    for (const QString& f : fields.split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts)) {
        const QString t = f.trimmed();
        if (!t.isEmpty()) list << t;
    }
    if (isActive()) {
        // Names are checked only while the set is active. For a closed set, rebuildView checks
        // them when it opens.
        for (const QString& f : list)
            if (fieldIndex(f) < 0) throw DbError(QStringLiteral("Unknown sort field: %1").arg(f));
    }
    sortText_ = fields;
    sortFields_ = list;
    if (isActive()) {
        ensureBrowse();
        sync();
        // The current row is copied because rebuildView drops what the pointer points at.
        const Row* had = currentRow();
        const Row keep = had ? *had : Row{};
        rebuildView();
        int index = noRows() ? -1 : 0;
        if (had && windowActive_) {
            // A windowed set finds the row's index in the new order with a count query.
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
    // Moving the cursor drops the loaded row, so currentRow reads the new one.
    if (old != cur_) curLoaded_ = false;
    if (cur_ < 0) {
        eof_ = bof_ = true;
    } else if (windowActive_ && cur_ >= known_) {
        // Moving past known_ tells the grids of rows up to the total, when it is known, or up to
        // the cursor.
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
    sync();
    const bool empty = noRows();
    setCurrent(empty ? -1 : 0, true);
    // first always sets bof; eof is set only when there are no rows.
    bof_ = true;
    eof_ = empty;
}

void DataSet::last() {
    ensureBrowse();
    sync();
    const int n = totalRows();
    // The grids are told of every row before the cursor goes to the last one.
    growKnown(n);
    setCurrent(n == 0 ? -1 : n - 1, true);
    eof_ = true;
    bof_ = n == 0;
}

void DataSet::next() {
    ensureBrowse();
    sync();
    // On an empty set, next sets both flags and stays at -1. With rows and cur_ at -1, it moves to
    // row 0.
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
    sync();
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
    sync();
    // An index with no row leaves the cursor and its flags as they were.
    if (!hasRow(index)) return;
    eof_ = bof_ = false;
    setCurrent(index, false);
}

int DataSet::recNo() const {
    syncQuietly();
    return cur_;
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
    syncQuietly();
    if (cur_ < 0) return nullptr;
    if (!curLoaded_) {
        const Row* r = rowAt(cur_);
        if (!r) return nullptr;
        // The row is copied into curRow_, so it outlives the eviction of its block.
        curRow_ = *r;
        curLoaded_ = true;
    }
    return &curRow_;
}

int DataSet::recordCount() const {
    syncQuietly();
    const int n = totalRows();
    // Once counted, the grids are told of every row (they still read only what they show).
    if (windowActive_ && state_ == State::Browse) const_cast<DataSet*>(this)->growKnown(n);
    return n;
}

bool DataSet::isEmpty() const {
    syncQuietly();
    return noRows();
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
    // While editing or inserting, values come from the buffer, not from the stored row.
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
    sync();
    Row found;
    if (!findFirst(fields, values, options, &found)) return false;
    eof_ = bof_ = false;
    if (windowActive_) {
        const int index = positionOf(found);
        setCurrentRow(index, std::move(found), false);
    } else {
        // For a static set, findFirst put the view index in rowid.
        setCurrent(static_cast<int>(found.rowid), false);
    }
    return true;
}

void DataSet::edit() {
    ensureActive();
    if (state_ != State::Browse) return;
    sync();
    const Row* r = currentRow();
    if (!r) throw DbError(QStringLiteral("There is no current record to edit."));
    if (!editable()) throw DbError(QStringLiteral("This data set cannot be modified."));
    // The buffer starts from the current values; only the fields setValue marks are written.
    buffer_ = r->values;
    changed_.assign(fields_.size(), false);
    state_ = State::Edit;
}

void DataSet::append() {
    ensureBrowse();
    sync();
    if (!editable()) throw DbError(QStringLiteral("This data set cannot be modified."));
    // Every value in an insert buffer starts invalid, which binds as NULL.
    buffer_ = QVector<QVariant>(fields_.size());
    changed_.assign(fields_.size(), false);
    state_ = State::Insert;
}

void DataSet::setValue(const QString& field, const QVariant& value) {
    ensureActive();
    // Writing a field while browsing starts an edit of the current row first.
    if (state_ == State::Browse) edit();
    const int idx = fieldIndex(field);
    if (idx < 0) throw DbError(QStringLiteral("Field '%1' not found.").arg(field));
    buffer_[idx] = value;
    changed_[idx] = true;
}

void DataSet::checkWidths(const QVector<QVariant>& values) const {
    for (int i = 0; i < fields_.size(); ++i) {
        // Only changed, non-null values are checked. With width 6, "ABCDEFG" throws.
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
    sync();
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
            // Any count other than one changed row is reported as a conflict.
            if (n != 1) throw DbError(QStringLiteral("The record was changed or deleted by another user."));
        }
    } else {
        QSqlQuery q(database);
        QString text;
        if (cols.isEmpty()) {
            // With no field set, the insert uses the table's defaults.
            text = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdent(baseTable_));
        } else {
            QStringList quoted, marks;
            for (const QString& c : cols) { quoted << quoteIdent(c); marks << QStringLiteral("?"); }
            text = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoteIdent(baseTable_), quoted.join(','), marks.join(','));
        }
        if (!q.prepare(text)) throw DbError(QStringLiteral("%1\n%2").arg(q.lastError().text(), text));
        bindAll(q, vals);
        if (!q.exec()) throw DbError(QStringLiteral("%1\n%2").arg(q.lastError().text(), text));
        // The new rowid is used to read the row back, or to find it again in a windowed set.
        rowid = q.lastInsertId().toLongLong();
    }

    if (windowActive_) {
        const bool inserted = state_ == State::Insert;
        state_ = State::Browse;
        buffer_.clear();
        changed_.clear();
        // Its own write is followed as any other: the posted row where the query still
        // selects it, else the row that now stands at the cursor's place.
        afterOwnWrite(rowid, inserted);
        return;
    }

    // Read the stored row back, so the data set shows what the database holds.
    QSqlQuery q(database);
    q.prepare(QStringLiteral("SELECT * FROM %1 WHERE rowid=?").arg(quoteIdent(baseTable_)));
    q.bindValue(0, rowid);
    Row stored;
    stored.rowid = rowid;
    // If the stored row cannot be read back, the buffer's values stand in for it.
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
        // The row keeps its place in view_; the filter and sort apply to it again only at the next
        // rebuildView.
        rows_[rowIndex] = std::move(stored);
        state_ = State::Browse;
        emit dataChanged(index(cur_, 0), index(cur_, columnCount() - 1));
    } else {
        state_ = State::Browse;
        // An inserted row goes at the end of the view, whatever the sort.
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
    // Cancel does nothing while browsing.
    if (state_ == State::Edit || state_ == State::Insert) {
        state_ = State::Browse;
        buffer_.clear();
        changed_.clear();
    }
}

void DataSet::remove() {
    ensureBrowse();
    sync();
    const Row* r = currentRow();
    if (!r) throw DbError(QStringLiteral("There is no current record to delete."));
    if (!editable()) throw DbError(QStringLiteral("This data set cannot be modified."));
    const int n = execSql(db(), QStringLiteral("DELETE FROM %1 WHERE rowid=?").arg(quoteIdent(baseTable_)), {r->rowid});
    if (n != 1) throw DbError(QStringLiteral("The record was changed or deleted by another user."));
    const int viewIndex = cur_;
    if (windowActive_) {
        afterOwnWrite(-1, true);  // the row that now stands at its place
        // The flags follow whether a row was left to land on.
        eof_ = bof_ = cur_ < 0;
        return;
    }
    const int rowIndex = view_[viewIndex];
    beginRemoveRows({}, viewIndex, viewIndex);
    rows_.erase(rows_.begin() + rowIndex);
    view_.erase(view_.begin() + viewIndex);
    // Indices above the removed row move down by one.
    for (int& v : view_)
        if (v > rowIndex) --v;
    endRemoveRows();
    // The cursor goes to the row now at the same place, or to the new last row.
    const int next = view_.empty() ? -1 : std::min(viewIndex, static_cast<int>(view_.size()) - 1);
    eof_ = bof_ = view_.empty();
    setCurrent(next, true);
}

int DataSet::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    syncQuietly();
    // A windowed set reports only the rows the grids were told of.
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
        syncQuietly();
        r = rowAt(index.row());
    } catch (const DbError&) {
        return {};  // a grid shows an empty cell; the error reaches whoever moves the cursor
    }
    if (!r) return {};
    const QVariant& v = r->values[index.column()];
    // A null value shows as empty text.
    return isNullValue(v) ? QVariant(QString()) : v;
}

QVariant DataSet::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal && section >= 0 && section < fields_.size())
        return fields_[section];
    // The vertical header numbers rows from 1.
    if (orientation == Qt::Vertical) return section + 1;
    return {};
}

bool DataSet::canFetchMore(const QModelIndex& parent) const {
    if (parent.isValid() || !windowActive_ || state_ == State::Inactive) return false;
    syncQuietly();
    // More rows can be fetched while the total is unknown or still beyond known_.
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
    // When no row is found at known_ and no total is known, the rows end at known_.
    if (!more && total_ < 0) total_ = known_;
    // The grids grow to the end of the next block, capped at the total. For example, known_ 250
    // with 100 rows a block gives 300, or 270 if the total is 270.
    const int blockEnd = (known_ / blockRows_ + 1) * blockRows_;
    growKnown(total_ >= 0 ? static_cast<int>(std::min<qint64>(blockEnd, total_)) : blockEnd);
}

}  // namespace core
