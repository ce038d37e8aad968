/*
 * These tests cover the start window and the user information window. They run against a fixture
 * county database in a temporary program folder, with scripted message-box answers and a fake
 * logging window standing in for the real one. A test first writes the database with build(), then
 * calls start(), which creates the data module and both windows, because they open the database as
 * they are made. The fake registers itself as the logging window link for the fixture's lifetime.
 * The windows' effects are then read back from files in the folder, from the database and from the
 * fake's recorded toolbar and command states.
 */
#include "countydb/data_module.h"
#include "widgets/logging_window_link.h"
#include "desktop/platform.h"
#include "startwindows/start_window.h"
#include "connection/database.h"
#include "startwindows/user_info_window.h"
#include "support/fixture_db.h"
#include "support/scripted_messages.h"
#include "support/temp_program_folder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Stands in for the logging window.
class FakeLoggingWindow : public core::LoggingWindowLink {
public:
    // The fake registers on construction and unregisters on destruction, so the global link never
    // outlives it.
    FakeLoggingWindow() { core::setLoggingWindowLink(this); }
    ~FakeLoggingWindow() override { core::setLoggingWindowLink(nullptr); }
    QWidget* loggingWindow() override { return &window; }
    void toolbarfalse() override { toolbar = false; }
    void toolbartrue() override { toolbar = true; }
    void setCommandEnabled(const QString& name, bool enabled) override { commands[name] = enabled; }
    bool updateAvailable() const override { return update; }

    QWidget window;
    bool toolbar = true;
    bool update = false;
    QMap<QString, bool> commands;
};

QByteArray readFile(const QString& path) {
    QFile f(path);
    // A missing file reads as "<missing>", so a comparison fails with a readable value instead of
    // empty bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void touch(const QString& path) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("x");
}

class StartWindowTest : public ::testing::Test {
protected:
    // ALBANY and CAYUGA share one call, ERIE has w "C", and ESSEX has no fields. These cases shape
    // Calls.dat in the first test.
    void build(const QString& call) {
        testsupport::FixtureDb f(folder.file("county.db"));
        f.info({{"CALL", call}})
            .county("NY", "ALBANY", {{"w", "W"}, {"call", "K2AA"}})
            .county("NY", "BRONX", {{"w", "W"}, {"call", "AB1C"}})
            .county("NY", "BROOME", {{"w", "W"}, {"call", "B1C"}})
            .county("NY", "CAYUGA", {{"w", "W"}, {"call", "K2AA"}})
            .county("NY", "ERIE", {{"w", "C"}, {"call", "W2CONF"}})
            .county("NY", "ESSEX")
            .dxc("Italy")
            .dxc("United States");
    }
    // The data module must exist before the windows, and form6 is handed to form1 as its user
    // information window.
    void start() {
        dm = std::make_unique<core::TDm>();
        form1 = std::make_unique<core::TForm1>();
        form6 = std::make_unique<core::TForm6>();
        form1->setUserInformationWindow(form6.get());
    }

    testsupport::TempProgramFolder folder;
    testsupport::ScriptedMessages messages;
    FakeLoggingWindow logging;
    std::unique_ptr<core::TDm> dm;
    std::unique_ptr<core::TForm1> form1;
    std::unique_ptr<core::TForm6> form6;
};

TEST_F(StartWindowTest, EnterRebuildsCallsDatMovesStrayBitmapsAndOpensTheLog) {
    build("I2ABC");
    ASSERT_TRUE(QDir().mkpath(folder.file("MAPS")));
    touch(folder.file("NY.bmp"));
    touch(folder.file("CONF.BMP"));
    touch(folder.file("TX.bmp"));
    touch(folder.file("MAPS/TX.bmp"));
    touch(folder.file("CA.BMP"));
    touch(folder.file("MAPS/ca.bmp"));
    start();
    form1->show();
    // Button1 is the start window's Enter button.
    QTest::mouseClick(form1->findChild<QPushButton*>("Button1"), Qt::LeftButton);

    // The file starts with a dashed line and holds each call once, sorted, with CRLF endings. The
    // shared call appears once, and neither ERIE's "C" entry nor ESSEX without a call appears.
    EXPECT_EQ(readFile(folder.file("Calls.dat")), QByteArray("-----\r\nAB1C\r\nB1C\r\nK2AA\r\n"));
    // Each root .bmp moves into MAPS unless MAPS already holds that name. CONF.BMP stays in the
    // root.
    EXPECT_TRUE(QFile::exists(folder.file("MAPS/NY.bmp")));
    EXPECT_FALSE(QFile::exists(folder.file("NY.bmp")));
    EXPECT_TRUE(QFile::exists(folder.file("CONF.BMP")));
    EXPECT_TRUE(QFile::exists(folder.file("TX.bmp"))) << "one of that name is in MAPS already";
    EXPECT_EQ(readFile(folder.file("MAPS/TX.bmp")), QByteArray("x"));
    EXPECT_TRUE(QFile::exists(folder.file("CA.BMP"))) << "names in MAPS are compared without regard to case";
    EXPECT_FALSE(QFile::exists(folder.file("MAPS/CA.BMP")));
    EXPECT_FALSE(form1->isVisible());
    EXPECT_TRUE(logging.window.isVisible());
    EXPECT_FALSE(form6->isVisible());
    // After Enter the county table is unfiltered and holds all six counties.
    EXPECT_EQ(dm->cty.filter(), "");
    EXPECT_EQ(dm->cty.recordCount(), 6);
}

TEST_F(StartWindowTest, FirstRunGoesToUserInformationAndItsSaveRules) {
    build("");
    start();
    form1->show();
    QTest::mouseClick(form1->findChild<QPushButton*>("Button1"), Qt::LeftButton);
    // With an empty stored call, Enter opens the user information window instead of the log. The
    // toolbar and Quit1 stay off until a save.
    ASSERT_TRUE(form6->isVisible());
    EXPECT_FALSE(logging.window.isVisible());
    EXPECT_EQ(form6->windowTitle(), "Details");
    EXPECT_FALSE(logging.toolbar);
    EXPECT_FALSE(logging.commands["Quit1"]);
    auto* coun = form6->findChild<QComboBox*>("coun");
    // The two DXC entries appear upper-cased, with ITALY first.
    EXPECT_EQ(coun->count(), 2);
    EXPECT_EQ(coun->itemText(0), "ITALY");

    // Closing the window any other way than Save and Exit is refused.
    form6->close();
    EXPECT_TRUE(form6->isVisible());

    // Save with no callsign is refused.
    messages.answer(core::mrOk);
    QTest::mouseClick(form6->findChild<QToolButton*>("SpeedButton2"), Qt::LeftButton);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.last().text, "You need to enter a valid callsign !");
    EXPECT_EQ(messages.last().type, core::mtWarning);
    EXPECT_EQ(messages.last().defaultButton, core::mbOK);
    EXPECT_TRUE(form6->isVisible());

    // Enter moves on to the next field; typing is upper-cased.
    auto* call = form6->findChild<QLineEdit*>("call");
    call->setFocus();
    // Typed in lower case, the call is stored in upper case. Return only moves focus, so the
    // window stays open.
    QTest::keyClicks(call, "i2xyz");
    QTest::keyClick(call, Qt::Key_Return);
    EXPECT_EQ(call->text(), "I2XYZ");
    EXPECT_TRUE(form6->isVisible());
    QTest::mouseClick(form6->findChild<QToolButton*>("SpeedButton2"), Qt::LeftButton);
    EXPECT_FALSE(form6->isVisible());
    EXPECT_TRUE(logging.window.isVisible());
    EXPECT_TRUE(logging.toolbar);
    EXPECT_TRUE(logging.commands["Quit1"]);
    // The fake reports no update, so Updateversion1 stays disabled.
    EXPECT_FALSE(logging.commands["Updateversion1"]);
    dm->info.requery();
    EXPECT_EQ(dm->info.text("CALL"), "I2XYZ");
}

TEST_F(StartWindowTest, EmptiedCallsignKeepsTheStoredOneAndUpdateStaysKnown) {
    build("I2ABC");
    start();
    logging.update = true;
    form6->show();
    // The title carries the stored call once there is one.
    EXPECT_EQ(form6->windowTitle(), "I2ABC Details");
    // A call of blanks is saved without replacing the stored call.
    form6->findChild<QLineEdit*>("call")->setText("   ");
    messages.answer(core::mrOk);
    QTest::mouseClick(form6->findChild<QToolButton*>("SpeedButton2"), Qt::LeftButton);
    dm->info.requery();
    EXPECT_EQ(dm->info.text("CALL"), "I2ABC");
    form6->findChild<QLineEdit*>("call")->setText("I2ABC");
    QTest::mouseClick(form6->findChild<QToolButton*>("SpeedButton2"), Qt::LeftButton);
    // With the fake reporting an update, saving enables Updateversion1.
    EXPECT_TRUE(logging.commands["Updateversion1"]);
}

TEST_F(StartWindowTest, MissingDatabaseLeavesOnlyExit) {
    start();
    // With no database, the error names county.db and the Enter button is disabled.
    EXPECT_TRUE(form1->startupError().contains("county.db"));
    EXPECT_FALSE(form1->findChild<QPushButton*>("Button1")->isEnabled());
    messages.answer(core::mrOk);
    form1->reportStartupError();
    EXPECT_EQ(messages.last().type, core::mtError);
    bool terminated = false;
    // The terminate handler replaces the real exit. It is cleared afterwards, so later tests
    // terminate normally.
    core::setTerminateHandler([&] { terminated = true; });
    QTest::mouseClick(form1->findChild<QPushButton*>("Button2"), Qt::LeftButton);
    core::setTerminateHandler({});
    EXPECT_TRUE(terminated);
}

// A database the program cannot start with is named in words, never in the driver's
// texts nor with a statement.
TEST_F(StartWindowTest, AStartUpErrorIsSaidInWords) {
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* said;
    };
    const Case cases[] = {
        {"not a database",
         [&] {
             QFile f(folder.file("county.db"));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray(4096, 'x'));
         },
         "is damaged or is not a database"},
        {"an upgrade step refused",
         [&] {
             build("I2ABC");
             {
                 // The inner scope ends this handle before closeDatabase drops the connection by
                 // name.
                 const QSqlDatabase db = core::openDatabaseFile(folder.file("county.db"), "broken");
                 // A LOG that is a view: the upgrade cannot add its columns and indexes.
                 core::execSql(db, "DROP TABLE log");
                 core::execSql(db, "CREATE VIEW log AS SELECT 1 AS call");
                 // A user_version of 0 makes the program run its upgrade steps on start.
                 core::execSql(db, "PRAGMA user_version=0");
             }
             core::closeDatabase("broken");
         },
         "The program cannot start with this database."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from no file, so the first case writes a fresh file of 4096 'x' bytes.
        QFile::remove(folder.file("county.db"));
        c.make();
        start();
        const QString error = form1->startupError();
        EXPECT_TRUE(error.contains(QLatin1String(c.said))) << error.toStdString();
        for (const char* driver : {"Unable to", "SELECT", "ALTER", "CREATE", "file is not a database"})
            EXPECT_FALSE(error.contains(QLatin1String(driver))) << error.toStdString();
        EXPECT_FALSE(form1->findChild<QPushButton*>("Button1")->isEnabled());
        // The windows and the module are destroyed in reverse order of start(), so the next case's
        // start() opens the new file.
        form6.reset();
        form1.reset();
        dm.reset();
    }
}

TEST_F(StartWindowTest, TitleAnimationReturnsToItsStartEveryCycle) {
    build("I2ABC");
    start();
    auto* label1 = form1->findChild<QLabel*>("Label1");
    auto* label2 = form1->findChild<QLabel*>("Label2");
    // The timer slot is called directly, so the animation advances one step per call without
    // waiting.
    form1->Timer1Timer();
    EXPECT_EQ(label1->x(), 16);
    EXPECT_EQ(label2->x(), 54);
    // After 79 calls in all, both counters are back at 1, the start of a cycle.
    for (int i = 1; i < 79; ++i) form1->Timer1Timer();
    EXPECT_EQ(form1->stepCounter(), 1);
    EXPECT_EQ(form1->positionCounter(), 1);
    for (int i = 0; i < 9; ++i) form1->Timer1Timer();  // step 10
    EXPECT_TRUE(label1->styleSheet().contains("#FFFF00"));
    EXPECT_TRUE(label2->styleSheet().contains("#FF0000"));
}

}  // namespace
