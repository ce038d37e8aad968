/*
 * Creates an SQLite file for one test under a connection name unique to each object, with the
 * current schema or with no tables, and fills it through chainable helpers. Each row helper starts
 * from a default row, lays the caller's fields over it and passes it to insert, which builds one
 * parameterised INSERT and runs it through exec. The connection stays open until close or the
 * destructor, and the program can only open the file once it is closed.
 */
#include "support/fixture_db.h"

#include "connection/database.h"
#include "countydb/schema.h"

#include <QFile>
#include <QUuid>
#include <stdexcept>

namespace testsupport {

FixtureDb::FixtureDb(const QString& path, Shape shape)
    : path_(path), connection_(QStringLiteral("fixture-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    // Removing the file first means the database starts empty even if an earlier run left one
    // behind.
    QFile::remove(path);
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    d.setDatabaseName(path);
    if (!d.open()) throw std::runtime_error("cannot create the fixture database");
    // With Empty, no tables are created, so the test writes the older shapes it needs by hand
    // through exec.
    if (shape == CurrentSchema) core::createSchema(d);
}

FixtureDb::~FixtureDb() { close(); }

void FixtureDb::close() {
    core::closeDatabase(connection_);
}

QSqlDatabase FixtureDb::db() const { return QSqlDatabase::database(connection_); }

FixtureDb& FixtureDb::exec(const QString& sql, const QVariantList& values) {
    core::execSql(db(), sql, values);
    return *this;
}

FixtureDb& FixtureDb::insert(const QString& table, const QVariantMap& fields) {
    QStringList names, marks;
    QVariantList values;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        // Names are quoted so a key passes as a column name even where it is an SQL word, while
        // values are bound by position in the same order.
        names << QStringLiteral("\"%1\"").arg(it.key());
        marks << QStringLiteral("?");
        values << it.value();
    }
    // For example, fields {a: 1, b: 2} give INSERT INTO T ("a","b") VALUES (?,?) with values [1,
    // 2].
    return exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(','), marks.join(',')), values);
}

FixtureDb& FixtureDb::county(const QString& sigla, const QString& county, const QVariantMap& fields) {
    QVariantMap row{{"sigla", sigla}, {"county", county}, {"state", QString()}, {"w", "*"}, {"call", ""},
                    {"data", ""}, {"city", ""}, {"mode", ""}, {"band", ""}, {"x1", 0}, {"y1", 0},
                    {"EQSL", ""}, {"LOTW", ""}, {"UTC", ""}, {"RSTR", ""}, {"RSTS", ""}, {"QSL_FIXED", "N"}};
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        // Field names compare without regard to case, as in the database.
        QString key = it.key();
        // A field such as "qsl_fixed" replaces the default "QSL_FIXED" entry instead of adding a
        // second one, and an unknown name is added as given.
        for (auto jt = row.begin(); jt != row.end(); ++jt)
            if (jt.key().compare(key, Qt::CaseInsensitive) == 0) { key = jt.key(); break; }
        row[key] = it.value();
    }
    // Tables of an older shape lack some of the columns: leave those out.
    QVariantMap present;
    // Only entries matching a column of COUNTY in any case are kept, so on a table without EQSL
    // the EQSL default is dropped.
    for (const core::ColumnInfo& c : core::tableColumns(db(), QStringLiteral("COUNTY"))) {
        for (auto it = row.begin(); it != row.end(); ++it)
            if (it.key().compare(c.name, Qt::CaseInsensitive) == 0) present[it.key()] = it.value();
    }
    return insert(QStringLiteral("COUNTY"), present);
}

FixtureDb& FixtureDb::log(const QVariantMap& fields) {
    QVariantMap row = fields;
    if (!row.contains(QStringLiteral("adds"))) row[QStringLiteral("adds")] = QStringLiteral("S");
    return insert(QStringLiteral("LOG"), row);
}

FixtureDb& FixtureDb::was(const QString& sigla, const QString& state, int total, const QVariantMap& fields) {
    QVariantMap row{{"sigla", sigla}, {"state", state}, {"T", total}, {"W", 0}, {"C", 0}, {"R", total},
                    {"compl", "N"}, {"last", ""}, {"nexttolast", ""}, {"x1", 0}, {"y1", 0}};
    // Keys override the defaults only by exact spelling, since no case folding is done here; R
    // starts equal to total.
    for (auto it = fields.begin(); it != fields.end(); ++it) row[it.key()] = it.value();
    return insert(QStringLiteral("WAS"), row);
}

FixtureDb& FixtureDb::info(const QVariantMap& fields) {
    // The first call inserts the INFO row, and later calls only update it.
    if (!infoCreated_) {
        exec(QStringLiteral("INSERT INTO INFO (CALL, toolbar, statusbar, LOTW_VALID, ctyT, ctyW, ctyC, ctyR, SWL)"
                            " VALUES ('', 'Y', 'Y', 'N', 0, 0, 0, 0, 0)"));
        infoCreated_ = true;
    }
    for (auto it = fields.begin(); it != fields.end(); ++it)
        exec(QStringLiteral("UPDATE INFO SET \"%1\"=?").arg(it.key()), {it.value()});
    return *this;
}

FixtureDb& FixtureDb::award(const QString& award, int counties, int states, const QVariantMap& fields) {
    QVariantMap row{{"award", award}, {"CTYREQ", counties}, {"STREQ", states}, {"number", ""}};
    for (auto it = fields.begin(); it != fields.end(); ++it) row[it.key()] = it.value();
    return insert(QStringLiteral("AWARD"), row);
}

FixtureDb& FixtureDb::dxc(const QString& country) {
    return insert(QStringLiteral("DXC"), {{"coun", country}});
}

}  // namespace testsupport
