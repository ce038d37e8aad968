// Speed of reading ADIF files and of the automatic import. The logs (100,000 and
// 1,000,000 QSOs in the delivered database, brought up to date by the start-up
// upgrade) and the ADIF files (100,000 and 1,000,000 USA county QSOs, and a file whose
// lengths are damaged) are generated once per run. Each import is measured beside
// its baseline: the rows the import adds to LOG, inserted into the same log by one
// prepared statement in one transaction, with the page cache and pragmas the import
// runs with. The import is timed as the import window runs it, to the end of its
// work after the records: the data sets read again and the score update (end_ms
// says how long that took of the whole). peak_MB is the process's peak resident
// memory while the import ran, start_MB its resident memory when the import began and
// after_MB when it ended (the import gives back the memory its page cache took);
// the same for the extract of the USA county QSOs of the larger file.
#include "adif/adif_mapping.h"
#include "widgets/message_dialog.h"
#include "adif/adif_reader.h"
#include "adif/automatic_import.h"
#include "adif/import_input.h"
#include "adif/import_tables.h"
#include "adif/usa_extract.h"
#include "countydb/data_module.h"
#include "connection/database.h"
#include "countydb/startup.h"
#include "connection/table_tally.h"
#include "logbook/score_update.h"
#include "support/temp_program_folder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSmall = 100000;
constexpr int kLarge = 1000000;

struct County {
    std::string sigla;
    std::string name;
};

// The i-th generated QSO, in the forms ADIF writes and in the forms LOG stores.
struct GeneratedQso {
    char call[16], adifDate[16], logDate[16], adifTime[16], logTime[16];
    const char* adifBand;
    const char* logBand;
    const char* adifMode;
    const char* logMode;
    const County* county;
    const char* qsl;
    const char* eqsl;
    const char* lotw;
};

GeneratedQso generated(int i, const std::vector<County>& counties) {
    static const char* adifBands[] = {"20M", "40M", "80M", "15M", "10M"};
    static const char* logBands[] = {"20", "40", "80", "15", "10"};
    static const char* adifModes[] = {"SSB", "CW", "FT8", "USB", "RTTY"};
    static const char* logModes[] = {"SSB", "CW", "DIGI", "SSB", "RTTY"};
    GeneratedQso q;
    const int day = i % 28 + 1;
    const int month = i / 28 % 12 + 1;
    const int year = 2000 + i / 336 % 24;
    std::snprintf(q.call, sizeof q.call, "K%dAB", i);
    std::snprintf(q.adifDate, sizeof q.adifDate, "%04d%02d%02d", year, month, day);
    std::snprintf(q.logDate, sizeof q.logDate, "%02d/%02d/%04d", day, month, year);
    std::snprintf(q.adifTime, sizeof q.adifTime, "%02d%02d", i % 24, i % 60);
    std::snprintf(q.logTime, sizeof q.logTime, "%02d.%02d", i % 24, i % 60);
    q.adifBand = adifBands[i % 5];
    q.logBand = logBands[i % 5];
    q.adifMode = adifModes[i % 5];
    q.logMode = logModes[i % 5];
    q.county = &counties[static_cast<size_t>(i) * 7919 % counties.size()];
    q.qsl = i % 10 == 3 ? "Y" : "N";
    q.eqsl = i % 10 == 5 ? "Y" : "N";
    q.lotw = i % 10 == 7 ? "Y" : "N";
    return q;
}

void field(std::string& out, const char* name, const std::string& value) {
    out += '<';
    out += name;
    out += ':';
    out += std::to_string(value.size());
    out += '>';
    out += value;
}

// An ADIF file of the generated QSOs first to first + count.
void writeAdif(const QString& path, int first, int count, const std::vector<County>& counties, bool damaged = false) {
    std::ofstream out(path.toStdString(), std::ios::binary);
    out << "Generated log\n<ADIF_VER:5>3.1.4\n<PROGRAMID:5>BENCH\n<EOH>\n";
    std::string r;
    for (int i = first; i < first + count; ++i) {
        const GeneratedQso q = generated(i, counties);
        r.clear();
        if (damaged) {
            // A length that runs past the end of the file in every record.
            r = "<CALL:999999999>";
            r += q.call;
            r += ' ';
        } else {
            field(r, "CALL", q.call);
        }
        field(r, "QSO_DATE", q.adifDate);
        field(r, "TIME_ON", q.adifTime);
        field(r, "BAND", q.adifBand);
        field(r, "MODE", q.adifMode);
        field(r, "DXCC", "291");
        field(r, "CNTY", q.county->sigla + ',' + q.county->name);
        field(r, "RST_RCVD", "59");
        field(r, "RST_SENT", "57");
        field(r, "NAME", "JOHN");
        field(r, "QTH", "SPRINGFIELD");
        field(r, "QSL_SENT", "N");
        field(r, "QSL_RCVD", q.qsl);
        field(r, "EQSL_QSL_RCVD", q.eqsl);
        field(r, "LOTW_QSL_RCVD", q.lotw);
        r += "<EOR>\n";
        out << r;
    }
}

void exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, error);
        std::abort();
    }
}

// Inserts the generated QSOs first to first + count into LOG as plain rows, by one
// prepared statement in one transaction, leaving out those from skipFirst to
// skipFirst + skipCount: the baseline of the import, and the way the logs are built.
// The connection has the page cache and pragmas of the program's during an import.
// With ifMissing, every QSO is looked up in the log by its key (as the import finds a QSO)
// and inserted only where the log does not hold it, by one statement that does both.
void insertRows(const QString& dbPath, int first, int count, const std::vector<County>& counties, int skipFirst = 0,
                int skipCount = 0, bool ifMissing = false) {
    sqlite3* db = nullptr;
    sqlite3_open(dbPath.toUtf8().constData(), &db);
    sqlite3_busy_timeout(db, 5000);
    exec(db, "PRAGMA foreign_keys=OFF");
    exec(db, QStringLiteral("PRAGMA cache_size=%1").arg(-adif::ImportPageCache::kKibibytes).toUtf8().constData());
    exec(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       ifMissing ? "INSERT INTO LOG (call, data, band, mode, city, sigla, name, county, orai, rstr, rsts, adds, inv, ric)"
                                   " SELECT ?1, ?2, ?3, ?4, 'SPRINGFIELD', ?5, 'JOHN', ?6, ?7, '59', '57', 'S', 'N', ?8"
                                   " WHERE NOT EXISTS (SELECT 1 FROM LOG WHERE call=?1 AND data=?2 AND county=?6 AND band=?3"
                                   " AND mode=?4 AND sigla=?5)"
                                 : "INSERT INTO LOG (call, data, band, mode, city, sigla, name, county, orai, rstr, rsts, adds, inv, ric)"
                                   " VALUES (?, ?, ?, ?, 'SPRINGFIELD', ?, 'JOHN', ?, ?, '59', '57', 'S', 'N', ?)",
                       -1, &insert, nullptr);
    for (int i = first; i < first + count; ++i) {
        if (!ifMissing && i >= skipFirst && i < skipFirst + skipCount) continue;
        const GeneratedQso q = generated(i, counties);
        int p = 1;
        for (const char* v : {q.call, q.logDate, q.logBand, q.logMode, q.county->sigla.c_str(), q.county->name.c_str(),
                              q.logTime, *q.qsl == 'Y' ? "S" : "N"})
            sqlite3_bind_text(insert, p++, v, -1, SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    exec(db, "COMMIT");
    sqlite3_close(db);
}

// The generated logs and files of one run.
class World {
public:
    World() {
        QDir(folder.path()).mkpath(QStringLiteral("ADIF_IMPORT"));
        // The delivered database, upgraded as the program does at start.
        emptyLog = folder.file(QStringLiteral("empty.db"));
        QFile::copy(QStringLiteral(VR_DELIVERED_DB), emptyLog);
        QFile::setPermissions(emptyLog, QFile::ReadOwner | QFile::WriteOwner);
        QFile::copy(emptyLog, folder.file(QStringLiteral("county.db")));
        {
            core::TDm dm;
            dm.connectDatabase();
            dm.openDataSets();
            core::upgradeSchema(dm);
            QSqlQuery q(dm.database());
            q.exec(QStringLiteral("SELECT sigla, county FROM COUNTY ORDER BY rowid"));
            while (q.next()) counties.push_back({q.value(0).toString().toStdString(), q.value(1).toString().toStdString()});
            dm.disconnectDatabase();
        }
        QFile::remove(emptyLog);
        QFile::rename(folder.file(QStringLiteral("county.db")), emptyLog);
    }

    // A log holding the generated QSOs first to first + size.
    const QString& log(int size, int first) {
        QString& path = logs[{size, first}];
        if (path.isEmpty()) {
            path = folder.file(QStringLiteral("log%1from%2.db").arg(size).arg(first));
            QFile::copy(emptyLog, path);
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
            insertRows(path, first, size, counties);
        }
        return path;
    }

    // A file of the generated QSOs 0 to records.
    const QString& adif(int records, bool damaged = false) {
        QString& path = files[{records, damaged}];
        if (path.isEmpty()) {
            path = folder.file(QStringLiteral("ADIF_IMPORT/%1%2.adi").arg(damaged ? "damaged" : "clean").arg(records));
            writeAdif(path, 0, records, counties, damaged);
        }
        return path;
    }

    // The working database: a fresh copy of a log.
    QString fresh(int logSize, int first) {
        const QString path = folder.file(QStringLiteral("county.db"));
        QFile::remove(path);
        QFile::copy(log(logSize, first), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

    testsupport::TempProgramFolder folder;
    QString emptyLog;
    std::vector<County> counties;
    std::map<std::pair<int, int>, QString> logs;
    std::map<std::pair<int, bool>, QString> files;
};

World& world() {
    static World w;
    return w;
}

// The process's peak resident memory since the last reset, in megabytes.
void resetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
double statusMb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::strlen(field))) / 1024.0;
    return 0;
}
double peakMemoryMb() { return statusMb("VmHWM:"); }
double residentMb() { return statusMb("VmRSS:"); }

class QuietHost : public adif::AutomaticImportHost {
public:
    bool eqslTaken() const override { return true; }
    bool lotwTaken() const override { return true; }
};

// Reading and mapping: every record read and mapped as the automatic import does.
void readAndMap(benchmark::State& state, bool damaged) {
    adif::AdifFile file(world().adif(kSmall, damaged));
    const adif::ReadOptions options{true, true};
    for (auto _ : state) {
        adif::AdifReader reader(file);
        adif::AdifRecord record;
        adif::AdifQso q;
        int kept = 0;
        while (reader.next(record)) {
            if (!adif::isUsaRecord(record)) continue;
            adif::mapAutomaticInto(record, options, q);
            benchmark::DoNotOptimize(q);
            ++kept;
        }
        if (kept != kSmall) state.SkipWithError("records lost");
    }
    state.SetItemsProcessed(state.iterations() * kSmall);
    state.SetBytesProcessed(state.iterations() * file.size());
}

void BM_ReadAdif(benchmark::State& state) { readAndMap(state, false); }
BENCHMARK(BM_ReadAdif)->Unit(benchmark::kMillisecond);

// Every CALL of the file has a length that runs past the end of the file.
void BM_ReadAdifDamagedLengths(benchmark::State& state) { readAndMap(state, true); }
BENCHMARK(BM_ReadAdifDamagedLengths)->Unit(benchmark::kMillisecond);

// The least any reader does: find each <EOR> in the file.
void BM_ScanForEor(benchmark::State& state) {
    QFile file(world().adif(kSmall));
    file.open(QIODevice::ReadOnly);
    const QByteArray text = file.readAll();
    for (auto _ : state) {
        int records = 0;
        for (qsizetype at = 0; (at = text.indexOf("<EOR>", at)) >= 0; at += 5) ++records;
        if (records != kSmall) state.SkipWithError("records lost");
    }
    state.SetItemsProcessed(state.iterations() * kSmall);
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ScanForEor)->Unit(benchmark::kMillisecond);

// The first step's look for "<CNTY:" and "<DXCC:" in a file of 1 GB of ADIF records
// that holds neither, so that the whole file is read: one pass over it, as the window
// makes it (the file is in the system's cache after the first iteration).
void BM_TagSearch(benchmark::State& state) {
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("no_tags.adi"));
    constexpr qint64 kSize = qint64(1) << 30;
    if (!QFileInfo::exists(path)) {
        std::ofstream out(path.toStdString(), std::ios::binary);
        std::string block;
        for (int i = 0; block.size() < (1 << 20); ++i)
            block += "<CALL:5>K" + std::to_string(i % 10) + "ABC<BAND:3>20M<MODE:3>SSB<QSO_DATE:8>20240105<TIME_ON:4>1432"
                     "<QTH:6>LOWELL<EOR>\n";
        block.resize(1 << 20, ' ');
        for (qint64 written = 0; written < kSize; written += qint64(block.size())) out.write(block.data(), std::streamsize(block.size()));
    }
    for (auto _ : state) {
        adif::AdifFile file(path);
        if (adif::foundNoCase(file, {"<CNTY:", "<DXCC:"}) != 0) state.SkipWithError("a tag found");
    }
    state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(BM_TagSearch)->Unit(benchmark::kMillisecond)->UseRealTime();

// The extract of the USA county QSOs of a file of a million records, written beside
// it. peak_MB shows that its memory does not grow with the file.
void BM_UsaCountyExtract(benchmark::State& state) {
    World& w = world();
    const QString source = w.adif(kLarge);
    const QString target = adif::extractPathFor(source);
    double peak = 0;
    double before = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(target);
        resetPeakMemory();
        before = residentMb();
        state.ResumeTiming();

        const int records = adif::writeUsaCountyExtract(source, target);

        state.PauseTiming();
        peak = std::max(peak, peakMemoryMb());
        if (records != kLarge) state.SkipWithError("records lost");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kLarge);
    state.SetBytesProcessed(state.iterations() * QFileInfo(source).size());
    state.counters["peak_MB"] = peak;
    state.counters["start_MB"] = before;
}
BENCHMARK(BM_UsaCountyExtract)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The imports and their baseline, as (records of the file, QSOs in the log, percent of
// the file's records already in the log): none, or half of them.
void importSizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"records", "log", "inlog%"});
    for (const auto& [records, log] : {std::pair{kSmall, kSmall}, std::pair{kSmall, kLarge}})
        for (int inLog : {0, 50}) b->Args({records, log, inLog});
    b->Args({kLarge, kSmall, 0});
    b->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
}

// Where the log of a case begins among the generated QSOs: after the file's records, or
// at the middle of them.
int logStart(const benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    return state.range(2) == 0 ? records : records / 2;
}

qint64 logRows(const QSqlDatabase& db) { return core::queryValue(db, QStringLiteral("SELECT count(*) FROM LOG")).toLongLong(); }

// The same of a database file, on a connection of its own.
qint64 logRowsOf(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM LOG", -1, &s, nullptr);
    const qint64 rows = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
    sqlite3_finalize(s);
    sqlite3_close(db);
    return rows;
}

// The automatic import as the import window runs it: the program's data sets open on the
// log, and at the end the data sets read again and the score update.
void BM_AutomaticImport(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    const int logSize = static_cast<int>(state.range(1));
    World& w = world();
    const QString adifPath = w.adif(records);
    QuietHost host;
    double peak = 0;
    double before = 0;
    double after = 0;
    double endMs = 0;
    qint64 inserted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.fresh(logSize, logStart(state));
        auto dm = std::make_unique<core::TDm>();
        dm->connectDatabase();
        dm->openDataSets();
        // The log's counts per state and county are followed, as once a list of the log was counted.
        core::TableTally::of(dm->database(), QStringLiteral("LOG"))->ready();
        const qint64 rowsBefore = logRows(dm->database());
        // The end of the import begins when the data sets are read again.
        QElapsedTimer clock;
        qint64 endBegan = -1;
        QObject::connect(&dm->cty, &QAbstractItemModel::modelAboutToBeReset, [&] {
            if (endBegan < 0) endBegan = clock.nsecsElapsed();
        });
        adif::AutomaticImportSetup setup;
        setup.dataModule = dm.get();
        const QSqlDatabase db = dm->database();
        setup.updateScore = [db] { logbook::updateScores(db); };
        resetPeakMemory();
        before = residentMb();
        state.ResumeTiming();

        clock.start();
        const adif::ImportCounters n = adif::runAutomaticImport(adifPath, host, setup);
        const qint64 total = clock.nsecsElapsed();
        benchmark::DoNotOptimize(n);

        state.PauseTiming();
        peak = std::max(peak, peakMemoryMb());
        after = residentMb();
        if (n.errors != 0 || endBegan < 0) state.SkipWithError("import errors");
        endMs = std::max(endMs, (total - endBegan) / 1e6);
        inserted = logRows(dm->database()) - rowsBefore;
        dm.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * records);
    state.counters["peak_MB"] = peak;
    state.counters["start_MB"] = before;
    state.counters["after_MB"] = after;
    state.counters["end_ms"] = endMs;
    state.counters["inserted"] = static_cast<double>(inserted);
}
BENCHMARK(BM_AutomaticImport)->Apply(importSizes);

// The baseline of BM_AutomaticImport with the same arguments: the file's records that
// are not in the log yet, which are the rows the import adds.
void BM_BulkInsertBaseline(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    const int logSize = static_cast<int>(state.range(1));
    const int first = logStart(state);
    World& w = world();
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = w.fresh(logSize, first);
        state.ResumeTiming();
        insertRows(path, 0, records, w.counties, first, logSize);
    }
    state.SetItemsProcessed(state.iterations() * records);
    state.counters["inserted"] = static_cast<double>(records - std::max(0, std::min(records, first + logSize) - first));
}
BENCHMARK(BM_BulkInsertBaseline)->Apply(importSizes);

// The least an import that never logs a QSO twice does: every record of the file looked
// up in the log by its key and inserted where it is missing, by one prepared statement in
// one transaction, with nothing read, mapped or compared beyond the key.
void BM_InsertIfMissingBaseline(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    const int logSize = static_cast<int>(state.range(1));
    const int first = logStart(state);
    World& w = world();
    qint64 inserted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = w.fresh(logSize, first);
        state.ResumeTiming();
        insertRows(path, 0, records, w.counties, 0, 0, true);
        state.PauseTiming();
        inserted = logRowsOf(path) - logSize;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * records);
    state.counters["inserted"] = static_cast<double>(inserted);
}
BENCHMARK(BM_InsertIfMissingBaseline)->Apply(importSizes);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);  // the data module's data sets are table models
    core::showDataErrorsInMessageBoxes();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
