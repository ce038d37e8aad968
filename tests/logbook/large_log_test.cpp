// A log of 200,000 QSOs: the program starts on it and looks a call up without reading
// the log into memory.
#include "logging_window_fixture.h"

#include "connection/database.h"
#include "widgets/grid_columns.h"
#include "logbook/previous_qsos_window.h"

#include <QLabel>
#include <QAction>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTimer>
#include <QTableView>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

constexpr int kQsos = 200000;
// Far below the log's size: what the data sets may hold whatever the log's length.
constexpr int kRowsHeldAtMost = 1000;

class LargeLogTest : public logbooktest::LoggingWindowFixture {
protected:
    void SetUp() override {
        open([](testsupport::FixtureDb& f) {
            f.info({{"CALL", "I2ABC"}})
                .county("NY", "ALBANY", {{"state", "NEW YORK"}})
                .county("NY", "ESSEX", {{"state", "NEW YORK"}})
                .was("NY", "NEW YORK", 2);
            const QSqlDatabase db = f.db();
            core::Transaction t(db);
            QSqlQuery insert(db);
            insert.prepare("INSERT INTO LOG (call, data, orai, mode, band, name, sigla, county, inv, ric, adds)"
                           " VALUES (?, ?, '10.00', 'CW', '20', ?, 'NY', ?, 'N', 'N', 'S')");
            for (int i = 0; i < kQsos; ++i) {
                // Every call four times, but one call logged once, in the middle of the log.
                const bool once = i == kQsos / 2;
                insert.addBindValue(once ? QStringLiteral("W1ONCE") : QStringLiteral("K%1X").arg(i % (kQsos / 4)));
                insert.addBindValue(QStringLiteral("%1/%2/2020").arg(i % 28 + 1, 2, 10, QLatin1Char('0')).arg(i % 12 + 1, 2, 10, QLatin1Char('0')));
                insert.addBindValue(once ? QStringLiteral("ONLY") : QStringLiteral("OP"));
                insert.addBindValue(i % 2 ? QStringLiteral("ALBANY") : QStringLiteral("ESSEX"));
                ASSERT_TRUE(insert.exec());
            }
            t.commit();
        });
    }
    int logRowsHeld() { return dm->log.rowsInMemory() + dm->Qlog.rowsInMemory(); }
};

TEST_F(LargeLogTest, StartsAndFindsACallLoggedOnceWithoutReadingTheLog) {
    EXPECT_LT(logRowsHeld(), kRowsHeldAtMost) << "after start-up";
    form->Claimcounty1Click();
    child<QToolButton>("tab_NY")->click();
    QLineEdit* county = edit("Edicty");
    county->setFocus();
    QTest::keyClicks(county, "S");  // ESSEX alone holds an S
    ASSERT_EQ(county->text(), "ESSEX");

    QLineEdit* call = edit("Edicall");
    call->setFocus();
    QTest::keyClicks(call, "W1ONCE");
    EXPECT_EQ(edit("Ediname")->text(), "ONLY");
    EXPECT_TRUE(child<QWidget>("Panel3")->isVisible());
    EXPECT_EQ(child<QTableView>("DBGrid1")->model()->rowCount(), 1);
    EXPECT_EQ(dm->Qlog.recordCount(), 1);
    EXPECT_LT(logRowsHeld(), kRowsHeldAtMost) << "after a known call";

    QTest::keyClicks(call, "X");  // no longer a known call
    EXPECT_TRUE(edit("Ediname")->text().isEmpty());
    EXPECT_FALSE(child<QWidget>("Panel3")->isVisible());
    EXPECT_LT(logRowsHeld(), kRowsHeldAtMost) << "after an unknown call";
}

// Counts the statements run on a connection while it lives.
class StatementCounter {
public:
    explicit StatementCounter(const QSqlDatabase& db) : handle_(*static_cast<sqlite3* const*>(db.driver()->handle().constData())) {
        sqlite3_trace_v2(handle_, SQLITE_TRACE_STMT, &StatementCounter::onStatement, this);
    }
    ~StatementCounter() { sqlite3_trace_v2(handle_, 0, nullptr, nullptr); }
    int count() const { return count_; }

private:
    static int onStatement(unsigned, void* self, void*, void* text) {
        // A trigger's statements come as comments; only the program's own count, but not
        // the look at other connections' commits that comes once per turn of the event loop.
        const char* sql = static_cast<const char*>(text);
        if (qstrncmp(sql, "--", 2) != 0 && qstrnicmp(sql, "PRAGMA", 6) != 0) ++static_cast<StatementCounter*>(self)->count_;
        return 0;
    }
    sqlite3* handle_;
    int count_ = 0;
};

// The previous-QSOs window for a typed county on the all-states tab: binding and showing
// its grid runs as many statements on a log ten times as long.
class PreviousQsosOnALongLogTest : public logbooktest::LoggingWindowFixture {
protected:
    static void addQsos(const QSqlDatabase& db, int n) {
        core::Transaction t(db);
        QSqlQuery insert(db);
        insert.prepare("INSERT INTO LOG (call, data, orai, mode, band, name, city, sigla, county, inv, ric, adds)"
                       " VALUES (?, '01/02/2020', '10.00', 'CW', '20', 'OP', 'TOWN', ?, ?, 'N', 'N', 'S')");
        static const char* const counties[][2] = {{"NY", "WESTCHESTER"}, {"NY", "STEUBEN"}, {"NY", "ALBANY"}, {"TX", "AUSTIN"}, {"TX", "BEXAR"}};
        for (int i = 0; i < n; ++i) {
            insert.addBindValue(QStringLiteral("K%1X").arg(i % 5000));
            insert.addBindValue(counties[i % 5][0]);
            insert.addBindValue(counties[i % 5][1]);
            if (!insert.exec()) throw std::runtime_error("cannot add a QSO");
        }
        t.commit();
    }
    // A log of n QSOs; the previous-QSOs window is the main window's, and "ST" is typed
    // into the county field on the all-states tab.
    void openWithStTyped(int n) {
        open([n](testsupport::FixtureDb& f) {
            f.info({{"CALL", "I2ABC"}})
                .county("NY", "WESTCHESTER", {{"state", "NEW YORK"}})
                .county("NY", "STEUBEN", {{"state", "NEW YORK"}})
                .county("NY", "ALBANY", {{"state", "NEW YORK"}})
                .was("NY", "NEW YORK", 2);
            addQsos(f.db(), n);
        });
        form->setPreviousQsosWindow(&window);
        form->Claimcounty1Click();
        child<QToolButton>("tab_states")->click();
        QLineEdit* county = edit("Edicty");
        county->setFocus();
        QTest::keyClicks(county, "ST");
        ASSERT_EQ(county->text(), "ST");
    }
    int statementsToShowPreviousQsos() {
        StatementCounter counter(dm->database());
        int shown = -1;
        QTimer::singleShot(0, &window, [&] {
            if (QTest::qWaitForWindowExposed(&window)) QCoreApplication::processEvents();
            shown = counter.count();
            EXPECT_GT(window.findChild<QTableView*>("DBGrid1")->model()->rowCount(), 0);
            window.close();
        });
        child<QAction>("PreviousQSO1")->trigger();
        return shown;
    }

    logbook::TForm9 window;
};

TEST_F(PreviousQsosOnALongLogTest, ShowingTheGridRunsAFewStatementsWhateverTheLogsLength) {
    openWithStTyped(20000);
    const int onShortLog = statementsToShowPreviousQsos();
    addQsos(dm->database(), 180000);
    const int onLongLog = statementsToShowPreviousQsos();
    EXPECT_EQ(onLongLog, onShortLog);
    EXPECT_LE(onLongLog, 12);
    form->setPreviousQsosWindow(nullptr);
}

TEST_F(PreviousQsosOnALongLogTest, TheScrollBarCoversTheListedQsosWhenShown) {
    openWithStTyped(2000);  // 1,200 of them in a county holding "ST"
    // A call the list does not hold leaves the first row current.
    QTimer::singleShot(0, &window, [&] {
        if (QTest::qWaitForWindowExposed(&window)) QCoreApplication::processEvents();
        QTest::keyClicks(window.findChild<QLineEdit*>("Edit1"), "W1ON");
        QCoreApplication::processEvents();
        EXPECT_EQ(dm->Qlog.recNo(), 0);
        window.close();
    });
    child<QAction>("PreviousQSO1")->trigger();
    int knownWhenShown = -1;
    bool moreToFetch = true;
    QString lastShown;
    QTimer::singleShot(0, &window, [&] {
        if (QTest::qWaitForWindowExposed(&window)) QCoreApplication::processEvents();
        auto* grid = window.findChild<QTableView*>("DBGrid1");
        knownWhenShown = grid->model()->rowCount();
        moreToFetch = grid->model()->canFetchMore({});
        const int dataColumn = dm->Qlog.fieldIndex("data");
        EXPECT_GE(grid->columnWidth(dataColumn), core::contentsWidth(grid, dataColumn)) << "the dates fit";
        grid->scrollToBottom();
        QCoreApplication::processEvents();
        const int rows = grid->model()->rowCount();
        lastShown = grid->model()->index(rows - 1, dm->Qlog.fieldIndex("county")).data().toString() + ' ' +
                    grid->model()->index(rows - 1, dm->Qlog.fieldIndex("call")).data().toString();
        EXPECT_EQ(rows, 1200);
        EXPECT_LT(dm->log.rowsInMemory() + dm->Qlog.rowsInMemory(), kRowsHeldAtMost) << "only the rows shown are read";
        window.close();
    });
    child<QAction>("PreviousQSO1")->trigger();
    EXPECT_EQ(knownWhenShown, 1200) << "the list is counted to show it";
    EXPECT_FALSE(moreToFetch);
    EXPECT_EQ(lastShown, "WESTCHESTER K995X");
    form->setPreviousQsosWindow(nullptr);
}

}  // namespace
