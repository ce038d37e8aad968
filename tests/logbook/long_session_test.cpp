// A long session on the logging window leaves nothing behind, and a database that
// another program holds refuses a change in words, keeping the fields and the data sets.
#include "logging_window_fixture.h"

#include "connection/database.h"
#include "logbook/state_tabs.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

using core::mrYes;

class LongSessionTest : public logbooktest::LoggingWindowFixture {
protected:
    void SetUp() override {
        open([](testsupport::FixtureDb& f) {
            f.info({{"CALL", "I2ABC"}})
                .county("AL", "AUTAUGA", {{"state", "ALABAMA"}})
                .county("NY", "ALBANY", {{"state", "NEW YORK"}})
                .county("NY", "CAYUGA", {{"state", "NEW YORK"}, {"w", "W"}, {"call", "K2AA"}, {"mode", "CW"}, {"band", "20"},
                                         {"data", "01/02/2020"}, {"utc", "12.00"}})
                .county("TX", "TRAVIS", {{"state", "TEXAS"}})
                .was("AL", "ALABAMA", 1)
                .was("NY", "NEW YORK", 2)
                .was("TX", "TEXAS", 1)
                .log({{"call", "K2AA"}, {"data", "01/02/2020"}, {"orai", "12.00"}, {"band", "20"}, {"mode", "CW"},
                      {"sigla", "NY"}, {"county", "CAYUGA"}, {"ric", "N"}});
        });
        form->Claimcounty1Click();
    }
    // What the event loop does between two actions of a user, deferred deletes included.
    static void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The window's objects by class (selection models among them).
    using Count = std::map<std::string, int>;
    Count count() {
        settle();
        Count c;
        for (const QObject* o : form->findChildren<QObject*>()) ++c[o->metaObject()->className()];
        return c;
    }
    void chooseTab(const char* name) { form->Frame51->tabs()->button(logbook::tabIndexOf(name))->click(); }
    // Types a key at a time until the name completes.
    void typeCounty(const char* text) {
        QLineEdit* e = edit("Edicty");
        e->setFocus();
        e->clear();
        for (const char* c = text; *c; ++c) {
            QTest::keyClick(e, *c);
            if (dm->Qcty.recordCount() == 1) break;
        }
    }
    // A QSO typed into the entry panel, ready for Save.
    void fillQso(const QString& call) {
        chooseTab("NY");
        typeCounty("ALB");
        edit("Edicall")->setFocus();
        edit("Edicall")->clear();
        QTest::keyClicks(edit("Edicall"), call);
        edit("Ediname")->setText("ANN");
        edit("edicity")->setText("TROY");
        edit("EDutc")->setText("18.05");
    }
    void saveAnswered(const QString& call) {
        fillQso(call);
        const bool worked = dm->Qcty.text("w") != "*";
        messages.answer(mrYes);
        if (worked) messages.answer(mrYes);
        child<QPushButton>("Speedsave")->click();
        ASSERT_TRUE(edit("Edicall")->text().isEmpty()) << "not saved: " << call.toStdString();
    }
    std::vector<core::DataSet*> dataSets() {
        return {&dm->info, &dm->cty, &dm->was, &dm->dxc, &dm->award, &dm->log, &dm->Qcty, &dm->Qlog};
    }
};

TEST_F(LongSessionTest, TabSwitchesSavesAndRequeriesLeaveTheWindowAsItWas) {
    const char* tabs[] = {"NY", "AL", "states", "TX"};
    for (int i = 0; i < 8; ++i) chooseTab(tabs[i % 4]);
    const Count afterTabs = count();
    for (int i = 0; i < 200; ++i) chooseTab(tabs[i % 4]);
    EXPECT_EQ(count(), afterTabs) << "after 200 tab switches";
    // A tab chosen again and again keeps the palette it had: the style caches the pictures
    // of a look once, not at every choice.
    logbook::TabStrip* strip = form->Frame51->tabs();
    std::vector<qint64> keys;
    for (int i = 0; i < strip->count(); ++i) keys.push_back(strip->button(i)->palette().cacheKey());
    for (int i = 0; i < 8; ++i) chooseTab(tabs[i % 4]);
    for (int i = 0; i < strip->count(); ++i) EXPECT_EQ(strip->button(i)->palette().cacheKey(), keys[i]) << "tab " << i;

    // A grid has its selection model once it has been given a model: the first Saves
    // give the entry panel's grids theirs.
    fillQso("K2AA");  // a known call: the entry panel's grid lists its QSOs
    for (int i = 0; i < 3; ++i) saveAnswered(QStringLiteral("N0A%1").arg(i));
    const Count afterSaves = count();
    for (int i = 3; i < 100; ++i) saveAnswered(QStringLiteral("N0A%1").arg(i));
    EXPECT_EQ(count(), afterSaves) << "after 100 Saves";
    EXPECT_EQ(core::queryValue(dm->database(), "select count(*) from log where call like 'N0A%'").toInt(), 100);

    // The call's previous QSOs shown in the entry panel's grid, the log read again.
    const auto requery = [this] {
        fillQso("K2AA");
        for (core::DataSet* d : std::initializer_list<core::DataSet*>{&dm->Qcty, &dm->Qlog, &dm->log, &dm->cty}) d->requery();
    };
    for (int i = 0; i < 3; ++i) requery();
    const Count afterRequeries = count();
    for (int i = 0; i < 50; ++i) requery();
    EXPECT_EQ(count(), afterRequeries) << "after 50 re-queries";
}

TEST_F(LongSessionTest, ASaveRefusedByALockHeldElsewhereSaysSoAndKeepsTheFieldsAndDataSets) {
    core::execSql(dm->database(), "PRAGMA busy_timeout = 50");
    fillQso("N0LOCK");
    ASSERT_EQ(dm->Qcty.recordCount(), 1);
    const auto typed = [this] {
        QStringList t;
        for (const char* name : {"Edicty", "Edicall", "Ediname", "edicity", "EDutc"}) t << edit(name)->text();
        return t;
    };
    const QStringList before = typed();
    QSqlDatabase other = core::openDatabaseFile(folder.file("county.db"), "other program");
    core::execSql(other, "BEGIN EXCLUSIVE");
    messages.answer(mrYes).answer(core::mrOk);
    child<QPushButton>("Speedsave")->click();
    EXPECT_EQ(messages.last().text,
              "The database is in use by another program: the QSO was not saved. Try again in a moment.");
    EXPECT_EQ(messages.last().type, core::mtWarning);
    EXPECT_EQ(typed(), before);
    for (core::DataSet* d : dataSets()) EXPECT_TRUE(d->isActive());
    EXPECT_EQ(dm->Qcty.recordCount(), 1);
    EXPECT_EQ(dm->Qcty.text("county"), "ALBANY");
    EXPECT_EQ(dm->Qcty.state(), core::DataSet::State::Browse);

    // Once the other program lets go, Save stores the QSO as typed.
    core::execSql(other, "ROLLBACK");
    other = QSqlDatabase();
    core::closeDatabase("other program");
    messages.answer(mrYes);
    child<QPushButton>("Speedsave")->click();
    EXPECT_TRUE(edit("Edicall")->text().isEmpty());
    EXPECT_EQ(core::queryValue(dm->database(), "select name || '|' || city from log where call='N0LOCK'").toString(), "ANN|TROY");
    EXPECT_EQ(core::queryValue(dm->database(), "select w from county where county='ALBANY'").toString(), "W");
}

TEST_F(LongSessionTest, APassToConfirmedRefusedByALockHeldElsewhereChangesNothing) {
    form->WorkedtoAccredited1Click();
    form->Frame52->tabs()->button(logbook::tabIndexOf("NY"))->click();
    edit("Edicty1")->setText("CAYUGA");
    ASSERT_TRUE(form->LogRowFound);
    core::execSql(dm->database(), "PRAGMA busy_timeout = 50");
    QSqlDatabase other = core::openDatabaseFile(folder.file("county.db"), "other program");
    core::execSql(other, "BEGIN EXCLUSIVE");
    messages.answer(core::mrOk).answer(core::mrOk);
    child<QPushButton>("Speedconf")->click();
    // The status chosen in the list is refused the same way.
    child<QComboBox>("Status")->setCurrentIndex(1);
    form->StatusChange(1);
    core::execSql(other, "ROLLBACK");
    other = QSqlDatabase();
    core::closeDatabase("other program");
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[0].text,
              "The database is in use by another program: the county was not passed to Confirmed. Try again in a moment.");
    EXPECT_EQ(messages.shown()[1].text, "The database is in use by another program: the status was not changed. Try again in a moment.");
    EXPECT_EQ(child<QPushButton>("Speedconf")->text(), "&Pass to Confirmed");
    EXPECT_EQ(child<QComboBox>("Status")->currentIndex(), 0);
    for (core::DataSet* d : dataSets()) EXPECT_TRUE(d->isActive());
    EXPECT_EQ(dm->Qcty.text("w"), "W");
    EXPECT_EQ(core::queryValue(dm->database(), "select w from county where county='CAYUGA'").toString(), "W");
    EXPECT_EQ(core::queryValue(dm->database(), "select ric from log where call='K2AA'").toString(), "N");

    // Pressed again once the database is free, it passes the county.
    child<QPushButton>("Speedconf")->click();
    EXPECT_EQ(core::queryValue(dm->database(), "select w from county where county='CAYUGA'").toString(), "C");
    EXPECT_EQ(child<QPushButton>("Speedconf")->text(), "&Pass to Worked");
}

// Leaving the Modify panel while another program holds the database: the counties are read
// twice on the way out, and only the first read waits the busy timeout; each message is
// in words.
TEST_F(LongSessionTest, LeavingTheModifyPanelDuringALockWaitsOnceAndSaysSoInWords) {
    form->WorkedtoAccredited1Click();
    // A county typed in the panel: leaving it clears the field, which reads the counties too.
    form->findChild<QLineEdit*>("Edicty1")->setText("A");
    constexpr int kTimeoutMs = 600;
    core::execSql(dm->database(), QStringLiteral("PRAGMA busy_timeout = %1").arg(kTimeoutMs));
    {
        const QSqlDatabase other = core::openDatabaseFile(folder.file("county.db"), "other program");
        core::execSql(other, "BEGIN EXCLUSIVE");
    }
    messages.answer(core::mrOk);
    QElapsedTimer clock;
    clock.start();
    form->closeMode();
    const qint64 waited = clock.elapsed();
    core::closeDatabase("other program");
    // One action, one box.
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown().front().text,
              "The database is in use by another program: the counties were not read. Try again in a moment.");
    EXPECT_LT(waited, kTimeoutMs + kTimeoutMs / 2);
}

}  // namespace
