// The "Download Updates" window end to end against the test's own update server: the
// backup folder, the download with its progress, the notification, the updater, the
// end of the program, and every failure leaving the program's folder as it was.
#include "folder_snapshot.h"
#include "loopback_server.h"
#include "online_fixture.h"
#include "zip_writer.h"

#include "countydb/data_module.h"
#include "connection/database.h"
#include "countydb/startup.h"
#include "online/busy_cursor.h"
#include "online/update_download_window.h"
#include "support/fixture_db.h"
#include "support/scripted_messages.h"
#include "support/temp_program_folder.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace online;
using namespace onlinetest;

namespace {

// Server paths of the update archive and of the notification form that is posted after the
// download.
const std::string kArchivePath = "/usaca/ZEZED.zip";
const std::string kNotificationPath = "/inviamiMail.asp";

// The fixed seed 7 makes the bytes identical on every run, and random bytes keep the zipped entry
// close to its full size.
QByteArray noise(int size) {
    QByteArray out(size, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (char& c : out) c = static_cast<char>(generator.bounded(256));
    return out;
}

// The byte counts are divided by 1000 and truncated, so 1234567 gives 1234, 999 gives 0 and 1999
// gives 1. The thousands are then grouped with the locale's separator, a comma for English and a
// dot for Italian.
TEST(ReceivedTextTest, CountsWholeKilobytesGroupedByTheRegionalSeparator) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    EXPECT_EQ(ReceivedText(1234567, 2345678, english), " Ricevuti/Received : 1,234 di 2,345 Kbytes");
    EXPECT_EQ(ReceivedText(1234567, 2345678, italian), " Ricevuti/Received : 1.234 di 2.345 Kbytes");
    EXPECT_EQ(ReceivedText(999, 1999, english), " Ricevuti/Received : 0 di 1 Kbytes");
    EXPECT_EQ(ReceivedText(0, 0, english), " Ricevuti/Received : 0 di 0 Kbytes");
    EXPECT_EQ(ReceivedText(1234567890, 1234567890, english), " Ricevuti/Received : 1,234,567 di 1,234,567 Kbytes");
}

// Every row of every table of a database file, as text.
QStringList tableDump(const QString& path) {
    QStringList rows;
    {
        QSqlDatabase db = core::openDatabaseFile(path, "dump");
        for (const QString& table : core::userTables(db)) {
            QSqlQuery q(db);
            // Ordering by rowid gives a stable row order, so two dumps of the same data compare
            // equal.
            q.exec("SELECT * FROM " + table + " ORDER BY rowid");
            while (q.next()) {
                QString row = table;
                // Each row becomes its table name followed by every column value, each after a
                // '|'.
                for (int i = 0; i < q.record().count(); ++i) row += '|' + q.value(i).toString();
                rows << row;
            }
        }
    }
    core::closeDatabase("dump");
    return rows;
}

class UpdateDownloadTest : public OnlineFixture {
protected:
    void SetUp() override {
        OnlineFixture::SetUp();
        // The real starter is kept for TearDown and for the test that runs the real updater. The
        // replacement records when it is called, whether the database is open at that moment and
        // its arguments, and returns starterAnswer so a case can make the start fail.
        realStarter = TForm24::startUpdater();
        TForm24::startUpdater() = [this](const QString& program, const QString& workingFolder) {
            events << "updater";
            dbConnectedAtUpdater = core::Dm && core::Dm->connected();
            startedProgram = program;
            startedIn = workingFolder;
            return starterAnswer;
        };
        // Records the order of events, whether the database was closed and how many notifications
        // had already been posted when the program ends.
        core::setTerminateHandler([this] {
            events << "terminate";
            dbConnectedAtEnd = core::Dm && core::Dm->connected();
            notificationsAtEnd = server.requestsFor(kNotificationPath).size();
        });
        configure([&](OnlineConfig& c) { c.updateServer = server.base(); });

        {
            // The fixture database is written and released at the end of the block, before the
            // data module opens the same file.
            testsupport::FixtureDb db(folder.file("county.db"));
            // The name is stored in mixed case; the notification posts it capitalized word by word
            // as "Mario De Rossi".
            db.info({{"CALL", "I1ABC"}, {"Name", "mario DE rossi"}, {"email", "mario@example.it"}});
        }
        dm = std::make_unique<core::TDm>();
        core::runStartupWork(*dm);  // also the working folders
        writeBytes(folder.file("Calls.dat"), "-----\r\nK1ABC\r\n");
        writeBytes(folder.file("Loadwen"), "#!/bin/sh\n");
        // The updater must be executable by its owner.
        QFile::setPermissions(folder.file("Loadwen"), QFile::permissions(folder.file("Loadwen")) | QFile::ExeOwner);
        // A hidden file, so the backup and the folder listing are checked for hidden files too.
        writeBytes(folder.file(".settings"), "hidden");
        writeBytes(folder.file("MAPS/AL.bmp"), "a map");
        // An earlier backup of the same version. Its loose file must not survive the new backup,
        // but its subfolder keep is expected to remain.
        writeBytes(folder.file("OLDVERSION/VERS_3.5/stale.txt"), "from the last update");
        writeBytes(folder.file("OLDVERSION/VERS_3.5/keep/inner.txt"), "a folder of the backup");

        // One executable entry and one entry inside a subfolder of the archive.
        archive = zipBytes({{"vozaza-rozazar", noise(300000), ZipEntry::File, 0755}, {"help/cty.html", "help"}});
        server.page(kArchivePath, archive.toStdString(), "application/zip");
        server.page(kNotificationPath, "<html>grazie</html>");
        loggingWindow.setGeometry(100, 100, 800, 600);
        loggingWindow.show();
    }

    void TearDown() override {
        // The window is destroyed before the data module it may use, and the real starter is put
        // back for later tests.
        form.reset();
        dm.reset();
        TForm24::startUpdater() = realStarter;
        core::setTerminateHandler({});
        OnlineFixture::TearDown();
    }

    // Shows the window and waits until its work has ended.
    void run() {
        // The version "3.5" names the backup folder OLDVERSION/VERS_3.5.
        form = std::make_unique<TForm24>("3.5", &loggingWindow);
        form->setWaitStepMs(0);
        form->show();
        // ASSERT stops the test if the work has not finished within 20 seconds, rather than
        // checking a window that is still running.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->Finished(); }, 20000));
        EXPECT_FALSE(form->isVisible());
        EXPECT_FALSE(HourglassShown());
    }

    // The program's folder without the backup folders.
    QMap<QString, QByteArray> programFiles() const {
        auto all = snapshot(folder.path());
        // Leaves out the backup folders, so the comparisons see only the program's own files.
        all.removeIf([](const auto& item) { return item.key().startsWith("OLDVERSION"); });
        return all;
    }

    template <class T>
    T* child(const char* name) const {
        T* w = form->findChild<T*>(name);
        // A missing child is reported under its name, and null is still returned to the caller.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    testsupport::TempProgramFolder folder;
    LoopbackServer server;
    testsupport::ScriptedMessages messages;
    std::unique_ptr<core::TDm> dm;
    QWidget loggingWindow;
    std::unique_ptr<TForm24> form;
    QByteArray archive;

    TForm24::UpdaterStarter realStarter;
    bool starterAnswer = true;
    QStringList events;
    bool dbConnectedAtUpdater = false;
    // This starts true, so a run whose terminate handler never fires fails the check that the
    // database was closed at the end.
    bool dbConnectedAtEnd = true;
    size_t notificationsAtEnd = 0;
    QString startedProgram;
    QString startedIn;
};

TEST_F(UpdateDownloadTest, DesignCarriesTheComponentNames) {
    form = std::make_unique<TForm24>("3.5", &loggingWindow);
    EXPECT_EQ(form->windowTitle(), "Download Updates");
    EXPECT_EQ(form->size(), QSize(501, 255));
    EXPECT_FALSE(form->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(child<QPlainTextEdit>("Memo1")->toPlainText().split('\n'),
              QStringList({" ", " - Wait until a backup of your files  is done in the folder /OLDVERSION", "",
                           " - When Update file is completely downloaded, the application will be  closed. ", "",
                           " - On next Updater window, press Update.", "", " - The new version is ready to run."}));
    EXPECT_EQ(child<QLabel>("Label1")->text(), "Wait please !");
    EXPECT_EQ(child<QProgressBar>("Pbar1")->maximum(), 100);
    QTimer* timer = child<QTimer>("Timer1");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 500);
    EXPECT_FALSE(timer->isActive());

    // Shown, it waits half a second before the work, and cannot be closed meanwhile.
    form->show();
    EXPECT_TRUE(timer->isActive());
    // Neither reject() nor close() hides the window while the first timer tick is pending.
    form->reject();
    form->close();
    EXPECT_TRUE(form->isVisible());
    // No request is made before the timer fires.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(UpdateDownloadTest, ProgressShowsTheKilobytesReceived) {
    form = std::make_unique<TForm24>("3.5", &loggingWindow);
    form->show();
    // Stopping the timer keeps the work from starting, so the progress callbacks can be driven by
    // hand through TOgg.
    form->findChild<QTimer*>("Timer1")->stop();
    auto* label = child<QLabel>("Label1");
    auto* bar = child<QProgressBar>("Pbar1");
    TOgg ogg(*form);
    ogg.OnStartBinding();
    EXPECT_EQ(label->text(), "");
    EXPECT_TRUE(label->isVisible());
    // The callback returns true to let the transfer continue. The bar counts kilobytes: 2345678 /
    // 1000 = 2345 for the maximum and 1234567 / 1000 = 1234 for the value.
    EXPECT_TRUE(ogg.progressFunction()(1234567, 2345678));
    EXPECT_EQ(label->text(), ReceivedText(1234567, 2345678, regionalLocale()));
    EXPECT_EQ(bar->maximum(), 2345);
    EXPECT_EQ(bar->value(), 1234);
    // The end of the transfer resets the bar to zero and hides both the label and the bar.
    ogg.OnStopBinding();
    EXPECT_EQ(bar->value(), 0);
    EXPECT_FALSE(label->isVisible());
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(UpdateDownloadTest, BacksUpDownloadsStartsTheUpdaterNotifiesAndEnds) {
    const QByteArray database = readBytes(folder.file("county.db"));
    const QStringList databaseRows = tableDump(folder.file("county.db"));
    ASSERT_FALSE(databaseRows.isEmpty());
    auto expectedBackup = programFiles();
    // The expected backup keeps only top-level files, dropping folder markers and anything under
    // MAPS. The old backup's keep folder is then added back.
    expectedBackup.removeIf([](const auto& item) { return item.value() == "<folder>" || item.key().contains('/'); });
    expectedBackup["keep"] = "<folder>";
    expectedBackup["keep/inner.txt"] = "a folder of the backup";

    run();

    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(form->result(), QDialog::Accepted);

    // The backup: every file of the program's folder, none of its folders, and no stale copy;
    // the database as SQLite reads it.
    auto backup = snapshot(folder.file("OLDVERSION/VERS_3.5"));
    // The database is compared through SQLite rather than byte for byte, and is then dropped from
    // both maps before they are compared.
    EXPECT_EQ(tableDump(folder.file("OLDVERSION/VERS_3.5/county.db")), databaseRows);
    backup.remove("county.db");
    expectedBackup.remove("county.db");
    EXPECT_EQ(backup, expectedBackup);
    // No partly written ".part" file may remain anywhere under OLDVERSION.
    EXPECT_EQ(snapshot(folder.file("OLDVERSION")).keys().filter(".part"), QStringList());

    // The archive under its own name, complete, and nothing else new in the folder.
    EXPECT_EQ(readBytes(folder.file("ZEZED.zip")), archive);
    // With QDir::Hidden the listing includes ".settings", and name order puts it first, before the
    // uppercase names and then the lowercase ones.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({".settings", "Calls.dat", "Loadwen", "ZEZED.zip", "county.db"}));
    EXPECT_EQ(readBytes(folder.file("county.db")), database);
    EXPECT_FALSE(child<QLabel>("Label1")->isVisible());

    // The updater first, with the database still open; the notification; then the end.
    EXPECT_EQ(events, QStringList({"updater", "terminate"}));
    EXPECT_EQ(startedProgram, folder.file("Loadwen"));
    EXPECT_EQ(startedIn, folder.path());
    EXPECT_TRUE(dbConnectedAtUpdater);
    EXPECT_FALSE(dbConnectedAtEnd);
    EXPECT_EQ(notificationsAtEnd, 1u);
    const auto posts = server.requestsFor(kNotificationPath);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].method, "POST");
    EXPECT_EQ(posts[0].header("Content-Type"), "application/x-www-form-urlencoded");
    // Spaces are encoded as %20 and the closing CRLF as %0D%0A, while '@' and the apostrophe are
    // sent as they are.
    EXPECT_EQ(posts[0].body, "oggetto=County%20Updates&myname=Mario%20De%20Rossi&mycall=I1ABC&email=mario@example.it"
                             "&testo=Ho%20scaricato%20l'aggiornamento%20USA-CA%0D%0A");
}

TEST_F(UpdateDownloadTest, TheDatabaseIsBackedUpAsCommittedWhileAWriteIsOpen) {
    // A write of the program not yet committed: its journal lies beside the database.
    core::execSql(dm->database(), "BEGIN");
    core::execSql(dm->database(), "UPDATE INFO SET CALL = 'N0NE'");
    ASSERT_TRUE(QFile::exists(folder.file("county.db-journal")));

    run();  // ends the program's connection, the write undone

    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_FALSE(QFile::exists(folder.file("OLDVERSION/VERS_3.5/county.db-journal")))
        << "the live database's journal is not part of the copy";
    {
        QSqlDatabase copy = core::openDatabaseFile(folder.file("OLDVERSION/VERS_3.5/county.db"), "backup-copy");
        EXPECT_EQ(core::queryValue(copy, "SELECT CALL FROM INFO").toString(), "I1ABC");
        EXPECT_EQ(core::queryValue(copy, "PRAGMA integrity_check").toString(), "ok");
    }
    core::closeDatabase("backup-copy");
}

TEST_F(UpdateDownloadTest, AFailedBackupLeavesTheOldBackupAsItWas) {
    const auto oldBackup = snapshot(folder.file("OLDVERSION"));
    // Another program holds the database locked for writing: it cannot be copied now.
    QSqlDatabase locker = core::openDatabaseFile(folder.file("county.db"), "locker");
    // The exclusive transaction keeps the backup from reading county.db; the scripted answer
    // dismisses the resulting warning.
    core::execSql(locker, "BEGIN EXCLUSIVE");
    messages.answer(core::mrOk);

    run();
    // The lock is released and the handle dropped before the "locker" connection is removed.
    core::execSql(locker, "ROLLBACK");
    locker = QSqlDatabase();
    core::closeDatabase("locker");

    EXPECT_EQ(form->result(), QDialog::Rejected);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.last().text, "The backup of the program's folder is not complete: county.db could not be "
                                    "copied into OLDVERSION/VERS_3.5\rThe update has not been downloaded.");
    EXPECT_EQ(snapshot(folder.file("OLDVERSION")), oldBackup) << "the old copies stay, no new one is left half made";
    // A failed backup stops the work before the archive is requested.
    EXPECT_TRUE(server.requestsFor(kArchivePath).empty());
}

TEST_F(UpdateDownloadTest, ABackupThatCannotTakeTheOldOnesPlaceStopsTheUpdate) {
    // A plain file at the name VERS_3.5.old makes the new backup unable to replace the old one;
    // the message shows that path with native separators.
    writeBytes(folder.file("OLDVERSION/VERS_3.5.old"), "a file in the way");
    const auto oldBackup = snapshot(folder.file("OLDVERSION"));
    messages.answer(core::mrOk);

    run();

    EXPECT_EQ(form->result(), QDialog::Rejected);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.last().text, "The backup of the program's folder could not be put in place: " +
                                        QDir::toNativeSeparators(folder.file("OLDVERSION/VERS_3.5.old")) +
                                        " is in the way\rThe update has not been downloaded.");
    EXPECT_EQ(snapshot(folder.file("OLDVERSION")), oldBackup);
    EXPECT_TRUE(server.requestsFor(kArchivePath).empty());
}

TEST_F(UpdateDownloadTest, StartsTheRealUpdaterDetachedInTheProgramsFolder) {
    writeBytes(folder.file("Loadwen"), "#!/bin/sh\necho started > \"$PWD/updater-ran\"\n");
    // With the real starter in place, the recorder never logs "updater". The detached script
    // writes into its working folder, which proves it ran in the program's folder.
    TForm24::startUpdater() = realStarter;
    run();
    EXPECT_EQ(events, QStringList({"terminate"}));
    // The detached process runs on its own, so the test polls for its file for up to ten seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(folder.file("updater-ran")); }, 10000));
    EXPECT_EQ(readBytes(folder.file("updater-ran")), "started\n");
}

TEST_F(UpdateDownloadTest, AFailureIsReportedAndLeavesTheProgramRunningAndItsFolderAsItWas) {
    const struct {
        const char* why;
        std::function<void()> arrange;
        const char* message;
    } cases[] = {
        {"download fails",
         [&] { server.on(kArchivePath, [](const httplib::Request&, httplib::Response& res) { res.status = 404; }); },
         "The update could not be downloaded: HTTP status 404\rThe program's folder has not been changed."},
        {"download breaks off",
         [&] {
             server.on(kArchivePath, [&](const httplib::Request&, httplib::Response& res) {
                 // The response announces the full archive size, but the provider sends 1000 bytes
                 // and then returns false on its next call, which cuts off the transfer.
                 res.set_content_provider(archive.size(), "application/zip",
                                          [&](size_t offset, size_t, httplib::DataSink& sink) {
                                              if (offset > 0) return false;
                                              sink.write(archive.constData(), 1000);
                                              return true;
                                          });
             });
         },
         nullptr},
        {"archive replaces the database",
         [&] { server.page(kArchivePath, zipBytes({{"county.db", "empty"}}).toStdString(), "application/zip"); },
         "The downloaded update cannot be installed: the entry \"county.db\" would replace the user's data\r"
         "The program's folder has not been changed."},
        {"archive climbs out",
         [&] { server.page(kArchivePath, zipBytes({{"../../evil", "x"}}).toStdString(), "application/zip"); },
         "The downloaded update cannot be installed: the entry \"../../evil\" points outside the program's folder\r"
         "The program's folder has not been changed."},
        {"no updater", [&] { QFile::remove(folder.file("Loadwen")); },
         "The updater Loadwen is not in the program's folder.\rThe update has not been installed."},
        {"updater does not start", [&] { starterAnswer = false; },
         "The updater Loadwen could not be started.\rThe update has not been installed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case restores the archive, the updater and the starter's answer, because earlier
        // cases change them.
        server.page(kArchivePath, archive.toStdString(), "application/zip");
        writeBytes(folder.file("Loadwen"), "#!/bin/sh\n");
        starterAnswer = true;
        events.clear();
        messages.clear();
        c.arrange();
        // The snapshot is taken after arrange, so a removed updater is part of the state that must
        // be kept.
        const auto before = programFiles();

        messages.answer(core::mrOk);
        run();

        EXPECT_EQ(form->result(), QDialog::Rejected);
        ASSERT_EQ(messages.shown().size(), 1u);
        if (c.message) {
            EXPECT_EQ(messages.last().text, c.message);
        } else {
            EXPECT_TRUE(messages.last().text.startsWith("The update could not be downloaded: "));
        }
        EXPECT_EQ(messages.last().type, core::mtWarning);
        // A failure leaves the program files unchanged and the program running with its database
        // open, and no notification is posted.
        EXPECT_EQ(programFiles(), before);
        EXPECT_FALSE(events.contains("terminate"));
        EXPECT_TRUE(dm->connected());
        EXPECT_TRUE(server.requestsFor(kNotificationPath).empty());
        // The backup was made all the same.
        EXPECT_EQ(readBytes(folder.file("OLDVERSION/VERS_3.5/Calls.dat")), "-----\r\nK1ABC\r\n");
    }
}

}  // namespace
