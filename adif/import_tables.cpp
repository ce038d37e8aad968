#include "adif/import_tables.h"

#include "adif/county_names.h"
#include "core/database.h"

#include <QStringEncoder>
#include <algorithm>
#include <QStringList>

namespace adif {

namespace {

QChar keySeparator() { return QChar(0x1f); }

QString countyKey(const QString& sigla, const QString& county) {
    return sigla.toUpper() + keySeparator() + county.toUpper();
}

constexpr char kKeySeparator = '\x1f';

// ASCII letters to capitals; true when there was none to change.
bool asciiUpper(QByteArray& bytes) {
    bool unchanged = true;
    for (char& c : bytes)
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
            unchanged = false;
        }
    return unchanged;
}

std::unique_ptr<SqliteStatement> statement(const QSqlDatabase& db, const QString& sql) {
    return std::make_unique<SqliteStatement>(db, sql);
}

}  // namespace

template <typename Row>
TextColumns<Row>::TextColumns(const QSqlDatabase& db, const QString& table, std::vector<Column> columns)
    : columns_(std::move(columns)), widths_(columns_.size(), 0) {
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
    for (const Column& c : columns_) s.bind(first++, row.*(c.field));
    return first;
}

template <typename Row>
void TextColumns<Row>::read(const SqliteStatement& s, Row& row, int first) const {
    for (const Column& c : columns_) row.*(c.field) = s.text(first++);
}

CountyTable::CountyTable(const QSqlDatabase& db)
    : columns_(db, QStringLiteral("COUNTY"),
               {{"call", &CountyQso::call}, {"data", &CountyQso::data}, {"UTC", &CountyQso::utc},
                {"band", &CountyQso::band}, {"mode", &CountyQso::mode}, {"RSTR", &CountyQso::rstr},
                {"RSTS", &CountyQso::rsts}, {"city", &CountyQso::city}}) {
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
        const QString key = countyKey(rows_[i].sigla, rows_[i].county);
        if (!index_.contains(key)) index_.insert(key, i);  // the first row of a key, as a search finds it
    }
    updateQso_ = statement(db, QStringLiteral("UPDATE COUNTY SET %1, QSL_FIXED=?, EQSL=?, LOTW=?, w=? WHERE rowid=?")
                                   .arg(columns_.assignments()));
    updateLotw_ = statement(db, QStringLiteral("UPDATE COUNTY SET LOTW=? WHERE rowid=?"));
}

CountyRow* CountyTable::find(const QString& sigla, const QString& county) {
    const auto it = index_.constFind(countyKey(sigla, county));
    return it == index_.constEnd() ? nullptr : &rows_[it.value()];
}

void CountyTable::addOverWidth(const CountyQso& qso, std::vector<std::pair<QString, int>>& cut) const {
    columns_.addOverWidth(qso, cut);
}

CountyRow* CountyTable::findNormalised(const QString& sigla, QString& county) {
    if (CountyRow* row = find(sigla, county)) return row;
    const QString normalised = NormaliseCountyName(county);
    CountyRow* row = find(sigla, normalised);
    if (row) county = normalised;
    return row;
}

void CountyTable::update(CountyRow& row, const CountyQso& qso, const QString& w, const QString& eqsl,
                         const QString& lotw, const QString& qslFixed) {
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
    update(row, CountyQso{}, QStringLiteral("*"), QString(), QString(), QStringLiteral("N"));
}

void CountyTable::dropLotwMark(CountyRow& row) {
    updateLotw_->bind(0, QString());
    updateLotw_->bind(1, row.rowid);
    updateLotw_->exec();
    row.lotw.clear();
}

LogWriter::LogWriter(const QSqlDatabase& db)
    : keyColumns_(db, QStringLiteral("LOG"),
                  {{"call", &LogRow::call}, {"data", &LogRow::data}, {"band", &LogRow::band}, {"mode", &LogRow::mode},
                   {"sigla", &LogRow::sigla}, {"county", &LogRow::county}}),
      otherColumns_(db, QStringLiteral("LOG"),
                    {{"city", &LogRow::city}, {"name", &LogRow::name}, {"orai", &LogRow::orai}, {"rstr", &LogRow::rstr},
                     {"rsts", &LogRow::rsts}, {"inv", &LogRow::inv}, {"ric", &LogRow::ric}}) {
    SqliteStatement count(db, QStringLiteral("SELECT count(*) FROM LOG"));
    if (count.next()) rows_.reserve(count.integer(0) * 2);
    SqliteStatement q(db, QStringLiteral("SELECT rowid, %1 FROM LOG ORDER BY rowid").arg(keyColumns_.names()));
    QByteArray key;
    while (q.next()) {
        key.clear();
        for (int c = 1; c <= keyColumns_.size(); ++c) {
            if (c > 1) key += kKeySeparator;
            q.appendUtf8(c, key);
        }
        const bool upperCase = asciiUpper(key);
        if (!rows_.contains(key)) rows_.insert(key, {q.integer(0), upperCase});  // the first, as a search finds it
    }
    const int fields = keyColumns_.size() + otherColumns_.size() + 1;
    insert_ = statement(db, QStringLiteral("INSERT INTO LOG (%1, %2, adds) VALUES (%3)")
                                .arg(keyColumns_.names(), otherColumns_.names(),
                                     QStringLiteral("?, ").repeated(fields - 1) + QStringLiteral("?")));
    update_ = statement(db, QStringLiteral("UPDATE LOG SET %1, %2, adds=? WHERE rowid=?")
                                .arg(keyColumns_.assignments(), otherColumns_.assignments()));
    updateRest_ = statement(db, QStringLiteral("UPDATE LOG SET %1, adds=? WHERE rowid=?").arg(otherColumns_.assignments()));
}

void LogWriter::addOverWidth(const LogRow& row, std::vector<std::pair<QString, int>>& cut) const {
    keyColumns_.addOverWidth(row, cut);
    otherColumns_.addOverWidth(row, cut);
}

bool LogWriter::write(const LogRow& in) {
    static const QString adds = QStringLiteral("S");
    const LogRow row = otherColumns_.fitted(keyColumns_.fitted(in));
    key_.resize(0);
    QStringEncoder toUtf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    for (const QString* field : {&row.call, &row.data, &row.band, &row.mode, &row.sigla, &row.county}) {
        if (field != &row.call) key_ += kKeySeparator;
        const qsizetype at = key_.size();
        key_.resize(at + field->size() * 3);
        char* begin = key_.data();
        const char* end = toUtf8.appendToBuffer(begin + at, *field);
        key_.truncate(end - begin);
    }
    const bool upperCase = asciiUpper(key_);
    const auto it = rows_.find(key_);
    if (it == rows_.end()) {
        insert_->bind(otherColumns_.bind(*insert_, row, keyColumns_.bind(*insert_, row)), adds);
        insert_->exec();
        rows_.insert(key_, {insert_->lastInsertRowId(), upperCase});
        return true;
    }
    // A key stored in capitals and written in capitals needs no rewrite, which spares its indexes.
    const bool sameKey = upperCase && it->upperCase;
    SqliteStatement& q = sameKey ? *updateRest_ : *update_;
    const int next = otherColumns_.bind(q, row, sameKey ? 0 : keyColumns_.bind(q, row));
    q.bind(next, adds);
    q.bind(next + 1, it->rowid);
    q.exec();
    it->upperCase = upperCase;
    return false;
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

}  // namespace adif
