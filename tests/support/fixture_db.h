#pragma once
// Builds a database file for a test: the current schema (or none, for old shapes
// written by hand) plus exactly the rows the test names.
#include "support/qt_print.h"
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

namespace testsupport {

class FixtureDb {
public:
    enum Shape { CurrentSchema, Empty };
    // Creates (or replaces) the file at path.
    explicit FixtureDb(const QString& path, Shape shape = CurrentSchema);
    ~FixtureDb();
    FixtureDb(const FixtureDb&) = delete;
    FixtureDb& operator=(const FixtureDb&) = delete;

    QSqlDatabase db() const;
    QString path() const { return path_; }

    // One COUNTY row; unnamed fields get the delivered defaults (w "*", qsl_fixed "N", texts empty).
    FixtureDb& county(const QString& sigla, const QString& county, const QVariantMap& fields = {});
    // One LOG row with the given fields (adds "S" unless given).
    FixtureDb& log(const QVariantMap& fields);
    // One WAS row.
    FixtureDb& was(const QString& sigla, const QString& state, int total, const QVariantMap& fields = {});
    // The INFO row: created on first use with the delivered defaults, then updated.
    FixtureDb& info(const QVariantMap& fields = {});
    FixtureDb& award(const QString& award, int counties, int states, const QVariantMap& fields = {});
    FixtureDb& dxc(const QString& country);
    // Any statement, for shapes and rows the helpers above do not cover.
    FixtureDb& exec(const QString& sql, const QVariantList& values = {});
    // Inserts one row of named fields into table.
    FixtureDb& insert(const QString& table, const QVariantMap& fields);
    // Closes the connection so the program can open the file.
    void close();

private:
    QString path_;
    QString connection_;
    bool infoCreated_ = false;
};

}  // namespace testsupport
