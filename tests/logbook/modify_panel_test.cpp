/*
 * Tests the logging window's panel for modifying QSOs and passing counties between worked and
 * confirmed. The panel is driven by widget object names, as a user would drive it, and the results
 * are read back from the county and log tables. SetUp builds six New York counties and a Wyoming
 * ALBANY, plus four log rows. Each test scripts the message-box answer through messages before the
 * click that shows the box, because the answer is taken when the box opens. county(), table() and
 * everything() turn table contents into strings, so one comparison checks several columns or rows
 * at once.
 */
#include "logging_window_fixture.h"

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
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

using core::mrCancel;
using core::mrNo;
using core::mrOk;
using core::mrYes;

class ModifyPanelTest : public logbooktest::LoggingWindowFixture {
protected:
    // Three K2AA log rows share one date so each test can show which of them a write reaches. The
    // 12.00 ALBANY row matches ALBANY's county QSO in band, mode and time. The 13.30 ALBANY row is
    // a second QSO of the same county, and the 13.00 row belongs to CLINTON. CAYUGA gets no
    // fields, so it is a never-worked county. BRONX and BROOME are confirmed through their EQSL
    // and LOTW columns.
    void SetUp() override {
        open([](testsupport::FixtureDb& f) {
            const auto ny = [&f](const char* county, QVariantMap fields) {
                fields["state"] = "NEW YORK";
                f.county("NY", county, fields);
            };
            f.info({{"CALL", "I2ABC"}, {"LOTW_VALID", "Y"}});
            ny("ALBANY", {{"w", "W"}, {"call", "K2AA"}, {"data", "01/02/2020"}, {"band", "20"}, {"mode", "CW"}, {"UTC", "12.00"}, {"RSTS", "599"}, {"RSTR", "579"}, {"city", "TROY"}});
            ny("ALLEGANY", {{"w", "C"}, {"call", "W2BB"}, {"data", "03/04/2019"}, {"band", "40"}, {"mode", "SSB"}, {"UTC", "08.15"}, {"RSTS", "59"}, {"RSTR", "59"}, {"QSL_FIXED", "N"}});
            ny("BRONX", {{"w", "C"}, {"call", "N2EQ"}, {"EQSL", "X"}, {"data", "05/06/2018"}, {"band", "20"}, {"mode", "PSK31"}});
            ny("BROOME", {{"w", "C"}, {"call", "N2LW"}, {"LOTW", "X"}, {"data", "07/08/2017"}, {"band", "30"}, {"mode", "RTTY"}});
            ny("CAYUGA", {});
            ny("CLINTON", {{"w", "W"}, {"call", "K2AA"}, {"data", "01/02/2020"}, {"band", "40"}, {"mode", "SSB"}, {"UTC", "13.00"}});
            f.county("WY", "ALBANY", {{"state", "WYOMING"}, {"w", "W"}, {"call", "K7WY"}, {"data", "02/02/2021"}, {"band", "20"}, {"mode", "CW"}});
            f.was("NY", "NEW YORK", 6);
            f.log({{"call", "K2AA"}, {"data", "01/02/2020"}, {"orai", "12.00"}, {"band", "20"}, {"mode", "CW"}, {"sigla", "NY"}, {"county", "ALBANY"}, {"name", "JOE"}, {"ric", "N"}});
            f.log({{"call", "K2AA"}, {"data", "01/02/2020"}, {"orai", "13.30"}, {"band", "40"}, {"mode", "SSB"}, {"sigla", "NY"}, {"county", "ALBANY"}, {"name", "JOE"}, {"ric", "N"}});
            f.log({{"call", "K2AA"}, {"data", "01/02/2020"}, {"orai", "13.00"}, {"band", "40"}, {"mode", "SSB"}, {"sigla", "NY"}, {"county", "CLINTON"}, {"name", "JOEY"}, {"ric", "N"}});
            f.log({{"call", "W2BB"}, {"data", "03/04/2019"}, {"orai", "08.15"}, {"band", "40"}, {"mode", "SSB"}, {"sigla", "NY"}, {"county", "ALLEGANY"}, {"name", "BOB"}, {"ric", "S"}});
        });
        // Opening the panel alone leaves the grid on the all-states tab, so the NY tab is picked
        // here and each test starts on New York.
        form->WorkedtoAccredited1Click();
        form->Frame52->tabs()->button(logbook::tabIndexOf("NY"))->click();
    }
    // Typing goes through keyClicks so the field's per-key handling runs, as it does for a user.
    // For example, "AL" loads ALBANY and "ALL" loads ALLEGANY. Clearing first keeps the text of an
    // earlier load from joining the new one.
    void load(const char* county) {
        edit("Edicty1")->setFocus();
        edit("Edicty1")->clear();
        QTest::keyClicks(edit("Edicty1"), county);
    }
    void click(const char* button) { child<QPushButton>(button)->click(); }
    // Clicks a county's row in the grid of the modify panel's active tab.
    void clickRow(const char* sigla, const char* county) {
        // Grid row r is taken to be Qcty row r, so the county's row index in the data set also
        // locates it in the view.
        QTableView* grid = form->Frame52->activePage()->grid();
        core::DataSet& q = dm->Qcty;
        for (int r = 0; r < q.rowCount(); ++r) {
            const auto at = [&](const char* f) { return q.data(q.index(r, q.fieldIndex(f))).toString(); };
            if (at("sigla") != sigla || at("county") != county) continue;
            const QModelIndex index = grid->model()->index(r, q.fieldIndex("county"));
            // Scrolling first makes sure visualRect gives a point inside the viewport. The click
            // lands on the county cell, as a user's click would.
            grid->scrollTo(index);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
            return;
        }
        // The failure is non-fatal, so the test goes on and its later checks report as well.
        ADD_FAILURE() << sigla << " " << county << " is not in the grid";
    }
    void allStatesTab() { form->Frame52->tabs()->button(0)->click(); }
    // The result reads, for example, "W|K2AA|17|||N": worked, call K2AA, band 17, no eQSL, no
    // LoTW, QSL_FIXED N. Only the county name is matched, not the state.
    QString county(const char* name) {
        return core::queryValue(dm->database(),
                                "select w||'|'||call||'|'||band||'|'||eqsl||'|'||lotw||'|'||qsl_fixed from county where county=?", {name})
            .toString();
    }
    // The inner query must name its column r. Its rows are joined with ';', so
    // "12.0017JOSEPH;13.3040JOE" means two rows.
    QString table(const char* sql) {
        return core::queryValue(dm->database(), QString("select group_concat(r, ';') from (%1)").arg(sql)).toString();
    }
    // Every stored column of both tables goes into one string, with '#' between the tables. A test
    // that compares it before and after proves nothing at all was written.
    QString everything() {
        return table("select sigla||county||w||call||data||band||mode||utc||eqsl||lotw||qsl_fixed||rstr||rsts||city as r from county") + '#' +
               table("select call||data||orai||band||mode||county||name||ric||rstr||rsts as r from log");
    }

};

TEST_F(ModifyPanelTest, LoadingFillsThePanelFromTheCountyAndItsQso) {
    EXPECT_EQ(form->windowTitle(), "Modifying QSOs & Updating Worked to Confirmed");
    EXPECT_EQ(child<QComboBox>("Status")->count(), 4);
    load("AL");
    EXPECT_EQ(edit("Edicall1")->text(), "K2AA");
    EXPECT_EQ(edit("Ediname1")->text(), "JOE");
    EXPECT_EQ(child<QComboBox>("ComboM2")->currentText(), "CW");
    EXPECT_EQ(edit("UTC1")->text(), "12.00");
    EXPECT_EQ(child<QComboBox>("Status")->currentText(), "W - Worked");
    EXPECT_TRUE(form->LogRowFound);

    // ALLEGANY's stored QSL_FIXED is N, so the box must stay clear even though the county is
    // confirmed.
    load("ALL");
    EXPECT_EQ(child<QComboBox>("Status")->currentText(), "C - Confirmed by paper QSL");
    EXPECT_FALSE(child<QCheckBox>("Checkfix2")->isChecked()) << "the box shows the stored QSL_FIXED";
    EXPECT_EQ(form->QslKind, "P");
    // The value is set directly in the table before the load, so the ticked box can only come from
    // what load reads.
    core::execSql(dm->database(), "UPDATE county SET qsl_fixed='S' WHERE county='BROOME'");
    load("BROO");
    EXPECT_EQ(child<QComboBox>("Status")->currentText(), "X - Confirmed by LOTW");
    EXPECT_TRUE(child<QCheckBox>("Checkfix2")->isChecked());
    EXPECT_EQ(form->QslKind, "L");
    // CAYUGA was never worked. The time field shows its empty mask "__.__", so the loaded values
    // have really been cleared and not just left over from BROOME.
    load("CAY");
    EXPECT_EQ(edit("UTC1")->displayText(), "__.__") << "nothing of the previous county is carried over";
    EXPECT_TRUE(edit("Ediname1")->text().isEmpty());

    // "ZZ" matches no county. After the field is cleared, the grid must show all six New York
    // counties again.
    load("ZZ");
    EXPECT_TRUE(child<QLabel>("error1")->isVisible());
    edit("Edicty1")->clear();
    EXPECT_TRUE(edit("Edicall1")->text().isEmpty());
    EXPECT_EQ(dm->Qcty.recordCount(), 6);
}

TEST_F(ModifyPanelTest, ModifyChecksRefuseAndWriteNothing) {
    const QString before = everything();
    struct Check {
        std::function<void()> arrange;
        const char* message;
        const char* focus;
    };
    const std::vector<Check> checks = {
        {[&] { edit("Edicty1")->clear(); }, "You need to select the county!", "Edicty1"},
        {[&] { load("CAY"); edit("Edicall1")->setText("K9ZZ"); }, "     No data to modify!     ", nullptr},
        {[&] { load("ALB"); edit("Edicall1")->setText("  "); }, "You need to enter a valid callsign!", "Edicall1"},
        {[&] { load("ALB"); child<QComboBox>("ComboM2")->setCurrentIndex(-1); }, "Select mode from the combobox!", "ComboM2"},
        {[&] { load("ALB"); child<QComboBox>("ComboB2")->setCurrentIndex(-1); }, "You need to enter a valid band!", "ComboB2"},
        {[&] { load("ALB"); edit("UTC1")->setText("12.3"); }, "Invalid input value: time format hh.mm!", "UTC1"},
        {[&] { load("ALB"); edit("UTC1")->setText("25.00"); }, "25.00 is not a valid time!", "UTC1"},
        {[&] { load("ALB"); edit("EditS")->clear(); }, "Enter sended RST!", "EditS"},
        {[&] { load("ALB"); edit("EditR")->clear(); }, "Enter received RST!", "EditR"},
        {[&] { load("ALB"); child<QComboBox>("Status")->setCurrentIndex(-1); }, "Select Worked or Confirmed!", "Status"},
    };
    // Each refusal is checked on its own, starting from what the previous case left. The focus
    // check shows the field the user is sent back to correct.
    for (const Check& c : checks) {
        SCOPED_TRACE(c.message);
        c.arrange();
        messages.answer(mrOk);
        click("SpeedModify");
        EXPECT_EQ(messages.last().text, c.message);
        EXPECT_EQ(messages.last().type, core::mtWarning);
        if (c.focus) EXPECT_EQ(QApplication::focusWidget()->objectName(), c.focus);
        // When the received report is refused, the panel fills in 599, the usual report for a CW
        // QSO such as ALBANY's.
        if (QString(c.message) == "Enter received RST!") EXPECT_EQ(edit("EditR")->text(), "599") << "a CW QSO's report is proposed";
    }
    // None of the ten refusals may have touched either table.
    EXPECT_EQ(everything(), before);
}

TEST_F(ModifyPanelTest, ModifyChangesExactlyTheCountysQso) {
    load("ALB");
    edit("Ediname1")->setText("JOSEPH");
    child<QComboBox>("ComboB2")->setCurrentText("17");
    messages.answer(mrYes);
    click("SpeedModify");
    // The '\r' line breaks are replaced with '~' so a failing comparison prints on one readable
    // line.
    EXPECT_EQ(QString(messages.last().text).replace('\r', '~'),
              QString("You are going to store these new data in ALBANY County / NEW YORK\r\r - K2AA, 17, CW, 01/02/2020, JOSEPH, TROY\r\r - Worked -\r\r Is that OK?").replace('\r', '~'));
    EXPECT_EQ(messages.last().defaultButton, core::mbYes);
    EXPECT_EQ(county("ALBANY"), "W|K2AA|17|||N");
    // Only the 12.00 row, the one matching ALBANY's county QSO, gets band 17 and JOSEPH. ALBANY's
    // 13.30 row and CLINTON's row keep their values.
    EXPECT_EQ(table("select orai||band||name as r from log where call='K2AA' order by rowid"), "12.0017JOSEPH;13.3040JOE;13.0040JOEY");
}

// The loaded QSO's date typed over as it shows, or a part of it clicked and typed; a
// date that cannot exist is refused and stays as typed.
TEST_F(ModifyPanelTest, TheDateIsWrittenAsTyped) {
    // Each case reloads ALBANY, but what was stored by the previous case carries over. After "11"
    // stores 05/11/2026, typing "9" over the day gives 09/11/2026, and "2021" over the year then
    // gives 09/11/2021.
    struct Case {
        int clicked;  // 0 day, 1 month, 2 year; -1 entered by Tab
        const char* keys;
        const char* written;  // "" when refused
    };
    auto* date = child<logbook::DateField>("eddata1");
    for (const Case& c : std::vector<Case>{{-1, "05/11/2026", "05/11/2026"},
                                           {-1, "05112026", "05/11/2026"},
                                           {1, "11", "05/11/2026"},
                                           {0, "9", "09/11/2026"},
                                           {2, "2021", "09/11/2021"},
                                           {-1, "31/02/2026", ""},
                                           {1, "13", ""}}) {
        SCOPED_TRACE(std::to_string(c.clicked) + " " + c.keys);
        load("ALB");
        if (c.clicked < 0) {
            date->setFocus(Qt::TabFocusReason);
        } else {
            // Positions 1, 4 and 8 lie inside the day, the month and the year of a "dd/mm/yyyy"
            // text. The click lands at the cursor rectangle of that position.
            date->setCursorPosition(QList<int>{1, 4, 8}[c.clicked]);
            const QPoint at = date->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
            QTest::mouseClick(date, Qt::LeftButton, {}, at);
        }
        QTest::keyClicks(date, c.keys);
        const QString shown = date->text();
        messages.clear();
        // A date that should be stored expects the Yes/No confirmation. A refused one expects the
        // warning, which is answered with OK.
        messages.answer(*c.written ? mrYes : mrOk);
        click("SpeedModify");
        const QString stored = core::queryValue(dm->database(), "select data from county where sigla='NY' and county='ALBANY'").toString();
        if (*c.written) {
            EXPECT_EQ(stored, c.written);
        } else {
            EXPECT_EQ(messages.last().text, "You need to enter a valid date!");
            // A refused date keeps exactly the text the user typed, and focus goes back to the
            // date so the user can correct it.
            EXPECT_EQ(date->text(), shown);
            EXPECT_TRUE(date->hasFocus());
        }
    }
}

// Pasted text keeps each field's rules as typed text does, and Modify stores it so.
TEST_F(ModifyPanelTest, PastedTextKeepsTheFieldsRulesUpToTheLog) {
    // Each entry names the field, the pasted text and the text the field must show afterwards. For
    // example, the call is upper-cased and cut to "K2AA/MOBILE/", and "4 4 9 9" keeps only "449".
    pasteEach({
        {"Edicty1", "albany\n", "ALBANY"},
        {"Edicall1", "k2aa/mobile/portable", "K2AA/MOBILE/"},
        {"Ediname1", "joseph of the hills", "JOSEPH OF TH"},
        {"Edicity1", "troy, rensselaer county", "TROY, RENSSELAE"},
        {"EditS", "4 4 9 9", "449"},
        {"EditR", "3-0-9", "39"},
    });
    messages.answer(mrYes);
    click("SpeedModify");
    // The same values must reach both the 12.00 log row and ALBANY's county row.
    EXPECT_EQ(table("select call||'|'||name||'|'||city||'|'||rsts||'|'||rstr as r from log where orai='12.00'"),
              "K2AA/MOBILE/|JOSEPH OF TH|TROY, RENSSELAE|449|39");
    EXPECT_EQ(table("select call||'|'||city||'|'||rsts||'|'||rstr as r from county where sigla='NY' and county='ALBANY'"),
              "K2AA/MOBILE/|TROY, RENSSELAE|449|39");
}

TEST_F(ModifyPanelTest, WritesGoToTheLoadedCountyWhateverRowIsCurrent) {
    load("ALB");
    messages.answer(mrOk);
    // Clicking a never-worked row gives a warning and must leave ALBANY loaded. The Modify click
    // below then has to write ALBANY, not the row that became current in the grid.
    clickRow("NY", "CAYUGA");  // a never-worked row loads nothing
    EXPECT_EQ(messages.last().text, "You cannot modify an empty record!");
    messages.answer(mrYes);
    child<QComboBox>("Status")->setCurrentIndex(1);
    click("SpeedModify");
    EXPECT_EQ(county("ALBANY"), "C|K2AA|20|||N");
    EXPECT_EQ(county("ALLEGANY"), "C|W2BB|40|||N");
    // ALLEGANY and CAYUGA keep their stored values, so the write touched only ALBANY.
    EXPECT_EQ(county("CAYUGA"), "*|||||N");
}

TEST_F(ModifyPanelTest, PanelShowsTheLoadedCountyAndItsOwnQso) {
    // CAYUGA now has a call but is still not marked as worked. This checks that the panel decides
    // by the worked status, not by the call.
    core::execSql(dm->database(), "UPDATE county SET call='K2ZZ' WHERE county='CAYUGA'");  // a call, yet never worked
    load("CLI");
    // CLINTON's QSO is K2AA on 01/02/2020 at 13.00, and only the CLINTON log row has the name
    // JOEY. ALBANY's K2AA rows say JOE.
    EXPECT_EQ(edit("Ediname1")->text(), "JOEY") << "the name of CLINTON's own QSO, not of the call's first";
    allStatesTab();
    load("ALLEG");
    EXPECT_EQ(child<QPushButton>("Speedconf")->text(), "&Pass to Worked");
    EXPECT_EQ(edit("Ediname1")->text(), "BOB");
    messages.answer(mrOk);
    clickRow("NY", "CAYUGA");
    EXPECT_EQ(messages.last().text, "     No data to modify!    ");
    EXPECT_EQ(edit("Edicty1")->text(), "ALLEG");
    EXPECT_EQ(edit("Edicall1")->text(), "W2BB");
    EXPECT_EQ(edit("Ediname1")->text(), "BOB");
    EXPECT_EQ(child<QPushButton>("Speedconf")->text(), "&Pass to Worked");
    // The button still acts on ALLEGANY after the refused CAYUGA click, passing it back to worked.
    click("Speedconf");
    EXPECT_EQ(county("ALLEGANY"), "W|W2BB|40|||N");
    EXPECT_EQ(county("CAYUGA"), "*|K2ZZ||||N");
}

TEST_F(ModifyPanelTest, AGridClickNarrowsToThatCountyOfThatState) {
    allStatesTab();
    clickRow("NY", "ALBANY");
    // On the all-states tab a click keeps only that state's county. The Wyoming ALBANY must not
    // stay in the list, and it must not be written below.
    ASSERT_EQ(dm->Qcty.recordCount(), 1);
    EXPECT_EQ(dm->Qcty.text("sigla"), "NY");
    EXPECT_EQ(form->Frame52->activeTabName(), "NY");
    EXPECT_EQ(edit("Edicall1")->text(), "K2AA");
    messages.answer(mrYes);
    child<QComboBox>("Status")->setCurrentIndex(1);
    click("SpeedModify");
    EXPECT_EQ(county("ALBANY"), "C|K2AA|20|||N");
    EXPECT_EQ(core::queryValue(dm->database(), "select w||call from county where sigla='WY'").toString(), "WK7WY");
}

TEST_F(ModifyPanelTest, PassToConfirmedAndBackSetsTheCardReceived) {
    load("ALB");
    click("Speedconf");
    EXPECT_EQ(county("ALBANY"), "C|K2AA|20|||N");
    EXPECT_FALSE(child<QCheckBox>("Checkfix2")->isChecked()) << "passing fixes nothing, so the box is not ticked";
    EXPECT_EQ(child<QPushButton>("Speedconf")->text(), "&Pass to Worked");
    // Passing to confirmed sets ric to S only on the first ALBANY row by rowid, the 12.00 QSO. The
    // 13.30 row stays N.
    EXPECT_EQ(table("select ric as r from log where county='ALBANY' order by rowid"), "S;N");
    click("Speedconf");
    EXPECT_EQ(county("ALBANY"), "W|K2AA|20|||N");
    EXPECT_EQ(table("select ric as r from log where county='ALBANY' order by rowid"), "N;N");
    EXPECT_EQ(child<QComboBox>("Status")->currentIndex(), 0);

    load("CAY");
    messages.answer(mrOk);
    click("Speedconf");
    EXPECT_EQ(messages.last().text, "You can't confirm a QSO that has no data!");
}

TEST_F(ModifyPanelTest, StatusEntriesWriteAtOnce) {
    struct Row {
        int index;
        const char* result;
    };
    load("ALB");
    // The order 2, 3, 1, 0 covers eQSL, LoTW, paper and back to worked. Each step must clear the
    // marks of the one before, for example the eQSL X once LoTW is chosen.
    for (const Row& r : std::vector<Row>{{2, "C|K2AA|20|X||N"}, {3, "C|K2AA|20||X|N"}, {1, "C|K2AA|20|||N"}, {0, "W|K2AA|20|||N"}}) {
        auto* status = child<QComboBox>("Status");
        status->setCurrentIndex(r.index);
        // setCurrentIndex does not emit activated, so the signal is sent by hand, as a user's pick
        // would send it.
        emit status->activated(r.index);
        EXPECT_EQ(county("ALBANY"), r.result) << r.index;
    }
    // Choosing a status writes at once, asks nothing, and leaves the log's ric values alone.
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(table("select ric as r from log where county='ALBANY'"), "N;N");
}

TEST_F(ModifyPanelTest, NextConfirmedWalksAndWrapsAtTheEnd) {
    load("ALL");
    // SpeedButton3 goes to the next confirmed county (ALLEGANY, then BRONX, then BROOME).
    // SpeedButton5 goes to the next worked county, so after BROOME it skips CAYUGA and reaches
    // CLINTON.
    click("SpeedButton3");
    EXPECT_EQ(edit("Edicty1")->text(), "BRONX");
    click("SpeedButton3");
    EXPECT_EQ(edit("Edicty1")->text(), "BROOME");
    click("SpeedButton5");
    EXPECT_EQ(edit("Edicty1")->text(), "CLINTON");
    messages.answer(mrOk);
    click("SpeedButton5");
    EXPECT_EQ(messages.last().text, "End of counties reached!");
    // After the end-of-list warning, the county list's current row is back on the first row.
    EXPECT_EQ(dm->Qcty.recNo(), 0);
}

TEST_F(ModifyPanelTest, DeleteAsksWithNoAsDefaultThenEmptiesTheCounty) {
    // Deleting is done from the claim panel, which has its own tabs (Frame51) and county field
    // (Edicty).
    form->Claimcounty1Click();
    form->Frame51->tabs()->button(logbook::tabIndexOf("NY"))->click();
    edit("Edicty")->setFocus();
    QTest::keyClicks(edit("Edicty"), "ALB");
    ASSERT_EQ(dm->Qcty.recordCount(), 1);
    messages.answer(mrNo);
    click("Speeddel");
    EXPECT_EQ(messages.last().text, "Do you want really delete this this QSO?");
    EXPECT_EQ(messages.last().defaultButton, core::mbNo);
    EXPECT_EQ(county("ALBANY"), "W|K2AA|20|||N");

    messages.answer(mrYes);
    click("Speeddel");
    EXPECT_EQ(county("ALBANY"), "*|||||N");
    // Deleting removes the 12.00 log row that matches the county QSO and empties the county row.
    // ALBANY's second QSO, at 13.30, stays.
    EXPECT_EQ(table("select orai as r from log where county='ALBANY' order by rowid"), "13.30");
}

TEST_F(ModifyPanelTest, PassToWorkedForgetsTheKindOfTheOldConfirmation) {
    load("BRONX");
    ASSERT_EQ(form->QslKind, "E");
    click("Speedconf");
    EXPECT_EQ(county("BRONX"), "W|N2EQ|20|||N");
    click("Speedconf");
    // Passing back to confirmed stores a paper confirmation, so BRONX's EQSL mark is gone for
    // good.
    EXPECT_EQ(county("BRONX"), "C|N2EQ|20|||N");
    EXPECT_EQ(child<QComboBox>("Status")->currentText(), "C - Confirmed by paper QSL") << "the status shows what is stored";
    EXPECT_FALSE(child<QCheckBox>("Checkfix2")->isChecked()) << "and so does the box: QSL_FIXED stays N";
}

TEST_F(ModifyPanelTest, NextWorkedTellsApartCountiesOfOneNameInTwoStates) {
    allStatesTab();
    load("ALB");
    ASSERT_EQ(edit("Edicall1")->text(), "K2AA");
    click("SpeedButton5");
    // ALBANY appears under two states on the all-states tab. "Next worked" must step from New
    // York's ALBANY to Wyoming's, not skip it as the same county.
    EXPECT_EQ(edit("Edicall1")->text(), "K7WY") << "ALBANY of Wyoming follows ALBANY of New York";
    click("SpeedButton5");
    EXPECT_EQ(edit("Edicty1")->text(), "CLINTON");
    EXPECT_TRUE(messages.shown().empty());
}

}  // namespace
