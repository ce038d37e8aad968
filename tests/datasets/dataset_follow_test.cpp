// The log's windowed data sets under conditions a user meets on a long log: another
// program holding the database locked, a session of many re-queries, and the SQL that
// finds a row's place.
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

}  // namespace
