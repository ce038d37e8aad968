#pragma once
// A program folder with ADIF_IMPORT, a database built from the rows a test names,
// the data module on it, and a recording import window stand-in.
#include "adif/automatic_import.h"
#include "countydb/data_module.h"
#include "support/fixture_db.h"
#include "support/qt_print.h"
#include "support/temp_program_folder.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace adiftest {

// Records what the import tells the window.
class RecordingHost : public adif::AutomaticImportHost {
public:
    bool eqsl = true;
    bool lotw = false;
    std::vector<adif::ConfirmationSource> missingTags;
    std::vector<adif::ImportProgress> progressCalls;
    QStringList events;  // "records", "score" in the order they happen

    bool eqslTaken() const override { return eqsl; }
    bool lotwTaken() const override { return lotw; }
    void confirmationTagMissing(adif::ConfirmationSource source) override { missingTags.push_back(source); }
    void progress(const adif::ImportProgress& p) override { progressCalls.push_back(p); }
    void recordsImported(const adif::ImportCounters&) override { events << QStringLiteral("records"); }
};

// One ADIF record: the usual fields of a USA county QSO, with the given fields
// replacing them (a null value leaves the field out).
QString qso(std::initializer_list<std::pair<const char*, const char*>> fields = {});

class ImportFixture {
public:
    enum Database { FixtureRows, DeliveredDatabase };
    explicit ImportFixture(Database database = FixtureRows);
    ~ImportFixture();

    // Rows of the fixture database; call before open().
    testsupport::FixtureDb& db() { return *fixture_; }
    // Closes the fixture's connection and opens the data module on the database.
    void open();

    // Writes the ADIF text (header and records) into ADIF_IMPORT; returns its path.
    QString writeAdif(const QString& adifText, const QString& fileName = QStringLiteral("log.adi"));
    // Writes the ADIF text (header and records) into ADIF_IMPORT and runs the import.
    adif::ImportCounters import(const QString& adifText, const QString& fileName = QStringLiteral("log.adi"));

    // The values of one county row, as "field=value" checks would read them.
    QVariantMap county(const QString& sigla, const QString& county);
    std::vector<QVariantMap> logRows();
    QStringList errorLines();
    QStringList qslToFindLines();
    QString file(const QString& name) const { return folder_.file(name); }

    RecordingHost host;
    adif::ImportBatching batching;
    std::function<void()> batchCommitted;
    std::function<void()> recordsCommitted;
    std::function<void()> onScoreUpdate;  // runs in the score update (may throw)
    int scoreUpdates = 0;
    core::TDm dm;

private:
    testsupport::TempProgramFolder folder_;
    std::unique_ptr<testsupport::FixtureDb> fixture_;
};

QStringList readLines(const QString& path);

}  // namespace adiftest
