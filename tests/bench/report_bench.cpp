// Time to open a report preview for all states: the layout and the first page drawn in the
// preview window, for the log sheet (23 pages) and the county list, over the delivered
// database with every county worked and most of them confirmed.
#include "countydb/data_module.h"
#include "widgets/message_dialog.h"
#include "connection/database.h"
#include "reports/county_list_report.h"
#include "reports/log_sheet_report.h"
#include "reports/report_choice.h"
#include "reportengine/report_preview.h"
#include "support/temp_program_folder.h"

#include <QApplication>
#include <QPrintPreviewWidget>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Every county worked by a call of its own, a third of them confirmed on paper, by eQSL
// or by LoTW, with the longer modes and cities of a real log.
void workEveryCounty(const QString& dbPath) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-setup"));
    db.setDatabaseName(dbPath);
    db.open();
    {
        QSqlQuery q(db);
        q.exec(QStringLiteral(
            "UPDATE COUNTY SET w = CASE rowid % 3 WHEN 0 THEN 'W' ELSE 'C' END,"
            " call = 'K' || (rowid % 10) || 'AB' || char(65 + rowid % 26) || '/' || (rowid % 10),"
            " city = 'SPRINGFIELD HEIGHTS ' || (rowid % 100),"
            " band = CASE rowid % 4 WHEN 0 THEN '20' WHEN 1 THEN '40' WHEN 2 THEN '17' ELSE '160' END,"
            " mode = CASE rowid % 3 WHEN 0 THEN 'PSK31' WHEN 1 THEN 'SSB' ELSE 'RTTY' END,"
            " data = '03/07/2018', utc = '12.00',"
            " eqsl = CASE rowid % 5 WHEN 1 THEN 'X' ELSE '' END,"
            " lotw = CASE rowid % 7 WHEN 2 THEN 'X' ELSE '' END"));
        q.exec(QStringLiteral("UPDATE WAS SET W = (SELECT count(*) FROM COUNTY c WHERE c.sigla = WAS.sigla"
                              " AND c.w = 'W'), C = (SELECT count(*) FROM COUNTY c WHERE c.sigla = WAS.sigla"
                              " AND c.w = 'C')"));
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench-setup"));
}

struct ReportWorld {
    ReportWorld() {
        workEveryCounty(folder.installDeliveredDatabase());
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

ReportWorld& world() {
    static ReportWorld w;
    return w;
}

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
    return 0;
}
