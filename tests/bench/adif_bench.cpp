// Speed of reading ADIF files and of the automatic import, on a generated file of
// 100,000 USA county QSOs and a database that already holds 100,000 QSOs.
#include "adif/adif_mapping.h"
#include "adif/adif_reader.h"
#include "adif/automatic_import.h"
#include "core/database.h"
#include "support/temp_program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

constexpr int kRecords = 100000;
constexpr int kLoggedQsos = 100000;

struct County {
    QString sigla;
    QString name;
};

// The counties of the delivered database, in its order.
std::vector<County> deliveredCounties(const QSqlDatabase& db) {
    std::vector<County> out;
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT sigla, county FROM COUNTY ORDER BY rowid"));
    while (q.next()) out.push_back({q.value(0).toString(), q.value(1).toString()});
    return out;
}

// The i-th generated QSO: a county of the list, a call, a date, band, mode, and now
// and then a paper, eQSL or LoTW confirmation.
struct GeneratedQso {
    QString call, date, time, band, mode, sigla, county;
    const char* qsl;
    const char* eqsl;
    const char* lotw;
};

GeneratedQso generated(int i, const std::vector<County>& counties) {
    static const char* bands[] = {"20M", "40M", "80M", "15M", "10M"};
    static const char* modes[] = {"SSB", "CW", "FT8", "USB", "RTTY"};
    const County& c = counties[static_cast<size_t>(i) * 7919 % counties.size()];
    const int day = i % 28 + 1;
    const int month = i / 28 % 12 + 1;
    const int year = 2000 + i / 336 % 24;
    return {QStringLiteral("K%1AB").arg(i),
            QStringLiteral("%1%2%3").arg(year).arg(month, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0')),
            QStringLiteral("%1%2").arg(i % 24, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')),
            QString::fromLatin1(bands[i % 5]),
            QString::fromLatin1(modes[i % 5]),
            c.sigla,
            c.name,
            i % 10 == 3 ? "Y" : "N",
            i % 10 == 5 ? "Y" : "N",
            i % 10 == 7 ? "Y" : "N"};
}

QString field(const char* name, const QString& value) {
    return QStringLiteral("<%1:%2>%3").arg(QLatin1String(name)).arg(value.toUtf8().size()).arg(value);
}

QByteArray generatedAdif(const std::vector<County>& counties) {
    QString text = QStringLiteral("Generated log\n<ADIF_VER:5>3.1.4\n<PROGRAMID:5>BENCH\n<EOH>\n");
    for (int i = 0; i < kRecords; ++i) {
        const GeneratedQso q = generated(i, counties);
        text += field("CALL", q.call) + field("QSO_DATE", q.date) + field("TIME_ON", q.time) + field("BAND", q.band) +
                field("MODE", q.mode) + field("DXCC", QStringLiteral("291")) +
                field("CNTY", q.sigla + QLatin1Char(',') + q.county) + field("RST_RCVD", QStringLiteral("59")) +
                field("RST_SENT", QStringLiteral("57")) + field("NAME", QStringLiteral("JOHN")) +
                field("QTH", QStringLiteral("SPRINGFIELD")) + field("QSL_SENT", QStringLiteral("N")) +
                field("QSL_RCVD", QString::fromLatin1(q.qsl)) + field("EQSL_QSL_RCVD", QString::fromLatin1(q.eqsl)) +
                field("LOTW_QSL_RCVD", QString::fromLatin1(q.lotw)) + QStringLiteral("<EOR>\n");
    }
    return text.toUtf8();
}

// The delivered database with 100,000 QSOs already logged; half of the generated
// file's QSOs are among them.
class ImportWorld {
public:
    ImportWorld() {
        QDir(folder.path()).mkpath(QStringLiteral("ADIF_IMPORT"));
        templatePath = folder.file(QStringLiteral("template.db"));
        QFile::copy(QStringLiteral(VR_DELIVERED_DB), templatePath);
        QFile::setPermissions(templatePath, QFile::ReadOwner | QFile::WriteOwner);
        {
            QSqlDatabase db = core::openDatabaseFile(templatePath, QStringLiteral("bench-template"));
            counties = deliveredCounties(db);
            core::Transaction t(db);
            QSqlQuery insert(db);
            insert.prepare(QStringLiteral("INSERT INTO LOG (call, data, orai, mode, band, city, name, rstr, rsts, sigla,"
                                          " county, inv, ric, adds) VALUES (?, ?, ?, ?, ?, '', '', '59', '59', ?, ?, 'N', 'N', 'S')"));
            for (int i = kRecords / 2; i < kRecords / 2 + kLoggedQsos; ++i) {
                const GeneratedQso q = generated(i, counties);
                const QString date = adif::mapDate(q.date);
                for (const QVariant& v : {QVariant(q.call), QVariant(date), QVariant(adif::mapTime(q.time)),
                                          QVariant(adif::mapMode(q.mode)), QVariant(q.band.chopped(1)), QVariant(q.sigla),
                                          QVariant(q.county)})
                    insert.addBindValue(v);
                insert.exec();
            }
            t.commit();
        }
        core::closeDatabase(QStringLiteral("bench-template"));
        adifPath = folder.file(QStringLiteral("ADIF_IMPORT/generated.adi"));
        QFile f(adifPath);
        f.open(QIODevice::WriteOnly);
        adifText = generatedAdif(counties);
        f.write(adifText);
    }

    testsupport::TempProgramFolder folder;
    QString templatePath;
    QString adifPath;
    QByteArray adifText;
    std::vector<County> counties;
};

ImportWorld& world() {
    static ImportWorld w;
    return w;
}

class QuietHost : public adif::AutomaticImportHost {
public:
    bool eqslTaken() const override { return true; }
    bool lotwTaken() const override { return true; }
};

void BM_ReadAdif(benchmark::State& state) {
    const QByteArray& text = world().adifText;
    const adif::ReadOptions options{true, true};
    for (auto _ : state) {
        adif::AdifReader reader(text);
        adif::AdifRecord record;
        int kept = 0;
        while (reader.next(record)) {
            if (!adif::isUsaCountyRecord(record)) continue;
            const adif::AdifQso q = adif::mapAutomatic(record, options);
            benchmark::DoNotOptimize(q);
            ++kept;
        }
        if (kept != kRecords) state.SkipWithError("records lost");
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ReadAdif)->Unit(benchmark::kMillisecond);

void BM_AutomaticImport(benchmark::State& state) {
    ImportWorld& w = world();
    const QString dbPath = w.folder.file(QStringLiteral("county.db"));
    QuietHost host;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(dbPath);
        QFile::copy(w.templatePath, dbPath);
        QFile::setPermissions(dbPath, QFile::ReadOwner | QFile::WriteOwner);
        adif::AutomaticImportSetup setup;
        setup.db = core::openDatabaseFile(dbPath, QStringLiteral("bench"));
        state.ResumeTiming();

        const adif::ImportCounters n = adif::runAutomaticImport(w.adifPath, host, setup);
        benchmark::DoNotOptimize(n);

        state.PauseTiming();
        if (n.errors != 0) state.SkipWithError("import errors");
        setup.db = QSqlDatabase();
        core::closeDatabase(QStringLiteral("bench"));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_AutomaticImport)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
