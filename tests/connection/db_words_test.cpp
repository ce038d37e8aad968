// A refusal of the database is told in words, never with the driver's text or the
// statement; and a database held by another program costs one busy timeout per turn of
// the event loop, not one per statement.
#include "connection/database.h"
#include "connection/db_error.h"
#include "connection/db_words.h"
#include "support/fixture_db.h"
#include "support/temp_program_folder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kName = QStringLiteral("words_test");
const QString kOther = QStringLiteral("words_test_other");

QString makeDatabase(const testsupport::TempProgramFolder& folder) {
    const QString path = folder.file(QStringLiteral("county.db"));
    testsupport::FixtureDb f(path);
    f.info();
    return path;
}

TEST(DbErrorInWords, EachKindOfRefusalSaysWhatHappenedWhatWasNotDoneAndWhatToDo) {
    testsupport::TempProgramFolder folder;
    // A "folder" that is a file: nothing can be written in it, whoever runs the test.
    const QString notAFolder = folder.file(QStringLiteral("plain file"));
    QFile file(notAFolder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString inNoFolder = notAFolder + QStringLiteral("/county.db");
    const QString writableDb = folder.file(QStringLiteral("county.db"));
    const QString notSaved = QStringLiteral("the QSO was not saved");
    const QString sql = QStringLiteral("SELECT rowid AS __rid, * FROM County ORDER BY county");
    struct Case {
        core::DbError error;
        QString notDone;
        QString words;
    };
    const Case cases[] = {
        {core::DbError("database is locked Unable to fetch row", sql, SQLITE_BUSY, writableDb), notSaved,
         "The database is in use by another program: the QSO was not saved. Try again in a moment."},
        {core::DbError("database table is locked Unable to fetch row", sql, SQLITE_LOCKED_SHAREDCACHE, writableDb), notSaved,
         "The database is in use by another program: the QSO was not saved. Try again in a moment."},
        // Where the code is not known, SQLite's words for a lock still say it.
        {core::DbError("database is locked Unable to fetch row", sql), notSaved,
         "The database is in use by another program: the QSO was not saved. Try again in a moment."},
        {core::DbError("Cannot commit: database or disk is full Unable to commit transaction", QString(), SQLITE_FULL, writableDb),
         QString(), "The disk that holds the database is full. Free some space on the disk, then try again."},
        {core::DbError("database or disk is full Unable to fetch row", "VACUUM", SQLITE_FULL, writableDb),
         "the backup was not made",
         "The disk that holds the database is full: the backup was not made. Free some space on the disk, then try again."},
        {core::DbError("attempt to write a readonly database", "INSERT INTO log (call) VALUES (?)", SQLITE_READONLY, inNoFolder),
         notSaved,
         "The folder " + notAFolder +
             " cannot be written, and the database needs to write its journal file beside it: the QSO was not saved. Allow "
             "writing in the folder, then try again."},
        {core::DbError("unable to open database file Unable to fetch row", sql, SQLITE_CANTOPEN, inNoFolder), notSaved,
         "The folder " + notAFolder +
             " cannot be written, and the database needs to write its journal file beside it: the QSO was not saved. Allow "
             "writing in the folder, then try again."},
        {core::DbError("unable to open database file Unable to fetch row", sql, SQLITE_CANTOPEN, writableDb), notSaved,
         "The database file cannot be opened: the QSO was not saved. Check that the file and its folder are there and can be "
         "written, then try again."},
        {core::DbError("database disk image is malformed Unable to fetch row", sql, SQLITE_CORRUPT, writableDb), notSaved,
         "The database file is damaged: the QSO was not saved. Restore it from a backup copy."},
        {core::DbError("file is not a database Unable to fetch row", sql, SQLITE_NOTADB, writableDb), notSaved,
         "The database file is damaged: the QSO was not saved. Restore it from a backup copy."},
        {core::DbError("disk I/O error Unable to fetch row", "UPDATE \"County\" SET \"w\"=?", SQLITE_IOERR_WRITE, writableDb),
         "the county was not passed to Worked",
         "The database file could not be read or written because of a disk error: the county was not passed to Worked. Check "
         "the disk, then try again."},
        // Anything else: its first line, without the driver's tail or the statement.
        {core::DbError("no such column: wx Unable to execute statement\nmore", "UPDATE County SET wx=?", SQLITE_ERROR, writableDb),
         notSaved, "no such column: wx\rThe QSO was not saved."},
        {core::DbError("The value \"K1ABCDEFGHIJKL\" is too long for the field call (at most 12 characters)."),
         "the QSO was not modified",
         "The value \"K1ABCDEFGHIJKL\" is too long for the field call (at most 12 characters).\rThe QSO was not modified."},
        {core::DbError("database or disk is full", "INSERT INTO log (call) VALUES (?)", SQLITE_CONSTRAINT_TRIGGER, writableDb),
         QString(), "database or disk is full"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::dbErrorInWords(c.error, c.notDone), c.words) << c.error.message().toStdString();
}

// The driver's errors keep SQLite's code and the database file: a full disk (the pages
// the connection may use, at most) is told as such, with what was not done.
TEST(DbErrorInWords, AFullDiskIsToldInWords) {
    testsupport::TempProgramFolder folder;
    QSqlDatabase db = core::openDatabaseFile(makeDatabase(folder), kName);
    core::execSql(db, "CREATE TABLE filler (x)");
    core::execSql(db, QStringLiteral("PRAGMA max_page_count = %1").arg(core::queryValue(db, "PRAGMA page_count").toInt()));
    try {
        core::Transaction t(db);
        core::execSql(db, "INSERT INTO filler SELECT zeroblob(100000)");
        t.commit();
        ADD_FAILURE() << "the disk was not full";
    } catch (const core::DbError& e) {
        EXPECT_EQ(e.primaryCode(), SQLITE_FULL);
        EXPECT_EQ(core::dbErrorInWords(e, "the QSO was not saved"),
                  "The disk that holds the database is full: the QSO was not saved. Free some space on the disk, then try "
                  "again.");
    }
    db = QSqlDatabase();
    core::closeDatabase(kName);
}

// A folder the program cannot write in: SQLite cannot make its journal beside the database.
// Whoever may write in any folder (root) cannot see this: the case above stands for it.
TEST(DbErrorInWords, AReadOnlyFolderIsNamed) {
    testsupport::TempProgramFolder folder;
    const QString path = makeDatabase(folder);
    QSqlDatabase db = core::openDatabaseFile(path, kName);
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0555), 0);
    const bool folderWritable = ::access(QFile::encodeName(folder.path()).constData(), W_OK) == 0;
    QString words;
    if (!folderWritable) {
        try {
            core::execSql(db, "UPDATE INFO SET CALL = 'K9ZZ'");
        } catch (const core::DbError& e) {
            words = core::dbErrorInWords(e, "the QSO was not saved");
        }
    }
    ::chmod(QFile::encodeName(folder.path()).constData(), 0755);
    db = QSqlDatabase();
    core::closeDatabase(kName);
    if (folderWritable) GTEST_SKIP() << "a read-only folder stays writable for this user";
    EXPECT_EQ(words, "The folder " + folder.path() +
                         " cannot be written, and the database needs to write its journal file beside it: the QSO was not "
                         "saved. Allow writing in the folder, then try again.");
}

// The first statement that meets another program's lock waits the whole busy timeout; the
// others of the same turn of the event loop give up at once, whatever way they run; the
// next turn waits again, and a database let go of is used at once.
TEST(BusyTimeout, OneTimeoutPerTurnOfTheEventLoop) {
    testsupport::TempProgramFolder folder;
    const QString path = makeDatabase(folder);
    QSqlDatabase db = core::openDatabaseFile(path, kName);
    constexpr int kTimeoutMs = 800;
    core::execSql(db, QStringLiteral("PRAGMA busy_timeout = %1").arg(kTimeoutMs));
    QSqlDatabase other = core::openDatabaseFile(path, kOther);
    core::execSql(other, "BEGIN EXCLUSIVE");

    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(core::queryValue(db, "SELECT count(*) FROM INFO"), core::DbError);
    EXPECT_GT(clock.restart(), kTimeoutMs * 3 / 4);  // it waited
    EXPECT_THROW(core::execSql(db, "UPDATE INFO SET CALL = 'K9ZZ'"), core::DbError);
    EXPECT_THROW(core::CachedQuery(db, "SELECT CALL FROM INFO").exec(), core::DbError);
    {
        QSqlQuery plain(db);
        EXPECT_FALSE(plain.exec("SELECT count(*) FROM INFO"));
    }
    // Less than half of one more timeout for all of them.
    EXPECT_LT(clock.restart(), kTimeoutMs / 2);

    // A message box shown then (an event loop of its own) is part of the same action.
    QEventLoop box;
    qint64 inBox = -1;
    QTimer::singleShot(100, &box, [&] {
        clock.restart();
        EXPECT_THROW(core::queryValue(db, "SELECT count(*) FROM INFO"), core::DbError);
        inBox = clock.elapsed();
        box.quit();
    });
    box.exec();
    EXPECT_GE(inBox, 0);
    EXPECT_LT(inBox, kTimeoutMs / 2);

    QTest::qWait(300);
    clock.restart();
    EXPECT_THROW(core::queryValue(db, "SELECT count(*) FROM INFO"), core::DbError);
    EXPECT_GT(clock.restart(), kTimeoutMs * 3 / 4);  // it waited

    core::execSql(other, "ROLLBACK");
    EXPECT_EQ(core::queryValue(db, "SELECT count(*) FROM INFO").toInt(), 1);
    core::execSql(db, "UPDATE INFO SET CALL = 'K9ZZ'");
    other = QSqlDatabase();
    db = QSqlDatabase();
    core::closeDatabase(kOther);
    core::closeDatabase(kName);
}

}  // namespace
