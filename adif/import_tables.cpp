/*
 * Writes the import's rows into the COUNTY, LOG and MY_PASS tables through prepared statements.
 * TextColumns ties each text column to a member of a row struct, reads the table's declared
 * widths, and cuts, binds and compares values in one fixed column order. CountyTable loads every
 * county row into memory with an index that ignores letter case, and writes each change both to
 * the database and to its copy. LogWriter inserts or updates LOG rows by key; once searches grow
 * costly, Bloom filters of the key hashes let it treat a row as surely new. ImportPageCache
 * enlarges SQLite's page cache for as long as it lives.
 */
#include "adif/import_tables.h"

#include "adif/county_names.h"
#include "connection/database.h"

#include <algorithm>
#include <sqlite3.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <QAnyStringView>
#include <QStringList>

namespace adif {

namespace {

// The separator keeps sigla and county apart, so "AB"+"C" and "A"+"BC" give different keys.
QChar keySeparator() { return QChar(0x1f); }

// The key of a county in capitals, built into key (whose storage is reused).
void countyKey(const QString& sigla, const QString& county, QString& key) {
    key.resize(0);
    key.append(sigla).append(keySeparator()).append(county);
    // ASCII letters are raised in place; the first character at or above 0x80 hands the whole key
    // to toUpper() and stops the loop. "NY" and "Kings" become NY, the separator, then "KINGS".
    for (QChar& c : key) {
        if (c.unicode() >= 0x80) {  // beyond ASCII: the full rule
            key = key.toUpper();
            return;
        }
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 'a' + 'A');
    }
}

std::unique_ptr<SqliteStatement> statement(const QSqlDatabase& db, const QString& sql) {
    return std::make_unique<SqliteStatement>(db, sql);
}

}  // namespace

template <typename Row>
TextColumns<Row>::TextColumns(const QSqlDatabase& db, const QString& table, std::vector<Column> columns)
    : columns_(std::move(columns)), widths_(columns_.size(), 0) {
    // Columns are matched by name without regard to case; a column missing from the table keeps
    // width 0 and is never cut.
    const std::vector<core::ColumnInfo> declared = core::tableColumns(db, table);
    for (size_t i = 0; i < columns_.size(); ++i)
        for (const core::ColumnInfo& c : declared)
            if (c.name.compare(QLatin1String(columns_[i].name), Qt::CaseInsensitive) == 0) widths_[i] = c.width;
}

template <typename Row>
Row TextColumns<Row>::fitted(Row row) const {
    for (size_t i = 0; i < columns_.size(); ++i) {
        QString& value = row.*(columns_[i].field);
        if (widths_[i] > 0 && value.size() > widths_[i]) value.truncate(widths_[i]);
    }
    return row;
}

template <typename Row>
void TextColumns<Row>::addOverWidth(const Row& row, std::vector<std::pair<QString, int>>& cut) const {
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (widths_[i] <= 0 || (row.*(columns_[i].field)).size() <= widths_[i]) continue;
        // Names are lower-cased, so "UTC" and "utc" from different tables share one entry, and a
        // field cut by two tables keeps the smaller width: widths 12 and 10 give 10.
        const QString name = QString::fromLatin1(columns_[i].name).toLower();
        const auto listed = std::find_if(cut.begin(), cut.end(), [&name](const auto& c) { return c.first == name; });
        if (listed == cut.end()) cut.emplace_back(name, widths_[i]);
        else listed->second = std::min(listed->second, widths_[i]);
    }
}

template <typename Row>
QString TextColumns<Row>::names() const {
    QStringList out;
    for (const Column& c : columns_) out << QLatin1String(c.name);
    return out.join(QStringLiteral(", "));
}

template <typename Row>
QString TextColumns<Row>::assignments() const {
    QStringList out;
    for (const Column& c : columns_) out << QLatin1String(c.name) + QStringLiteral("=?");
    return out.join(QStringLiteral(", "));
}

template <typename Row>
int TextColumns<Row>::bind(SqliteStatement& s, const Row& row, int first) const {
    // Binds in column order starting at first and returns the next free index, so callers can
    // chain several column sets and then the trailing fields.
    for (const Column& c : columns_) s.bind(first++, row.*(c.field));
    return first;
}

template <typename Row>
bool TextColumns<Row>::holds(const SqliteStatement& s, int first, const Row& row) const {
    for (const Column& c : columns_) {
        // A NULL column never holds a value, and the comparison is exact, letter case included.
        if (s.isNull(first) || !QAnyStringView::equal(s.utf8(first), row.*(c.field))) return false;
        ++first;
    }
    return true;
}

CountyTable::CountyTable(const QSqlDatabase& db)
    : columns_(db, QStringLiteral("COUNTY"),
               {{"call", &CountyQso::call}, {"data", &CountyQso::data}, {"UTC", &CountyQso::utc},
                {"band", &CountyQso::band}, {"mode", &CountyQso::mode}, {"RSTR", &CountyQso::rstr},
                {"RSTS", &CountyQso::rsts}, {"city", &CountyQso::city}}) {
    // The whole table is read once, in rowid order, so the indexes of rows_ follow that order.
    SqliteStatement q(db, QStringLiteral("SELECT rowid, sigla, county, w, call, EQSL, LOTW, QSL_FIXED, data, mode, band"
                                         " FROM COUNTY ORDER BY rowid"));
    while (q.next()) {
        CountyRow r;
        r.rowid = q.integer(0);
        int c = 1;
        for (QString* field : {&r.sigla, &r.county, &r.w, &r.call, &r.eqsl, &r.lotw, &r.qslFixed, &r.data, &r.mode, &r.band})
            *field = q.text(c++);
        rows_.push_back(std::move(r));
    }
    index_.reserve(static_cast<qsizetype>(rows_.size()));
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        QString key;
        countyKey(rows_[i].sigla, rows_[i].county, key);
        if (!index_.contains(key)) index_.insert(key, i);  // the first row of a key, as a search finds it
    }
    // The SET clause takes the QSO columns first, then QSL_FIXED, EQSL, LOTW and w, and the rowid
    // last; update() binds in this same order.
    updateQso_ = statement(db, QStringLiteral("UPDATE COUNTY SET %1, QSL_FIXED=?, EQSL=?, LOTW=?, w=? WHERE rowid=?")
                                   .arg(columns_.assignments()));
    updateLotw_ = statement(db, QStringLiteral("UPDATE COUNTY SET LOTW=? WHERE rowid=?"));
}

void CountyTable::addOverWidth(const CountyQso& qso, std::vector<std::pair<QString, int>>& cut) const {
    columns_.addOverWidth(qso, cut);
}

int CountyTable::resolve(const QString& sigla, const QString& county, QString* found) const {
    QString key;
    // The county is tried as given first; NormaliseCountyName() is tried only when that key is
    // missing, and found receives whichever name matched. The result is -1 when neither matches.
    countyKey(sigla, county, key);
    auto it = index_.constFind(key);
    if (it != index_.constEnd()) {
        *found = county;
        return it.value();
    }
    const QString normalised = NormaliseCountyName(county);
    countyKey(sigla, normalised, key);
    it = index_.constFind(key);
    if (it == index_.constEnd()) return -1;
    *found = normalised;
    return it.value();
}

CountyRow* CountyTable::findNormalised(const QString& sigla, QString& county) {
    QString found;
    const int index = resolve(sigla, county, &found);
    if (index < 0) return nullptr;
    // The caller's county is replaced by the name that matched, so the caller goes on with that
    // name.
    county = found;
    return &rows_[static_cast<size_t>(index)];
}

void CountyTable::update(CountyRow& row, const CountyQso& qso, const QString& w, const QString& eqsl,
                         const QString& lotw, const QString& qslFixed) {
    // The QSO is cut to the column widths before binding, and the cached row takes the cut values,
    // so it agrees with what the database now holds.
    const CountyQso fitted = columns_.fitted(qso);
    int next = columns_.bind(*updateQso_, fitted);
    for (const QString* letter : {&qslFixed, &eqsl, &lotw, &w}) updateQso_->bind(next++, *letter);
    updateQso_->bind(next, row.rowid);
    updateQso_->exec();
    row.call = fitted.call;
    row.data = fitted.data;
    row.mode = fitted.mode;
    row.band = fitted.band;
    row.w = w;
    row.eqsl = eqsl;
    row.lotw = lotw;
    row.qslFixed = qslFixed;
}

void CountyTable::writeQso(CountyRow& row, const CountyQso& qso, const CountyUpdate& letters) {
    update(row, qso, letters.w, letters.eqsl, letters.lotw, QStringLiteral("N"));
}

void CountyTable::resetToNeverWorked(CountyRow& row) {
    // An empty CountyQso writes empty text into every QSO column.
    update(row, CountyQso{}, QStringLiteral("*"), QString(), QString(), QStringLiteral("N"));
}

void CountyTable::dropLotwMark(CountyRow& row) {
    updateLotw_->bind(0, QString());
    updateLotw_->bind(1, row.rowid);
    updateLotw_->exec();
    row.lotw.clear();
}

namespace {

// A text's hash as the columns compare it: A to Z as a to z, every other byte of its UTF-8
// as it is.
quint64 textHash(const char* p, qsizetype n) {
    // The seed is mixed with the length before any byte; then each byte is xored into the state
    // and the state is multiplied by a fixed odd constant.
    quint64 h = 14695981039346656037ull ^ static_cast<quint64>(n);
    for (qsizetype i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(p[i]);
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
        h = (h ^ c) * 1099511628211ull;
    }
    return h;
}

quint64 mixHash(quint64 h, quint64 field) {
    // Folds one field's hash into the running hash; because the shifts depend on the running
    // value, the order of the fields changes the result.
    h ^= field + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

// The same hash of a text in UTF-16: a text of ASCII letters alone is hashed as it is, for
// its UTF-8 holds the same bytes.
quint64 textHash(const QString& text) {
    const auto* p = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    quint64 h = 14695981039346656037ull ^ static_cast<quint64>(n);
    for (qsizetype i = 0; i < n; ++i) {
        char16_t c = p[i];
        // Any character from 0x80 up switches to hashing the UTF-8 bytes, so a name such as
        // "Müller" hashes the same as its UTF-8 read from the log.
        if (c >= 0x80) {
            const QByteArray utf8 = text.toUtf8();
            return textHash(utf8.constData(), utf8.size());
        }
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        h = (h ^ c) * 1099511628211ull;
    }
    return h;
}

constexpr int kFilterProbes = 4;
constexpr int kFilterBitsPerKey = 16;
// A search of the log costs about as much as reading this many of its keys in order.
constexpr qint64 kLookupsPerKeyRead = 8;

}  // namespace

void LogKeyFilter::make(qint64 capacity) {
    capacity_ = capacity;
    // The bit count doubles from 64 until it reaches at least 16 bits per key, so a capacity of
    // 8192 gives 131072 bits, 2048 words and a mask of 131071.
    quint64 bits = 64;
    while (bits < static_cast<quint64>(capacity_) * kFilterBitsPerKey) bits <<= 1;
    bits_.assign(bits / 64, 0);
    mask_ = bits - 1;
}

LogKeyFilter::LogKeyFilter(qint64 capacity) { make(capacity); }

LogKeyFilter::LogKeyFilter(const QSqlDatabase& db, qint64 rows) {
    // The capacity is twice the number of rows, or 8192 for a log of fewer than 4096 rows.
    make(2 * std::max<qint64>(rows, 4096));
    SqliteStatement keys(db, QStringLiteral("SELECT call, data, county FROM LOG"));
    QByteArray text;
    while (keys.next()) {
        quint64 h = 0;
        for (int c = 0; c < 3; ++c) {
            text.resize(0);
            keys.appendUtf8(c, text);
            // Call, data and county are hashed from their stored UTF-8 and mixed in the same order
            // that hashOf() uses, so a row written later tests the same way.
            h = mixHash(h, textHash(text.constData(), text.size()));
        }
        addHash(h);
    }
}

void LogKeyFilter::addHash(quint64 h) {
    // The step is the hash with its halves swapped, multiplied and forced odd; in a table whose
    // size is a power of two, the four probes then always land on four different bits.
    const quint64 step = (h >> 32 | h << 32) * 0x9e3779b97f4a7c15ull | 1;
    // Under the mask, the low six bits of a probe pick the bit within a 64-bit word, and the bits
    // above them pick the word.
    for (int i = 0; i < kFilterProbes; ++i, h += step) bits_[(h & mask_) >> 6] |= quint64(1) << (h & 63);
    ++keys_;
}

quint64 LogKeyFilter::hashOf(const LogRow& row) {
    quint64 h = 0;
    // Only call, data and county enter the key hash, though find_ also matches band, mode and
    // sigla; a filter hit therefore always falls back to the search.
    for (const QString* field : {&row.call, &row.data, &row.county}) h = mixHash(h, textHash(*field));
    return h;
}

void LogKeyFilter::add(quint64 key) { addHash(key); }

bool LogKeyFilter::mayHold(quint64 h) const {
    const quint64 step = (h >> 32 | h << 32) * 0x9e3779b97f4a7c15ull | 1;
    // A single clear bit proves the key was never added; four set bits only mean that it may have
    // been.
    for (int i = 0; i < kFilterProbes; ++i, h += step)
        if (!(bits_[(h & mask_) >> 6] & (quint64(1) << (h & 63)))) return false;
    return true;
}

LogWriter::~LogWriter() = default;

LogWriter::LogWriter(const QSqlDatabase& db)
    : db_(db), keyColumns_(db, QStringLiteral("LOG"),
                  {{"call", &LogRow::call}, {"data", &LogRow::data}, {"band", &LogRow::band}, {"mode", &LogRow::mode},
                   {"sigla", &LogRow::sigla}, {"county", &LogRow::county}}),
      otherColumns_(db, QStringLiteral("LOG"),
                    {{"city", &LogRow::city}, {"name", &LogRow::name}, {"orai", &LogRow::orai}, {"rstr", &LogRow::rstr},
                     {"rsts", &LogRow::rsts}, {"inv", &LogRow::inv}, {"ric", &LogRow::ric}}) {
    // The text columns compare without regard to case, as the index does; the first
    // row of a key is the one a search finds.
    find_ = statement(db, QStringLiteral("SELECT rowid, %1, %2, adds FROM LOG WHERE call=? AND data=? AND county=? AND band=?"
                                         " AND mode=? AND sigla=? ORDER BY rowid LIMIT 1")
                              .arg(keyColumns_.names(), otherColumns_.names()));
    const int fields = keyColumns_.size() + otherColumns_.size() + 1;
    insert_ = statement(db, QStringLiteral("INSERT INTO LOG (%1, %2, adds) VALUES (%3)")
                                .arg(keyColumns_.names(), otherColumns_.names(),
                                     QStringLiteral("?, ").repeated(fields - 1) + QStringLiteral("?")));
    update_ = statement(db, QStringLiteral("UPDATE LOG SET %1, %2, adds=? WHERE rowid=?")
                                .arg(keyColumns_.assignments(), otherColumns_.assignments()));
    updateRest_ = statement(db, QStringLiteral("UPDATE LOG SET %1, adds=? WHERE rowid=?").arg(otherColumns_.assignments()));
    dataVersion_ = statement(db, QStringLiteral("PRAGMA data_version"));
}

// The filter answers for the log only while this connection holds the write transaction
// (no other can commit meanwhile) and no other connection committed since the filter was
// last known right; it is made once the searches cost as much as reading the keys.
bool LogWriter::filterUsable() {
    if (!verified_) {
        if (sqlite3_txn_state(core::sqliteHandle(db_), "main") != SQLITE_TXN_WRITE) return false;
        qint64 version = -1;
        // The data_version value is kept in filterVersion_, so a different value found later means
        // another connection committed, and the filters are dropped.
        if (dataVersion_->next()) version = dataVersion_->integer(0);
        dataVersion_->reset();
        if (!filters_.empty() && version != filterVersion_) {
            filters_.clear();  // another program wrote the database
            lookups_ = 0;
        }
        filterVersion_ = version;
        // After one check that passes, verified_ skips this block; a return of false above leaves
        // it unset, so the next call checks again.
        verified_ = true;
    }
    if (!filters_.empty()) {
        // When the newest filter reports full, a new one sized for twice its keys takes the later
        // additions; the older filters stay and are still asked.
        if (filters_.back()->full()) filters_.push_back(std::make_unique<LogKeyFilter>(2 * filters_.back()->keys()));
        return true;
    }
    if (logRows_ < 0) {
        // The largest rowid is taken as the size of the log and is fetched only once.
        SqliteStatement last(db_, QStringLiteral("SELECT ifnull(max(rowid), 0) FROM LOG"));
        logRows_ = last.next() ? last.integer(0) : 0;
    }
    // With a largest rowid of 80000, for example, the filter is built once 10000 searches have
    // been made.
    if (lookups_ * kLookupsPerKeyRead < logRows_) return false;
    filters_.push_back(std::make_unique<LogKeyFilter>(db_, logRows_));
    return true;
}

bool LogWriter::filterMayHold(quint64 key) const {
    return std::any_of(filters_.begin(), filters_.end(), [key](const auto& f) { return f->mayHold(key); });
}

void LogWriter::append(const LogRow& row, std::optional<quint64> key) {
    static const QString adds = QStringLiteral("S");
    // Binds the key columns from 0, the other columns after them, and "S" for adds last, matching
    // the INSERT's column list.
    insert_->bind(otherColumns_.bind(*insert_, row, keyColumns_.bind(*insert_, row)), adds);
    insert_->exec();
    // Keeps the newest filter current with the rows this writer inserts, reusing the hash when
    // write() already computed it.
    if (!filters_.empty()) filters_.back()->add(key ? *key : LogKeyFilter::hashOf(row));
}

void LogWriter::addOverWidth(const LogRow& row, std::vector<std::pair<QString, int>>& cut) const {
    keyColumns_.addOverWidth(row, cut);
    otherColumns_.addOverWidth(row, cut);
}

bool LogWriter::write(const LogRow& in) {
    static const QString adds = QStringLiteral("S");
    // Values are cut to their columns before hashing and searching, so they compare with what
    // earlier writes stored.
    const LogRow row = otherColumns_.fitted(keyColumns_.fitted(in));
    std::optional<quint64> key;
    if (filterUsable()) {
        key = LogKeyFilter::hashOf(row);
        // A filter miss proves the key is new, so the row is inserted without a search.
        if (!filterMayHold(*key)) {
            append(row, key);
            return true;
        }
    }
    ++lookups_;
    int p = 0;
    // Bound in the WHERE clause's order (call, data, county, band, mode, sigla), which differs
    // from the order of keyColumns_.
    for (const QString* field : {&row.call, &row.data, &row.county, &row.band, &row.mode, &row.sigla}) find_->bind(p++, *field);
    if (!find_->next()) {
        append(row, key);
        return true;
    }
    const qint64 rowid = find_->integer(0);
    // A key stored exactly as written needs no rewrite, which spares its indexes.
    const bool sameKey = keyColumns_.holds(*find_, 1, row);
    // A row that already holds, letter for letter, what would be written is left as it
    // is: the rewrite would change nothing but cost a write of its page.
    const int rest = 1 + keyColumns_.size();
    // find_ returns the rowid at 0, the six key columns from 1, the seven other columns from 7 and
    // adds at 14.
    const int addsColumn = rest + otherColumns_.size();
    const bool unchanged = sameKey && otherColumns_.holds(*find_, rest, row) && !find_->isNull(addsColumn) &&
                           QAnyStringView::equal(find_->utf8(addsColumn), adds);
    find_->reset();
    if (unchanged) return false;
    // A key that differs from the stored one only in letter case goes through update_, because
    // holds() compares exactly.
    SqliteStatement& q = sameKey ? *updateRest_ : *update_;
    const int next = otherColumns_.bind(q, row, sameKey ? 0 : keyColumns_.bind(q, row));
    q.bind(next, adds);
    q.bind(next + 1, rowid);
    q.exec();
    // Returns false for any row already in the log, and true only when a row was inserted.
    return false;
}

ImportPageCache::ImportPageCache(const QSqlDatabase& db) : db_(db) {
    SqliteStatement current(db_, QStringLiteral("PRAGMA cache_size"));
    if (current.next()) before_ = current.integer(0);
    current.reset();
    // A negative cache_size is in kibibytes and a positive one in pages; the cache is set to
    // kKibibytes unless it is already at least that many kibibytes.
    if (before_ >= 0 || -before_ < kKibibytes)
        SqliteStatement(db_, QStringLiteral("PRAGMA cache_size=%1").arg(-kKibibytes)).exec();
}

ImportPageCache::~ImportPageCache() {
    try {
        // Puts back the size read in the constructor.
        SqliteStatement(db_, QStringLiteral("PRAGMA cache_size=%1").arg(before_)).exec();
    } catch (...) {
        // The connection keeps the larger cache; nothing is lost.
    }
#ifdef __GLIBC__
    // The pages SQLite let go of go back to the system: the C library would keep them for
    // the program, which needs that much again only at its next import.
    malloc_trim(0);
#endif
}

PassTableWriter::PassTableWriter(const QSqlDatabase& db)
    : columns_(db, QStringLiteral("MY_PASS"),
               {{"county", &PassRow::county}, {"call", &PassRow::call}, {"data", &PassRow::data},
                {"city", &PassRow::city}, {"band", &PassRow::band}, {"mode", &PassRow::mode}, {"UTC", &PassRow::utc},
                {"sigla", &PassRow::sigla}, {"state", &PassRow::state}, {"w", &PassRow::w}, {"RSTR", &PassRow::rstr},
                {"RSTS", &PassRow::rsts}, {"EQSL", &PassRow::eqsl}, {"LOTW", &PassRow::lotw}}) {
    insert_ = statement(db, QStringLiteral("INSERT INTO MY_PASS (%1) VALUES (%2)")
                                .arg(columns_.names(), QStringLiteral("?, ").repeated(columns_.size() - 1) + QStringLiteral("?")));
}

void PassTableWriter::append(const PassRow& row) {
    columns_.bind(*insert_, columns_.fitted(row));
    insert_->exec();
}

void PassTableWriter::addOverWidth(const PassRow& row, std::vector<std::pair<QString, int>>& cut) const {
    columns_.addOverWidth(row, cut);
}

std::vector<std::pair<QString, int>> adifFieldsOf(const std::vector<std::pair<QString, int>>& columns) {
    static const QHash<QString, QString> adifNames{
        {"call", "CALL"}, {"city", "QTH"},   {"name", "NAME"},      {"rstr", "RST_RCVD"}, {"rsts", "RST_SENT"},
        {"band", "BAND"}, {"mode", "MODE"},  {"data", "QSO_DATE"},  {"orai", "TIME_ON"},  {"utc", "TIME_ON"},
        {"sigla", "CNTY"}, {"county", "CNTY"},
    };
    std::vector<std::pair<QString, int>> fields;
    for (const auto& [column, width] : columns) {
        // A column with no listed name maps to its upper-case name. Both utc and orai map to
        // TIME_ON, and sigla and county to CNTY, and the first one listed keeps its width:
        // ("sigla", 2) followed by ("county", 20) gives ("CNTY", 2).
        const QString field = adifNames.value(column, column.toUpper());
        if (std::none_of(fields.begin(), fields.end(), [&field](const auto& f) { return f.first == field; }))
            fields.emplace_back(field, width);
    }
    return fields;
}

}  // namespace adif
