#pragma once
// A small county database for the report tests, opened through the data module, and
// a reader of the county lines of laid-out reports.
#include "countydb/data_module.h"
#include "reports/report_choice.h"
#include "reportengine/report_layout.h"
#include "reportengine/report_preview.h"
#include "support/fixture_db.h"
#include "support/temp_program_folder.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace reportstest {

// States, in their stored order:
//   NY NEW YORK: ALBANY W, ALLEGANY C by eQSL, BRONX C by LoTW, BROOME C by paper,
//                CATTARAUGUS and ST. LAWRENCE never worked;
//   VT VERMONT: ADDISON C by eQSL and LoTW, BENNINGTON W, CALEDONIA never worked;
//   MT MONTANA: one county per status, eQSL and LoTW mark, named by them ("C-L" is
//               confirmed with the LoTW mark only, "*E-" never worked with an eQSL mark);
//   WY WYOMING: never-worked counties named with 12, 13, 15 and 16 letters;
//   TX TEXAS: 64 never-worked counties "TEXAS COUNTY 01" to "TEXAS COUNTY 64".
class ReportFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A choice on the given tab (empty code: all states) with the station and scores read
    // from the database, printed on 9 March 2024.
    reports::ReportChoice choice(const QString& code = {}, const QString& caption = QStringLiteral("AllStates"),
                                 reports::StatusFilter status = reports::StatusFilter::All) const;
    QString connection() const { return core::TDm::kCounty; }

    testsupport::TempProgramFolder folder;
    std::unique_ptr<core::TDm> dm;
};

// One county line of a laid-out county list or log sheet.
struct CountyLine {
    int page = 0;
    QString county;
    QColor colour;
    double points = 0;
    QString letter;  // empty: no letter printed
    bool callPrinted = false;
    QString call;
};
std::vector<CountyLine> countyLines(const reports::LaidOutReport& report);
std::vector<QString> countyNames(const reports::LaidOutReport& report);

// Records the previews in place of showing them, while it lives.
class RecordedPreviews : public reports::PreviewService {
public:
    RecordedPreviews() { reports::setPreviewService(this); }
    ~RecordedPreviews() override { reports::setPreviewService(nullptr); }
    void preview(const reports::LaidOutReport& report, QWidget* parent) override;
    std::vector<reports::LaidOutReport> shown;
    std::vector<bool> cursorWhileShown;
};

}  // namespace reportstest
