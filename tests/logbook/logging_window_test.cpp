/*
 * Tests for the logging window (TForm3) on a fixture database in a temporary program folder. Each
 * test builds the database, starts the data module and its startup work, then shows the window and
 * drives it through its named actions, tool buttons and child widgets. Message boxes are answered
 * from a script. The clock, terminate, shell-open and update-check hooks are replaced for a test,
 * then reset in TearDown or at the test's end. The tests cover stored switches, the commands a
 * mode turns off and back on, quitting, the status-bar clock and hints, and opening the guide.
 */
#include "countydb/data_module.h"
#include "connection/database.h"
#include "desktop/platform.h"
#include "startwindows/start_window.h"
#include "countydb/startup.h"
#include "logbook/date_field.h"
#include "logbook/logging_window.h"
#include "logbook/state_tabs.h"
#include "support/fixture_db.h"
#include "support/scripted_messages.h"
#include "support/temp_program_folder.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Returns whatever local and utc hold, so a test sets the exact time the window reads;
// setClock(nullptr) in TearDown stops the window using it.
class FixedClock : public core::Clock {
public:
    QDateTime localNow() const override { return local; }
    QDateTime utcNow() const override { return utc; }
    QDateTime local, utc;
};

class LoggingWindowTest : public ::testing::Test {
protected:
    // Writes county.db with the given info row, one county and one state; it runs before open, and
    // a test that builds twice removes the file first.
    void build(const QVariantMap& info) {
        testsupport::FixtureDb f(folder.file("county.db"));
        f.info(info).county("NY", "ALBANY").was("NY", "NEW YORK", 1);
    }
    // The data module and its startup work come before the window is created, and the wait for
    // exposure lets visibility checks hold right after open.
    void open() {
        dm = std::make_unique<core::TDm>();
        core::runStartupWork(*dm);
        form = std::make_unique<logbook::TForm3>();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    // Clears the global clock and handlers a test may have set, so the next test starts without
    // them.
    void TearDown() override {
        if (form) {
            form->hide();
            form.reset();
        }
        core::setClock(nullptr);
        core::setTerminateHandler({});
        core::setShellOpenHandler({});
    }
    // Looks the command up through the window by its name, the same way the window switches
    // commands on and off.
    bool enabled(const char* name) { return form->command(name)->isEnabled(); }
    // A missing child fails the test with its name and comes back null.
    template <class T>
    T* child(const char* name) {
        T* w = form->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QAction* action(const char* name) { return child<QAction>(name); }

    testsupport::TempProgramFolder folder;
    testsupport::ScriptedMessages messages;
    std::unique_ptr<core::TDm> dm;
    std::unique_ptr<logbook::TForm3> form;
};

// The callsign's 14 characters are cut to their first 12 in both the title and StationCall.
TEST_F(LoggingWindowTest, ShowsTheCallsignAndRestoresTheStoredSwitches) {
    build({{"CALL", "IK2ABCDEFGHIJK"}, {"toolbar", "N"}, {"statusbar", "Y"}, {"LOTW_VALID", "Y"}});
    open();
    EXPECT_EQ(form->windowTitle(), "Vozaza Rozazar for IK2ABCDEFGHI");
    EXPECT_EQ(form->StationCall, "IK2ABCDEFGHI");
    EXPECT_FALSE(child<QToolBar>("ToolBar1")->isVisible());
    EXPECT_FALSE(action("Toolbar2")->isChecked());
    EXPECT_TRUE(child<QStatusBar>("StatusBar1")->isVisible());
    EXPECT_TRUE(action("LOTWvalid1")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("CheckLOTW")->isHidden());
    EXPECT_EQ(form->ProgramVersionDigits, "35");
    EXPECT_EQ(form->UpdaterVersionDigits, "10");
    EXPECT_TRUE(QDir(folder.file("OLDVERSION/VERS_3.5")).exists());
    EXPECT_FALSE(enabled("Updateversion1"));
    EXPECT_TRUE(enabled("Speednew"));
    EXPECT_FALSE(enabled("PreviousQSO1"));
    // A missing Calls.dat reads as its first line alone.
    EXPECT_EQ(form->CallList, QStringList({"-----"}));

    // Each trigger flips one switch and stores it at once: toolbar N to Y, statusbar Y to N,
    // LOTW_VALID Y to N, read back joined as "YNN".
    action("Toolbar2")->trigger();
    action("StatusBar2")->trigger();
    action("LOTWvalid1")->trigger();
    EXPECT_TRUE(child<QToolBar>("ToolBar1")->isVisible());
    EXPECT_TRUE(child<QCheckBox>("CheckLOTW")->isHidden());
    EXPECT_EQ(core::queryValue(dm->database(), "select toolbar || statusbar || LOTW_VALID from info").toString(), "YNN");

    // The next start shows what was stored.
    form.reset();
    // The data module goes after the window, and open builds both again from the same file, so the
    // new window shows the stored switches.
    dm.reset();
    open();
    EXPECT_TRUE(action("Toolbar2")->isChecked());
    EXPECT_FALSE(child<QStatusBar>("StatusBar1")->isVisible());
    EXPECT_FALSE(action("LOTWvalid1")->isChecked());
}

TEST_F(LoggingWindowTest, QuitClosesAnOpenPanelAndAsksOnlyOnTheStartPanel) {
    build({{"CALL", "I2ABC"}});
    open();
    FixedClock clock;
    // UTC is already past midnight while local time is still the evening before, so the two dates
    // differ and the entry-date check shows which one is used.
    clock.utc = QDateTime(QDate(2026, 12, 13), QTime(0, 30), Qt::UTC);
    clock.local = QDateTime(QDate(2026, 12, 12), QTime(19, 30));
    core::setClock(&clock);

    // An open panel is set up by hand (claim panel shown, start panel hidden, toolbar off,
    // Utility1 off, link active); endapp must undo all of it without a message.
    child<QWidget>("PanClaim")->show();
    child<QWidget>("PanINI")->hide();
    form->toolbarfalse();
    form->setCommandEnabled("Utility1", false);
    EXPECT_FALSE(enabled("Speednew"));
    EXPECT_FALSE(enabled("Award1"));
    EXPECT_TRUE(enabled("SpeedImport")) << "the entry panel switches import off itself";
    dm->LogLinkActive = true;

    action("endapp")->trigger();
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_FALSE(form->modeOpen());
    EXPECT_TRUE(child<QWidget>("PanINI")->isVisible());
    EXPECT_TRUE(enabled("Speednew"));
    EXPECT_TRUE(enabled("Utility1"));
    EXPECT_FALSE(dm->LogLinkActive);
    EXPECT_EQ(child<logbook::DateField>("eddata")->date(), QDate(2026, 12, 13)) << "the entry date is the UTC date";
    EXPECT_EQ(dm->Qcty.sql(), "SELECT * FROM County\norder by state, county");

    bool terminated = false;
    core::setTerminateHandler([&] { terminated = true; });
    // First a No: the window stays and the terminate handler is not called; then a Yes terminates
    // and disconnects the database.
    messages.answer(core::mrNo);
    action("Quit1")->trigger();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.last().text, "Do you really want to quit the program?");
    EXPECT_EQ(messages.last().type, core::mtConfirmation);
    EXPECT_EQ(messages.last().buttons, core::TMsgDlgButtons({core::mbYes, core::mbNo}));
    EXPECT_EQ(messages.last().defaultButton, core::mbNo);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(terminated);

    messages.answer(core::mrYes);
    action("Quit1")->trigger();
    EXPECT_TRUE(terminated);
    EXPECT_FALSE(dm->connected());
}

TEST_F(LoggingWindowTest, EveryCommandAModeSwitchesOffComesBackWhenItCloses) {
    build({{"CALL", "I2ABC"}});
    open();
    form->UpdateAvailable = true;
    form->setCommandEnabled("Updateversion1", true);
    // Each mode by its tool button, the score update (which also locks Quit) included.
    for (const char* opener : {"Speednew", "SpeedAward", "Speedupd", "speedman", "Speedmod", "SpeedPrint"}) {
        SCOPED_TRACE(opener);
        // Tool buttons and menu items are actions; a whole menu is named by its menu.
        QStringList enabledBefore;
        // Only named actions and menus are recorded, since only those can be looked up again
        // through command.
        for (QAction* a : form->findChildren<QAction*>())
            if (!a->objectName().isEmpty() && a->isEnabled()) enabledBefore << a->objectName();
        for (QMenu* m : form->findChildren<QMenu*>())
            if (!m->objectName().isEmpty() && m->menuAction()->isEnabled()) enabledBefore << m->objectName();
        action(opener)->trigger();
        ASSERT_TRUE(form->modeOpen());
        QStringList switchedOff;
        // Only commands that were on before the mode and off inside it must come back; commands
        // that were already off stay out of the list.
        for (const QString& name : enabledBefore)
            if (!form->command(name)->isEnabled()) switchedOff << name;
        EXPECT_TRUE(switchedOff.contains("Speednew"));
        action("endapp")->trigger();
        ASSERT_FALSE(form->modeOpen());
        for (const QString& name : switchedOff) EXPECT_TRUE(form->command(name)->isEnabled()) << name.toStdString();
    }
    EXPECT_TRUE(messages.shown().empty());
}

// "Update version" is off while the import window is open, and follows the update
// check again once it has closed.
TEST_F(LoggingWindowTest, UpdateVersionIsOffWhileTheImportWindowIsOpen) {
    build({{"CALL", "I2ABC"}});
    open();
    // Both flag values are run, so Updateversion1 coming back off after the import when update is
    // false shows it follows the flag rather than being switched on.
    for (const bool update : {true, false}) {
        SCOPED_TRACE(update);
        form->UpdateAvailable = update;
        form->setCommandEnabled("Updateversion1", update);
        int opened = 0;
        // The replaced opener runs while the import command is under way, so it checks the
        // command's state at that moment.
        form->showImportWindow = [&](logbook::TForm3&) {
            ++opened;
            EXPECT_FALSE(enabled("Updateversion1"));
        };
        messages.answer(core::mrYes);
        action("SpeedImport")->trigger();
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(enabled("Updateversion1"), update);
    }
}

// Both the internet test and the update check are static hooks: they are replaced here and cleared
// at the end so other tests see the real ones.
TEST_F(LoggingWindowTest, TheUpdateCheckRunsOnlyWithACallsign) {
    int checks = 0;
    core::TForm1::internetTest() = [] { return true; };
    logbook::TForm3::updateCheck() = [&checks](logbook::TForm3&) { ++checks; };
    core::TForm1 start;
    for (const char* call : {"", "I2ABC"}) {
        SCOPED_TRACE(call);
        // Each pass builds a fresh file with its own call and a new data module and window, so the
        // check runs once per start.
        form.reset();
        dm.reset();
        QFile::remove(folder.file("county.db"));
        build({{"CALL", call}});
        dm = std::make_unique<core::TDm>();
        core::runStartupWork(*dm);
        form = std::make_unique<logbook::TForm3>();
        form->setStartWindow(&start);
        form->show();
        // checks keeps counting across passes: 0 after the empty call and 1 after I2ABC means only
        // the start with a callsign ran it.
        EXPECT_EQ(checks, QString(call).isEmpty() ? 0 : 1);
        EXPECT_EQ(form->windowTitle(), QString("Vozaza Rozazar for ") + call);
    }
    core::TForm1::internetTest() = {};
    logbook::TForm3::updateCheck() = {};
}

TEST_F(LoggingWindowTest, QuitHidesTheStateMapAndTheZipWindow) {
    build({{"CALL", "I2ABC"}});
    open();
    bool mapShowing = false;
    int zipHidden = 0;
    // The state map and zip window are hooks, so the test tracks whether the map shows and counts
    // zip-window hides.
    form->hooks.showStateMap = [&] { mapShowing = true; };
    form->hooks.hideStateMap = [&] { mapShowing = false; };
    form->hooks.stateMapShowing = [&] { return mapShowing; };
    form->hooks.hideZipWindow = [&] { ++zipHidden; };
    action("Speednew")->trigger();
    form->Frame51->tabs()->button(logbook::tabIndexOf("NY"))->click();
    auto* worked = child<QToolButton>("SpeedButton1");
    child<QToolButton>("SpeedButton2")->click();
    EXPECT_TRUE(mapShowing);
    worked->click();
    EXPECT_FALSE(worked->isEnabled());
    // Counting starts again here, so exactly one zip-window hide must come from endapp.
    zipHidden = 0;

    action("endapp")->trigger();
    EXPECT_FALSE(form->modeOpen());
    EXPECT_FALSE(mapShowing);
    EXPECT_TRUE(worked->isEnabled());
    EXPECT_EQ(zipHidden, 1);
}

TEST_F(LoggingWindowTest, ClockShowsLocalAndUtcTimeOncePerMinute) {
    build({{"CALL", "I2ABC"}});
    open();
    // The clock starts over from its first tick, whatever it did while the window came up.
    auto* timer = child<QTimer>("Timer1");
    // The timer is stopped and each tick is made by calling Timer1Timer directly, so every text
    // checked comes from the fixed clock.
    timer->stop();
    timer->setInterval(10);
    FixedClock clock;
    clock.local = QDateTime(QDate(2026, 3, 5), QTime(9, 7, 30));
    clock.utc = QDateTime(QDate(2026, 3, 5), QTime(8, 7, 30), Qt::UTC);
    core::setClock(&clock);
    form->Timer1Timer();
    // The day has no leading zero, the weekday is written out, and hours and minutes are joined by
    // a dot for both local time and UTC.
    EXPECT_EQ(form->statusPanel(1)->text(), " 5/3/2026 - Thursday at 09.07 Loc - 08.07 UTC ");
    EXPECT_TRUE(form->statusPanel(2)->text().startsWith(" Memory in use "));
    EXPECT_TRUE(form->statusPanel(2)->text().endsWith(" %"));

    clock.local = clock.local.addSecs(10);  // second 40: the time is read, the text stays
    form->Timer1Timer();
    EXPECT_EQ(form->LastLocalTime.time(), QTime(9, 7, 40));
    EXPECT_TRUE(form->statusPanel(1)->text().contains("09.07 Loc"));
    // Crossing into 09.08 rewrites the text, which second 40 of 09.07 did not.
    clock.local = QDateTime(QDate(2026, 3, 5), QTime(9, 8, 1));
    form->Timer1Timer();
    EXPECT_TRUE(form->statusPanel(1)->text().contains("09.08 Loc"));
}

TEST_F(LoggingWindowTest, HintsSplitIntoToolTipAndStatusText) {
    build({{"CALL", "I2ABC"}});
    open();
    QAction* a = form->command("Speednew");
    EXPECT_EQ(a->toolTip(), " Claim County ");
    EXPECT_EQ(a->statusTip(), "  Writes and saves a new county");
    EXPECT_EQ(form->command("endapp")->statusTip(), " Application terminate");
    // A status-tip event sent to the window puts the text in panel 0 of the status bar.
    QStatusTipEvent tip(a->statusTip());
    QApplication::sendEvent(form.get(), &tip);
    EXPECT_EQ(form->statusPanel(0)->text(), "  Writes and saves a new county");
}

TEST_F(LoggingWindowTest, HelpMenuAndToolButtonOpenTheGuideOfTheProgramFolder) {
    build({{"CALL", "I2ABC"}});
    open();
    QStringList opened;
    core::setShellOpenHandler([&opened](const QString& target) {
        opened << target;
        return true;
    });
    // An empty guide file is created so the path exists; the shell handler records each target and
    // reports success, so no message is expected.
    QFile guide(folder.file("Manuvel.PDF"));
    ASSERT_TRUE(guide.open(QIODevice::WriteOnly));
    guide.close();
    action("Manuvel1")->trigger();
    action("SpeedButton10")->trigger();
    EXPECT_EQ(opened, QStringList({folder.file("Manuvel.PDF"), folder.file("Manuvel.PDF")}));
    EXPECT_TRUE(messages.shown().empty());
}

}  // namespace
