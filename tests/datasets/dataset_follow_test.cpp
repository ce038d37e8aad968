// The log's windowed data sets under conditions a user meets on a long log: another
// program holding the database locked, a session of many re-queries, and the SQL that
// finds a row's place. The small tables following another program's commits.
#include "countydb/data_module.h"
#include "connection/database.h"
#include "connection/db_error.h"
#include "widgets/grid_columns.h"
#include "countydb/schema.h"
#include "connection/sql_extensions.h"
#include "support/fixture_db.h"
#include "support/scripted_messages.h"
#include "support/temp_program_folder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTableView>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

namespace {

using core::DataSet;
using core::StaticTable;
using core::WindowedView;

class LogViewsTest : public ::testing::Test {
protected:
    static constexpr int kRows = 300;

    void SetUp() override {
        {
            testsupport::FixtureDb f(folder.file("county.db"));
            f.info();
            for (const QString& s : core::logIndexStatements()) f.exec(s);
            core::Transaction t(f.db());
            for (int i = 0; i < kRows; ++i)
                f.log({{"call", QStringLiteral("K%1").arg(i, 3, 10, QChar('0'))},
                       {"county", i % 3 ? QStringLiteral("ESSEX") : QStringLiteral("STEUBEN")},
                       {"sigla", "NY"},
                       {"name", QStringLiteral("OP%1").arg(i)}});
            t.commit();
        }
        dm = std::make_unique<core::TDm>();
        dm->connectDatabase();
    }

    sqlite3* handle() { return *static_cast<sqlite3* const*>(dm->database().driver()->handle().constData()); }
    int preparedStatements() {
        int n = 0;
        for (sqlite3_stmt* s = sqlite3_next_stmt(handle(), nullptr); s; s = sqlite3_next_stmt(handle(), s)) ++n;
        return n;
    }

    testsupport::TempProgramFolder folder;
    std::unique_ptr<core::TDm> dm;
};

// Another program holds the database with BEGIN EXCLUSIVE and writes: the grid over the
// log neither throws nor waits more than one busy timeout in a turn, the error is shown
// once, and the rows are right once the lock is gone.
TEST_F(LogViewsTest, ALockedDatabaseCostsOneBusyTimeoutAndTheRowsAreRightAfterwards) {
    constexpr int kTimeoutMs = 400;
    testsupport::ScriptedMessages messages;
    messages.answer(core::mrOk);
    core::execSql(dm->database(), QStringLiteral("PRAGMA busy_timeout = %1").arg(kTimeoutMs));
    WindowedView& log = dm->log;
    log.setWindowSize(16, 2);
    log.open();
    QTableView grid;
    grid.resize(400, 300);
    core::showInGrid(&grid, &log, {{"CALL", "Call"}, {"NAME", "Name"}});
    grid.show();
    QCoreApplication::processEvents();

    core::openDatabaseFile(folder.file("county.db"), "locker");
    const QSqlDatabase locker = QSqlDatabase::database("locker", false);
    core::execSql(locker, "BEGIN EXCLUSIVE");
    core::execSql(locker, "INSERT INTO log (call, county, sigla) VALUES ('W9NEW', 'ESSEX', 'NY')");

    QElapsedTimer t;
    t.start();
    EXPECT_THROW(core::execSql(dm->database(), "UPDATE log SET name = 'X' WHERE rowid = 1"), core::DbError);
    EXPECT_LT(t.elapsed(), 2 * kTimeoutMs) << "a write waits one busy timeout";

    // The grid scrolled where no row is held: its rows cannot be read.
    grid.scrollToBottom();
    t.restart();
    grid.viewport()->repaint();
    QCoreApplication::processEvents();
    EXPECT_LT(t.elapsed(), 2 * kTimeoutMs) << "one busy timeout, not one per cell";
    QCoreApplication::processEvents();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "The database is in use by another program: the log could not be read. Try again in a moment.");

    core::execSql(locker, "COMMIT");
    core::closeDatabase("locker");
    // The grid painted again (its window active again, say) sees the other's commit.
    QCoreApplication::processEvents();
    grid.viewport()->repaint();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    ASSERT_EQ(grid.model()->rowCount(), kRows + 1);
    const int call = log.fieldIndex("call");
    EXPECT_EQ(grid.model()->index(kRows, call).data().toString(), "W9NEW");
    EXPECT_EQ(grid.model()->index(kRows - 1, call).data().toString(), "K299");
    EXPECT_EQ(messages.shown().size(), 1u);
    core::clearGrid(&grid);
}

// Within the turn in which rows are written (by another program, or through the
// program's own connection), a view that grids show answers from the state it told them
// of: its count and every row it gives are as read before the write (a row whose block it
// does not hold may show empty). Once the event loop has run, it answers as the query
// read again.
TEST_F(LogViewsTest, WithinATurnAViewAnswersFromTheStateItToldItsGridsOf) {
    core::openDatabaseFile(folder.file("county.db"), "other program");
    const QString sql = QStringLiteral("select * from log order by call");
    struct Case {
        const char* name;
        QString connection;
        bool askedFirst;  // the view already asked in this turn whether another program wrote
    };
    for (const Case& c : {Case{"another program", "other program", false}, Case{"this connection", core::TDm::kCounty, false},
                          Case{"another program, after the view asked in this turn", "other program", true}}) {
        SCOPED_TRACE(c.name);
        const QSqlDatabase writer = QSqlDatabase::database(c.connection, false);
        WindowedView view(core::TDm::kCounty);
        view.setWindowSize(16, 2);
        view.setSql(sql);
        view.open();
        QTableView grid;  // shown: it follows the writes as they come
        grid.setModel(&view);
        ASSERT_EQ(view.recordCount(), core::queryValue(dm->database(), "SELECT count(*) FROM log").toInt());
        core::StaticTable before(core::TDm::kCounty);
        before.setSql(sql);
        before.open();
        QCoreApplication::processEvents();
        if (c.askedFirst) view.index(0, 0).data();

        // Rows that come first in the order, and rows gone from the middle: every row after
        // them moves.
        core::Transaction t(writer);
        core::execSql(writer, "INSERT INTO log (call, name) VALUES ('A1NEW', 'NEW1'), ('A2NEW', 'NEW2'), ('A3NEW', 'NEW3')");
        core::execSql(writer, "DELETE FROM log WHERE call IN ('K010', 'K200')");
        t.commit();

        ASSERT_EQ(view.rowCount(), before.rowCount());
        const std::vector<int> heldRows = view.rowsHeld();
        int notHeld = 0;
        for (int r = 0; r < view.rowCount(); ++r) {
            if (std::binary_search(heldRows.begin(), heldRows.end(), r)) continue;
            ++notHeld;
            for (const char* f : {"call", "name"}) {
                const QVariant shown = view.index(r, view.fieldIndex(f)).data();
                if (!shown.toString().isEmpty()) ASSERT_EQ(shown, before.index(r, before.fieldIndex(f)).data()) << "row " << r << ' ' << f;
            }
        }
        EXPECT_GT(notHeld, 200);
        EXPECT_EQ(view.rowCount(), before.rowCount());

        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        core::StaticTable after(core::TDm::kCounty);
        after.setSql(sql);
        after.open();
        ASSERT_EQ(view.rowCount(), after.rowCount());
        for (int r = 0; r < after.rowCount(); ++r)
            for (const char* f : {"call", "name"})
                ASSERT_EQ(view.index(r, view.fieldIndex(f)).data(), after.index(r, after.fieldIndex(f)).data()) << "row " << r << ' ' << f;
        core::execSql(dm->database(), "DELETE FROM log WHERE call LIKE 'A_NEW'");
    }
    core::closeDatabase("other program");
}

// A model's answer that reads a block tells of it (for the grids to widen their columns)
// from the event loop, not from inside the answer.
TEST_F(LogViewsTest, RowsReadForAGridAreToldOfFromTheEventLoop) {
    WindowedView& log = dm->log;
    log.setWindowSize(16, 2);
    log.open();
    log.recordCount();
    QCoreApplication::processEvents();
    QSignalSpy read(&log, &DataSet::rowsRead);
    EXPECT_EQ(log.index(100, 0).data().toString().isEmpty(), false);
    EXPECT_EQ(read.count(), 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(read.count(), 1);
    EXPECT_EQ(read[0][0].toInt(), 96);
    EXPECT_EQ(read[0][1].toInt(), 111);
}

// A session re-queries the previous QSOs' data set after every saved QSO: nothing it
// holds grows with the re-queries.
TEST_F(LogViewsTest, HundredRequeriesLeaveTheReceiversAndStatementsAsTheyWere) {
    dm->openDataSets();
    QTableView grid;
    core::showInGrid(&grid, &dm->log, {{"CALL", "Call"}});
    const auto changes = core::TableChanges::of(dm->database());
    ASSERT_TRUE(changes);
    const auto session = [&] {
        dm->Qlog.requery();
        dm->log.requery();
        dm->Qlog.last();
        ASSERT_TRUE(dm->log.locate("call", {"K150"}));
        core::execSql(dm->database(), "UPDATE log SET name = name WHERE rowid = 1");
        QCoreApplication::processEvents();
    };
    session();
    const int listeners = changes->listeners();
    const int statements = preparedStatements();
    for (int i = 0; i < 100; ++i) session();
    EXPECT_EQ(changes->listeners(), listeners);
    EXPECT_EQ(preparedStatements(), statements);
    core::clearGrid(&grid);
}

// Search Call's place in the list of every state's counties holding "ST": one count over
// a range of the county-and-call index, whatever the row.
TEST_F(LogViewsTest, ARowsPlaceIsOneRangeOfTheIndex) {
    WindowedView& q = dm->Qlog;
    q.setSql("SELECT * FROM log\nWHERE county LIKE ?\norder by county,call", {"%ST%"});
    q.open();
    ASSERT_TRUE(q.locate("call", {"K297"}, DataSet::PartialKey | DataSet::CaseInsensitive));
    EXPECT_EQ(q.recNo(), 99);
    QVariantList binds;
    const QString sql = q.positionSql(q.currentRowId(), &binds);
    QSqlQuery plan(dm->database());
    ASSERT_TRUE(plan.prepare("EXPLAIN QUERY PLAN " + sql));
    for (int i = 0; i < binds.size(); ++i) plan.bindValue(i, binds[i]);
    ASSERT_TRUE(plan.exec());
    QStringList details;
    while (plan.next()) details << plan.value(3).toString();
    const QString all = details.join('\n');
    // The rows of the counties before its own were counted once per county; its own
    // county's rows before it are one range.
    EXPECT_TRUE(all.contains("log_county_call (county=? AND call<?)")) << all.toStdString();
    EXPECT_FALSE(all.contains("MULTI-INDEX OR")) << all.toStdString();
    EXPECT_FALSE(all.contains("SCAN log")) << all.toStdString();
}

// The previous QSOs' grid learns its rows as it scrolls; End, Ctrl+End and the scroll
// bar taken to its end reach the last row at once.
TEST_F(LogViewsTest, TheEndOfAGridThatLearnsItsRowsAsItScrollsIsReachedAtOnce) {
    WindowedView& q = dm->Qlog;
    q.setSql("SELECT * FROM log\nWHERE county LIKE ?\norder by county,call", {"%S%"});
    q.setWindowSize(16, 3);
    q.open();
    QTableView grid;
    grid.resize(400, 300);
    auto* view = new core::GridColumns(&q, {{"CALL", "Call"}}, &grid);
    view->setCountsRows(false);
    core::showInGrid(&grid, view);
    grid.show();
    QCoreApplication::processEvents();
    const int call = q.fieldIndex("call");
    for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::KeyboardModifiers()}) {
        q.first();
        QCoreApplication::processEvents();
        ASSERT_LT(grid.model()->rowCount(), kRows) << "the rows are not counted";
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, modifiers);
        QCoreApplication::sendEvent(&grid, &end);
        EXPECT_EQ(grid.currentIndex().row(), kRows - 1);
        EXPECT_EQ(grid.model()->index(kRows - 1, call).data().toString(), "K297");
        q.requery();  // uncounted again
    }
    QCoreApplication::processEvents();
    ASSERT_LT(grid.model()->rowCount(), kRows);
    grid.verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.model()->rowCount(), kRows);
    EXPECT_EQ(grid.verticalScrollBar()->value(), grid.verticalScrollBar()->maximum());
    EXPECT_EQ(grid.rowAt(grid.viewport()->height() - 2), kRows - 1);
    core::clearGrid(&grid);
}

// An import writes to the log while its window's grid shows it: the grid follows the
// rows as they are written, stays where the user scrolled it, and its columns only widen.
TEST_F(LogViewsTest, AGridFollowsAnImportWhereTheUserScrolledAndOnlyWidens) {
    WindowedView& log = dm->log;
    log.setWindowSize(16, 3);
    log.open();
    QTableView grid;
    grid.resize(400, 200);
    core::showInGrid(&grid, &log, {{"CALL", "Call"}, {"DATA", "Date"}, {"NAME", "Name"}});
    grid.show();
    QCoreApplication::processEvents();
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum() / 2);
    QCoreApplication::processEvents();
    const int scrolled = grid.verticalScrollBar()->value();
    const int date = log.fieldIndex("data");
    int width = grid.columnWidth(date);
    int rows = kRows;
    for (int batch = 0; batch < 4; ++batch) {
        {
            core::Transaction t(dm->database());
            for (int i = 0; i < 50; ++i)
                core::execSql(dm->database(), "INSERT INTO log (call, data, name) VALUES (?, ?, ?)",
                              {"W1NEW", batch % 2 ? "2021-12-31 23:59:59.999 UTC" : "1/2/21", "IMPORTED"});
            t.commit();
        }
        rows += 50;
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        EXPECT_EQ(grid.model()->rowCount(), rows);
        EXPECT_EQ(grid.verticalScrollBar()->value(), scrolled) << "batch " << batch;
        EXPECT_GE(grid.columnWidth(date), width) << "batch " << batch;
        width = grid.columnWidth(date);
        grid.scrollToBottom();
        QCoreApplication::processEvents();
        grid.verticalScrollBar()->setValue(scrolled);
        QCoreApplication::processEvents();
    }
    const int before = grid.columnWidth(date);
    log.requery();  // the end of the import
    QCoreApplication::processEvents();
    EXPECT_GE(grid.columnWidth(date), before);
    core::clearGrid(&grid);
}

// The counties of a state as the logging window's grid shows them, and another program
// writing to the same database file.
class StaticTablesFollowTest : public ::testing::Test {
protected:
    static constexpr const char* kQuery = "select * from county where sigla = ? order by county";

    void SetUp() override {
        {
            testsupport::FixtureDb f(folder.file("county.db"));
            f.info();
            for (const char* county : {"ALBANY", "ALLEGANY", "BRONX", "BROOME", "CAYUGA", "ERIE", "ESSEX", "KINGS"})
                f.county("NY", county, {{"state", "NEW YORK"}, {"w", "W"}, {"call", QStringLiteral("K2%1").arg(county).left(6)}});
            f.county("TX", "CLAY", {{"state", "TEXAS"}});
        }
        dm = std::make_unique<core::TDm>();
        dm->connectDatabase();
        other = core::openDatabaseFile(folder.file("county.db"), "other program");
    }
    void TearDown() override {
        other = QSqlDatabase();
        core::closeDatabase("other program");
    }
    // A window of the program becomes active, and the event loop runs.
    static void activate() {
        QCoreApplication::processEvents();  // a new turn: the program may look again
        QEvent activate(QEvent::ApplicationActivate);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &activate);
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    // What the table shows, row by row, and what the same query read now gives.
    static QStringList shown(const QAbstractItemModel& m) {
        QStringList rows;
        for (int r = 0; r < m.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m.columnCount(); ++c) cells << m.index(r, c).data().toString();
            rows << cells.join('|');
        }
        return rows;
    }
    QStringList readNow(const QString& sql, const QVariantList& values = {"NY"}) {
        StaticTable now(core::TDm::kCounty);
        now.setSql(sql, values);
        now.open();
        return shown(now);
    }

    testsupport::TempProgramFolder folder;
    std::unique_ptr<core::TDm> dm;
    QSqlDatabase other;
};

// Another program's UPDATE, INSERT or DELETE is shown once the program looks (a window
// becomes active), not before; the table stays on its row and the grid is never reset:
// it is told of the rows that changed, and of nothing when none did.
TEST_F(StaticTablesFollowTest, AnotherProgramsCommitIsShownOnceTheProgramLooks) {
    struct Case {
        const char* name;
        const char* sql;
        const char* currentAfter;  // the county the table stands on afterwards
        bool movesRow;             // afterScroll: another row, or the same at another place
        bool changesRows;
    };
    // Each case stands on CAYUGA first; the cases build on each other.
    const Case cases[] = {
        {"update of another row", "UPDATE county SET call = 'W2EXT', data = '09/09/2021' WHERE county = 'ALBANY'", "CAYUGA", false, true},
        {"update of the current row", "UPDATE county SET call = 'W2CUR' WHERE county = 'CAYUGA'", "CAYUGA", false, true},
        {"insert before it", "INSERT INTO county (sigla, state, county, w) VALUES ('NY', 'NEW YORK', 'BRONXVILLE', '*')", "CAYUGA", true, true},
        {"delete before it", "DELETE FROM county WHERE county IN ('ALLEGANY', 'BRONX')", "CAYUGA", true, true},
        {"insert after it, delete at the end", "INSERT INTO county (sigla, county) VALUES ('NY', 'DELAWARE'); DELETE FROM county WHERE county = 'KINGS'", "CAYUGA", false, true},
        {"insert before it, update after it", "INSERT INTO county (sigla, county) VALUES ('NY', 'ALPHA'); UPDATE county SET call = 'W2ERIE' WHERE county = 'ERIE'", "CAYUGA", true, true},
        {"delete before it, update it and after it", "DELETE FROM county WHERE county = 'ALPHA'; UPDATE county SET utc = '10.00' WHERE county IN ('CAYUGA', 'ESSEX')", "CAYUGA", true, true},
        {"another state's row", "UPDATE county SET call = 'W5TX' WHERE sigla = 'TX'", "CAYUGA", false, false},
        {"another table", "UPDATE info SET call = 'I2XYZ'", "CAYUGA", false, false},
        {"delete of the current row", "DELETE FROM county WHERE county = 'CAYUGA'", "DELAWARE", true, true},
    };
    StaticTable& q = dm->Qcty;
    q.setSql(kQuery, {"NY"});
    q.open();
    QTableView grid;
    core::showInGrid(&grid, &q, {{"COUNTY", "COUNTY"}, {"CALL", "CALL"}, {"DATA", "DATE"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(q.locate("county", {"CAYUGA"}));
        const QPersistentModelIndex current(q.index(q.recNo(), 0));
        const QStringList before = shown(q);
        QCoreApplication::processEvents();
        QSignalSpy resets(&q, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&q, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(&q, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&q, &QAbstractItemModel::rowsRemoved);
        QSignalSpy scrolled(&q, &DataSet::afterScroll);
        {
            core::Transaction t(other);
            for (const QString& statement : QString::fromLatin1(c.sql).split(';')) core::execSql(other, statement);
            t.commit();
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(shown(q), before) << "nothing is read before the program looks";

        activate();
        EXPECT_EQ(shown(q), readNow(kQuery));
        EXPECT_EQ(q.text("county"), c.currentAfter);
        EXPECT_EQ(grid.currentIndex().row(), q.recNo());
        if (q.text("county") == "CAYUGA") EXPECT_EQ(current.row(), q.recNo()) << "the grids' current row is told where it went";
        EXPECT_EQ(resets.count(), 0);
        EXPECT_EQ(scrolled.count(), c.movesRow ? 1 : 0);
        EXPECT_EQ(changed.count() + inserted.count() + removed.count() > 0, c.changesRows);
    }
    core::clearGrid(&grid);
}

// A query that is not one table's has no key: the table stays at its place.
TEST_F(StaticTablesFollowTest, WithoutAKeyTheTableStaysAtItsPlace) {
    const QString sql = "select county, call from county where sigla = ? order by county";
    StaticTable q(core::TDm::kCounty);
    q.setSql(sql, {"NY"});
    q.open();
    q.setRecNo(4);
    ASSERT_EQ(q.text("county"), "CAYUGA");
    QSignalSpy scrolled(&q, &DataSet::afterScroll);
    core::execSql(other, "UPDATE county SET call = 'W2EXT' WHERE county = 'ALBANY'");
    activate();
    EXPECT_EQ(shown(q), readNow(sql));
    EXPECT_EQ(q.recNo(), 4);
    EXPECT_EQ(scrolled.count(), 0) << "the row at its place is the same";

    core::execSql(other, "INSERT INTO county (sigla, county, call) VALUES ('NY', 'AAA', 'W2NEW')");
    activate();
    EXPECT_EQ(shown(q), readNow(sql));
    EXPECT_EQ(q.recNo(), 4);
    EXPECT_EQ(q.text("county"), "BROOME");
    EXPECT_EQ(scrolled.count(), 1) << "another row at its place";
}

// An edit or insert in progress is never lost to another program's commit: the rows are
// read again once it is posted or cancelled.
TEST_F(StaticTablesFollowTest, AnEditInProgressIsKeptAndTheCommitReadAfterIt) {
    for (const bool insert : {false, true}) {
        SCOPED_TRACE(insert ? "insert" : "edit");
        StaticTable& q = dm->Qcty;
        q.setSql(kQuery, {"NY"});
        q.open();
        ASSERT_TRUE(q.locate("county", {"CAYUGA"}));
        if (insert) {
            q.append();
            q.setValue("sigla", "NY");
            q.setValue("county", "ZZNEW");
        }
        q.setValue("call", "MINE");
        core::execSql(other, "UPDATE county SET city = ?", {insert ? "CITY1" : "CITY0"});
        activate();
        ASSERT_EQ(q.state(), insert ? DataSet::State::Insert : DataSet::State::Edit);
        EXPECT_EQ(q.text("call"), "MINE");
        q.post();
        EXPECT_EQ(core::queryValue(dm->database(), "select count(*) from county where call = 'MINE'").toInt(), insert ? 2 : 1);
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        EXPECT_EQ(shown(q), readNow(kQuery)) << "the other program's rows";
        EXPECT_EQ(q.text("county"), insert ? "ZZNEW" : "CAYUGA");
        EXPECT_EQ(q.text("call"), "MINE");
    }

    // Cancelled: the rows are read once the edit is given up.
    StaticTable& q = dm->Qcty;
    q.edit();
    core::execSql(other, "UPDATE county SET call = 'W2EXT' WHERE county = 'ALBANY'");
    activate();
    EXPECT_NE(shown(q), readNow(kQuery));
    q.cancel();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(shown(q), readNow(kQuery));
}

// A write through the program's own connection is not read by itself: whoever writes
// re-queries, as before.
TEST_F(StaticTablesFollowTest, TheProgramsOwnWritesAreLeftToItsRequery) {
    StaticTable& q = dm->Qcty;
    q.setSql(kQuery, {"NY"});
    q.open();
    const QStringList before = shown(q);
    QSignalSpy changed(&q, &QAbstractItemModel::dataChanged);
    QSignalSpy resets(&q, &QAbstractItemModel::modelReset);
    core::execSql(dm->database(), "UPDATE county SET call = 'W2OWN' WHERE county = 'ALBANY'");
    activate();
    EXPECT_EQ(shown(q), before);
    EXPECT_EQ(changed.count() + resets.count(), 0);
    q.requery();
    EXPECT_EQ(shown(q), readNow(kQuery));
}

// Another program commits, then holds the database while the table reads again: the rows
// held stay, the error is shown once, and the rows are read once the program looks again
// after the other let go.
TEST_F(StaticTablesFollowTest, AFailedReadAgainKeepsTheRowsAndIsShownOnce) {
    testsupport::ScriptedMessages messages;
    messages.answer(core::mrOk);
    core::execSql(dm->database(), "PRAGMA busy_timeout = 100");
    StaticTable& q = dm->Qcty;
    q.setSql(kQuery, {"NY"});
    q.open();
    const QStringList before = shown(q);
    QCoreApplication::processEvents();
    core::execSql(other, "UPDATE county SET call = 'W2EXT' WHERE county = 'ALBANY'");
    QCoreApplication::processEvents();
    core::TableChanges::checkAllConnections();  // the commit is seen...
    core::execSql(other, "BEGIN EXCLUSIVE");     // ...and the database held before it is read
    core::execSql(other, "UPDATE county SET call = 'W2LOCK' WHERE county = 'BRONX'");
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(shown(q), before);
    EXPECT_EQ(q.state(), DataSet::State::Browse);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text,
              "The database is in use by another program: another program's changes could not be shown. Try again in a moment.");

    core::execSql(other, "COMMIT");
    activate();
    EXPECT_EQ(shown(q), readNow(kQuery));
    EXPECT_EQ(core::queryValue(dm->database(), "select count(*) from county where call in ('W2EXT', 'W2LOCK')").toInt(), 2);
    EXPECT_EQ(messages.shown().size(), 1u);
}

}  // namespace
