// The smaller menu commands (backup, help document, mail and web links, import report
// files, the import question) and the About, What's new and independent-cities windows.
#include "fake_logging_link.h"

#include "connection/database.h"
#include "countydb/data_module.h"
#include "desktop/platform.h"
#include "files/program_folder.h"
#include "countydb/startup.h"
#include "logbook/about_window.h"
#include "logbook/independent_cities_window.h"
#include "logbook/menu_commands.h"
#include "logbook/whats_new_window.h"
#include "online/online_config.h"
#include "support/fixture_db.h"
#include "support/scripted_messages.h"
#include "support/temp_program_folder.h"

#include "skin/skinned_form.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Creates or empties the file and writes one byte. A failed open ends only this helper, not the
// calling test, because a fatal assertion returns from the function it is in.
void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write("x");
}

// Returns the number of log rows in the file, or -1 when the file cannot be opened or the count
// query fails. It uses its own connection, so the program's connections are not touched.
int logRowsIn(const QString& file) {
    int n = -1;
    {
        // The inner scope destroys db and q before removeDatabase. Qt warns about a connection
        // still in use if they outlive it.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "backup_check");
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec("SELECT count(*) FROM log") && q.next()) n = q.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("backup_check");
    return n;
}

// Desktop opens and beeps are captured instead of reaching the system. Tests read them back from
// opened and beeps, and set desktopOpens to choose what every open reports.
class MenuCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each target is recorded even when the open is made to fail. So after a failed open,
        // opened.last() still names what was tried.
        core::setShellOpenHandler([this](const QString& target) {
            opened << target;
            return desktopOpens;
        });
        core::setBeepHandler([this] { ++beeps; });
    }
    void TearDown() override {
        // The handlers capture this, so they are cleared before the fixture is destroyed.
        core::setShellOpenHandler({});
        core::setBeepHandler({});
    }
    // The database holds station call IK2ABC, one New York county and two log rows. Tests that
    // never call this run with no data module at all.
    void startDatabase() {
        {
            testsupport::FixtureDb f(folder.file("county.db"));
            f.info({{"CALL", "IK2ABC"}});
            f.county("NY", "ESSEX", {{"state", "NEW YORK"}, {"w", "W"}, {"call", "K2AA"}});
            f.log({{"call", "K2AA"}, {"sigla", "NY"}, {"county", "ESSEX"}, {"data", "01/02/2020"}});
            f.log({{"call", "W2BB"}, {"sigla", "NY"}, {"county", "ESSEX"}, {"data", "02/02/2020"}});
        }
        dm = std::make_unique<core::TDm>();
        core::runStartupWork(*dm);
    }
    // Runs a modal window's command; check sees the window while it shows, then it closes.
    void whileModal(const std::function<void()>& command, const std::function<void(QWidget*)>& check) {
        // The zero-delay timer is queued before the command runs. It fires inside the event loop
        // of the modal window the command opens, checks that window and closes it, which lets the
        // command return. If no modal window appears, seen stays false and the test fails.
        bool seen = false;
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            // A fatal assertion here leaves only the lambda, not the test.
            ASSERT_NE(modal, nullptr);
            seen = true;
            check(modal);
            modal->close();
        });
        command();
        EXPECT_TRUE(seen);
    }

    testsupport::TempProgramFolder folder;
    testsupport::ScriptedMessages messages;
    logbooktest::FakeLoggingLink logging;
    std::unique_ptr<core::TDm> dm;
    QStringList opened;
    bool desktopOpens = true;
    int beeps = 0;
    // The window is never shown. It serves only as the owner that MessageRequest.window is
    // compared with.
    QWidget mainWindow;
};

TEST_F(MenuCommandsTest, BackupAsksFirstAndCancelChangesNothing) {
    startDatabase();
    // removeRecursively also returns true when the folder is already absent, so this starts each
    // backup test with no BACKUP folder.
    ASSERT_TRUE(QDir(folder.file("BACKUP")).removeRecursively());
    // A single Cancel answers the one question. The command returns false and must not create the
    // folder.
    messages.answer(core::mrCancel);
    EXPECT_FALSE(logbook::Backup1Click(&mainWindow));
    ASSERT_EQ(messages.shown().size(), 1u);
    const core::MessageRequest& asked = messages.last();
    // The real folders as this system writes them, and the name of the file the program opens.
    EXPECT_EQ(asked.text, "\rYou're going to backup your data!\rYou'll find the file county.db in\r" +
                              QDir::toNativeSeparators(folder.file("BACKUP")) +
                              "\r\rTo restore data, please copy that file in your Quarvel directory\r" +
                              QDir::toNativeSeparators(folder.path()) + "\r\rDo you really like to backup now?");
    EXPECT_EQ(asked.type, core::mtInformation);
    EXPECT_EQ(asked.buttons, core::TMsgDlgButtons({core::mbOK, core::mbCancel}));
    EXPECT_EQ(asked.defaultButton, core::mbCancel);
    EXPECT_EQ(asked.window, &mainWindow);
    EXPECT_FALSE(QFileInfo::exists(folder.file("BACKUP")));
}

TEST_F(MenuCommandsTest, BackupWritesTheCopyAndSaysSo) {
    startDatabase();
    ASSERT_TRUE(QDir(folder.file("BACKUP")).removeRecursively());
    // The first OK answers the question and the second closes the success message.
    messages.answer(core::mrOk).answer(core::mrOk);
    EXPECT_TRUE(logbook::Backup1Click(&mainWindow));
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.last().text,
              "\rBackup has been done successfully in the directory\r" + QDir::toNativeSeparators(folder.file("BACKUP")));
    EXPECT_EQ(messages.last().type, core::mtInformation);
    // The copy is read through a separate connection and must hold both log rows.
    EXPECT_EQ(logRowsIn(folder.file("BACKUP/county.db")), 2);
    // After the backup the tables are open again and no busy cursor is left set.
    EXPECT_TRUE(dm->log.isActive());
    EXPECT_TRUE(dm->Qlog.isActive());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MenuCommandsTest, AFailedBackupSaysItFailedAndKeepsTheData) {
    startDatabase();
    ASSERT_TRUE(QDir(folder.file("BACKUP")).removeRecursively());
    // With a plain file at that path the backup folder cannot be made, so the copy fails.
    touch(folder.file("BACKUP"));  // a file where the folder should be
    messages.answer(core::mrOk).answer(core::mrOk);
    EXPECT_FALSE(logbook::Backup1Click(&mainWindow));
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.last().type, core::mtError);
    EXPECT_TRUE(messages.last().text.startsWith("The backup could not be done!\r")) << messages.last().text.toStdString();
    EXPECT_TRUE(dm->Qlog.isActive());
    // The original log still has both rows after the failure.
    EXPECT_EQ(dm->log.recordCount(), 2);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A backup while another program holds the database: the reason in words, not the
// driver's text nor VACUUM.
TEST_F(MenuCommandsTest, ABackupDuringALockSaysSoInWords) {
    startDatabase();
    // A 50 ms busy timeout makes the locked database fail quickly instead of waiting out the
    // default.
    core::execSql(dm->database(), "PRAGMA busy_timeout = 50");
    {
        // Only this handle goes out of scope. The connection named "other program" stays open,
        // holding its exclusive transaction, until closeDatabase.
        const QSqlDatabase other = core::openDatabaseFile(folder.file("county.db"), "other program");
        core::execSql(other, "BEGIN EXCLUSIVE");
    }
    messages.answer(core::mrOk).answer(core::mrOk);
    EXPECT_FALSE(logbook::Backup1Click(&mainWindow));
    // The lock is released before any assertion, so a failed ASSERT cannot leave it held.
    core::closeDatabase("other program");
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.last().text,
              "The backup could not be done!\rThe database is in use by another program. Try again in a moment.");
    EXPECT_EQ(messages.last().type, core::mtError);
}

// Errors1Click and QSLtofind1Click must both refuse until QSLToFind.txt exists. The
// Error_Import.txt made here shows that an error list alone is not enough.
TEST_F(MenuCommandsTest, ImportFilesNeedAnImportFirst) {
    QDir(folder.path()).mkpath("ADIF_IMPORT");
    touch(folder.file("ADIF_IMPORT/Error_Import.txt"));
    const struct {
        const char* name;
        void (*command)(QWidget*);
    } commands[] = {{"Errors", logbook::Errors1Click}, {"QSL to find", logbook::QSLtofind1Click}};

    // No QSLToFind.txt: no import was done, even with an error list lying there.
    for (const auto& c : commands) {
        // Each command starts with no messages, no beeps and one scripted OK, so the counts below
        // belong to that command alone.
        messages.clear();
        beeps = 0;
        messages.answer(core::mrOk);
        c.command(&mainWindow);
        EXPECT_EQ(beeps, 1) << c.name;
        ASSERT_EQ(messages.shown().size(), 1u) << c.name;
        EXPECT_EQ(messages.last().text, "No ADIF importation done till now!");
        EXPECT_EQ(messages.last().type, core::mtInformation);
        EXPECT_EQ(messages.last().buttons, core::TMsgDlgButtons({core::mbOK}));
    }
    EXPECT_TRUE(opened.isEmpty());

    // Once QSLToFind.txt exists, neither command shows a message. Errors opens the error list and
    // QSL to find opens QSLToFind.txt, in that order.
    touch(folder.file("QSLToFind.txt"));
    messages.clear();
    logbook::Errors1Click(&mainWindow);
    logbook::QSLtofind1Click(&mainWindow);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(opened, QStringList({folder.file("ADIF_IMPORT/Error_Import.txt"), folder.file("QSLToFind.txt")}));
}

TEST_F(MenuCommandsTest, ImportQuestionGoesOnOnlyOnYes) {
    // The Yes answer makes the command return true and the No answer makes it return false. No
    // database is needed for the question.
    for (int answer : {core::mrYes, core::mrNo}) {
        messages.answer(answer);
        EXPECT_EQ(logbook::SpeedImportClick(&mainWindow), answer == core::mrYes);
        const core::MessageRequest& asked = messages.last();
        EXPECT_EQ(asked.text, "Did you copy your Adif file in this folder?\r" + QDir::toNativeSeparators(folder.file("ADIF_IMPORT")));
        EXPECT_EQ(asked.type, core::mtConfirmation);
        EXPECT_EQ(asked.buttons, core::TMsgDlgButtons({core::mbYes, core::mbNo}));
        EXPECT_EQ(asked.defaultButton, core::mbNo);
    }
}

TEST_F(MenuCommandsTest, MailLinkCarriesTheStationCallInItsSubject) {
    // The second call holds &, =, a space and #. The subject must decode back to exactly "Da "
    // plus the call, and a count of two query items shows that the & did not split off an extra
    // item.
    for (const QString& call : {QStringLiteral("IK2ABC"), QStringLiteral("K1A&B=C #2")}) {
        const QUrl url(logbook::mailLink(call));
        EXPECT_EQ(url.scheme(), "mailto");
        EXPECT_EQ(url.path(), logbook::links::kMakerMailbox);
        const QUrlQuery query(url);
        EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), "Da " + call);
        EXPECT_EQ(query.queryItemValue("body", QUrl::FullyDecoded), logbook::links::kMailGreeting);
        EXPECT_EQ(query.queryItems().size(), 2);
    }
    // The menu command opens exactly the link that mailLink builds.
    logbook::Emailme1Click("IK2ABC");
    EXPECT_EQ(opened, QStringList({logbook::mailLink("IK2ABC")}));
}

TEST_F(MenuCommandsTest, HelpWithoutTheGuideSaysSoAndOpensNothing) {
    messages.answer(core::mrOk);
    // Without Manuvel.PDF the command returns false, opens nothing and warns against the window it
    // was given, naming the file.
    EXPECT_FALSE(logbook::Manuvel1Click(&mainWindow));
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.last().type, core::mtWarning);
    EXPECT_EQ(messages.last().window, &mainWindow);
    EXPECT_TRUE(messages.last().text.contains("Manuvel.PDF")) << messages.last().text.toStdString();
}

TEST_F(MenuCommandsTest, HelpAndWebPagesOpenTheirPlaces) {
    touch(folder.file("Manuvel.PDF"));
    EXPECT_TRUE(logbook::Manuvel1Click(&mainWindow));
    EXPECT_TRUE(messages.shown().empty());
    logbook::BrenlowWEBPage1Click();
    logbook::USACAWEBPage1Click();
    logbook::CountyHunterWEBPage1Click();
    // Four opens: the guide file by its path, then the three sites in the order the commands ran.
    ASSERT_EQ(opened.size(), 4);
    EXPECT_EQ(opened[0], folder.file("Manuvel.PDF"));
    EXPECT_EQ(opened[1], logbook::links::kMakerSite + "/it_county.asp");
    EXPECT_EQ(opened[2], logbook::links::kAwardSponsorSite + "/cq_awards/cq_usa_ca_awards/cq_usa_ca_awards.html");
    EXPECT_EQ(opened[3], logbook::links::kCountyHuntersSite + "/");
}

// The About window is shown because its label clicks below need an exposed window. The database
// supplies the station call for the mail link.
TEST_F(MenuCommandsTest, WhatTheDesktopCannotOpenIsReported) {
    startDatabase();
    touch(folder.file("QSLToFind.txt"));
    touch(folder.file("Manuvel.PDF"));
    desktopOpens = false;
    logbook::TForm10 about;
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    // Each command is paired with the window its failure message must name. Menu commands that
    // take no window report against logging.window, the others against the window passed in, and
    // the About labels against the About window.
    const struct {
        std::function<void()> command;
        QWidget* owner;
    } commands[] = {
        {[this] { logbook::Manuvel1Click(&mainWindow); }, &mainWindow},
        {[] { logbook::Emailme1Click("IK2ABC"); }, &logging.window},
        {[] { logbook::BrenlowWEBPage1Click(); }, &logging.window},
        {[] { logbook::USACAWEBPage1Click(); }, &logging.window},
        {[] { logbook::CountyHunterWEBPage1Click(); }, &logging.window},
        {[this] { logbook::Errors1Click(&mainWindow); }, &mainWindow},
        {[this] { logbook::QSLtofind1Click(&mainWindow); }, &mainWindow},
        {[&about] { QTest::mouseClick(about.findChild<QLabel*>("Label7"), Qt::LeftButton); }, &about},
        {[&about] { QTest::mouseClick(about.findChild<QLabel*>("Label9"), Qt::LeftButton); }, &about},
    };
    // Each command must add exactly one message, and its text must name the last target the
    // handler recorded.
    for (const auto& c : commands) {
        const int before = static_cast<int>(messages.shown().size());
        messages.answer(core::mrOk);
        c.command();
        ASSERT_EQ(static_cast<int>(messages.shown().size()), before + 1) << opened.last().toStdString();
        const core::MessageRequest& told = messages.last();
        EXPECT_EQ(told.text, "The desktop could not open\r" + opened.last());
        EXPECT_EQ(told.type, core::mtWarning);
        EXPECT_EQ(told.buttons, core::TMsgDlgButtons({core::mbOK}));
        EXPECT_EQ(told.window, c.owner) << opened.last().toStdString();
    }
    // Nine opens for nine commands: each one tried the desktop exactly once.
    EXPECT_EQ(opened.size(), 9);
}

TEST_F(MenuCommandsTest, WhatsNewShowsTheReleaseNotesWithUpdateVersionOff) {
    // Update version starts enabled. It must be disabled while What's new is open and enabled
    // again once the window closes.
    logging.update = true;
    whileModal([this] { logbook::Whatsnew1Click(&mainWindow); },
               [this](QWidget* w) {
                   EXPECT_EQ(w->objectName(), "TForm8");
                   EXPECT_EQ(w->windowTitle(), "What's new");
                   // Painted like the other windows, without caption boxes.
                   const auto* skin = w->findChild<skin::ToxForm*>();
                   ASSERT_NE(skin, nullptr);
                   EXPECT_FALSE(skin->HasSystemMenu());
                   EXPECT_FALSE(logging.enabled("Updateversion1"));
                   const QStringList lines = w->findChild<QTextEdit*>("RichEdit1")->toPlainText().split('\n');
                   EXPECT_EQ(lines.first(), "Ver 3.5 (Mar. 2016)");
                   // One block per version, newest first, each change on a " - " line.
                   double previous = 99;
                   for (const QString& line : lines) {
                       if (line.startsWith("Ver ")) {
                           const double version = line.mid(4, 3).toDouble();
                           EXPECT_LT(version, previous) << line.toStdString();
                           previous = version;
                       } else if (!line.isEmpty()) {
                           EXPECT_TRUE(line.startsWith(" - ")) << line.toStdString();
                       }
                   }
                   // The window also has a Button1 push button.
                   EXPECT_NE(w->findChild<QPushButton*>("Button1"), nullptr);
               });
    EXPECT_TRUE(logging.enabled("Updateversion1"));
}

TEST_F(MenuCommandsTest, WhatsNewTellsOfTheLookupsAndTheUpdateCheckAsTheBuildHasThem) {
    // The settings are saved here and put back after the loop. EXPECT failures do not stop the
    // loop, so the restore still runs.
    const online::OnlineConfig kept = online::onlineConfig();
    const struct {
        const char* lookupSite;
        const char* updateServer;
    } cases[] = {{"", ""}, {"https://lookup.example", ""}, {"", "https://update.example"},
                 {"https://lookup.example", "https://update.example"}};
    for (const auto& c : cases) {
        online::OnlineConfig config = kept;
        config.countyLookupSite = QString::fromLatin1(c.lookupSite);
        config.updateServer = QString::fromLatin1(c.updateServer);
        online::setOnlineConfig(config);
        logbook::TForm8 window;
        const QString notes = window.findChild<QTextEdit*>("RichEdit1")->toPlainText();
        const std::string which = std::string(c.lookupSite) + " / " + c.updateServer;
        // "on the internet" must appear only when a lookup site is set, and "ZIP code table" only
        // when none is set. "checks for a new version" depends only on the update server.
        EXPECT_EQ(notes.contains("on the internet"), *c.lookupSite != 0) << which;
        EXPECT_EQ(notes.contains("ZIP code table"), *c.lookupSite == 0) << which;
        EXPECT_EQ(notes.contains("checks for a new version"), *c.updateServer != 0) << which;
    }
    online::setOnlineConfig(kept);
}

TEST_F(MenuCommandsTest, AboutShowsTheVersionsAndItsLinks) {
    startDatabase();
    logbook::TForm10 about;
    EXPECT_EQ(about.windowTitle(), "About Quarvel");
    // The program reports version 3.5 and the updater 1.0.
    EXPECT_EQ(about.programVersion(), "3.5");
    EXPECT_EQ(about.updaterVersion(), "1.0");
    const auto label = [&about](const char* name) { return about.findChild<QLabel*>(name); };
    EXPECT_EQ(label("Label1")->text(), "Quarvel");
    EXPECT_EQ(label("Version")->text(), "Version");
    EXPECT_EQ(label("Label11")->text(), "Updater");
    EXPECT_EQ(label("Label5")->text(), "This program allows a convenient way to track your Vozaza Rozazar activity.");
    EXPECT_EQ(label("Label7")->text(), "e-mail me");
    EXPECT_EQ(about.findChild<QPushButton*>("OKButton")->text(), "&Close");

    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    // Label7 opens the mail link for the stored station call, and Label9 opens the maker's home
    // page, in that order.
    QTest::mouseClick(label("Label7"), Qt::LeftButton);
    QTest::mouseClick(label("Label9"), Qt::LeftButton);
    EXPECT_EQ(opened, QStringList({logbook::mailLink("IK2ABC"), logbook::makerHomePage()}));
    // The About window leaves "Update version" alone.
    about.close();
    // has is false, so the About window never touched Update version, neither while open nor on
    // close.
    EXPECT_FALSE(logging.has("Updateversion1"));
}

TEST_F(MenuCommandsTest, AboutLinksTurnBlueUnderTheMouseAndBlackOffThem) {
    logbook::TForm10 about;
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    QLabel* mail = about.findChild<QLabel*>("Label7");
    QLabel* web = about.findChild<QLabel*>("Label9");
    const auto colour = [](QLabel* l) { return l->palette().color(QPalette::WindowText); };
    // A synthetic move at (2,2) is sent straight to the widget, so the real cursor position plays
    // no part.
    const auto moveOn = [](QWidget* w) {
        QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(w, &move);
    };
    const QColor blue(0, 0, 255), black(0, 0, 0);
    // Moving onto a link turns it blue. Panel1 turns only the mail link black again and leaves the
    // web link blue, while Image1 also turns the web link black.
    moveOn(about.findChild<QWidget*>("Image1"));
    EXPECT_EQ(colour(mail), black);
    EXPECT_EQ(colour(web), black);
    moveOn(mail);
    EXPECT_EQ(colour(mail), blue);
    EXPECT_EQ(colour(web), black);
    moveOn(web);
    EXPECT_EQ(colour(web), blue);
    moveOn(about.findChild<QWidget*>("Panel1"));
    EXPECT_EQ(colour(mail), black);
    EXPECT_EQ(colour(web), blue);
    moveOn(about.findChild<QWidget*>("Image1"));
    EXPECT_EQ(colour(web), black);
}

TEST_F(MenuCommandsTest, IndependentCitiesListsEveryCityWithItsCounties) {
    logbook::TForm16 cities;
    EXPECT_EQ(cities.windowTitle(), "Independent Cities");
    const QStringList lines = cities.findChild<QPlainTextEdit*>("Memo1")->toPlainText().split('\n');
    EXPECT_EQ(lines.first(), "INDEPENDENT CITIES");

    // The forty Virginia cities must match the memo's text letter for letter and in the same
    // order.
    const QStringList virginia = {"ALEXANDRIA", "BEDFORD", "BRISTOL", "BUENA VISTA", "CHARLOTTESVILLE", "CHESAPEAKE",
                                  "CLIFTON FORGE", "COLONIAL HEIGHTS", "COVINGTON", "DANVILLE", "EMPORIA", "FAIRFAX",
                                  "FALLS CHURCH", "FORT MONROE", "FRANKLIN", "FREDERICKSBURG", "GALAX", "HAMPTON",
                                  "HARRISONBURG", "HOPEWELL", "LEXINGTON", "LYNCHBURG", "MARTINSVILLE", "NEWPORT NEWS",
                                  "NORPOLK", "NORTON", "PETERSBURG", "POQUOSON", "PORTSMOUTH", "RADFORD", "RICHMOND",
                                  "ROANOKE", "SALEM", "SOUTH BOSTON", "STAUNTON", "SUFFOLK", "VIRGINIA BEACH",
                                  "WAYNESBORO", "WILLIAMSBURG", "WINCHESTER"};
    const int start = lines.indexOf("In Virginia:");
    ASSERT_GE(start, 0);
    QStringList listed;
    QMap<QString, QString> counties;
    // Lines after "In Virginia:" are read until one starting with "In Nevada", and blank ones are
    // skipped. Each line is split at its first "- ": "ALEXANDRIA - Arlington or Fairfax" gives the
    // city ALEXANDRIA and "- Arlington or Fairfax".
    for (int i = start + 1; i < lines.size() && !lines[i].startsWith("In Nevada"); ++i) {
        if (lines[i].trimmed().isEmpty()) continue;
        const int dash = lines[i].indexOf("- ");
        // A dash at index 0 would mean a line with no city, so it must come after some text.
        ASSERT_GT(dash, 0) << lines[i].toStdString();
        const QString city = lines[i].left(dash).trimmed();
        listed << city;
        counties[city] = lines[i].mid(dash);
    }
    EXPECT_EQ(listed, virginia);
    EXPECT_EQ(counties["ALEXANDRIA"], "- Arlington or Fairfax");
    EXPECT_EQ(counties["LYNCHBURG"], "- Amherst or Bedford or Campbell");
    EXPECT_EQ(counties["PETERSBURG"], "- Chesterfield or Dinwiddie or Prince George");
    // More than two characters means each city names something after the "- ".
    for (const QString& city : virginia) EXPECT_GT(counties[city].size(), 2) << city.toStdString();

    // This lookup needs a whole line equal to "In Nevada", while the loop above stops at any line
    // starting with it.
    const int nevada = lines.indexOf("In Nevada");
    ASSERT_GT(nevada, start);
    EXPECT_TRUE(lines.mid(nevada).contains("CARSON CITY\t- Douglas or Lyon or Story or Washoe,"));
    // The last line is matched exactly, its inner spaces and trailing space included.
    EXPECT_EQ(lines.last(), "WASHINGTON, D.C. - Montgomery   or Prince George, Maryland ");
    const QString text = lines.join('\n');
    // These names and the number may appear anywhere in the text.
    for (const char* part : {"Princess Anne", "Nansemond", "Ormsby", "Carson City", "3075"})
        EXPECT_TRUE(text.contains(part)) << part;
}

TEST_F(MenuCommandsTest, IndependentCitiesStaysOnTopAndRestoresUpdateVersion) {
    logging.update = true;
    logbook::TForm16 cities;
    // The window is not modal, stays on top and is 520 by 395. Update version is left alone while
    // it shows and enabled when it closes.
    cities.showOnTop();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cities));
    EXPECT_FALSE(cities.isModal());
    EXPECT_TRUE(cities.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(cities.size(), QSize(520, 395));
    EXPECT_FALSE(logging.has("Updateversion1"));
    cities.close();
    EXPECT_TRUE(logging.enabled("Updateversion1"));
}

}  // namespace
