// A log of 200,000 QSOs: the program starts on it and looks a call up without reading
// the log into memory.
#include "logging_window_fixture.h"

#include "core/database.h"

#include <QLabel>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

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

}  // namespace
