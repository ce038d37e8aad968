/*
 * Tests the county-claiming entry panel of the logging window against a small seeded county
 * database and a known-calls file. The fixture writes Calls.dat, seeds counties in five states,
 * per-state and overall worked totals and two earlier QSOs with K2AA, then opens the panel on its
 * first tab. Helpers type into fields a key at a time through QTest, so the panel's key filters,
 * completion and prefill run as they do for a user. Dialog answers are queued on the scripted
 * messages in the order the boxes appear. Results are read back from the log and county tables.
 */
#include "logging_window_fixture.h"

#include "logbook/previous_qsos_window.h"

#include "countydb/data_module.h"
#include "connection/database.h"
#include "desktop/platform.h"
#include "countydb/startup.h"
#include "logbook/date_field.h"
#include "logbook/logging_window.h"
#include "logbook/state_tabs.h"
#include "support/fixture_db.h"
#include "support/scripted_messages.h"
#include "support/temp_program_folder.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QClipboard>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

using core::mrCancel;
using core::mrNo;
using core::mrOk;
using core::mrYes;

// Fixture that starts every test on the open claiming panel and provides typing, saving and query
// helpers. The helpers find widgets by object name, so renaming a widget breaks the tests that use
// it.
class EntryPanelTest : public logbooktest::LoggingWindowFixture {
protected:
    // Builds the data each test starts from. Calls.dat is written before open() because the window
    // reads the known-calls list when it is shown.
    void SetUp() override {
        QFile calls(folder.file("Calls.dat"));
        ASSERT_TRUE(calls.open(QIODevice::WriteOnly));
        // A "-----" head line, then two calls; lines end in CR LF. Later tests compare the
        // rewritten file byte for byte against this layout.
        calls.write("-----\r\nK2AA\r\nW9ZZ\r\n");
        calls.close();
        open([](testsupport::FixtureDb& f) {
            // The totals here feed the overall part of the state label: ctyW 4 and ctyC 3 over
            // ctyT 12 read as "TOTAL  Worked: 4/12      Confirmed: 3/12". The two K2AA log rows
            // give prefill a choice: 15/01/2020 is later than 01/12/2019, so JOE's QSO is the one
            // used.
            f.info({{"CALL", "I2ABC"}, {"ctyT", 12}, {"ctyW", 4}, {"ctyC", 3}, {"LOTW_VALID", "Y"}})
                .county("AL", "AUTAUGA", {{"state", "ALABAMA"}})
                .county("AL", "BALDWIN", {{"state", "ALABAMA"}})
                .county("IN", "ALLEN", {{"state", "INDIANA"}})
                .county("NY", "ALBANY", {{"state", "NEW YORK"}, {"w", "W"}, {"call", "K2AA"}, {"mode", "CW"}, {"band", "20"}, {"data", "01/02/2020"}})
                .county("NY", "ALLEGANY", {{"state", "NEW YORK"}, {"w", "C"}, {"call", "W2BB"}, {"mode", "SSB"}, {"band", "40"}, {"data", "03/04/2019"}})
                .county("NY", "BRONX", {{"state", "NEW YORK"}, {"w", "C"}, {"call", "N2EQ"}, {"EQSL", "X"}, {"mode", "PSK31"}, {"band", "20"}, {"data", "05/06/2018"}})
                .county("NY", "BROOME", {{"state", "NEW YORK"}, {"w", "C"}, {"call", "N2LW"}, {"LOTW", "X"}, {"mode", "FT8"}, {"band", "30"}, {"data", "07/08/2017"}})
                .county("NY", "CAYUGA", {{"state", "NEW YORK"}})
                .county("MN", "CLAY", {{"state", "MINNESOTA"}})
                .county("TX", "CLAY", {{"state", "TEXAS"}})
                .was("AL", "ALABAMA", 2, {{"x1", 136}, {"y1", 64}})
                .was("IN", "INDIANA", 1, {{"x1", 120}, {"y1", 40}})
                .was("NY", "NEW YORK", 5, {{"W", 4}, {"C", 3}, {"x1", 170}, {"y1", 30}})
                .log({{"call", "K2AA"}, {"data", "01/12/2019"}, {"orai", "10.00"}, {"name", "OLD"}, {"city", "TROY"}, {"mode", "SSB"}, {"band", "40"}, {"rsts", "57"}, {"rstr", "58"}, {"sigla", "NY"}, {"county", "ALBANY"}})
                .log({{"call", "K2AA"}, {"data", "15/01/2020"}, {"orai", "12.34"}, {"name", "JOE"}, {"city", "ALBANY"}, {"mode", "CW"}, {"band", "20"}, {"rsts", "599"}, {"rstr", "579"}, {"sigla", "NY"}, {"county", "ALBANY"}});
        });
        // Opens the claiming panel with AL as the active tab, as the first test checks.
        form->Claimcounty1Click();
    }
    QCheckBox* box(const char* name) { return child<QCheckBox>(name); }
    // Each tab button's object name is "tab_" followed by the tab's name, which is not always the
    // state code; "INO" is the Indiana tab and queries "IN".
    void chooseTab(const char* name) {
        child<QToolButton>(qPrintable(QStringLiteral("tab_") + name))->click();
    }
    // Types the text a key at a time, as a user does, stopping once the name completes.
    void typeCounty(const QString& text) {
        // Clearing first lets every call start from the whole state list rather than narrowing a
        // previous entry.
        QLineEdit* e = edit("Edicty");
        e->clear();
        e->setFocus();
        for (const QChar c : text) {
            QTest::keyClicks(e, QString(c));
            // Stopping as soon as one county is left keeps later characters from typing over the
            // completed name. In NY, "CAY" stops after "C" because CAYUGA is the only NY county
            // starting with C. "ZZ" never narrows to one, so both keys are typed.
            if (dm->Qcty.recordCount() == 1) break;
        }
    }
    void typeCall(const QString& text) {
        // Focus is set first so the keys reach the call field as user typing would and go through
        // its filter.
        edit("Edicall")->setFocus();
        QTest::keyClicks(edit("Edicall"), text);
    }
    // The standard QSO used by the Save tests: an NY county, a call and time 18.05. The date field
    // is left as it stands, which on a fresh panel is today's date.
    void fillQso(const char* county, const char* call) {
        chooseTab("NY");
        typeCounty(county);
        typeCall(call);
        edit("EDutc")->setText("18.05");
    }
    void save() { child<QPushButton>("Speedsave")->click(); }
    // Joins w, call, eqsl, lotw, qsl_fixed and utc with '|' so one string compare checks the whole
    // county row. An untouched CAYUGA reads "*||||N|".
    QString countyRow(const char* county) {
        return core::queryValue(dm->database(),
                                "select w || '|' || call || '|' || eqsl || '|' || lotw || '|' || qsl_fixed || '|' || utc from county "
                                "where sigla='NY' and county=?",
                                {county})
            .toString();
    }
    // Counts the log rows for one call; the Save tests use it to see whether a QSO was written.
    int logRows(const char* call) {
        return core::queryValue(dm->database(), "select count(*) from log where call=?", {call}).toInt();
    }

};

// AL holds two seeded counties, AUTAUGA and BALDWIN. The empty time field shows only its input
// mask.
TEST_F(EntryPanelTest, OpeningTheEntryPanelShowsAlabama) {
    EXPECT_EQ(form->windowTitle(), "Claiming Counties");
    EXPECT_EQ(form->Frame51->activeTabName(), "AL");
    EXPECT_EQ(dm->Qcty.recordCount(), 2);
    EXPECT_EQ(child<QToolButton>("SpeedButton2")->text(), "Map of AL");
    EXPECT_FALSE(form->command("SpeedImport")->isEnabled());
    EXPECT_FALSE(form->command("Speednew")->isEnabled());
    EXPECT_TRUE(edit("Edicty")->hasFocus());
    EXPECT_EQ(edit("EDutc")->displayText(), "__.__");
}

// The NY figures come from its seeded state row (5 counties, W 4, C 3), followed by the overall
// totals from the info row.
TEST_F(EntryPanelTest, TypingNarrowsTheCountiesOfTheState) {
    chooseTab("NY");
    EXPECT_EQ(child<QLabel>("Statelabel")->text(),
              "Worked: 4/5      Confirmed: 3/5      TOTAL  Worked: 4/12      Confirmed: 3/12");
    typeCounty("ALB");
    EXPECT_EQ(edit("Edicty")->text(), "ALBANY");
    // The completed name leaves the cursor after its last letter, at position 6 for ALBANY.
    EXPECT_EQ(edit("Edicty")->cursorPosition(), 6);
    EXPECT_EQ(child<QLabel>("Label2")->text(), "Worked County!");
    EXPECT_TRUE(child<QLabel>("Label2")->isVisible());

    // "AL" matches both ALBANY and ALLEGANY, so no single county is chosen and the status label is
    // hidden.
    typeCounty("AL");
    EXPECT_EQ(dm->Qcty.recordCount(), 2);
    EXPECT_FALSE(child<QLabel>("Label2")->isVisible());

    typeCounty("CAY");
    // After "C" completes CAYUGA, Backspace removes the last character only; the name must not be
    // completed again.
    QTest::keyClick(edit("Edicty"), Qt::Key_Backspace);
    EXPECT_EQ(edit("Edicty")->text(), "CAYUG") << "deleting does not complete the name again";

    beeps = 0;
    typeCounty("ZZ");
    EXPECT_EQ(dm->Qcty.recordCount(), 0);
    EXPECT_TRUE(child<QLabel>("error")->isVisible());
    EXPECT_EQ(child<QLabel>("error")->text(), "Typing error or county not in this State!");
    EXPECT_EQ(beeps, 2);  // one per character that matched nothing

    beeps = 0;
    // A "." matches nothing and shows the error, but gives no beep.
    typeCounty(".");
    EXPECT_TRUE(child<QLabel>("error")->isVisible());
    EXPECT_EQ(beeps, 0);

    // Quote characters in the typed text must only fail to match. They must not break the query or
    // change data.
    for (const char* quote : {"\"", "'", "A'B\"C"}) {
        typeCounty(quote);
        EXPECT_EQ(dm->Qcty.recordCount(), 0) << quote;
    }
    // The county table still holds the ten seeded rows after the quoted filters.
    EXPECT_EQ(core::queryValue(dm->database(), "select count(*) from county").toInt(), 10);
}

// Each state tab runs its query with the state as a bound value. The all-states tab loads every
// county once and does not load again when the page is revisited without a change.
TEST_F(EntryPanelTest, TabsQueryTheirStateAndTheAllStatesTabOnce) {
    chooseTab("INO");
    EXPECT_EQ(dm->Qcty.sqlValues(), QVariantList({"IN"}));
    EXPECT_EQ(dm->Qcty.recordCount(), 1);
    EXPECT_EQ(child<QToolButton>("SpeedButton2")->text(), "Map of IN");
    // Choosing the INO tab also checks its button in the tab group.
    EXPECT_TRUE(form->Frame51->tabs()->button(14)->isChecked());

    chooseTab("AK");
    EXPECT_FALSE(child<QToolButton>("SpeedButton7")->isHidden());
    // The all-states tab hides SpeedButton7 and lists all ten counties. The label shows only the
    // overall totals because there is no single state.
    chooseTab("states");
    EXPECT_TRUE(child<QToolButton>("SpeedButton7")->isHidden());
    EXPECT_EQ(dm->Qcty.recordCount(), 10);
    EXPECT_EQ(child<QLabel>("Statelabel")->text(), "TOTAL  Worked: 4/12      Confirmed: 3/12");
    // Model resets of the county query stand for each time it is run again.
    QSignalSpy resets(&dm->Qcty, &QAbstractItemModel::modelReset);
    // A call typed before a tab change is cleared by the change, as checked below.
    edit("Edicall")->setText("X");
    chooseTab("NY");
    chooseTab("states");
    const int afterSecondLoad = resets.count();
    // Calling the page-change handler again on the loaded all-states page must run no query, so
    // the reset count stays the same.
    form->framePageChange(form->Frame51);  // already loaded: nothing is run again
    EXPECT_EQ(resets.count(), afterSecondLoad);
    EXPECT_TRUE(edit("Edicall")->text().isEmpty());
    EXPECT_TRUE(edit("Edicty")->hasFocus());
}

// A grid click on the all-states tab moves to the county's own tab, narrows the query to that
// county and puts the focus in the call field.
TEST_F(EntryPanelTest, GridClickOnAllStatesPicksTheCountyAndItsTab) {
    chooseTab("states");
    typeCounty("CLA");
    // "CLA" leaves the two CLAY counties, MN and TX.
    ASSERT_EQ(dm->Qcty.recordCount(), 2);
    form->Frame451DBGrid1CellClick(1);  // TX CLAY: rows come by state, then county
    EXPECT_EQ(form->Frame51->activeTabName(), "TX");
    EXPECT_EQ(edit("Edicty")->text(), "CLAY");
    EXPECT_EQ(dm->Qcty.recordCount(), 1);
    EXPECT_EQ(dm->Qcty.text("sigla"), "TX");
    EXPECT_EQ(child<QLabel>("Label2")->text(), "New County!");
    EXPECT_TRUE(edit("Edicall")->hasFocus());

    chooseTab("states");
    typeCounty("ALL");
    // Row 0 of "ALL" on all states is ALLEN, because IN sorts before NY, so the Indiana tab opens.
    form->Frame451DBGrid1CellClick(0);
    EXPECT_EQ(form->Frame51->activeTabName(), "INO");
}

// A known call can only be typed after a county is chosen. Once one is, the call fills the QSO
// fields from its most recent QSO.
TEST_F(EntryPanelTest, KnownCallFillsTheFieldsFromItsLatestQso) {
    // Answers the box that refuses a call typed before any county.
    messages.answer(mrOk);
    typeCall("K");
    EXPECT_EQ(messages.last().text, "You need to enter first the county !");
    EXPECT_TRUE(edit("Edicall")->text().isEmpty());
    messages.clear();

    chooseTab("NY");
    typeCounty("CAY");
    typeCall("K2AA");
    EXPECT_EQ(edit("Ediname")->text(), "JOE");
    EXPECT_EQ(edit("edicity")->text(), "ALBANY");
    // 15/01/2020 wins over 01/12/2019 by real date, not by string order.
    EXPECT_EQ(child<logbook::DateField>("eddata")->date(), QDate(2020, 1, 15));
    EXPECT_EQ(edit("EDutc")->text(), "12.34");
    EXPECT_EQ(child<QComboBox>("ComboM1")->currentText(), "CW");
    EXPECT_EQ(child<QComboBox>("ComboB1")->currentText(), "20");
    EXPECT_EQ(edit("Edirsts")->text(), "599");
    EXPECT_EQ(edit("edirstr")->text(), "579");
    // A known call shows Panel3 in place of Panel2; a call that is no longer known swaps them
    // back.
    EXPECT_TRUE(child<QWidget>("Panel3")->isVisible());
    EXPECT_FALSE(child<QWidget>("Panel2")->isVisible());

    // Removing a character makes the call K2A, which is unknown, so the filled fields are emptied
    // while the chosen county stays.
    QTest::keyClick(edit("Edicall"), Qt::Key_Backspace);
    EXPECT_TRUE(edit("Ediname")->text().isEmpty());
    EXPECT_TRUE(edit("edicity")->text().isEmpty());
    EXPECT_TRUE(child<QWidget>("Panel2")->isVisible());
    EXPECT_EQ(edit("Edicty")->text(), "CAYUGA");
}

// A known call fills the fields from its QSO; once the typed call is another, the fields
// the fill changed hold again what the user had there.
TEST_F(EntryPanelTest, FieldsFilledByAKnownCallGoBackWhenTheCallChanges) {
    // K3UB's QSO has no state or county, so it counts only as a call with earlier data.
    core::execSql(dm->database(),
                  "INSERT INTO log (call, data, orai, name, city, mode, band, rsts, rstr) "
                  "VALUES ('K3UB', '15/11/2018', '21.02', 'JIM', 'DOVER', 'SSB', '80', '59', '59')");
    chooseTab("NY");
    typeCounty("CAY");
    // The user's own values, set before any call is typed, which the panel must give back.
    child<logbook::DateField>("eddata")->setDate(QDate(2026, 12, 13));
    edit("EDutc")->setText("08.30");
    auto* mode = child<QComboBox>("ComboM1");
    mode->setCurrentIndex(mode->findText("PSK31"));
    // setCurrentIndex does not emit activated, so the signal is sent by hand to make the panel
    // react as to a user's choice. This sets the reports to 599.
    emit mode->activated(mode->currentIndex());
    child<QComboBox>("ComboB1")->setCurrentIndex(child<QComboBox>("ComboB1")->findText("40"));
    // All eight restorable fields are joined with '|' so a single compare checks them together.
    const auto fields = [this] {
        return QStringList{child<logbook::DateField>("eddata")->text(), edit("EDutc")->text(), edit("Ediname")->text(),
                           edit("edicity")->text(), child<QComboBox>("ComboM1")->currentText(),
                           child<QComboBox>("ComboB1")->currentText(), edit("Edirsts")->text(), edit("edirstr")->text()}
            .join('|');
    };
    // Name and city are empty because the user typed none.
    const QString mine = "13/12/2026|08.30|||PSK31|40|599|599";
    ASSERT_EQ(fields(), mine);

    typeCall("K3UB");
    EXPECT_EQ(fields(), "15/11/2018|21.02|JIM|DOVER|SSB|80|59|59");
    // The added "Q" makes K3UBQ, which is not known, so the user's values return.
    typeCall("Q");
    EXPECT_EQ(fields(), mine) << "K3UBQ is a new call";
    // Backspace makes K3UB again, and its QSO fills the fields once more.
    QTest::keyClick(edit("Edicall"), Qt::Key_Backspace);
    EXPECT_EQ(fields(), "15/11/2018|21.02|JIM|DOVER|SSB|80|59|59");
    QTest::keyClick(edit("Edicall"), Qt::Key_Backspace);
    EXPECT_EQ(fields(), mine) << "K3U matches no call";

    // Another known call: the fields go back first, then that call's QSO fills them.
    edit("Edicall")->clear();
    typeCall("K3UB");
    // Selecting the whole call makes the next typing replace it, switching from one known call
    // straight to another.
    edit("Edicall")->selectAll();
    typeCall("K2AA");
    EXPECT_EQ(fields(), "15/01/2020|12.34|JOE|ALBANY|CW|20|599|579");
    edit("Edicall")->selectAll();
    typeCall("N0NEW");
    EXPECT_EQ(fields(), mine);

    // The saved row must carry the user's restored values, not those of either known call filled
    // earlier.
    edit("Ediname")->setText("ANN");
    messages.answer(mrYes);
    save();
    EXPECT_EQ(core::queryValue(dm->database(), "select data||'|'||orai||'|'||mode||'|'||band||'|'||rsts||'|'||rstr from log where call='N0NEW'")
                  .toString(),
              "13/12/2026|08.30|PSK31|40|599|599");
}

// Prefill takes the most recent QSO with a real date, passing over empty and impossible dates.
TEST_F(EntryPanelTest, PrefillPassesOverQsosWithoutAGoodDate) {
    const auto qso = [this](const char* call, const char* data, const char* orai, const char* name) {
        core::execSql(dm->database(), "INSERT INTO log (call, data, orai, name, mode, band) VALUES (?, ?, ?, ?, 'CW', '20')",
                      {call, data, orai, name});
    };
    // Neither "" nor "31/02/2020" is a real date, so CID's 02/03/2018 is the latest usable QSO
    // even though it was inserted last.
    qso("W5BAD", "", "10.00", "ANN");
    qso("W5BAD", "31/02/2020", "11.00", "BOB");
    qso("W5BAD", "02/03/2018", "08.00", "CID");
    // W5NIL's only QSO has no date. Its name and time still fill, while the date field keeps what
    // it showed.
    qso("W5NIL", "", "12.00", "DAN");
    chooseTab("NY");
    typeCounty("CAY");
    child<logbook::DateField>("eddata")->setDate(QDate(2026, 1, 1));
    typeCall("W5BAD");
    EXPECT_EQ(edit("Ediname")->text(), "CID") << "the latest QSO with a real date";
    EXPECT_EQ(child<logbook::DateField>("eddata")->date(), QDate(2018, 3, 2));
    edit("Edicall")->clear();
    child<logbook::DateField>("eddata")->setDate(QDate(2026, 1, 1));
    typeCall("W5NIL");
    EXPECT_EQ(edit("Ediname")->text(), "DAN");
    EXPECT_EQ(edit("EDutc")->text(), "12.00");
    EXPECT_EQ(child<logbook::DateField>("eddata")->date(), QDate(2026, 1, 1)) << "no date to take";
    // Passing over bad dates shows no message.
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(EntryPanelTest, KeyFiltersAndModeReports) {
    chooseTab("NY");
    typeCounty("CAY");
    beeps = 0;
    // Letters are upper-cased and "/" is kept, while ";" and the space are refused with a beep
    // each.
    typeCall("k1;a b/");
    // An accented letter sent as a raw key event is refused too, giving the third beep.
    QKeyEvent accented(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("\xc3\xa9"));
    QApplication::sendEvent(edit("Edicall"), &accented);
    EXPECT_EQ(edit("Edicall")->text(), "K1AB/");
    EXPECT_EQ(beeps, 3);

    edit("Edirsts")->clear();
    // A "0" is refused in a report, so "5079" becomes "579".
    QTest::keyClicks(edit("Edirsts"), "5079");
    EXPECT_EQ(edit("Edirsts")->text(), "579");
    QTest::keyClicks(edit("Edirsts"), "9");
    EXPECT_EQ(edit("Edirsts")->text(), "579") << "three characters at most";

    auto* mode = child<QComboBox>("ComboM1");
    // Choosing a mode sets the default reports. Index 2 gives 599 in both fields and index 1 gives
    // 59.
    mode->setCurrentIndex(2);
    emit mode->activated(2);
    EXPECT_EQ(edit("edirstr")->text(), "599");
    EXPECT_EQ(edit("Edirsts")->text(), "599");
    mode->setCurrentIndex(1);
    emit mode->activated(1);
    EXPECT_EQ(edit("Edirsts")->text(), "59");

    edit("edirstr")->setFocus();
    // Return in the received report moves the focus back to the county field for the next QSO.
    QTest::keyClick(edit("edirstr"), Qt::Key_Return);
    EXPECT_TRUE(edit("Edicty")->hasFocus());
}

// Letters typed into a drop-down list make one prefix, matched from the start of an item.
TEST_F(EntryPanelTest, TypingInModeAndBandSelectsByPrefix) {
    chooseTab("NY");
    typeCounty("CAY");
    // One typing case: the combo, the item it shows first, the keys typed and the item expected
    // afterwards.
    struct Case {
        const char* box;
        const char* shown;
        const char* typed;
        const char* selected;
    };
    // Matching ignores case and keeps the longest prefix that still matches. "psk6" picks PSK63,
    // and "SSBX" stays on SSB because no item starts with SSBX.
    const Case cases[] = {
        {"ComboM1", "CW", "SSB", "SSB"},       {"ComboM1", "RTTY", "SSB", "SSB"},  {"ComboM1", "PSK31", "SSB", "SSB"},
        {"ComboM1", "SSB/M", "SSB", "SSB"},    {"ComboM1", "CW", "SSB/", "SSB/M"}, {"ComboM1", "SSB", "ps", "PSK31"},
        {"ComboM1", "CW", "psk6", "PSK63"},    {"ComboM1", "CW", "SSBX", "SSB"},   {"ComboM1", "SSB", "x", "SSB"},
        {"ComboB1", "20", "160", "160"},       {"ComboB1", "160", "15", "15"},     {"ComboB1", "40", "2", "20"},
    };
    // The application's interval is saved so every path through the typing helper puts it back.
    const int interval = QApplication::keyboardInputInterval();
    // Typed at once: a pause of a minute is never reached.
    const auto type = [interval](QComboBox* box, const char* text) {
        QApplication::setKeyboardInputInterval(0);  // the first key starts a new prefix
        QTest::keyClick(box, text[0]);
        QApplication::setKeyboardInputInterval(60000);
        QTest::keyClicks(box, text + 1);
        QApplication::setKeyboardInputInterval(interval);
    };
    for (const Case& c : cases) {
        auto* box = child<QComboBox>(c.box);
        box->setCurrentIndex(box->findText(c.shown));
        type(box, c.typed);
        EXPECT_EQ(box->currentText(), c.selected) << c.box << " showing " << c.shown << ", typed " << c.typed;
    }
    auto* mode = child<QComboBox>("ComboM1");
    // A mode picked by typing sets the reports as a chosen mode does, so rstr becomes 599 for CW.
    type(mode, "cw");
    EXPECT_EQ(edit("edirstr")->text(), "599") << "a choice by typing is the user's choice";
    // With a zero interval every key starts a new prefix: "p" picks PSK31, then "s" picks SSB,
    // which sets rstr to 59.
    QApplication::setKeyboardInputInterval(0);
    QTest::keyClicks(mode, "ps");
    QApplication::setKeyboardInputInterval(interval);
    EXPECT_EQ(mode->currentText(), "SSB") << "after a pause a key starts a new prefix";
    EXPECT_EQ(edit("edirstr")->text(), "59");
}

// Pasted text keeps each field's rules as typed text does, and Save stores it so.
TEST_F(EntryPanelTest, PastedTextKeepsTheFieldsRulesUpToTheLog) {
    // Each triple gives the field, the pasted text and the text the field must keep. The call
    // drops "-" and stops at 12 characters ("K1ABCDEFGHIJ"), the name at 12, the city at 20 and
    // the reports at 3. Zeros are dropped from "0 4 8 9", and the line break after "cayuga" goes.
    chooseTab("NY");
    pasteEach({
        {"Edicty", "cayuga\r\n", "CAYUGA"},
        {"Edicall", "k1abc-defghijklmnop", "K1ABCDEFGHIJ"},
        {"Ediname", "john jacob jingleheimer", "JOHN JACOB J"},
        {"edicity", "san francisco bay area, ca", "SAN FRANCISCO BAY AR"},
        {"Edirsts", "5-7-9-9", "579"},
        {"edirstr", "0 4 8 9", "489"},
    });
    ASSERT_EQ(dm->Qcty.recordCount(), 1);
    edit("EDutc")->setText("18.05");
    messages.answer(mrYes);
    save();
    EXPECT_EQ(core::queryValue(dm->database(), "select county||'|'||call||'|'||name||'|'||city||'|'||rsts||'|'||rstr from log where sigla='NY' and county='CAYUGA'")
                  .toString(),
              "CAYUGA|K1ABCDEFGHIJ|JOHN JACOB J|SAN FRANCISCO BAY AR|579|489");
    // The first QSO marks CAYUGA worked with the call and time, and qsl_fixed stays N.
    EXPECT_EQ(countyRow("CAYUGA"), "W|K1ABCDEFGHIJ|||N|18.05");
}

// The date as typed: by Tab or a click on a part, with or without slashes, over today's
// date or a call's pre-filled one; a date that cannot exist is refused, never changed.
struct DateTyping {
    const char* start;  // the date shown first; "" for the pre-fill of K2AA's last QSO (15/01/2020)
    int clicked;        // the part clicked (0 day, 1 month, 2 year), -1 entered by Tab, -2 by Shift+Tab
    const char* keys;
    const char* saved;  // the date Save writes; "" when Save refuses it
};

// Each case is checked by saving: a valid date must reach the log exactly, and an impossible one
// must be refused with the field left as typed.
TEST_F(EntryPanelTest, TheDateIsSavedAsTyped) {
    // Typing into a clicked part changes only that part. {"", 1, "11"} turns the prefilled
    // 15/01/2020 into 15/11/2020, one digit "3" in the day gives 03/12/2026, and a two-digit year
    // or day 31 in February is refused.
    const std::vector<DateTyping> cases = {
        {"13/12/2026", -1, "05/11/2026", "05/11/2026"},
        {"13/12/2026", -1, "05112026", "05/11/2026"},
        {"13/12/2026", -1, "5/11/2026", "05/11/2026"},
        {"13/12/2026", -1, "5/1/2026", "05/01/2026"},
        {"13/12/2026", -1, "5.1.2026", "05/01/2026"},
        {"13/12/2026", -2, "05/11/2026", "05/11/2026"},
        {"12/12/2026", 0, "25", "25/12/2026"},
        {"12/12/2026", 0, "3", "03/12/2026"},
        {"12/12/2026", 1, "03", "12/03/2026"},
        {"12/12/2026", 1, "3/2025", "12/03/2025"},
        {"12/12/2026", 2, "2019", "12/12/2019"},
        {"", -1, "05/11/2026", "05/11/2026"},
        {"", 0, "05", "05/01/2020"},
        {"", 1, "11", "15/11/2020"},
        {"", 2, "2026", "15/01/2026"},
        {"13/12/2026", -1, "31/02/2026", ""},
        {"13/12/2026", -1, "12/13/2026", ""},
        {"28/02/2026", 0, "31", ""},
        {"13/12/2026", 1, "02", "13/02/2026"},
        {"13/12/2026", -1, "00/12/2026", ""},
        {"13/12/2026", -1, "05/11/26", ""},
    };
    auto* date = child<logbook::DateField>("eddata");
    // Where a part of the date stands on the screen.
    const auto partAt = [date](int part) {
        // Cursor positions 1, 4 and 8 fall inside the day, month and year of "dd/MM/yyyy". The
        // centre of the cursor rectangle there gives the point to click.
        date->setCursorPosition(QList<int>{1, 4, 8}[part]);
        return date->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    };
    for (const DateTyping& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " part " + std::to_string(c.clicked) + " keys " + c.keys);
        // CAYUGA is reset to unworked and its log rows removed, so every case saves as a first
        // QSO. Only the final question is asked, or the refusal shown.
        core::execSql(dm->database(), "UPDATE county SET w='*', call='' WHERE sigla='NY' AND county='CAYUGA'");
        core::execSql(dm->database(), "DELETE FROM log WHERE county='CAYUGA'");
        messages.clear();
        const bool prefilled = !*c.start;
        if (!prefilled) date->setDate(QDate::fromString(c.start, "dd/MM/yyyy"));
        // K2AA's prefill replaces the date with 15/01/2020. K9XX is not in the log, so the date
        // set above stays.
        fillQso("CAY", prefilled ? "K2AA" : "K9XX");
        if (prefilled) ASSERT_EQ(date->text(), "15/01/2020");
        if (c.clicked < 0) {
            date->setFocus(c.clicked == -1 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        } else {
            const QPoint at = partAt(c.clicked);
            // The focus is moved away first, so the mouse click is what brings the focus into the
            // date field.
            edit("EDutc")->setFocus();
            QTest::mouseClick(date, Qt::LeftButton, {}, at);
        }
        ASSERT_TRUE(date->hasFocus());
        QTest::keyClicks(date, c.keys);
        const QString shown = date->text();
        // Yes answers the final question of a valid date; Ok closes the refusal.
        messages.answer(*c.saved ? mrYes : mrOk);
        save();
        if (*c.saved) {
            EXPECT_TRUE(messages.last().text.startsWith("You are going to store")) << messages.last().text.toStdString();
            EXPECT_EQ(core::queryValue(dm->database(), "select data from log where county='CAYUGA'").toString(), c.saved);
        } else {
            EXPECT_EQ(messages.last().text, "You need to enter a valid date!");
            EXPECT_EQ(date->text(), shown) << "the date stays as typed";
            EXPECT_TRUE(date->hasFocus());
            EXPECT_EQ(core::queryValue(dm->database(), "select count(*) from log where county='CAYUGA'").toInt(), 0);
        }
    }
}

// Up and Down step the part under the cursor, and a stepped day carries into the month and year.
TEST_F(EntryPanelTest, DateKeysStepClearAndRefuse) {
    auto* date = child<logbook::DateField>("eddata");
    date->setDate(QDate(2026, 12, 31));
    date->setFocus(Qt::TabFocusReason);
    // Stepping the day past 31/12/2026 carries to 01/01/2027.
    QTest::keyClick(date, Qt::Key_Up);
    EXPECT_EQ(date->date(), QDate(2027, 1, 1)) << "Up steps the day";
    QTest::keyClick(date, Qt::Key_Right);
    // Down on the month of January 2027 gives 01/12/2026.
    QTest::keyClick(date, Qt::Key_Down);
    EXPECT_EQ(date->date(), QDate(2026, 12, 1)) << "Down steps the month";
    beeps = 0;
    QTest::keyClicks(date, "x");
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(date->text(), "01/12/2026");
    // Backspace empties the month part, and a date with an empty part is not valid.
    QTest::keyClick(date, Qt::Key_Backspace);
    EXPECT_EQ(date->text(), "01/__/2026");
    EXPECT_FALSE(date->date().isValid());
    QTest::keyClicks(date, "7");
    EXPECT_EQ(date->date(), QDate(2026, 7, 1));
    QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(date->selectedText(), "01/07/2026");
    QTest::keyClicks(date, "24122025");
    EXPECT_EQ(date->date(), QDate(2025, 12, 24)) << "typing over the whole date starts at the day";

    // The focus given back as a warning closes: typing starts at the day again.
    QTest::keyClick(date, Qt::Key_Right);
    QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(date, &back);
    QTest::keyClicks(date, "05112026");
    EXPECT_EQ(date->date(), QDate(2026, 11, 5));

    // A pasted date goes in as typed, over the whole date.
    QGuiApplication::clipboard()->setText(" 3/4/2024 ");
    QTest::keyClick(date, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(date->date(), QDate(2024, 4, 3));
}

// Save checks in a fixed order: one county left, then a callsign, then the time. Each failure
// shows its message and writes nothing.
TEST_F(EntryPanelTest, SaveChecksTheFieldsFirst) {
    chooseTab("NY");
    // "AL" in NY leaves ALBANY and ALLEGANY, so no single county is chosen.
    typeCounty("AL");
    messages.answer(mrOk);
    save();
    EXPECT_EQ(messages.last().text, "You need to continue County selection, till you will have only a county in the grid!");

    typeCounty("CAY");
    messages.answer(mrOk);
    save();
    EXPECT_EQ(messages.last().text, "You need to enter a valid callsign!");

    typeCall("K9XX");
    struct TimeCase {
        const char* typed;
        const char* message;
    };
    // Empty text and "123" fail the hh.mm format. "2512" has hour 25 and "1261" has minute 61.
    for (const TimeCase& c : std::vector<TimeCase>{{"", "Invalid input value: time format hh.mm!"},
                                                   {"123", "Invalid input value: time format hh.mm!"},
                                                   {"2512", "25.12 is not a valid time!"},
                                                   {"1261", "12.61 is not a valid time!"}}) {
        edit("EDutc")->clear();
        QTest::keyClicks(edit("EDutc"), c.typed);
        messages.answer(mrOk);
        save();
        EXPECT_EQ(messages.last().text, c.message) << c.typed;
        EXPECT_TRUE(edit("EDutc")->hasFocus());
    }
    EXPECT_EQ(logRows("K9XX"), 0);
}

// One Save case. The decision box comes from the county's seeded status and the ticked
// confirmation box, and the final question follows only when the QSO is to be stored.
struct SaveCase {
    const char* county;
    const char* ticked;     // "", "paper", "eqsl", "lotw"
    const char* question;   // the decision's box, "" when none
    int questionDefault;    // core::TMsgDlgBtn, -1 when nothing is asked
    int answer;             // to the decision's box
    bool stored;            // the final question is asked and answered Yes
    const char* row;        // county row afterwards: w|call|eqsl|lotw|qsl_fixed|utc
};

TEST_F(EntryPanelTest, SaveDecidesByTheCountyStatusAndTheBoxes) {
    // The expected texts are built from each county's seeded call, mode, band with "M" and date,
    // with "\r" between parts.
    const char* allegany = "ALLEGANY County has been already confirmed by paper QSL\rby W2BB on SSB, 40M, 03/04/2019\r";
    const char* bronx = "BRONX County has been already confirmed by eQSL\rby N2EQ on PSK31, 20M, 05/06/2018\r";
    const char* broome = "BROOME County has been already confirmed by LOTW\rby N2LW on FT8, 30M, 07/08/2017\r";
    // A worked county logged again asks with default Yes. A confirmed one tells with Ok and stores
    // nothing, unless paper is ticked, where it asks with default No. Ticking eQSL on worked
    // ALBANY stores without asking and gives "C|K9XX|X||N|18.05".
    const std::vector<SaveCase> cases = {
        {"CAYUGA", "", "", -1, 0, true, "W|K9XX|||N|18.05"},
        {"CAYUGA", "paper", "", -1, 0, true, "C|K9XX|||S|18.05"},
        {"ALBANY", "", "ALBANY County has been already Worked!\rDo You like to log any way?", core::mbYes, mrYes, true, "W|K9XX|||N|18.05"},
        {"ALBANY", "", "ALBANY County has been already Worked!\rDo You like to log any way?", core::mbYes, mrNo, false, "W|K2AA|||N|"},
        {"ALBANY", "eqsl", "", -1, 0, true, "C|K9XX|X||N|18.05"},
        {"ALBANY", "lotw", "", -1, 0, true, "C|K9XX||X|N|18.05"},
        {"ALLEGANY", "", allegany, core::mbOK, mrOk, false, "C|W2BB|||N|"},
        {"ALLEGANY", "paper", "", core::mbNo, mrNo, false, "C|W2BB|||N|"},
        {"BRONX", "", bronx, core::mbOK, mrOk, false, "C|N2EQ|X||N|"},
        {"BRONX", "paper", "", core::mbNo, mrYes, true, "C|K9XX|||S|18.05"},
        {"BROOME", "", broome, core::mbOK, mrOk, false, "C|N2LW||X|N|"},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(std::string(c.county) + " " + c.ticked);
        // Puts ALBANY's call back, and 560 resets every NY status, so each case starts from the
        // same rows whatever the previous case stored.
        core::execSql(dm->database(), "UPDATE county SET call=?, utc='', qsl_fixed='N' WHERE sigla='NY' AND county='ALBANY'", {"K2AA"});
        // ALBANY becomes worked, CAYUGA '*' and the rest C, with BRONX's eqsl and BROOME's lotw
        // marked. utc is cleared so a stored QSO is the only way it reads 18.05.
        core::execSql(dm->database(), "UPDATE county SET w=CASE county WHEN 'ALBANY' THEN 'W' WHEN 'CAYUGA' THEN '*' ELSE 'C' END,"
                                      " eqsl=CASE county WHEN 'BRONX' THEN 'X' ELSE '' END, lotw=CASE county WHEN 'BROOME' THEN 'X' ELSE '' END,"
                                      " call=CASE county WHEN 'ALLEGANY' THEN 'W2BB' WHEN 'BRONX' THEN 'N2EQ' WHEN 'BROOME' THEN 'N2LW' WHEN 'ALBANY' THEN 'K2AA' ELSE '' END,"
                                      " utc='', qsl_fixed='N' WHERE sigla='NY'");
        core::execSql(dm->database(), "DELETE FROM log WHERE call='K9XX'");
        messages.clear();
        fillQso(c.county, "K9XX");
        if (QString(c.ticked) == "paper") box("CheckConf")->click();
        if (QString(c.ticked) == "eqsl") box("checkEqsl")->click();
        if (QString(c.ticked) == "lotw") box("CheckLOTW")->click();
        const bool asks = c.questionDefault >= 0;
        // Answers are queued in the order the boxes appear: the decision first, then the final
        // question.
        if (asks) messages.answer(c.answer);
        if (c.stored) messages.answer(mrYes);
        save();
        // Exactly the decision box, the final question, or both must be shown, and nothing else.
        ASSERT_EQ(messages.shown().size(), (asks ? 1u : 0u) + (c.stored ? 1u : 0u));
        if (asks) {
            const core::MessageRequest& q = messages.shown()[0];
            if (*c.question) EXPECT_EQ(q.text, c.question);
            EXPECT_EQ(q.defaultButton, c.questionDefault);
        }
        if (c.stored) {
            // The final question defaults to Cancel, so a plain Return stores nothing.
            EXPECT_EQ(messages.last().defaultButton, core::mbCancel);
            EXPECT_TRUE(messages.last().text.endsWith("Is that OK?"));
        }
        EXPECT_EQ(countyRow(c.county), c.row);
        EXPECT_EQ(logRows("K9XX"), c.stored ? 1 : 0);
    }
}

// A stored QSO writes one log row, marks the county, adds the call to the known calls and clears
// the county field for the next entry.
TEST_F(EntryPanelTest, StoredQsoWritesTheLogRowAndTheKnownCall) {
    fillQso("CAY", "N0NEW");
    edit("Ediname")->setText("ANN");
    messages.answer(mrYes);
    save();
    EXPECT_EQ(messages.last().text, "You are going to store \rN0NEW in CAYUGA County - NEW YORK\r\r- Worked -\r\rIs that OK?");
    EXPECT_EQ(core::queryValue(dm->database(),
                               "select call||'|'||data||'|'||orai||'|'||name||'|'||sigla||'|'||county||'|'||inv||'|'||ric||'|'||adds from log where call='N0NEW'")
                  .toString(),
              "N0NEW|" + QDate::currentDate().toString("dd/MM/yyyy") + "|18.05|ANN|NY|CAYUGA|S|N|S");
    QFile calls(folder.file("Calls.dat"));
    ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
    // The new call is written in sorted place after the "-----" head line.
    EXPECT_EQ(calls.readAll(), QByteArray("-----\r\nK2AA\r\nN0NEW\r\nW9ZZ\r\n"));
    EXPECT_TRUE(edit("Edicty")->text().isEmpty());
    EXPECT_TRUE(form->CallList.contains("N0NEW"));

    // The same QSO again leaves one log row; a second Yes just rewrites the county.
    fillQso("CAY", "N0NEW");
    // The first Yes answers the "already Worked" box that CAYUGA now raises; the second answers
    // the final question.
    messages.answer(mrYes).answer(mrYes);
    save();
    EXPECT_EQ(logRows("N0NEW"), 1);
}

// Cancel at the final question leaves the county row untouched and returns to the call field with
// the call kept.
TEST_F(EntryPanelTest, CancelAtTheFinalQuestionWritesNothing) {
    fillQso("CAY", "N0NEW");
    messages.answer(mrCancel);
    save();
    EXPECT_EQ(logRows("N0NEW"), 0);
    EXPECT_EQ(countyRow("CAYUGA"), "*||||N|");
    EXPECT_EQ(edit("Edicall")->text(), "N0NEW");
    EXPECT_TRUE(edit("Edicall")->hasFocus());
}

TEST_F(EntryPanelTest, CancelAtTheFinalQuestionKeepsThePreviousQsosOfTheCall) {
    // A QSO with another call is present so that a grid reloaded without the K2AA filter would
    // show a different count.
    core::execSql(dm->database(), "INSERT INTO log (call, data, sigla, county) VALUES ('W9ZZ', '02/02/2020', 'NY', 'BRONX')");
    fillQso("CAY", "K2AA");
    auto* grid = child<QTableView>("DBGrid1");
    ASSERT_TRUE(child<QWidget>("Panel3")->isVisible());
    ASSERT_EQ(grid->model()->rowCount(), 2);
    messages.answer(mrCancel);
    QTest::mouseClick(child<QPushButton>("Speedsave"), Qt::LeftButton);
    EXPECT_EQ(messages.last().defaultButton, core::mbCancel);
    EXPECT_TRUE(edit("Edicall")->hasFocus());
    EXPECT_TRUE(child<QWidget>("Panel3")->isVisible());
    EXPECT_FALSE(child<QWidget>("Panel2")->isVisible());
    EXPECT_EQ(grid->model()->rowCount(), 2) << "the grid still lists the QSOs with K2AA";
    // Every row left in the log query must still belong to K2AA.
    for (int r = 0; r < dm->Qlog.recordCount(); ++r) EXPECT_EQ(dm->Qlog.data(dm->Qlog.index(r, dm->Qlog.fieldIndex("call"))).toString(), "K2AA");
}

// Another program changes a county while the grid shows it: once a window of the program
// becomes active again, the grid shows the new call and date, on the row it stood on.
TEST_F(EntryPanelTest, TheCountyGridShowsAnotherProgramsChangeOnceTheWindowIsActiveAgain) {
    chooseTab("NY");
    // The grid of the active NY page shows the county query. Row 0 is ALBANY because rows come in
    // county order.
    QTableView* grid = form->Frame51->activePage()->grid();
    ASSERT_TRUE(dm->Qcty.locate("county", {"BRONX"}));
    const int row = dm->Qcty.recNo();
    const int call = dm->Qcty.fieldIndex("call");
    const int date = dm->Qcty.fieldIndex("data");
    ASSERT_EQ(grid->currentIndex().row(), row);
    ASSERT_EQ(grid->model()->index(0, call).data().toString(), "K2AA");
    {
        // A second connection stands for another program writing the same file. Its scope ends
        // before closeDatabase, so no copy of the connection is still held when it is removed.
        const QSqlDatabase other = core::openDatabaseFile(folder.file("county.db"), "sqlite3 shell");
        core::execSql(other, "UPDATE COUNTY SET call='W2EXT', data='09/09/2021' WHERE sigla='NY' AND county='ALBANY'");
    }
    core::closeDatabase("sqlite3 shell");

    // Another window takes the activation, so making the form active again is a real activation
    // change.
    QWidget elsewhere;
    elsewhere.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // A few event passes let the handlers queued by the activation run.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(grid->model()->index(0, call).data().toString(), "W2EXT");
    EXPECT_EQ(grid->model()->index(0, date).data().toString(), "09/09/2021");
    // The refresh keeps all five NY rows and leaves the current row on BRONX.
    EXPECT_EQ(grid->model()->rowCount(), 5);
    EXPECT_EQ(grid->currentIndex().row(), row);
    EXPECT_EQ(dm->Qcty.text("county"), "BRONX");
}

// A county whose status is neither '*' nor W nor C stores nothing and shows no box, so no answer
// is queued.
TEST_F(EntryPanelTest, ACountyOfNoKnownStatusStoresNothing) {
    for (const char* status : {"", "?"}) {
        SCOPED_TRACE(status);
        core::execSql(dm->database(), "UPDATE county SET w=? WHERE sigla='NY' AND county='CAYUGA'", {status});
        messages.clear();
        fillQso("CAY", "K9XX");
        save();
        EXPECT_TRUE(messages.shown().empty());
        EXPECT_EQ(logRows("K9XX"), 0);
        EXPECT_EQ(countyRow("CAYUGA"), QString(status) + "||||N|");
        EXPECT_TRUE(child<QWidget>("Panel2")->isVisible());
    }
}

TEST_F(EntryPanelTest, KnownCallsKeepTheFirstCallOfAFileWithoutItsHead) {
    QFile calls(folder.file("Calls.dat"));
    ASSERT_TRUE(calls.open(QIODevice::WriteOnly));
    // This file has no "-----" head line and has a lower-case call, out of order.
    calls.write("k2aa\r\nW9ZZ\r\nAB1C\r\n");
    calls.close();
    form->hide();
    form->show();  // the list is read when the window is shown
    // "-----" is added to the list, and k2aa keeps its case but is sorted as K2AA.
    EXPECT_EQ(form->CallList, QStringList({"-----", "AB1C", "k2aa", "W9ZZ"})) << "sorted without regard to case";
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // Hiding and showing left the claiming panel, so it is opened again before typing.
    form->Claimcounty1Click();
    fillQso("CAY", "N0NEW");
    messages.answer(mrYes);
    save();
    ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
    // The rewritten file starts with "-----" and keeps the sorted order, with N0NEW in place.
    EXPECT_EQ(calls.readAll(), QByteArray("-----\r\nAB1C\r\nk2aa\r\nN0NEW\r\nW9ZZ\r\n"));
}

// The same call, date and time logged in MN CLAY and TX CLAY must give two log rows, because the
// state is part of what tells them apart.
TEST_F(EntryPanelTest, TheSameQsoInCountiesOfOneNameInTwoStatesIsLoggedTwice) {
    for (const char* state : {"MN", "TX"}) {
        SCOPED_TRACE(state);
        chooseTab(state);
        typeCounty("CLAY");
        ASSERT_EQ(dm->Qcty.recordCount(), 1);
        typeCall("K9XX");
        edit("EDutc")->setText("18.05");
        messages.answer(mrYes);
        save();
    }
    EXPECT_EQ(core::queryValue(dm->database(), "select group_concat(sigla || county, ',') from log where call='K9XX'").toString(),
              "MNCLAY,TXCLAY");
}

// The log's inv value follows the county's status: worked ALBANY gives N and unworked CAYUGA gives
// S, whatever the label was left showing.
TEST_F(EntryPanelTest, NewCountyFlagComesFromTheCountysStatusNotItsLabel) {
    struct Case {
        const char* county;
        const char* staleLabel;  // what the label was left showing
        const char* inv;
    };
    for (const Case& c : {Case{"ALB", "New County!", "N"}, Case{"CAY", "Worked County!", "S"}}) {
        SCOPED_TRACE(c.county);
        fillQso(c.county, "K9XX");
        child<QLabel>("Label2")->setText(c.staleLabel);
        // ALBANY is already worked, so its "already Worked" box needs a Yes before the final
        // question.
        if (QString(c.county) == "ALB") messages.answer(mrYes);  // log a worked county again
        messages.answer(mrYes);
        save();
        // Ordering by rowid descending reads the row just written.
        EXPECT_EQ(core::queryValue(dm->database(), "select inv from log where call='K9XX' order by rowid desc").toString(), c.inv);
    }
}

// Delete refuses with a single message both when no county is chosen and when the chosen county
// has no QSO to change.
TEST_F(EntryPanelTest, DeleteNeedsOneWorkedCounty) {
    const int rows = logRows("K2AA");
    chooseTab("NY");
    messages.answer(mrOk);
    child<QPushButton>("Speeddel")->click();
    EXPECT_EQ(messages.last().text, "You need to select the county!");
    typeCounty("CAY");
    messages.answer(mrOk);
    child<QPushButton>("Speeddel")->click();
    EXPECT_EQ(messages.last().text, "     No data to modify!     ");
    EXPECT_EQ(messages.shown().size(), 2u) << "no question before either refusal";
    EXPECT_EQ(logRows("K2AA"), rows);
    EXPECT_EQ(countyRow("CAYUGA"), "*||||N|");
}

TEST_F(EntryPanelTest, ConfirmationBoxesExcludeEachOther) {
    // Ticking paper also ticks CheckFix1. Any one of paper, eQSL and LoTW unticks the other two.
    box("CheckConf")->click();
    EXPECT_TRUE(box("CheckFix1")->isChecked());
    box("checkEqsl")->click();
    EXPECT_FALSE(box("CheckConf")->isChecked());
    EXPECT_FALSE(box("CheckFix1")->isChecked());
    box("CheckLOTW")->click();
    EXPECT_FALSE(box("checkEqsl")->isChecked());
    box("CheckConf")->click();
    EXPECT_FALSE(box("CheckLOTW")->isChecked());
    // Switching LoTW off hides and unticks its box.
    box("CheckLOTW")->click();
    // LoTW starts switched on from LOTW_VALID in the info row, so triggering the action switches
    // it off.
    form->findChild<QAction*>("LOTWvalid1")->trigger();
    EXPECT_TRUE(box("CheckLOTW")->isHidden());
    EXPECT_FALSE(box("CheckLOTW")->isChecked());
}

TEST_F(EntryPanelTest, QsosButtonListsThePreviousQsosOfTheCounty) {
    // The previous-QSOs window is given to the form so the button opens this instance.
    logbook::TForm9 previous(form.get());
    form->setPreviousQsosWindow(&previous);
    auto* button = child<QPushButton>("Speedqso1");
    EXPECT_EQ(button->text(), "&QSO's");
    EXPECT_EQ(button->toolTip(), " Previous QSOs with a County ");
    chooseTab("NY");
    typeCounty("ALB");
    QString caption;
    int listed = -1;
    // Queued before the click, the timer runs once events are processed while the window is open.
    // It reads the caption and the listed count, then closes the window.
    QTimer::singleShot(0, &previous, [&] {
        caption = previous.windowTitle();
        listed = dm->Qlog.recordCount();
        previous.close();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(caption, "Previous QSOs with ALBANY County ***  NEW YORK");
    // Both seeded QSOs in ALBANY are listed.
    EXPECT_EQ(listed, 2);
}

}  // namespace
