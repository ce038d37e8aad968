// Time to open a report preview for all states: the layout and the first page drawn in the
// preview window, for the log sheet (23 pages) and the county list, over the delivered
// database with every county worked and most of them confirmed. And the time from the
// print panel's Preview to the preview window painted on a log of ten QSOs, for the MRC
// cards and the log sheet: what the user waits for after the click.
#include "countydb/data_module.h"
#include "widgets/message_dialog.h"
#include "connection/database.h"
#include "reports/county_list_report.h"
#include "reports/log_sheet_report.h"
#include "reports/mrc_cards.h"
#include "reports/report_commands.h"
#include "reports/report_choice.h"
#include "reportengine/report_preview.h"
#include "support/temp_program_folder.h"

#include <QApplication>
#include <QTimer>
#include <QPrintPreviewWidget>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Runs the statements on the database file through a connection of its own.
void runOnDatabase(const QString& dbPath, const QStringList& statements) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-setup"));
    db.setDatabaseName(dbPath);
    db.open();
    {
        QSqlQuery q(db);
        for (const QString& sql : statements) q.exec(sql);
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench-setup"));
}

// Every county worked by a call of its own, a third of them confirmed on paper, by eQSL
// or by LoTW, with the longer modes and cities of a real log.
void workEveryCounty(const QString& dbPath) {
    runOnDatabase(dbPath,
                  {QStringLiteral("UPDATE COUNTY SET w = CASE rowid % 3 WHEN 0 THEN 'W' ELSE 'C' END,"
                                  " call = 'K' || (rowid % 10) || 'AB' || char(65 + rowid % 26) || '/' || (rowid % 10),"
                                  " city = 'SPRINGFIELD HEIGHTS ' || (rowid % 100),"
                                  " band = CASE rowid % 4 WHEN 0 THEN '20' WHEN 1 THEN '40' WHEN 2 THEN '17' ELSE '160' END,"
                                  " mode = CASE rowid % 3 WHEN 0 THEN 'PSK31' WHEN 1 THEN 'SSB' ELSE 'RTTY' END,"
                                  " data = '03/07/2018', utc = '12.00',"
                                  " eqsl = CASE rowid % 5 WHEN 1 THEN 'X' ELSE '' END,"
                                  " lotw = CASE rowid % 7 WHEN 2 THEN 'X' ELSE '' END"),
                   QStringLiteral("UPDATE WAS SET W = (SELECT count(*) FROM COUNTY c WHERE c.sigla = WAS.sigla"
                                  " AND c.w = 'W'), C = (SELECT count(*) FROM COUNTY c WHERE c.sigla = WAS.sigla"
                                  " AND c.w = 'C')")});
}

// Ten counties worked by one station, plainly, mobile and portable; nothing else worked.
void workTenCounties(const QString& dbPath) {
    runOnDatabase(dbPath,
                  {QStringLiteral("UPDATE COUNTY SET w = 'W',"
                                  " call = 'K9XYZ' || CASE rowid % 3 WHEN 1 THEN '/M' WHEN 2 THEN '/P' ELSE '' END,"
                                  " city = 'AUSTIN', band = '20', mode = 'SSB', rstr = '59', rsts = '59',"
                                  " data = '03/07/2018', utc = '12.00'"
                                  " WHERE rowid IN (SELECT rowid FROM COUNTY WHERE sigla = 'TX' ORDER BY county LIMIT 10)"),
                   QStringLiteral("UPDATE WAS SET W = (SELECT count(*) FROM COUNTY c WHERE c.sigla = WAS.sigla"
                                  " AND c.w = 'W')"),
                   QStringLiteral("UPDATE INFO SET CALL = 'K1ABC', award = '1234'")});
}

enum class Log { EveryCountyWorked, TenQsos };

struct ReportWorld {
    explicit ReportWorld(Log log) {
        const QString db = folder.installDeliveredDatabase();
        if (log == Log::EveryCountyWorked)
            workEveryCounty(db);
        else
            workTenCounties(db);
        dm = std::make_unique<core::TDm>();
        dm->connectDatabase();
        choice.stateCaption = QStringLiteral("AllStates");
        choice.printDate = QDate(2024, 3, 9);
        reports::readStationAndScores(core::TDm::kCounty, choice);
    }
    testsupport::TempProgramFolder folder;
    std::unique_ptr<core::TDm> dm;
    reports::ReportChoice choice;
};

// One world at a time: the program folder and the data module are the process's own.
// It goes before the application does.
std::unique_ptr<ReportWorld> g_world;
Log g_worldLog = Log::EveryCountyWorked;

ReportWorld& world(Log log = Log::EveryCountyWorked) {
    if (!g_world || g_worldLog != log) {
        g_world.reset();
        g_world = std::make_unique<ReportWorld>(log);
        g_worldLog = log;
    }
    return *g_world;
}

// Once the modal preview window has come up: draws it whole, as the screen would, and
// closes it, which returns from the command.
void paintAndCloseThePreview() {
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<reports::ReportPreviewDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            paintAndCloseThePreview();
            return;
        }
        benchmark::DoNotOptimize(dialog->grab());
        dialog->reject();
    });
}

// From the print panel's Preview, through the program's own command, to the preview
// window painted and closed: the MRC cards of the station's ten QSOs.
void BM_MrcPreviewFromClickTenQsos(benchmark::State& state) {
    world(Log::TenQsos);
    int closed = 0;
    for (auto _ : state) {
        reports::MrcChoice choice;
        choice.search = QStringLiteral("K9XYZ");
        reports::readMrcStation(core::TDm::kCounty, choice);
        paintAndCloseThePreview();
        reports::previewMrcCards(reports::MrcPosition::HorizontalLeft, choice, core::TDm::kCounty, nullptr,
                                 [&] { ++closed; });
    }
    state.counters["closed"] = closed;
}
// The first preview of the program's run, which also pays for what the process sets up
// once (the printer, fonts, pictures): registered first, so that it runs first, and once.
// Run it alone for a cold figure: --benchmark_filter=FirstMrcPreview.
void BM_FirstMrcPreviewFromClickTenQsos(benchmark::State& state) { BM_MrcPreviewFromClickTenQsos(state); }
BENCHMARK(BM_FirstMrcPreviewFromClickTenQsos)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_MrcPreviewFromClickTenQsos)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same for the log sheet of all states on that log.
void BM_LogSheetPreviewFromClickTenQsos(benchmark::State& state) {
    ReportWorld& w = world(Log::TenQsos);
    int closed = 0;
    for (auto _ : state) {
        reports::ReportChoice choice = w.choice;
        reports::readStationAndScores(core::TDm::kCounty, choice);
        paintAndCloseThePreview();
        reports::previewReport(reports::ReportKind::LogSheet, choice, core::TDm::kCounty, nullptr, [&] { ++closed; });
    }
    state.counters["closed"] = closed;
}
BENCHMARK(BM_LogSheetPreviewFromClickTenQsos)->Unit(benchmark::kMillisecond)->UseRealTime();

// Lays the report out and opens its preview until the first page is on screen.
template <typename Layout>
void openPreview(benchmark::State& state) {
    ReportWorld& w = world();
    size_t pages = 0;
    for (auto _ : state) {
        Layout layout(w.choice, core::TDm::kCounty);
        reports::LaidOutReport report = layout.layOut();
        pages = report.pages.size();
        reports::ReportPreviewDialog dialog(std::move(report));
        dialog.resize(900, 800);
        dialog.show();
        QPrintPreviewWidget* preview = dialog.previewWidget();
        preview->updatePreview();
        QApplication::processEvents();
        benchmark::DoNotOptimize(dialog.grab());
    }
    state.counters["pages"] = static_cast<double>(pages);
}

void BM_LogSheetPreviewAllStates(benchmark::State& state) { openPreview<reports::TReplog>(state); }
BENCHMARK(BM_LogSheetPreviewAllStates)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CountyListPreviewAllStates(benchmark::State& state) { openPreview<reports::TReport1>(state); }
BENCHMARK(BM_CountyListPreviewAllStates)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    core::showDataErrorsInMessageBoxes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_world.reset();
    return 0;
}
