/*
 * Tests the logging window's print panel on a small fixture database: one station record with
 * counts, four counties in New York and New Jersey, and two state rows. Each test starts with the
 * panel already open from the SpeedPrint action, then picks radio buttons by object name, clicks
 * state tabs and presses buttons. RecordingPreview stands in as the report preview service, so
 * every report is captured as a title plus its text instead of being shown. A shell-open handler
 * records the targets it is given. Messages get their answers from the fixture's scripted message
 * service, which must be told the answer before the click that raises the message.
 */
#include "logging_window_fixture.h"

#include "countydb/data_module.h"
#include "connection/database.h"
#include "desktop/platform.h"
#include "countydb/startup.h"
#include "logbook/logging_window.h"
#include "logbook/state_tabs.h"
#include "reportengine/report_preview.h"
#include "support/fixture_db.h"
#include "support/scripted_messages.h"
#include "support/temp_program_folder.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Records the previews instead of showing them.
class RecordingPreview : public reports::PreviewService {
public:
    // Registration is tied to the object's life. As a fixture member it exists before SetUp runs
    // and is unregistered only after TearDown.
    RecordingPreview() { reports::setPreviewService(this); }
    ~RecordingPreview() override { reports::setPreviewService(nullptr); }
    // Only Text items are kept, joined across all pages with newlines, so a test can look for a
    // county name anywhere in the report.
    void preview(const reports::LaidOutReport& report, QWidget*) override {
        titles << report.title;
        QStringList texts;
        for (const reports::LaidOutPage& page : report.pages)
            for (const reports::PlacedItem& item : page.items)
                if (item.kind == reports::PlacedItem::Kind::Text) texts << item.text;
        printed << texts.join('\n');
        // The callback runs while the caller is still inside preview(), so a test can act as if
        // the user kept the preview open.
        if (during) during();
    }
    QStringList titles;
    QStringList printed;  // each preview's texts
    std::function<void()> during;  // what happens while the preview is open
};

// Returns whatever local and UTC times the test stores in its two fields.
class SetClock : public core::Clock {
public:
    QDateTime localNow() const override { return local; }
    QDateTime utcNow() const override { return utc; }
    QDateTime local, utc;
};

class PrintPanelTest : public logbooktest::LoggingWindowFixture {
protected:
    void SetUp() override {
        // Records the target without opening anything and reports success.
        core::setShellOpenHandler([this](const QString& target) {
            opened << target;
            return true;
        });
        // With this data, ALBANY is the only county marked W and BRONX is marked C. That gives
        // "worked: 1", and two New York counties (ALBANY, CAYUGA) that are not confirmed.
        open([](testsupport::FixtureDb& f) {
            f.info({{"CALL", "K1ABC/4"}, {"ctyT", 4}, {"ctyW", 2}, {"ctyC", 1}, {"ctyR", 3}})
                .county("NY", "ALBANY", {{"state", "NEW YORK"}, {"w", "W"}, {"call", "K2AA"}, {"data", "01/02/2020"}, {"band", "20"}, {"mode", "CW"}})
                .county("NY", "BRONX", {{"state", "NEW YORK"}, {"w", "C"}, {"call", "N2EQ"}, {"data", "05/06/2018"}, {"band", "20"}, {"mode", "SSB"}})
                .county("NY", "CAYUGA", {{"state", "NEW YORK"}})
                .county("NJ", "ATLANTIC", {{"state", "NEW JERSEY"}})
                .was("NJ", "NEW JERSEY", 1)
                .was("NY", "NEW YORK", 3, {{"W", 2}, {"C", 1}, {"R", 2}});
        });
        form->findChild<QAction*>("SpeedPrint")->trigger();
    }
    void TearDown() override {
        LoggingWindowFixture::TearDown();
        // Runs after the fixture's own teardown, so the window is gone before the handler and
        // clock are reset.
        core::setShellOpenHandler({});
        core::setClock(nullptr);
    }
    QString countLine() { return form->findChild<QLabel*>("labTIPOcty")->text(); }
    void choose(const char* radio) { form->findChild<QRadioButton*>(radio)->click(); }

    RecordingPreview previews;
    QStringList opened;
};

TEST_F(PrintPanelTest, StatusOptionsNarrowTheCountiesAndTheCountLine) {
    EXPECT_EQ(form->windowTitle(), "Preparing reports");
    EXPECT_TRUE(form->findChild<QRadioButton*>("Rlog")->isChecked());
    EXPECT_EQ(countLine(), "All Counties: 4");
    choose("Radiowork");
    EXPECT_EQ(countLine(), "All Counties worked: 1");
    form->Frame52->tabs()->button(logbook::tabIndexOf("NY"))->click();
    EXPECT_EQ(countLine(), "Counties worked in New York: 1");
    choose("RadioNconf");
    EXPECT_EQ(countLine(), "Counties not confirmed in New York: 2");
    // The county data set must agree with the count label: the two unconfirmed New York counties.
    EXPECT_EQ(dm->Qcty.recordCount(), 2);
    choose("RMAP");
    EXPECT_EQ(form->Frame52->activeTabName(), "AL");
}

// The status options are hidden for the maps and the MRC cards: whatever was chosen
// before for another sheet, the maps list every county of the state.
TEST_F(PrintPanelTest, MapsListEveryCountyWhateverStatusWasChosenBefore) {
    // For each status, the log sheet takes it first. The map must then fall back to Radioall and
    // list all three New York counties. The MRC cards must still narrow to the one qualifying
    // county.
    for (const char* status : {"Radiowork", "Radioconf", "RadioNconf"}) {
        SCOPED_TRACE(status);
        choose("Rlog");
        choose(status);
        choose("RMAP");
        EXPECT_TRUE(form->findChild<QRadioButton*>("Radioall")->isChecked());
        form->Frame52->tabs()->button(logbook::tabIndexOf("NY"))->click();
        EXPECT_EQ(dm->Qcty.recordCount(), 3);
        form->findChild<QPushButton*>("Button1")->click();
        ASSERT_FALSE(previews.printed.isEmpty());
        for (const char* county : {"ALBANY", "BRONX", "CAYUGA"}) EXPECT_TRUE(previews.printed.last().contains(county)) << county;

        choose("Rlog");
        choose(status);
        choose("Rrmc");
        form->Frame52->tabs()->button(logbook::tabIndexOf("NY"))->click();
        EXPECT_EQ(dm->Qcty.recordCount(), 1) << "the cards list the worked counties";
    }
}

TEST_F(PrintPanelTest, PreviewLaysTheReportOutAndTheClockRunsAgain) {
    form->findChild<QPushButton*>("Button1")->click();
    EXPECT_EQ(previews.titles.size(), 1);
    EXPECT_TRUE(form->findChild<QTimer*>("Timer1")->isActive());
    choose("Rupd");
    form->findChild<QPushButton*>("Button1")->click();
    EXPECT_EQ(previews.titles.size(), 2);
    choose("RMAP");
    form->Frame52->tabs()->button(0)->click();
    // The answer is queued before the click because the click raises the "Select a State!"
    // message.
    messages.answer(core::mrOk);
    form->findChild<QPushButton*>("Button1")->click();
    EXPECT_EQ(messages.last().text, "     Select a State!     ");
    // The timer has to be running again even when the preview was refused.
    EXPECT_TRUE(form->findChild<QTimer*>("Timer1")->isActive());
}

TEST_F(PrintPanelTest, SaveAsTextWritesIntoFiletxt) {
    choose("Radiowork");
    form->findChild<QPushButton*>("Button2")->click();
    // The file name comes from the station call K1ABC/4, with the slash written as an underscore,
    // plus the chosen status: Cty_K1ABC_4_Work.TXT.
    const QString path = folder.file("FILETXT/Cty_K1ABC_4_Work.TXT");
    EXPECT_TRUE(QFile::exists(path)) << QDir(folder.file("FILETXT")).entryList().join(' ').toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("K2AA"));
    // After saving, exactly one target is opened: the FILETXT folder.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith("FILETXT"));
    EXPECT_TRUE(form->findChild<QPushButton*>("Button2")->isEnabled());
}

TEST_F(PrintPanelTest, MrcCardsOfTheSearchedCall) {
    // These updates give three calls starting with K2A: ALBANY's K2AA, CAYUGA's K2AA/P and
    // ATLANTIC's K2AB.
    core::execSql(dm->database(), "UPDATE county SET w='W', call='K2AA/P' WHERE county='CAYUGA'");
    core::execSql(dm->database(), "UPDATE county SET w='W', call='K2AB' WHERE county='ATLANTIC'");
    // Requeried so the grid sees the rows changed by direct SQL.
    dm->Qcty.requery();
    form->CallList = {"-----", "K2AA", "K2AB"};
    choose("Rrmc");
    auto* search = child<QLineEdit>("Edit1");
    EXPECT_TRUE(search->hasFocus());
    messages.answer(core::mrOk);
    form->findChild<QPushButton*>("Button1")->click();
    EXPECT_EQ(messages.last().text, "Write the call until it is unique in the grid!");

    // With completion on, "k2a" is completed from CallList to K2AA, and the added "A" is left
    // selected so further typing replaces it.
    QTest::keyClicks(search, "k2a");
    EXPECT_EQ(search->text(), "K2AA") << "completed from the known calls";
    EXPECT_EQ(search->selectedText(), "A");
    EXPECT_EQ(dm->Qcty.recordCount(), 2);
    child<QCheckBox>("CheckCompl")->setChecked(false);
    search->clear();
    QTest::keyClicks(search, "k2a");
    EXPECT_EQ(dm->Qcty.recordCount(), 3) << "K2AA, K2AA/P and K2AB begin with K2A";
    // Answering No to the "Possible different calls" question must leave no preview.
    messages.answer(core::mrNo);
    form->findChild<QPushButton*>("Button1")->click();
    EXPECT_TRUE(messages.last().text.contains("Possible different calls: \rK2AB\r"));
    EXPECT_TRUE(previews.titles.isEmpty());

    // A pasted call keeps the search's rules: capitals, no blanks or hyphens.
    search->clear();
    // The trace for this paste: "k2-aa " is uppercased and loses its hyphen and trailing blank,
    // giving "K2AA".
    QGuiApplication::clipboard()->setText("k2-aa ");
    QTest::keyClick(search, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(search->text(), "K2AA");
    EXPECT_EQ(dm->Qcty.recordCount(), 2);
    form->findChild<QPushButton*>("Button1")->click();
    // K2AA and K2AA/P count as one base call, so printing goes ahead without asking.
    EXPECT_EQ(previews.titles.size(), 1) << "one base call: no question";
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_TRUE(form->findChild<QTimer*>("Timer1")->isActive());
}

TEST_F(PrintPanelTest, TheCallSearchHoldsOnEveryTab) {
    // Giving ATLANTIC a call outside the K2A search makes the New Jersey tab come up empty.
    core::execSql(dm->database(), "UPDATE county SET w='W', call='N2XY' WHERE county='ATLANTIC'");
    choose("Rrmc");
    child<QCheckBox>("CheckCompl")->setChecked(false);
    QTest::keyClicks(child<QLineEdit>("Edit1"), "K2A");
    ASSERT_EQ(dm->Qcty.recordCount(), 1);
    form->Frame52->tabs()->button(logbook::tabIndexOf("NJ"))->click();
    EXPECT_EQ(dm->Qcty.recordCount(), 0);
    // The error label appears only while the current tab has no match.
    EXPECT_EQ(child<QLabel>("Label23")->text(), "Typing error, call not in this State or not in the database");
    messages.answer(core::mrOk);
    child<QPushButton>("Button1")->click();
    EXPECT_EQ(messages.last().text, "No calls selected in the grid!");
    EXPECT_TRUE(previews.titles.isEmpty());
    form->Frame52->tabs()->button(logbook::tabIndexOf("NY"))->click();
    ASSERT_EQ(dm->Qcty.recordCount(), 1);
    EXPECT_EQ(dm->Qcty.text("call"), "K2AA");
    EXPECT_FALSE(child<QLabel>("Label23")->isVisible());
}

// During each preview the fake clock moves on by 400 seconds. The status panel must then show the
// new time within 500 ms, not the time from before the preview.
TEST_F(PrintPanelTest, TheClockShowsTheTimeRightAfterAPreview) {
    SetClock clock;
    clock.local = QDateTime(QDate(2026, 3, 5), QTime(10, 5, 30));
    clock.utc = QDateTime(QDate(2026, 3, 5), QTime(9, 5, 30), Qt::UTC);
    core::setClock(&clock);
    QLabel* shown = form->statusPanel(1);
    for (const char* kind : {"Rupd", "Rlog"}) {
        SCOPED_TRACE(kind);
        choose(kind);
        // The preview stays open for some minutes.
        previews.during = [&] {
            clock.local = clock.local.addSecs(400);
            clock.utc = clock.utc.addSecs(400);
        };
        child<QPushButton>("Button1")->click();
        // Computed after the click, so it already holds the advanced time.
        const QString now = logbook::clockText(clock.local, clock.utc);
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown->text() == now; }, 500)) << shown->text().toStdString();
    }
}

}  // namespace
