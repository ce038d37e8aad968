#include "adif/import_tables.h"

#include "core/database.h"
#include "core/db_error.h"

#include <QSqlError>
#include <initializer_list>
#include <type_traits>

namespace adif {

namespace {

QChar keySeparator() { return QChar(0x1f); }

QString countyKey(const QString& sigla, const QString& county) {
    return sigla.toUpper() + keySeparator() + county.toUpper();
}

QSqlQuery prepared(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw core::DbError(QStringLiteral("%1\n%2").arg(q.lastError().text(), sql));
    return q;
}

// Empty texts are stored as empty texts, never as NULL.
void run(QSqlQuery& q, const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values[i];
        if (v.typeId() == QMetaType::QString && v.toString().isNull()) q.bindValue(i, QStringLiteral(""));
        else q.bindValue(i, v);
    }
    if (!q.exec()) throw core::DbError(QStringLiteral("%1\n%2").arg(q.lastError().text(), q.lastQuery()));
}

// The columns after the rowid of the current row, in order, into the row's texts.
template <typename Row>
using TextField = QString Row::*;

template <typename Row>
void readTexts(const QSqlQuery& q, Row& row, std::initializer_list<TextField<std::type_identity_t<Row>>> fields) {
    int column = 1;
    for (const TextField<Row> field : fields) row.*field = q.value(column++).toString();
}

}  // namespace

ColumnWidths::ColumnWidths(const QSqlDatabase& db, const QString& table) {
    for (const core::ColumnInfo& c : core::tableColumns(db, table)) widths_.insert(c.name.toLower(), c.width);
}

QString ColumnWidths::fit(const QString& column, const QString& text) const {
    const int width = widths_.value(column.toLower(), 0);
    return width > 0 && text.size() > width ? text.left(width) : text;
}

CountyTable::CountyTable(const QSqlDatabase& db) : db_(db), widths_(db, QStringLiteral("COUNTY")) {
    QSqlQuery q = prepared(db_, QStringLiteral("SELECT rowid, sigla, county, w, call, EQSL, LOTW, QSL_FIXED, data, mode, band"
                                               " FROM COUNTY ORDER BY rowid"));
    run(q, {});
    while (q.next()) {
        CountyRow r;
        r.rowid = q.value(0).toLongLong();
        readTexts(q, r, {&CountyRow::sigla, &CountyRow::county, &CountyRow::w, &CountyRow::call, &CountyRow::eqsl,
                         &CountyRow::lotw, &CountyRow::qslFixed, &CountyRow::data, &CountyRow::mode, &CountyRow::band});
        rows_.push_back(std::move(r));
    }
    index_.reserve(static_cast<qsizetype>(rows_.size()));
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        const QString key = countyKey(rows_[i].sigla, rows_[i].county);
        if (!index_.contains(key)) index_.insert(key, i);  // the first row of a key, as a search finds it
    }
    updateQso_ = prepared(db_, QStringLiteral("UPDATE COUNTY SET call=?, data=?, UTC=?, band=?, mode=?, RSTR=?, RSTS=?,"
                                              " city=?, QSL_FIXED=?, EQSL=?, LOTW=?, w=? WHERE rowid=?"));
    updateLotw_ = prepared(db_, QStringLiteral("UPDATE COUNTY SET LOTW=? WHERE rowid=?"));
}

CountyRow* CountyTable::find(const QString& sigla, const QString& county) {
    const auto it = index_.constFind(countyKey(sigla, county));
    return it == index_.constEnd() ? nullptr : &rows_[it.value()];
}

void CountyTable::update(CountyRow& row, const CountyQso& qso, const QString& w, const QString& eqsl,
                         const QString& lotw, const QString& qslFixed) {
    const CountyQso fitted{widths_.fit(QStringLiteral("call"), qso.call), widths_.fit(QStringLiteral("data"), qso.data),
                           widths_.fit(QStringLiteral("utc"), qso.utc),   widths_.fit(QStringLiteral("band"), qso.band),
                           widths_.fit(QStringLiteral("mode"), qso.mode), widths_.fit(QStringLiteral("rstr"), qso.rstr),
                           widths_.fit(QStringLiteral("rsts"), qso.rsts), widths_.fit(QStringLiteral("city"), qso.city)};
    run(updateQso_, {fitted.call, fitted.data, fitted.utc, fitted.band, fitted.mode, fitted.rstr, fitted.rsts,
                     fitted.city, qslFixed, eqsl, lotw, w, row.rowid});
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
    run(updateLotw_, {QString(), row.rowid});
    row.lotw.clear();
}

LogWriter::LogWriter(const QSqlDatabase& db) : db_(db), widths_(db, QStringLiteral("LOG")) {
    QSqlQuery q = prepared(db_, QStringLiteral("SELECT rowid, call, data, band, mode, sigla, county FROM LOG ORDER BY rowid"));
    run(q, {});
    while (q.next()) {
        LogRow r;
        readTexts(q, r, {&LogRow::call, &LogRow::data, &LogRow::band, &LogRow::mode, &LogRow::sigla, &LogRow::county});
        const QString key = keyOf(r);
        if (!rowids_.contains(key)) rowids_.insert(key, q.value(0).toLongLong());
    }
    const QString columns = QStringLiteral("call, data, band, mode, city, sigla, name, county, orai, rstr, rsts, adds, inv, ric");
    insert_ = prepared(db_, QStringLiteral("INSERT INTO LOG (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(columns));
    update_ = prepared(db_, QStringLiteral("UPDATE LOG SET call=?, data=?, band=?, mode=?, city=?, sigla=?, name=?, county=?,"
                                           " orai=?, rstr=?, rsts=?, adds=?, inv=?, ric=? WHERE rowid=?"));
}

QString LogWriter::keyOf(const LogRow& row) {
    const QChar sep = keySeparator();
    return (row.call + sep + row.data + sep + row.band + sep + row.mode + sep + row.sigla + sep + row.county).toUpper();
}

bool LogWriter::write(const LogRow& in) {
    const auto fit = [this](const char* column, const QString& text) { return widths_.fit(QLatin1String(column), text); };
    const LogRow row{fit("call", in.call),   fit("data", in.data),   fit("band", in.band), fit("mode", in.mode),
                     fit("city", in.city),   fit("sigla", in.sigla), fit("name", in.name), fit("county", in.county),
                     fit("orai", in.orai),   fit("rstr", in.rstr),   fit("rsts", in.rsts), fit("inv", in.inv),
                     fit("ric", in.ric)};
    QVariantList values{row.call,  row.data, row.band, row.mode, row.city,          row.sigla, row.name,
                        row.county, row.orai, row.rstr, row.rsts, QStringLiteral("S"), row.inv,   row.ric};
    const QString key = keyOf(row);
    const auto it = rowids_.constFind(key);
    if (it != rowids_.constEnd()) {
        values << it.value();
        run(update_, values);
        return false;
    }
    run(insert_, values);
    rowids_.insert(key, insert_.lastInsertId().toLongLong());
    return true;
}

}  // namespace adif
