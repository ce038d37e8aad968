/*
 * Drives the logging window's award panel through user actions and checks the panel's grid, group
 * title, message texts and the award table's stored columns. The fixture seeds seven USA levels
 * with no number, then opens the panel. Claiming moves a level out of the un-issued list
 * (DBCtrlGrid1) into StringGrid1, whose row 0 is taken by a header, so claimed levels start at row
 * 1. Numbering, taking a claim back, certificate call and name edits, and printing are each
 * checked, with the message answers set before the step that asks.
 */
#include "logging_window_fixture.h"

#include "connection/database.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

namespace {

using core::mrNo;
using core::mrOk;
using core::mrYes;

class AwardPanelTest : public logbooktest::LoggingWindowFixture {
protected:
    void SetUp() override {
        open([](testsupport::FixtureDb& f) {
            f.info({{"CALL", "I2ABC"}, {"Name", "MARIO"}});
            // Seven levels, so after one claim the list's dataset holds six records.
            const std::pair<const char*, int> levels[] = {{"USA-500", 500}, {"USA-1000", 1000}, {"USA-1500", 1500}, {"USA-2000", 2000},
                                                          {"USA-2500", 2500}, {"USA-3000", 3000}, {"USA-3077", 3077}};
            for (const auto& [name, counties] : levels) f.award(name, counties, 50, {{"number", QVariant()}});
        });
        // The panel is opened through its action, so each test starts on the award panel with
        // nothing claimed.
        form->findChild<QAction*>("SpeedAward")->trigger();
    }
    QString title() { return child<QGroupBox>("GroupBox5")->title(); }
    // A missing item reads as an empty string, so a row beyond the claimed ones compares equal to
    // "".
    QString cell(int row, int column) {
        auto* item = child<QTableWidget>("StringGrid1")->item(row, column);
        return item ? item->text() : QString();
    }
    // Claiming is the list's double-click handler acting on the award record the locate just made
    // current.
    void claim(const char* level) {
        ASSERT_TRUE(dm->award.locate("award", {level}));
        form->DBCtrlGrid1DblClick();
    }
    // The centre of a level's row in the un-issued list, as the user clicks it.
    QPoint levelInList(const char* level) {
        auto* list = child<QTableView>("DBCtrlGrid1");
        for (int r = 0; r < list->model()->rowCount(); ++r)
            if (list->model()->index(r, 0).data().toString() == level) return list->visualRect(list->model()->index(r, 0)).center();
        // The failure is recorded but the test goes on; the default point then lands at the view's
        // top-left corner.
        ADD_FAILURE() << level << " is not in the list";
        return {};
    }
    void clickInList(const char* level) { QTest::mouseClick(child<QTableView>("DBCtrlGrid1")->viewport(), Qt::LeftButton, {}, levelInList(level)); }
    void clickAward(int row, int column) {
        auto* grid = child<QTableWidget>("StringGrid1");
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, column)).center());
    }
    // Opens the number entry, picks or types the level, types the number and saves.
    void number(const char* level, const char* value) {
        child<QPushButton>("SpeedButton9")->click();
        auto* combo = child<QComboBox>("ComboN");
        // Typing into the combo's line edit edits its text without picking an item, so the level
        // must be matched by name.
        QTest::keyClicks(combo->lineEdit(), level);
        QTest::keyClicks(child<QLineEdit>("Edit2"), value);
        child<QPushButton>("Button6")->click();
    }
    QString stored(const char* level) {
        // NULL number and data read as <null> and NULL call and name as empty, so "|<null>||"
        // means the number holds an empty string rather than NULL.
        return core::queryValue(dm->database(), "select coalesce(number,'<null>')||'|'||coalesce(data,'<null>')||'|'||coalesce(call,'')||'|'||coalesce(name,'') from award where award=?",
                                {level})
            .toString();
    }
};

TEST_F(AwardPanelTest, ClaimingMovesTheLevelToTheAwardsGrid) {
    EXPECT_EQ(title(), "Awards   ***   Total  0");
    // Sets the answer for the message the next step shows; that message's text is then read
    // through last().
    messages.answer(mrOk);
    child<QPushButton>("SpeedButton9")->click();
    EXPECT_EQ(messages.last().text, "You must claim an award, before number it!");

    claim("USA-1000");
    EXPECT_EQ(title(), "Awards   ***   Total  1");
    EXPECT_EQ(cell(1, 0), "USA-1000");
    EXPECT_EQ(cell(1, 1), "Claimed");
    // The date column shows the day of the claim as dd/MM/yyyy.
    EXPECT_EQ(cell(1, 2), QDate::currentDate().toString("dd/MM/yyyy"));
    // The claimed level is no longer in the list's dataset, so locate finds nothing.
    EXPECT_EQ(dm->award.recordCount(), 6);
    EXPECT_FALSE(dm->award.locate("award", {"USA-1000"}));
}

TEST_F(AwardPanelTest, OnlyAClaimedLevelsNameTakesTheClaimBack) {
    claim("USA-500");
    claim("USA-1000");
    // Number USA-500 through the number entry.
    child<QPushButton>("SpeedButton9")->click();
    child<QComboBox>("ComboN")->setCurrentText("USA-500");
    child<QLineEdit>("Edit2")->setText("1234");
    messages.answer(mrYes);
    child<QPushButton>("Button6")->click();
    EXPECT_EQ(messages.last().text, "You are going to number the award USA-500 with 1234. Are you sure?");
    EXPECT_EQ(stored("USA-500").section('|', 0, 0), "1234");

    // The two claims occupy rows 1 and 2 in an order the test does not assume; 3 - numbered gives
    // the other row.
    const int numbered = cell(1, 0) == "USA-500" ? 1 : 2;
    const int claimed = 3 - numbered;
    // Only column 0 of a claimed row takes a claim back; the numbered row, the claimed row's
    // status and date cells, and the header row all return false and change nothing.
    for (const auto& [row, column] : std::vector<std::pair<int, int>>{{numbered, 0}, {claimed, 1}, {claimed, 2}, {0, 0}})
        EXPECT_FALSE(form->StringGrid1SelectCell(column, row)) << row << "," << column;
    EXPECT_EQ(title(), "Awards   ***   Total  2");
    EXPECT_TRUE(form->StringGrid1SelectCell(0, claimed));
    // Taking the claim back leaves an empty number, not NULL, and no date.
    EXPECT_EQ(stored("USA-1000"), "|<null>||");
    EXPECT_EQ(title(), "Awards   ***   Total  1");

    // An empty number turns the numbered level back into a claim; it stays out of the list.
    child<QPushButton>("SpeedButton9")->click();
    child<QComboBox>("ComboN")->setCurrentText("USA-500");
    messages.answer(mrYes);
    child<QPushButton>("Button6")->click();
    EXPECT_EQ(messages.last().text, "You are going to delete the number the award USA-500. Are you sure?");
    // Clearing the number puts "Claimed" back, so the level stays in the grid and the total does
    // not change.
    EXPECT_EQ(stored("USA-500").section('|', 0, 0), "Claimed");
    EXPECT_EQ(title(), "Awards   ***   Total  1");
}

TEST_F(AwardPanelTest, CertificateCallKeepsTheStoredName) {
    ASSERT_TRUE(dm->award.locate("award", {"USA-2000"}));
    child<QPushButton>("Button4")->click();
    child<QLineEdit>("Edit14")->setText("MARIO ROSSI");
    child<QPushButton>("SpeedButton8")->click();
    ASSERT_TRUE(dm->award.locate("award", {"USA-2000"}));
    child<QPushButton>("Button3")->click();
    child<QLineEdit>("Edit13")->setText("I2ABC/P");
    child<QPushButton>("SpeedButton8")->click();
    // Saving twice keeps the name saved first, and the call is stored exactly as typed.
    EXPECT_EQ(stored("USA-2000"), "<null>|<null>|I2ABC/P|MARIO ROSSI");
}

TEST_F(AwardPanelTest, PrintShowsTheButtonsOfClaimedLevelsOnly) {
    messages.answer(mrOk);
    child<QPushButton>("Speedpr")->click();
    EXPECT_EQ(messages.last().text, "No Awards claimed!");
    claim("USA-500");
    child<QPushButton>("Speedpr")->click();
    EXPECT_FALSE(child<QPushButton>("usa500")->isHidden());
    EXPECT_TRUE(child<QPushButton>("usa1000")->isHidden());

    QString printed;
    // The hook stands in for the preview, so the test can see which level it would print.
    form->hooks.previewApplicationForm = [&](const QString& level) { printed = level; };
    messages.answer(mrYes);
    child<QPushButton>("usa500")->click();
    EXPECT_EQ(messages.last().text,
              "The application form and county listing should be mailed to:\r\r"
              "  Custodian's name and call: see the award's current rules\r"
              "  USA-CA Custodian\r"
              "  Postal address: see the award's current rules\r\r"
              "Do you like to print now the application form?");
    EXPECT_EQ(printed, "USA-500");
    EXPECT_EQ(form->AwardLevel, "USA-500");
}

TEST_F(AwardPanelTest, AnIssuedNumberIsNeverTurnedBackIntoAClaim) {
    claim("USA-500");
    messages.answer(mrYes);
    number("USA-500", "1234");
    ASSERT_EQ(stored("USA-500").section('|', 0, 0), "1234");

    // The number entry shows every level in the list; the list takes no claim meanwhile.
    child<QPushButton>("SpeedButton9")->click();
    auto* list = child<QTableView>("DBCtrlGrid1");
    // While the number entry is open the list is disabled, so the real double click below reaches
    // no handler.
    EXPECT_FALSE(list->isEnabled());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, levelInList("USA-500"));
    const QModelIndex issued = list->indexAt(levelInList("USA-500"));
    list->setCurrentIndex(issued);
    // Emitting the signal directly gets round the disabled widget; the number must still stay
    // unchanged.
    emit list->doubleClicked(issued);
    EXPECT_EQ(stored("USA-500").section('|', 0, 0), "1234");
}

TEST_F(AwardPanelTest, NumberEntrySavesOnlyAListedLevel) {
    claim("USA-500");
    // "USA-1500" was never claimed: typing its name numbers nothing.
    messages.answer(mrOk);
    number("USA-1500", "77");
    // The typed name must match a level that is claimed; an unclaimed level is refused and its
    // record stays untouched.
    EXPECT_EQ(messages.last().text, "You must select an award!");
    EXPECT_EQ(stored("USA-1500"), "<null>|<null>||");
    // A prefix of a listed level is refused as well, so matching is on the whole name.
    child<QComboBox>("ComboN")->setEditText("USA-50");
    messages.answer(mrOk);
    child<QPushButton>("Button6")->click();
    EXPECT_EQ(messages.last().text, "You must select an award!");
    EXPECT_EQ(stored("USA-500").section('|', 0, 0), "Claimed");
}

TEST_F(AwardPanelTest, CertificateEditsGoToTheLevelTheyWereOpenedFor) {
    clickInList("USA-2000");
    child<QPushButton>("Button3")->click();
    QTest::keyClicks(child<QLineEdit>("Edit13"), "k1abc");
    clickInList("USA-2500");
    child<QPushButton>("Button4")->click();
    QTest::keyClicks(child<QLineEdit>("Edit14"), "john");
    clickInList("USA-3000");
    child<QPushButton>("SpeedButton8")->click();
    // Each edit is saved to the level that was current when it was opened, and upper-cased:
    // "k1abc" is stored as "K1ABC".
    EXPECT_EQ(stored("USA-2000"), "<null>|<null>|K1ABC|");
    EXPECT_EQ(stored("USA-2500"), "<null>|<null>||JOHN");
    EXPECT_EQ(stored("USA-3000"), "<null>|<null>||");
    // Saving leaves the record the last click made current.
    EXPECT_EQ(dm->award.text("award"), "USA-3000");
}

TEST_F(AwardPanelTest, OnlyAClickOnAClaimedNameTakesTheClaimBack) {
    claim("USA-500");
    claim("USA-1000");
    claim("USA-1500");
    auto* grid = child<QTableWidget>("StringGrid1");
    // Moving over the grid with the keyboard selects cells but takes nothing back.
    grid->setFocus();
    grid->setCurrentCell(1, 1);
    QTest::keyClick(grid, Qt::Key_Left);
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Space);
    QTest::keyClick(grid, Qt::Key_Return);
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, grid->visualRect(grid->model()->index(1, 0)).center());
    // Keyboard moves, Space, Return and a right click take nothing back, so all three claims
    // remain.
    EXPECT_EQ(title(), "Awards   ***   Total  3");
    // A double click on USA-500: its second click finds USA-1000 moved up under the pointer.
    clickAward(1, 0);
    // Coming within the double-click interval, this second click is taken as part of a double
    // click, so USA-1000 stays claimed.
    clickAward(1, 0);
    EXPECT_EQ(title(), "Awards   ***   Total  2");
    EXPECT_EQ(cell(1, 0), "USA-1000");
    // After the interval has passed, the next click counts as a single click and takes USA-1000
    // back.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    clickAward(1, 0);
    EXPECT_EQ(title(), "Awards   ***   Total  1");
}

}  // namespace
