// The previous-QSOs window: which log rows it lists for a county, the call search,
// deleting exactly the chosen QSO, and what it leaves behind when it closes.
#include "fake_logging_link.h"

#include "countydb/data_module.h"
#include "connection/change_follower.h"
#include "connection/database.h"
#include "connection/table_tally.h"
#include "datasets/windowed_view.h"
#include "widgets/grid_columns.h"
#include "countydb/startup.h"
#include "logbook/previous_qsos_window.h"
#include "support/fixture_db.h"
#include "support/scripted_messages.h"
#include "support/temp_program_folder.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

namespace {

using logbook::TForm9;

// Every QSO has the same time, band, mode and name, so rows differ only in call, state, county,
// date and rowid. That lets a test build identical QSOs by repeating the call.
QVariantMap qso(const char* call, const char* sigla, const char* county, const char* data = "01/02/2020") {
    return {{"call", call}, {"sigla", sigla}, {"county", county}, {"data", data}, {"orai", "12.00"},
            {"band", "20"}, {"mode", "CW"}, {"name", "JOE"}, {"inv", "S"}, {"ric", "N"}};
}

class PreviousQsosTest : public ::testing::Test {
protected:
    // The fixture lives in an inner scope, so it is gone before the data module opens the same
    // file. The county rows are made here: New York ESSEX, worked with K2AA, plus three
    // never-worked NY counties, and three Massachusetts counties. fill then adds the log.
    void open(const std::function<void(testsupport::FixtureDb&)>& fill) {
        {
            testsupport::FixtureDb f(folder.file("county.db"));
            f.info({{"CALL", "I2ABC"}});
            f.county("NY", "ESSEX", {{"state", "NEW YORK"}, {"w", "W"}, {"call", "K2AA"}, {"data", "01/02/2020"}});
            f.county("NY", "STEUBEN", {{"state", "NEW YORK"}});
            f.county("NY", "WESTCHESTER", {{"state", "NEW YORK"}});
            f.county("NY", "ALBANY", {{"state", "NEW YORK"}});
            f.county("MA", "ESSEX", {{"state", "MASSACHUSETTS"}});
            f.county("MA", "MIDDLESEX", {{"state", "MASSACHUSETTS"}});
            f.county("MA", "BRISTOL", {{"state", "MASSACHUSETTS"}});
            fill(f);
        }
        dm = std::make_unique<core::TDm>();
        core::runStartupWork(*dm);
        form = std::make_unique<TForm9>();
    }
    void openStandardLog() {
        open([](testsupport::FixtureDb& f) {
            // Eight QSOs: two in NY ESSEX, one each in MA ESSEX, MIDDLESEX, STEUBEN and
            // WESTCHESTER, and two in BRISTOL.
            for (const QVariantMap& r : {qso("K2AA", "NY", "ESSEX"), qso("W2BB", "NY", "ESSEX"), qso("W1XX", "MA", "ESSEX"),
                                         qso("N1MM", "MA", "MIDDLESEX"), qso("K2ZZ", "NY", "STEUBEN"),
                                         qso("AA2A", "NY", "WESTCHESTER"), qso("W1ST", "MA", "BRISTOL"),
                                         qso("K1AB", "MA", "BRISTOL")})
                f.log(r);
        });
    }
    // A log longer than the rows a list reads at once: 100 QSOs in each of NY ESSEX, NY
    // STEUBEN, NY WESTCHESTER, MA ESSEX and MA BRISTOL.
    void openLongLog() {
        open([](testsupport::FixtureDb& f) {
            // The 500 inserts run in one transaction and are committed together. Row i goes to
            // county i % 5 and gets call "K<i>AB", so K0AB goes to NY ESSEX and K4AB to MA
            // BRISTOL.
            core::Transaction t(f.db());
            const char* const counties[][2] = {{"NY", "ESSEX"}, {"NY", "STEUBEN"}, {"NY", "WESTCHESTER"}, {"MA", "ESSEX"}, {"MA", "BRISTOL"}};
            for (int i = 0; i < 500; ++i)
                f.log(qso(QStringLiteral("K%1AB").arg(i).toLatin1().constData(), counties[i % 5][0], counties[i % 5][1]));
            t.commit();
        });
    }
    // A query's rows as "county call", in its order.
    QStringList queried(const QString& sql, const QVariantList& values = {}) {
        QSqlQuery q(dm->database());
        q.prepare(sql);
        for (const QVariant& v : values) q.addBindValue(v);
        // A statement that fails to run is reported as a failure, and the empty list it returns
        // makes the comparison that follows fail too.
        EXPECT_TRUE(q.exec()) << sql.toStdString();
        QStringList out;
        while (q.next()) out << q.value(0).toString() + ' ' + q.value(1).toString();
        return out;
    }
    void settle() {
        // Several turns of the event loop let posted work, and any work that work posts in turn,
        // run before the checks.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    // The QSOs of NY ESSEX listed from the ESSEX county row of the New York tab.
    void showEssex(const QList<QVariantMap>& qsos) {
        open([&qsos](testsupport::FixtureDb& f) {
            for (const QVariantMap& r : qsos) f.log(r);
        });
        setCurrentCounty("NY", "ESSEX");
        showFor("", "NY");
    }
    void setCurrentCounty(const char* sigla, const char* county) {
        // queryPreviousQsos lists the current row of the county data set when nothing is typed, so
        // this sets the county a test lists.
        ASSERT_TRUE(dm->Qcty.locate("sigla;county", {sigla, county}));
    }
    // The listed QSOs as "county call", in their order.
    QStringList listed() {
        QStringList out;
        core::DataSet& l = dm->Qlog;
        for (int i = 0; i < l.recordCount(); ++i) {
            const QModelIndex county = l.index(i, l.fieldIndex("county"));
            const QModelIndex call = l.index(i, l.fieldIndex("call"));
            out << l.data(county).toString() + ' ' + l.data(call).toString();
        }
        return out;
    }
    void showFor(const QString& typed, const QString& state) {
        // queryPreviousQsos only opens the log query. The window shows that query and is waited on
        // until it is exposed, so the grid has a size and rows to click.
        ASSERT_TRUE(TForm9::queryPreviousQsos(typed, state));
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    QTableView* grid() { return form->findChild<QTableView*>("DBGrid1"); }
    QLineEdit* searchField() { return form->findChild<QLineEdit*>("Edit1"); }
    QPushButton* deleteButton() { return form->findChild<QPushButton*>("SpeedButton1"); }
    // The click goes on the call column of a grid row, so the log data set's current row follows
    // the click.
    void clickRow(int row) {
        const QModelIndex index = grid()->model()->index(row, dm->Qlog.fieldIndex("call"));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->visualRect(index).center());
    }
    // Rowids tell apart QSOs whose columns are all equal, so a deletion can be checked row by row.
    QList<qint64> logRowIds() {
        QList<qint64> ids;
        QSqlQuery q(dm->database());
        q.exec("SELECT rowid FROM log ORDER BY rowid");
        while (q.next()) ids << q.value(0).toLongLong();
        return ids;
    }
    QString countyField(const char* sigla, const char* county, const char* field) {
        QSqlQuery q(dm->database());
        q.prepare(QStringLiteral("SELECT %1 FROM county WHERE sigla=? AND county=?").arg(field));
        q.addBindValue(sigla);
        q.addBindValue(county);
        q.exec();
        return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
    }

    testsupport::TempProgramFolder folder;
    testsupport::ScriptedMessages messages;
    logbooktest::FakeLoggingLink logging;
    std::unique_ptr<core::TDm> dm;
    std::unique_ptr<TForm9> form;
};

TEST_F(PreviousQsosTest, ListsTheQsosOfTheChosenCountyOrderedByCountyAndCall) {
    openStandardLog();
    setCurrentCounty("NY", "ESSEX");
    const struct {
        const char* typed;
        const char* state;  // empty: the all-states tab
        QStringList expected;
    } cases[] = {
        // A typed text finds every county containing it.
        {"ST", "", {"BRISTOL K1AB", "BRISTOL W1ST", "STEUBEN K2ZZ", "WESTCHESTER AA2A"}},
        {"st", "NY", {"STEUBEN K2ZZ", "WESTCHESTER AA2A"}},
        // Nothing typed: the current county, matched exactly (MIDDLESEX is not ESSEX), in
        // its own state also on the all-states tab (MA ESSEX is another county).
        {"", "NY", {"ESSEX K2AA", "ESSEX W2BB"}},
        {"", "", {"ESSEX K2AA", "ESSEX W2BB"}},
        {"", "MA", {"ESSEX W1XX"}},
        {"ALBANY", "NY", {}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(TForm9::queryPreviousQsos(c.typed, c.state)) << c.typed << "/" << c.state;
        EXPECT_EQ(listed(), c.expected) << c.typed << "/" << c.state;
        // After each query the first row is current, or no row (-1) when nothing is listed.
        EXPECT_EQ(dm->Qlog.recNo(), c.expected.isEmpty() ? -1 : 0);
    }
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(PreviousQsosTest, ShowsTheCountyInItsCaptionAndTheLogColumns) {
    openStandardLog();
    setCurrentCounty("NY", "ESSEX");
    showFor("", "NY");
    EXPECT_EQ(form->windowTitle(), "Previous QSOs with ESSEX County ***  NEW YORK");
    QStringList titles;
    QHeaderView* header = grid()->horizontalHeader();
    // The titles are read in visual order and hidden columns are skipped, so the check matches
    // what a user sees.
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (!grid()->isColumnHidden(logical)) titles << grid()->model()->headerData(logical, Qt::Horizontal).toString();
    }
    EXPECT_EQ(titles, QStringList({"CALL", "DATA", "Band", "Mode", "NAME", "CITY", "State", "COUNTY", "QslS", "QslR"}));
    EXPECT_TRUE(deleteButton()->isEnabled());
    EXPECT_TRUE(searchField()->isEnabled());
    form->close();

    // A county without QSOs: nothing to search or delete.
    setCurrentCounty("NY", "ALBANY");
    showFor("", "NY");
    EXPECT_EQ(form->windowTitle(), "Previous QSOs with ALBANY County ***  NEW YORK");
    EXPECT_FALSE(deleteButton()->isEnabled());
    EXPECT_FALSE(searchField()->isEnabled());
}

TEST_F(PreviousQsosTest, SearchCallGoesToTheFirstCallBeginningWithTheText) {
    openStandardLog();
    showFor("E", "");
    ASSERT_EQ(listed(), QStringList({"ESSEX K2AA", "ESSEX W1XX", "ESSEX W2BB", "MIDDLESEX N1MM", "STEUBEN K2ZZ",
                                     "WESTCHESTER AA2A"}));
    // The field upper-cases what is typed. "W" moves to W1XX, the first listed call that begins
    // with W, at row 1. "W2" then moves to W2BB at row 2.
    QTest::keyClicks(searchField(), "w");
    EXPECT_EQ(searchField()->text(), "W");
    EXPECT_EQ(dm->Qlog.text("call"), "W1XX");
    QTest::keyClicks(searchField(), "2");
    EXPECT_EQ(dm->Qlog.text("call"), "W2BB");
    EXPECT_EQ(grid()->currentIndex().row(), 2);
    // A call that is not listed leaves the selection where it was.
    QTest::keyClicks(searchField(), "X");
    EXPECT_EQ(dm->Qlog.text("call"), "W2BB");
    searchField()->clear();
    // An empty search goes back to the first listed row, in both the data set and the grid.
    EXPECT_EQ(dm->Qlog.recNo(), 0);
    EXPECT_EQ(grid()->currentIndex().row(), 0);
}

TEST_F(PreviousQsosTest, DeleteRemovesExactlyTheChosenOneOfTwoIdenticalQsos) {
    showEssex({qso("K2AA", "NY", "ESSEX"), qso("K2AA", "NY", "ESSEX"), qso("W2BB", "NY", "ESSEX")});
    const QList<qint64> before = logRowIds();
    ASSERT_EQ(before.size(), 3);

    // The two K2AA rows are identical, so the chosen one is known only by the rowid of the clicked
    // second row.
    clickRow(1);
    ASSERT_EQ(dm->Qlog.recNo(), 1);
    const qint64 chosen = dm->Qlog.currentRowId();

    // No keeps it.
    messages.answer(core::mrNo);
    deleteButton()->click();
    EXPECT_EQ(logRowIds(), before);

    messages.answer(core::mrYes);
    deleteButton()->click();
    const core::MessageRequest& asked = messages.last();
    EXPECT_EQ(asked.text, "You are going to delete the QSO with K2AA\rAre you sure?");
    EXPECT_EQ(asked.type, core::mtWarning);
    EXPECT_EQ(asked.buttons, core::TMsgDlgButtons({core::mbYes, core::mbNo}));
    EXPECT_EQ(asked.defaultButton, core::mbNo);
    EXPECT_EQ(asked.window, form.get());

    QList<qint64> expected = before;
    expected.removeOne(chosen);
    EXPECT_EQ(logRowIds(), expected);
    EXPECT_EQ(listed(), QStringList({"ESSEX K2AA", "ESSEX W2BB"}));
    EXPECT_TRUE(deleteButton()->isEnabled());
    // The No answer and the Yes answer each showed one box, and nothing else was shown.
    EXPECT_EQ(messages.shown().size(), 2u);
}

TEST_F(PreviousQsosTest, DeletingTheLastQsoDisablesDeleteAndSearchAndKeepsTheCounty) {
    showEssex({qso("K2AA", "NY", "ESSEX"), qso("K2AA", "MA", "ESSEX")});
    // The MA ESSEX QSO with the same call is not listed, because only New York's ESSEX is shown.
    ASSERT_EQ(listed(), QStringList({"ESSEX K2AA"}));
    messages.answer(core::mrYes);
    deleteButton()->click();
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_FALSE(deleteButton()->isEnabled());
    EXPECT_FALSE(searchField()->isEnabled());
    // Only the log row goes: the county keeps its status and QSO, the other state's QSO stays.
    EXPECT_EQ(countyField("NY", "ESSEX", "w"), "W");
    EXPECT_EQ(countyField("NY", "ESSEX", "call"), "K2AA");
    EXPECT_EQ(logRowIds().size(), 1);
}

TEST_F(PreviousQsosTest, AQsoDeletedMeanwhileLeavesTheListAndDeleteNamesTheOneShown) {
    showEssex({qso("K2AA", "NY", "ESSEX"), qso("W2BB", "NY", "ESSEX")});
    QSqlQuery q(dm->database());
    // The row is deleted on the program's own connection, behind the list. The processEvents turn
    // lets the list notice the change before the checks run.
    ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM log WHERE rowid=%1").arg(dm->Qlog.currentRowId())));
    QCoreApplication::processEvents();
    EXPECT_EQ(grid()->model()->rowCount(), 1);
    EXPECT_EQ(grid()->model()->index(0, dm->Qlog.fieldIndex("call")).data().toString(), "W2BB");
    messages.answer(core::mrNo);
    deleteButton()->click();
    // The question names W2BB, the QSO now shown, not the K2AA that was current before the
    // deletion.
    EXPECT_EQ(messages.last().text, QStringLiteral("You are going to delete the QSO with W2BB\rAre you sure?"));
    EXPECT_EQ(logRowIds().size(), 1);
    EXPECT_TRUE(deleteButton()->isEnabled());
}

TEST_F(PreviousQsosTest, ClosingRestoresUpdateVersionAndTheWholeLog) {
    openStandardLog();
    setCurrentCounty("NY", "ESSEX");
    // Both values of the logging link's update flag are tried, so the check shows the closed
    // window restores the flag's value and does not just enable the menu command.
    for (bool update : {true, false}) {
        logging.update = update;
        logging.commands.clear();
        showFor("", "NY");
        ASSERT_EQ(dm->Qlog.recordCount(), 2);
        form->findChild<QPushButton*>("Button1")->click();
        EXPECT_FALSE(form->isVisible());
        ASSERT_TRUE(logging.has("Updateversion1"));
        EXPECT_EQ(logging.enabled("Updateversion1"), update);
        // On closing, the log data set goes back to all eight QSOs in county-and-call order. The
        // grid is detached from it.
        EXPECT_EQ(dm->Qlog.recordCount(), 8);
        EXPECT_EQ(listed().first(), "BRISTOL K1AB");
        EXPECT_EQ(listed().last(), "WESTCHESTER AA2A");
        EXPECT_EQ(grid()->model(), nullptr);
    }
}

TEST_F(PreviousQsosTest, TheMenuCommandShowsTheCountysQsosModally) {
    openStandardLog();
    setCurrentCounty("NY", "ESSEX");
    for (const char* tab : {"NY", ""}) {
        SCOPED_TRACE(tab);
        QString caption;
        QStringList shown;
        // showPreviousQsos shows the window modally and returns only after it closes. This
        // zero-delay timer runs inside that modal loop, takes what is shown and closes the window.
        QTimer::singleShot(0, form.get(), [&] {
            caption = form->windowTitle();
            shown = listed();
            EXPECT_TRUE(form->isModal());
            form->close();
        });
        form->showPreviousQsos("", tab);
        EXPECT_EQ(caption, "Previous QSOs with ESSEX County ***  NEW YORK");
        EXPECT_EQ(shown, QStringList({"ESSEX K2AA", "ESSEX W2BB"}));
        // After the modal call returns, the log data set again holds the whole log.
        EXPECT_EQ(dm->Qlog.recordCount(), 8);
    }
}

// The grid's scroll bar covers the whole list as soon as the window shows it, however the
// list was chosen.
TEST_F(PreviousQsosTest, TheScrollBarCoversTheWholeListWhenShown) {
    openLongLog();
    const struct {
        const char* typed;
        const char* tab;
        const char* sigla;  // the current county row
        const char* county;
        int rows;
    } cases[] = {
        {"ST", "", "NY", "ESSEX", 300},    // every state: BRISTOL, STEUBEN, WESTCHESTER
        {"ES", "NY", "MA", "ESSEX", 200},  // New York: ESSEX, WESTCHESTER
        {"", "NY", "NY", "ESSEX", 100},    // the current county, exactly
        {"", "", "MA", "ESSEX", 100},      // the current county in its own state
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " on the tab '" + c.tab + "'");
        setCurrentCounty(c.sigla, c.county);
        showFor(c.typed, c.tab);
        EXPECT_EQ(grid()->model()->rowCount(), c.rows);
        EXPECT_EQ(grid()->verticalHeader()->count(), c.rows);
        // Nothing may be left to fetch, so the scroll bar already spans every row.
        EXPECT_FALSE(grid()->model()->canFetchMore({}));
        EXPECT_EQ(listed().size(), c.rows);
        form->close();
    }
}

// The list stays exactly what a query of the log gives, its scroll bar with it, after writes
// of this program, a savepoint rolled back to and another program's writes.
TEST_F(PreviousQsosTest, TheWholeListStaysExactAfterWritesHereAndByAnotherProgram) {
    openLongLog();
    setCurrentCounty("NY", "ESSEX");
    showFor("ST", "");
    const QSqlDatabase db = dm->database();
    // A second named connection to the same file plays the other program.
    const QSqlDatabase other = core::openDatabaseFile(folder.file("county.db"), "another program");
    const auto add = [](const QSqlDatabase& to, const char* call, const char* county) {
        core::execSql(to, "INSERT INTO log (call, sigla, county, data) VALUES (?, 'NY', ?, '01/01/2021')", {call, county});
    };
    const struct {
        const char* step;
        std::function<void()> write;
    } steps[] = {
        {"a QSO added here", [&] { add(db, "AA0NEW", "STEUBEN"); }},
        {"a QSO deleted here", [&] { core::execSql(db, "DELETE FROM log WHERE rowid = (SELECT min(rowid) FROM log WHERE county = 'WESTCHESTER')"); }},
        {"a savepoint rolled back to, a QSO before it kept",
         [&] {
             core::Transaction t(db);
             add(db, "AB0KEPT", "WESTCHESTER");
             {
                 core::Savepoint s(db, "undone");
                 add(db, "AC0GONE", "STEUBEN");
                 add(db, "AD0GONE", "STEUBEN");
             }
             t.commit();
         }},
        {"another program's writes",
         [&] {
             add(other, "AE0OTHER", "STEUBEN");
             // The other program's writes delete, add and move rows out of the "ST" counties in
             // one step, since seven STEUBEN rows become ESSEX.
             core::execSql(other, "DELETE FROM log WHERE county = 'WESTCHESTER' AND rowid % 3 = 0");
             core::execSql(other, "UPDATE log SET county = 'ESSEX' WHERE rowid IN (SELECT rowid FROM log WHERE county = 'STEUBEN' LIMIT 7)");
         }},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.write();
        // Changes made by other connections are looked for here. settle then lets the list apply
        // what was found.
        core::TableChanges::checkAllConnections();
        settle();
        // The expected list is queried again after each step, in the list's order with rowid
        // breaking ties. It is compared row by row, not just by count.
        const QStringList expected = queried("SELECT county, call FROM log WHERE county LIKE '%ST%' ORDER BY county, call, rowid");
        EXPECT_EQ(grid()->model()->rowCount(), expected.size());
        EXPECT_FALSE(grid()->model()->canFetchMore({}));
        EXPECT_EQ(listed(), expected);
    }
    core::closeDatabase("another program");
}

// Counts the statements on the program's connection that step over every row of the log
// (a count or a grouping over it), but the read of the log's counts per state and county.
class PassesOverTheLog {
public:
    PassesOverTheLog(const QSqlDatabase& db, int logRows)
        : handle_(*static_cast<sqlite3* const*>(db.driver()->handle().constData())), rows_(logRows) {
        // Passing 1 to sqlite3_stmt_status resets each statement's full-scan count. Statements
        // that were already prepared start from zero, so they do not report steps taken before
        // counting began.
        for (sqlite3_stmt* s = sqlite3_next_stmt(handle_, nullptr); s; s = sqlite3_next_stmt(handle_, s))
            sqlite3_stmt_status(s, SQLITE_STMTSTATUS_FULLSCAN_STEP, 1);
        // The profile trace fires when each statement finishes, with this object passed back as
        // its context.
        sqlite3_trace_v2(handle_, SQLITE_TRACE_PROFILE, &PassesOverTheLog::onEnd, this);
    }
    ~PassesOverTheLog() { sqlite3_trace_v2(handle_, 0, nullptr, nullptr); }
    QStringList passes;

private:
    static int onEnd(unsigned, void* self, void* stmt, void*) {
        auto* me = static_cast<PassesOverTheLog*>(self);
        auto* s = static_cast<sqlite3_stmt*>(stmt);
        const QString sql = QString::fromUtf8(sqlite3_sql(s));
        // A statement counts as a pass over the log when it took at least as many full-scan steps
        // as the log has rows. Reading the count also resets it, so each run of a statement is
        // judged on its own. The counts query is left out, since it is expected once.
        if (sqlite3_stmt_status(s, SQLITE_STMTSTATUS_FULLSCAN_STEP, 1) >= me->rows_ && !sql.startsWith("SELECT \"sigla\",\"county\" FROM"))
            me->passes << sql;
        return 0;
    }
    sqlite3* handle_;
    int rows_;
};

// Another program's commit: the log's counts are read again once, and neither the
// previous-QSOs list nor another list of the log counts over the log itself meanwhile.
TEST_F(PreviousQsosTest, AnotherProgramsWriteHasTheLogPassedOverOnceForEveryList) {
    openLongLog();
    setCurrentCounty("NY", "ESSEX");
    showFor("ST", "");
    core::WindowedView newYork(core::TDm::kLogConn);
    newYork.setSql("select * from log where sigla like ? order by county, call", {"NY"});
    newYork.open();
    QTableView second;
    core::showInGrid(&second, &newYork, {{"CALL", "CALL", 60}, {"COUNTY", "COUNTY", 90}});
    second.show();
    settle();
    // The second list holds New York's ESSEX, STEUBEN and WESTCHESTER QSOs, 300 rows of the long
    // log.
    ASSERT_EQ(newYork.recordCount(), 300);
    const std::shared_ptr<core::TableTally> tally = core::TableTally::of(dm->database(), "LOG");
    ASSERT_TRUE(tally);
    ASSERT_TRUE(tally->ready());
    const QSqlDatabase other = core::openDatabaseFile(folder.file("county.db"), "another program");
    core::execSql(other, "INSERT INTO log (call, sigla, county) VALUES ('W9NEW', 'NY', 'STEUBEN')");
    // The tally's pass count is taken after the insert and before the change is looked for, so
    // only the re-read the change causes is counted.
    const int before = tally->passes();
    {
        PassesOverTheLog counter(dm->database(), 500);
        QCoreApplication::processEvents();  // a later turn, which looks at other connections again
        core::TableChanges::checkAllConnections();
        settle();
        // The counts are read at some point after the change is seen. The loop waits up to about
        // two seconds for that read to end, so its statement runs while the counter is installed.
        for (int i = 0; i < 200 && tally->reading(); ++i) QTest::qWait(10);
        EXPECT_TRUE(counter.passes.isEmpty()) << counter.passes.join('\n').toStdString();
    }
    // One re-read of the counts serves both lists, and each list gains the inserted STEUBEN QSO.
    EXPECT_EQ(tally->passes() - before, 1);
    EXPECT_EQ(grid()->model()->rowCount(), 301);
    EXPECT_EQ(second.model()->rowCount(), 301);
    core::clearGrid(&second);
    core::closeDatabase("another program");
}

// Opening the list while another program holds the database: one busy timeout, then a
// message in words (never the log query) and no window.
TEST_F(PreviousQsosTest, OpeningDuringALockSaysSoInWordsAndWaitsOnce) {
    openStandardLog();
    setCurrentCounty("NY", "ESSEX");
    // A short busy timeout keeps the test fast. Waiting under one and a half timeouts shows the
    // lock was waited on once, not twice.
    constexpr int kTimeoutMs = 600;
    core::execSql(dm->database(), QStringLiteral("PRAGMA busy_timeout = %1").arg(kTimeoutMs));
    {
        const QSqlDatabase other = core::openDatabaseFile(folder.file("county.db"), "other program");
        // The named connection stays open after the handle goes out of scope, so the exclusive
        // lock is held until closeDatabase below.
        core::execSql(other, "BEGIN EXCLUSIVE");
    }
    messages.answer(core::mrOk);
    bool opened = false;
    // The timer would run only inside a window's event loop. It stays false if the window never
    // opens, and it closes the window if it does.
    QTimer::singleShot(0, form.get(), [&] {
        opened = true;
        form->close();
    });
    QElapsedTimer clock;
    clock.start();
    form->showPreviousQsos("", "NY");
    const qint64 waited = clock.elapsed();
    core::closeDatabase("other program");
    EXPECT_FALSE(opened);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.last().text,
              "The database is in use by another program: the previous QSOs were not read. Try again in a moment.");
    EXPECT_LT(waited, kTimeoutMs + kTimeoutMs / 2);
}

}  // namespace
