/*
 * Tests the score update and the scores panel on the delivered database in a temporary program
 * folder. SetUp runs the startup work, marks a fixed set of counties as worked or confirmed across
 * four states, and leaves the shared was and county data sets narrowed to other states. The first
 * test checks the per-state rows and the station totals written by logbook::updateScores. The
 * second drives the panel's update and stored views. It checks the tool bar progress bar and the
 * grids. The last forces the update to fail with a trigger and checks that the error is reported,
 * nothing is written and the panel stays usable.
 */
#include "countydb/data_module.h"
#include "connection/database.h"
#include "desktop/platform.h"
#include "countydb/startup.h"
#include "logbook/logging_window.h"
#include "logbook/score_update.h"
#include "support/scripted_messages.h"
#include "support/temp_program_folder.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>
#include <memory>

namespace {

class ScoresTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.installDeliveredDatabase();
        dm = std::make_unique<core::TDm>();
        core::runStartupWork(*dm);
        const QSqlDatabase db = dm->database();
        // Alabama complete, New York with one county left, New Jersey with two, Texas worked in part.
        core::execSql(db, "UPDATE county SET w='C', call='K1AA' WHERE sigla='AL'");
        // New York keeps only YATES unworked. Its expected row 62|61|61|1 shows that R equals T
        // minus C.
        core::execSql(db, "UPDATE county SET w='C' WHERE sigla='NY' AND county<>'YATES'");
        // In New Jersey, ATLANTIC stays unworked and WARREN is only worked. That gives C 19, W 20
        // and R 2, with those two counties as last and next to last.
        core::execSql(db, "UPDATE county SET w='C' WHERE sigla='NJ' AND county NOT IN ('ATLANTIC', 'WARREN')");
        core::execSql(db, "UPDATE county SET w='W' WHERE sigla='NJ' AND county='WARREN'");
        core::execSql(db, "UPDATE county SET w='W' WHERE sigla='TX' AND county IN ('CLAY', 'DALLAS')");
        // Other windows leave the shared data sets narrowed.
        dm->was.setFilter("sigla='NY'");
        dm->Qcty.close();
        dm->Qcty.setSql("select * from county where sigla='AK'");
        dm->Qcty.open();
    }
    // The state code is bound as a parameter, but the fields are pasted into the SQL. Callers pass
    // expressions such as '|'-joined columns so one string checks several values.
    QString was(const char* sigla, const char* fields) {
        return core::queryValue(dm->database(), QString("select %1 from was where sigla=?").arg(fields), {sigla}).toString();
    }

    testsupport::TempProgramFolder folder;
    testsupport::ScriptedMessages messages;
    std::unique_ptr<core::TDm> dm;
};

TEST_F(ScoresTest, UpdateCountsEveryStateWhateverWasOpen) {
    logbook::updateScores(dm->database());
    EXPECT_EQ(was("AL", "T||'|'||W||'|'||C||'|'||R||'|'||compl||'|'||last||'|'||nexttolast"), "67|67|67|0|Y||");
    EXPECT_EQ(was("NY", "T||'|'||W||'|'||C||'|'||R||'|'||compl||'|'||last||'|'||nexttolast"), "62|61|61|1|N|YATES|");
    EXPECT_EQ(was("NJ", "W||'|'||C||'|'||R||'|'||last||'|'||nexttolast"), "20|19|2|ATLANTIC|WARREN");
    EXPECT_EQ(was("TX", "T||'|'||W||'|'||C||'|'||R||'|'||last"), "254|2|0|254|");
    const QString totals = core::queryValue(dm->database(), "select ctyT||'|'||ctyW||'|'||ctyC||'|'||ctyR from info").toString();
    // The totals follow from the states above: W 150 = 67+61+20+2, C 147 = 67+61+19, and R 2930 =
    // 3077-147.
    EXPECT_EQ(totals, "3077|150|147|2930");
}

TEST_F(ScoresTest, ScoresPanelShowsTheUpdateAndTheStoredScores) {
    logbook::TForm3 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The tool bar's progress bar takes its room only while the update runs.
    auto* bar = form.findChild<QProgressBar*>("ProgressBar1");
    auto* toolBar = form.findChild<QToolBar*>("ToolBar1");
    QAction* place = nullptr;
    for (QAction* a : toolBar->actions())
        if (toolBar->widgetForAction(a) == bar) place = a;
    ASSERT_NE(place, nullptr);
    EXPECT_FALSE(place->isVisible());
    bool shownWhileCounting = false;
    // Records whether the bar's action was visible at any step of the update.
    QObject::connect(bar, &QProgressBar::valueChanged, [&] { shownWhileCounting |= place->isVisible(); });
    form.findChild<QAction*>("speedman")->trigger();
    EXPECT_TRUE(shownWhileCounting);
    EXPECT_FALSE(place->isVisible());
    // QProgressBar::reset leaves the value at minimum()-1.
    EXPECT_EQ(bar->value(), bar->minimum() - 1) << "no figure of the last run stays";
    EXPECT_EQ(form.windowTitle(), "Updating scores");
    auto* first = form.findChild<QTableWidget*>("StringGrid2");
    auto* second = form.findChild<QTableWidget*>("StringGrid3");
    EXPECT_EQ(first->item(0, 6)->text(), "NextToLast");
    EXPECT_EQ(first->item(1, 0)->text(), "Alabama");
    EXPECT_EQ(first->item(1, 5)->text(), "COMPLETE");
    // New Jersey is the 30th state, New York the 32nd.
    EXPECT_EQ(second->item(5, 0)->text(), "New jersey");
    EXPECT_EQ(second->item(5, 5)->text(), "Atlantic");
    EXPECT_EQ(second->item(5, 6)->text(), "Warren");
    EXPECT_EQ(second->item(7, 5)->text(), "Yates");
    EXPECT_EQ(form.findChild<QLabel*>("Total_ctyT")->text(), "3077");
    EXPECT_TRUE(form.findChild<QAction*>("Quit1")->isEnabled());
    EXPECT_TRUE(form.findChild<QTimer*>("Timer1")->isActive());
    EXPECT_EQ(dm->was.filter(), "");

    form.findChild<QAction*>("Quit1")->trigger();
    form.findChild<QAction*>("Speedupd")->trigger();
    EXPECT_EQ(form.windowTitle(), "View Updates");
    // The stored view is opened after Quit1 and shows a different Last column than the update
    // view.
    EXPECT_EQ(first->item(1, 5)->text(), "") << "the stored view leaves a finished state's Last empty";
    EXPECT_EQ(second->item(7, 5)->text(), "Yates");
}

TEST_F(ScoresTest, FailedUpdateLeavesThePanelUsable) {
    // The trigger aborts any update of the was table with "disk full", so the update fails at its
    // first write there.
    core::execSql(dm->database(), "CREATE TRIGGER refuse BEFORE UPDATE ON was BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    logbook::TForm3 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    messages.answer(core::mrOk);
    form.findChild<QAction*>("UpdateScore1")->trigger();
    EXPECT_EQ(messages.last().type, core::mtError);
    EXPECT_TRUE(messages.last().text.contains("disk full"));
    // A failed update must not leave a busy cursor behind.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(form.findChild<QTimer*>("Timer1")->isActive());
    EXPECT_TRUE(form.findChild<QAction*>("Quit1")->isEnabled());
    EXPECT_TRUE(form.findChild<QAction*>("endapp")->isEnabled());
    // Although the county table holds confirmed counties, neither the was row nor the info total
    // changed.
    EXPECT_EQ(was("NY", "C"), "0") << "nothing was written";
    EXPECT_EQ(core::queryValue(dm->database(), "select ctyC from info").toInt(), 0);
}

}  // namespace
