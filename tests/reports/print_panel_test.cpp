// The print panel's rules and the commands its buttons run: count line, county set,
// export names, "Save as .TXT" and the previews.
#include "reports/print_panel.h"
#include "connection/database.h"
#include "datasets/static_table.h"
#include "files/program_folder.h"
#include "report_fixture.h"
#include "reports/report_commands.h"
#include "reportengine/report_preview.h"
#include "reportengine/text_export.h"
#include "support/scripted_messages.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>

namespace {

using namespace reports;
using PrintPanelTest = reportstest::ReportFixture;

// The all-states tab words its line differently from a state tab. With status All, the state tab
// reads "All Counties in: New York: 89", while the all-states tab drops the state.
TEST(CountLine, TextForEveryTabAndStatus) {
    const struct {
        bool allStates;
        StatusFilter status;
        const char* text;
    } cases[] = {
        {true, StatusFilter::All, "All Counties: 89"},
        {true, StatusFilter::Worked, "All Counties worked: 89"},
        {true, StatusFilter::Confirmed, "All Counties confirmed: 89"},
        {true, StatusFilter::NotConfirmed, "All Counties not confirmed: 89"},
        {false, StatusFilter::All, "All Counties in: New York: 89"},
        {false, StatusFilter::Worked, "Counties worked in New York: 89"},
        {false, StatusFilter::Confirmed, "Counties confirmed in New York: 89"},
        {false, StatusFilter::NotConfirmed, "Counties not confirmed in New York: 89"},
    };
    for (const auto& c : cases) EXPECT_EQ(countLineText(c.allStates, "New York", c.status, 89), c.text);
}

// For each tab and status, the count function and the row count of the query it pairs with must
// agree. An empty code stands for the all-states tab.
TEST_F(PrintPanelTest, CountySetByTabAndStatus) {
    const struct {
        const char* code;
        StatusFilter status;
        int count;
    } cases[] = {
        {"", StatusFilter::All, 89},          {"", StatusFilter::Worked, 6},         {"", StatusFilter::Confirmed, 8},
        {"", StatusFilter::NotConfirmed, 81}, {"NY", StatusFilter::All, 6},          {"NY", StatusFilter::Worked, 1},
        {"NY", StatusFilter::Confirmed, 3},   {"NY", StatusFilter::NotConfirmed, 3},
    };
    for (const auto& c : cases) {
        // The status is traced as its enum number.
        SCOPED_TRACE(std::string(c.code) + " " + std::to_string(static_cast<int>(c.status)));
        EXPECT_EQ(countySetCount(connection(), c.code, c.status), c.count);
        const SqlText q = countySetQuery(c.code, c.status);
        core::StaticTable set(connection());
        set.setSql(q.sql, q.values);
        set.open();
        EXPECT_EQ(set.recordCount(), c.count);
    }
}

TEST_F(PrintPanelTest, CountySetOrder) {
    auto column = [&](const SqlText& q, const char* field) {
        core::StaticTable set(connection());
        set.setSql(q.sql, q.values);
        set.open();
        QStringList out;
        for (set.first(); !set.eof(); set.next()) out << set.text(field);
        return out;
    };
    // The worked set on the all-states tab is ordered by state name.
    QStringList states = column(countySetQuery({}, StatusFilter::Worked), "state");
    EXPECT_EQ(states, QStringList({"MONTANA", "MONTANA", "MONTANA", "MONTANA", "NEW YORK", "VERMONT"}));
    // The modify panel lists every county by name alone.
    EXPECT_EQ(column(countySetQuery({}, StatusFilter::Worked, true), "county"),
              QStringList({"ALBANY", "BENNINGTON", "W--", "W-L", "WE-", "WEL"}));
    // A state's set lists its counties by name.
    EXPECT_EQ(column(countySetQuery("VT", StatusFilter::All), "county"),
              QStringList({"ADDISON", "BENNINGTON", "CALEDONIA"}));
}

// On the all-states tab the name is "Cty_" plus the call; on a state tab it is the call followed
// by the caption. Status adds nothing for All, otherwise "_Work", "_Conf" or "_NConf". A "/" in
// the call becomes "_", while a space in the caption stays.
TEST(ExportNames, FileNameByTabStatusAndCall) {
    const struct {
        const char* call;
        const char* code;
        const char* caption;
        StatusFilter status;
        const char* name;
    } cases[] = {
        {"K1ABC", "", "AllStates", StatusFilter::All, "Cty_K1ABC.TXT"},
        {"K1ABC", "", "AllStates", StatusFilter::Worked, "Cty_K1ABC_Work.TXT"},
        {"K1ABC", "AL", "Alabama", StatusFilter::Confirmed, "K1ABCAlabama_Conf.TXT"},
        {"K1ABC", "NY", "New York", StatusFilter::NotConfirmed, "K1ABCNew York_NConf.TXT"},
        {"K1ABC/4", "", "AllStates", StatusFilter::All, "Cty_K1ABC_4.TXT"},
        {"VE3/K1ABC/P", "IN", "Indiana", StatusFilter::Worked, "VE3_K1ABC_PIndiana_Work.TXT"},
    };
    for (const auto& c : cases) {
        ReportChoice choice;
        choice.station.call = c.call;
        choice.stateCode = c.code;
        choice.stateCaption = c.caption;
        choice.status = c.status;
        EXPECT_EQ(exportFileName(choice), c.name);
    }
}

// Without a FILETXT folder the path uses upper case. Once a lower-case folder and file exist, the
// path follows their spelling, so an existing export is found whatever its case.
TEST(ExportNames, PathIsInTheProgramsTextFolderWhateverItsCase) {
    testsupport::TempProgramFolder folder;
    ReportChoice choice;
    choice.station.call = "K1ABC";
    EXPECT_EQ(exportFilePath(choice), folder.file("FILETXT/Cty_K1ABC.TXT"));
    ASSERT_TRUE(QDir(folder.path()).mkdir("filetxt"));
    // Opening the temporary QFile for writing creates an empty file, which is closed when the
    // QFile is destroyed.
    QFile(folder.file("filetxt/cty_k1abc.txt")).open(QIODevice::WriteOnly);
    EXPECT_EQ(exportFilePath(choice), folder.file("filetxt/cty_k1abc.txt"));
}

// A file that cannot be opened reads as an empty array, so a missing file equals an empty one.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The export opens its folder through the callback and restores the normal cursor. When the bytes
// differ from the golden file, they are copied to the temp folder so the difference can be
// inspected.
TEST_F(PrintPanelTest, SaveAsTxtWritesTheLogSheetIntoFiletxt) {
    testsupport::ScriptedMessages messages;
    QStringList opened;
    const ExportResult r = exportLogSheetText(choice(), connection(), nullptr, [&](const QString& f) { opened << f; });
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.path, folder.file("FILETXT/Cty_K1ABC_4.TXT"));
    EXPECT_EQ(opened, QStringList{folder.file("FILETXT")});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    const QString golden = QStringLiteral(VR_REPORTS_GOLDEN_DIR) + "/log_sheet_all_states.TXT";
    const QByteArray written = readAll(r.path);
    if (written != readAll(golden)) {
        QFile actual(QDir::temp().filePath("log_sheet_all_states.actual.TXT"));
        if (actual.open(QIODevice::WriteOnly)) actual.write(written);
        FAIL() << "the export differs from " << golden.toStdString() << "; written to "
               << actual.fileName().toStdString();
    }
}

// The state-tab name joins "K1ABC_4", "Vermont" and "_Conf". Only the one confirmed Vermont county
// appears.
TEST_F(PrintPanelTest, SaveAsTxtForAStateAndStatus) {
    testsupport::ScriptedMessages messages;
    const ExportResult r =
        exportLogSheetText(choice("VT", "Vermont", StatusFilter::Confirmed), connection(), nullptr, {});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.path, folder.file("FILETXT/K1ABC_4Vermont_Conf.TXT"));
    const QByteArray text = readAll(r.path);
    EXPECT_TRUE(text.contains("  Counties confirmed in Vermont: 1   "));
    EXPECT_TRUE(text.contains("ADDISON"));
    EXPECT_FALSE(text.contains("BENNINGTON"));
    EXPECT_FALSE(text.contains("Page")) << "no page footer in the text";
}

// A first export succeeds and is kept. Dropping WAS makes the second one fail, with an error box,
// no folder opened, and the earlier bytes unchanged.
TEST_F(PrintPanelTest, FailedSaveAsTxtSaysSoAndKeepsTheEarlierFile) {
    testsupport::ScriptedMessages messages;
    ASSERT_TRUE(exportLogSheetText(choice(), connection(), nullptr, {}).ok);
    const QString path = folder.file("FILETXT/Cty_K1ABC_4.TXT");
    const QByteArray before = readAll(path);

    core::execSql(dm->database(), "DROP TABLE WAS");
    messages.answer(core::mrOk);
    bool opened = false;
    const ExportResult r = exportLogSheetText(choice(), connection(), nullptr, [&](const QString&) { opened = true; });
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(opened);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(messages.last().text.startsWith("The text file could not be written:\r"))
        << messages.last().text.toStdString();
    EXPECT_EQ(messages.last().type, core::mtError);
    EXPECT_EQ(readAll(path), before);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A disk that fills up while the text is written: the system takes part of a write and
// refuses the rest. The box gives the system's reason; the part written is taken back
// and the earlier export stays.
TEST_F(PrintPanelTest, SaveAsTxtOnAFullDiskGivesTheSystemsReasonAndKeepsTheEarlierFile) {
    testsupport::ScriptedMessages messages;
    ASSERT_TRUE(exportLogSheetText(choice(), connection(), nullptr, {}).ok);
    const QString path = folder.file("FILETXT/Cty_K1ABC_4.TXT");
    const QByteArray before = readAll(path);

    // textExportWrite returns a reference to the write hook, so assigning to it replaces the write
    // the export uses, and real keeps the original to put back.
    TextExportWrite& writeCall = textExportWrite();
    const TextExportWrite real = writeCall;
    long room = 100;
    // The first write gets at most 100 bytes through, which is a partial write. Any later call
    // fails with ENOSPC. For example, a 4096-byte write returns 100, leaving room at 0, and the
    // next call returns -1.
    writeCall = [&](int fd, const char* data, unsigned long size) -> long {
        if (room == 0) {
            errno = ENOSPC;
            return -1;
        }
        const long n = real(fd, data, std::min<unsigned long>(size, static_cast<unsigned long>(room)));
        room -= n;
        return n;
    };
    messages.answer(core::mrOk);
    const ExportResult r = exportLogSheetText(choice(), connection(), nullptr, {});
    // The hook is put back before any check, because the lambda refers to room, a local that stops
    // existing when the test returns.
    writeCall = real;
    EXPECT_FALSE(r.ok);
    // Room at 0 shows that the partial write really happened before the failure.
    EXPECT_EQ(room, 0);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.last().text,
              "The text file could not be written:\r" + QDir::toNativeSeparators(path) + "\rNo space left on device");
    EXPECT_EQ(readAll(path), before);
    // Only the earlier export remains in the folder, so the partly written data left no extra file
    // behind.
    EXPECT_EQ(QDir(folder.file("FILETXT")).entryList(QDir::Files), QStringList({"Cty_K1ABC_4.TXT"}));
}

TEST_F(PrintPanelTest, SaveAsTxtIntoAnUnusableFolderSaysSo) {
    testsupport::ScriptedMessages messages;
    {
        // A plain file named FILETXT takes the folder's name. The inner scope closes it before the
        // export runs.
        QFile blocker(folder.file("FILETXT"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    messages.answer(core::mrOk);
    const ExportResult r = exportLogSheetText(choice(), connection(), nullptr, {});
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(messages.last().text.contains("FILETXT"));
}

using reportstest::RecordedPreviews;

// Each preview runs its after-preview once. The county list is laid out in four columns, the log
// sheet in two, and New York's log sheet has 6 counties, the same number the county-set test
// counts for NY with status All.
TEST_F(PrintPanelTest, PreviewShowsTheChosenReportAndThenRunsTheAfterPreview) {
    testsupport::ScriptedMessages messages;
    RecordedPreviews previews;
    int after = 0;
    previewReport(ReportKind::CountyList, choice(), connection(), nullptr, [&] { ++after; });
    previewReport(ReportKind::LogSheet, choice("NY", "New York"), connection(), nullptr, [&] { ++after; });
    EXPECT_EQ(after, 2);
    ASSERT_EQ(previews.shown.size(), 2u);
    EXPECT_EQ(previews.shown[0].title, "County list");
    EXPECT_EQ(previews.shown[0].page.columns, 4);
    EXPECT_EQ(previews.shown[1].title, "LOG Sheet");
    EXPECT_EQ(previews.shown[1].page.columns, 2);
    EXPECT_EQ(reportstest::countyLines(previews.shown[1]).size(), 6u);
    EXPECT_EQ(previews.cursorWhileShown, (std::vector<bool>{false, false}))
        << "the normal cursor is back for the preview";
    EXPECT_TRUE(messages.shown().empty());
}

// A map on the all-states tab shows only the warning and no preview, yet the after-preview still
// runs.
TEST_F(PrintPanelTest, MapsOnTheAllStatesTabOnlyWarnsAndTheClockRunsAgain) {
    testsupport::ScriptedMessages messages;
    RecordedPreviews previews;
    int after = 0;
    messages.answer(core::mrOk);
    previewReport(ReportKind::Maps, choice(), connection(), nullptr, [&] { ++after; });
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.last().text, "     Select a State!     ");
    EXPECT_EQ(messages.last().type, core::mtWarning);
    EXPECT_EQ(messages.last().buttons, core::TMsgDlgButtons{core::mbOK});
    EXPECT_EQ(after, 1);
    // On a state tab the map sheet is previewed; the cards show nothing here. The clock
    // runs again in every case.
    QDir(folder.path()).mkdir("MAPS");
    // A map on a state tab is previewed. The cards with the all-states choice show neither a
    // preview nor a box.
    previewReport(ReportKind::Maps, choice("NY", "New York"), connection(), nullptr, [&] { ++after; });
    previewReport(ReportKind::Mrc, choice(), connection(), nullptr, [&] { ++after; });
    EXPECT_EQ(after, 3);
    ASSERT_EQ(previews.shown.size(), 1u);
    EXPECT_EQ(previews.shown[0].title, "Map sheet");
    EXPECT_EQ(messages.shown().size(), 1u);
}

// Dropping COUNTY makes the log sheet preview fail. An error box is shown, nothing is previewed,
// the after-preview still runs, and the cursor is restored.
TEST_F(PrintPanelTest, PreviewThatFailsShowsTheErrorAndStillRunsTheAfterPreview) {
    testsupport::ScriptedMessages messages;
    RecordedPreviews previews;
    core::execSql(dm->database(), "DROP TABLE COUNTY");
    messages.answer(core::mrOk);
    int after = 0;
    EXPECT_FALSE(previewLogSheet(choice(), connection(), nullptr, [&] { ++after; }));
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(previews.shown.empty());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.last().type, core::mtError);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
