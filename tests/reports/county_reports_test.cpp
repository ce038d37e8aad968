// The county list and the log sheet laid out from a fixture database.
#include "report_fixture.h"
#include "reports/county_list_report.h"
#include "reports/log_sheet_report.h"
#include "reports/report_commands.h"
#include "connection/database.h"
#include "support/scripted_messages.h"

#include <gtest/gtest.h>
#include <QLocale>
#include <map>
#include <set>
#include <tuple>

namespace {

using namespace reports;
using reportstest::countyLines;
using reportstest::countyNames;

using CountyReportTest = reportstest::ReportFixture;

// The four colours the county lines and title labels are compared against; the status table below
// picks one of them for every county mark.
const QColor kBlack(0, 0, 0), kGreen(0, 0xCA, 0), kRed(0xFF, 0, 0), kGrey(0x62, 0x62, 0x62);

// Both helpers build a report object and lay it out at once; the log sheet prints in its Print
// layout unless a test asks for Text.
LaidOutReport countyList(const ReportChoice& c, const QString& connection) { return TReport1(c, connection).layOut(); }
LaidOutReport logSheet(const ReportChoice& c, const QString& connection, LogSheetLayout l = LogSheetLayout::Print) {
    return TReplog(c, connection, l).layOut();
}

// The title line each report prints, read from the first page's item named QRMcoun; at(0) throws
// if the report has no page.
QString memo(const LaidOutReport& r) { return r.pages.at(0).find("QRMcoun")->text; }

// Each Montana county in the fixture is named by its three marks, so the name alone picks its row
// in the table.
TEST_F(CountyReportTest, ColourAndLetterForEveryStatusEqslLotwAndLotwSwitch) {
    struct Expect {
        QColor colour;
        QString letter;
    };
    // County name: status, eQSL mark, LoTW mark. First with LoTW not counted, then counted.
    const std::map<QString, std::pair<Expect, Expect>> table = {
        {"*--", {{kBlack, ""}, {kBlack, ""}}}, {"*-L", {{kGrey, ""}, {kBlack, ""}}},
        {"*E-", {{kBlack, ""}, {kBlack, ""}}}, {"*EL", {{kGrey, ""}, {kBlack, ""}}},
        {"W--", {{kGreen, ""}, {kGreen, ""}}}, {"W-L", {{kGrey, ""}, {kGreen, ""}}},
        {"WE-", {{kGreen, ""}, {kGreen, ""}}}, {"WEL", {{kGrey, ""}, {kGreen, ""}}},
        {"C--", {{kRed, "X"}, {kRed, "X"}}},   {"C-L", {{kGrey, "L"}, {kRed, "L"}}},
        {"CE-", {{kRed, "E"}, {kRed, "E"}}},   {"CEL", {{kGrey, "E"}, {kRed, "E"}}},
    };
    // Each setting lays out both reports afresh, so a switch that one report ignores shows up as a
    // wrong colour or letter there.
    for (bool lotwValid : {false, true}) {
        ReportChoice c = choice("MT", "Montana");
        c.lotwValid = lotwValid;
        for (const auto& [name, report] : {std::pair{"county list", countyList(c, connection())},
                                           std::pair{"log sheet", logSheet(c, connection())}}) {
            // One line per table row: 12 counties, none missing and none printed twice.
            const auto lines = countyLines(report);
            ASSERT_EQ(lines.size(), table.size()) << name;
            for (const auto& l : lines) {
                // With LoTW not counted, any county carrying an L mark turns grey, but a confirmed
                // one keeps its letter: C-L prints a grey L, CEL a grey E. Counted, the same
                // counties take their status colour.
                const Expect& e = lotwValid ? table.at(l.county).second : table.at(l.county).first;
                SCOPED_TRACE(std::string(name) + " " + l.county.toStdString() + (lotwValid ? " LoTW valid" : ""));
                EXPECT_EQ(l.colour, e.colour);
                EXPECT_EQ(l.letter, e.letter);
            }
        }
    }
}

TEST_F(CountyReportTest, LegendFollowsTheLotwSwitch) {
    for (bool lotwValid : {false, true}) {
        ReportChoice c = choice();
        c.lotwValid = lotwValid;
        const LaidOutReport list = countyList(c, connection());
        const LaidOutReport sheet = logSheet(c, connection());
        // The legend text is compared in full, so the LoTW clause appears only when LoTW is
        // counted.
        const QString text = lotwValid ? "X by paper QSL, E by E-QSL, L by LOTW" : "X by paper QSL, E by E-QSL";
        EXPECT_EQ(list.pages[0].find("bylab")->text, text);
        EXPECT_EQ(sheet.pages[0].find("ByLab")->text, text);
        // Swatch and label have different names in the two reports; both exist only while LoTW is
        // not counted.
        for (const auto& [report, swatch, label] :
             {std::tuple{&list, "QRShape11", "qrlabel8"}, std::tuple{&sheet, "QRShape9", "QRLabel8"}}) {
            const auto& page = report->pages[0];
            EXPECT_EQ(page.find(swatch) != nullptr, !lotwValid) << swatch;
            // ASSERT rather than EXPECT, so the find(label) below is never dereferenced when the
            // label is missing.
            ASSERT_EQ(page.find(label) != nullptr, !lotwValid) << label;
            if (!lotwValid) {
                EXPECT_EQ(page.find(label)->text, "L confirmed by LOTW (not valid at the moment)");
                EXPECT_EQ(page.find(swatch)->brush, kGrey);
            }
        }
    }
}

// Wyoming's four counties differ only in name length: 12 letters print at 8 points, 13 and 15 at
// 7, 16 at 6.
TEST_F(CountyReportTest, LogSheetCountyFontShrinksWithTheNameLength) {
    std::map<QString, double> points;
    for (const auto& l : countyLines(logSheet(choice("WY", "Wyoming"), connection()))) points[l.county] = l.points;
    EXPECT_EQ(points, (std::map<QString, double>{
                          {"ABCDEFGHIJKL", 8}, {"ABCDEFGHIJKLM", 7}, {"ABCDEFGHIJKLMNO", 7}, {"ABCDEFGHIJKLMNOP", 6}}));
}

// The three counts split the total: 3 + 5 + 3069 = 3077 for all states, 1 + 3 + 58 = 62 for New
// York. Worked counts only the counties worked but not confirmed. All states print the three-part
// line even when filtered to Confirmed; a single state prints it only for All, and otherwise one
// part without the "'s".
TEST_F(CountyReportTest, CountyListTitleLine) {
    const struct {
        QString code, caption;
        StatusFilter status;
        QString text;
    } cases[] = {
        {"", "AllStates", StatusFilter::All,
         "  All Counties: Worked: 3/3077 Tot. (0.10 %), Confirmed: 5/3077 Tot. (0.16 %), "
         "Not Confirmed: 3069/3077 Tot. (99.74 %)  "},
        {"", "AllStates", StatusFilter::Confirmed,
         "  All Counties: Worked: 3/3077 Tot. (0.10 %), Confirmed: 5/3077 Tot. (0.16 %), "
         "Not Confirmed: 3069/3077 Tot. (99.74 %)  "},
        {"NY", "New York", StatusFilter::All,
         "  New York's Counties: Worked: 1/62 Tot. (1.61 %), Confirmed: 3/62 Tot. (4.84 %), "
         "Not Confirmed: 58/62 Tot. (93.55 %)  "},
        {"NY", "New York", StatusFilter::Worked, "  New York Counties: Worked 1/62 Tot. (1.61 %)  "},
        {"NY", "New York", StatusFilter::Confirmed, "  New York Counties: Confirmed 3/62 Tot. (4.84 %)  "},
        {"NY", "New York", StatusFilter::NotConfirmed, "  New York Counties: Not Confirmed 58/62 Tot. (93.55 %)  "},
    };
    // Each case lays out a new county list from the same fixture connection.
    for (const auto& t : cases) {
        SCOPED_TRACE(t.text.toStdString());
        EXPECT_EQ(memo(countyList(choice(t.code, t.caption, t.status), connection())), t.text);
    }
}

// Emptying the state list leaves every total at zero; each percentage prints 0.00 instead of
// coming from a division by zero.
TEST_F(CountyReportTest, CountyListTitleWithZeroTotalsPrintsZeroPercent) {
    ReportChoice all = choice();
    all.allStates = {};
    EXPECT_EQ(
        memo(countyList(all, connection())),
        "  All Counties: Worked: 0/0 Tot. (0.00 %), Confirmed: 0/0 Tot. (0.00 %), Not Confirmed: 0/0 Tot. (0.00 %)  ");
    // Clearing the state gives the single-state line the same 0/0 case.
    ReportChoice wy = choice("WY", "Wyoming", StatusFilter::Worked);
    wy.state = {};
    EXPECT_EQ(memo(countyList(wy, connection())), "  Wyoming Counties: Worked 0/0 Tot. (0.00 %)  ");
}

// Worked numbers: 1 of 8 gives 12.50, 2 of 3 rounds to 66.67, 3 of 3077 gives 0.10.
TEST(Percentages, TwoDecimalsFromFourSignificantDigitsInTheUsersSeparator) {
    EXPECT_EQ(percentText(0, 0), "0.00");
    EXPECT_EQ(percentText(1, 8), "12.50");
    EXPECT_EQ(percentText(2, 3), "66.67");
    EXPECT_EQ(percentText(14, 14), "100.00");
    EXPECT_EQ(percentText(5, 3077), "0.16");
    EXPECT_EQ(percentText(3, 3077), "0.10");
    // The default locale is saved and put back at the end, so later tests keep the dot as the
    // separator; a failing EXPECT does not stop the restore.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // With a German default the decimal comma replaces the dot, and 1234 of 1000 prints 123,40
    // with no thousands separator.
    EXPECT_EQ(percentText(1, 8), "12,50");
    EXPECT_EQ(percentText(1234, 1000), "123,40") << "no group separator";
    QLocale::setDefault(before);
}

// The log sheet's title is the same count line, with the number of county lines it lists: 89 for
// all states, as in the footer test.
TEST_F(CountyReportTest, LogSheetTitleRepeatsTheCountLine) {
    EXPECT_EQ(memo(logSheet(choice(), connection())), "  All Counties: 89   ");
    // The count line counts like the panel's grid: worked-only counties for "Worked".
    EXPECT_EQ(memo(logSheet(choice("NY", "New York", StatusFilter::Worked), connection())),
              "  Counties worked in New York: 1   ");
    // Not confirmed counts 3, the three New York names the log sheet lists for that filter in the
    // test below.
    EXPECT_EQ(memo(logSheet(choice("NY", "New York", StatusFilter::NotConfirmed), connection())),
              "  Counties not confirmed in New York: 3   ");
}

// Names come out in alphabetical order. ALBANY is worked but not confirmed, so it appears under
// Worked and not under Confirmed.
TEST_F(CountyReportTest, CountiesListedByStatus) {
    using Names = std::vector<QString>;
    const Names all{"ALBANY", "ALLEGANY", "BRONX", "BROOME", "CATTARAUGUS", "ST. LAWRENCE"};
    const Names worked{"ALBANY", "ALLEGANY", "BRONX", "BROOME"};
    const Names confirmed{"ALLEGANY", "BRONX", "BROOME"};
    const struct {
        StatusFilter status;
        Names countyList, logSheet;
    } cases[] = {
        {StatusFilter::All, all, all},
        {StatusFilter::Worked, worked, worked},
        {StatusFilter::Confirmed, confirmed, confirmed},
        // Never worked in the county list; never worked or only worked in the log sheet.
        {StatusFilter::NotConfirmed, {"CATTARAUGUS", "ST. LAWRENCE"}, {"ALBANY", "CATTARAUGUS", "ST. LAWRENCE"}},
    };
    // Both reports are laid out from the same choice, so their lists can be compared case by case.
    for (const auto& t : cases) {
        SCOPED_TRACE(static_cast<int>(t.status));
        const ReportChoice c = choice("NY", "New York", t.status);
        EXPECT_EQ(countyNames(countyList(c, connection())), t.countyList);
        EXPECT_EQ(countyNames(logSheet(c, connection())), t.logSheet);
    }
}

// The states come out in stored order, not alphabetical order. New York's footer repeats its title
// counts: 62, 1, 3.
TEST_F(CountyReportTest, EveryStateInStoredOrderWithItsOwnFooter) {
    for (const LaidOutReport& r : {countyList(choice(), connection()), logSheet(choice(), connection())}) {
        std::vector<QString> states, totals, worked, confirmed;
        for (const auto* i : r.all("QRDBText3")) states.push_back(i->text);
        for (const auto* i : r.all("QRDBText4")) totals.push_back(i->text);
        for (const auto* i : r.all("QRDBText5")) worked.push_back(i->text);
        for (const auto* i : r.all("QRDBText6")) confirmed.push_back(i->text);
        EXPECT_EQ(states, (std::vector<QString>{"NEW YORK", "VERMONT", "MONTANA", "WYOMING", "TEXAS"}));
        EXPECT_EQ(totals, (std::vector<QString>{"62", "14", "56", "23", "254"}));
        EXPECT_EQ(worked, (std::vector<QString>{"1", "1", "4", "0", "0"}));
        EXPECT_EQ(confirmed, (std::vector<QString>{"3", "1", "4", "0", "0"}));
        EXPECT_EQ(countyLines(r).size(), 89u);
    }
    const LaidOutReport sheet = logSheet(choice(), connection());
    // QRLabel5 appears once per state footer, five in all; QRLabel7 is a rule of 94 dashes.
    const auto labels = sheet.all("QRLabel5");
    ASSERT_EQ(labels.size(), 5u);
    EXPECT_EQ(labels[0]->text, "Confirmed:");
    EXPECT_EQ(sheet.all("QRLabel7")[0]->text, QString(94, '-'));
}

TEST_F(CountyReportTest, CountyLineFieldPositions) {
    // Millimetres per pixel at 96 dots per inch. For example QRDBText1 at 110 px lands at 5 + 110
    // × 25.4 / 96 ≈ 34.10 mm.
    const double px = 25.4 / 96;
    const ReportChoice c = choice();

    // Log sheet: two columns of 100 mm from the 5 mm margin.
    const LaidOutReport sheet = logSheet(c, connection());
    const std::map<QString, double> printLefts = {{"QRDBText2", 5},    {"QRLeqsl", 98},     {"QRDBText1", 110},
                                                  {"QRDBText11", 165}, {"QRDBText13", 261}, {"QRDBText14", 284},
                                                  {"QRDBText15", 318}};
    const auto& first = sheet.pages[0];
    // ALLEGANY's line has every field, its letter too.
    const PlacedItem* allegany = nullptr;
    for (const auto* i : first.all("QRDBText2"))
        if (i->text == "ALLEGANY") allegany = i;
    ASSERT_NE(allegany, nullptr);
    for (const auto& [name, left] : printLefts) {
        SCOPED_TRACE(name.toStdString());
        const PlacedItem* found = nullptr;
        for (const auto* i : first.all(name))
            if (std::abs(i->rect.top() - allegany->rect.top()) < 1e-9) found = i;
        ASSERT_NE(found, nullptr);
        EXPECT_NEAR(found->rect.left(), 5 + left * px, 1e-9);
    }
    // The state heading starts 8 px into the first column.
    EXPECT_NEAR(first.find("QRDBText3")->rect.left(), 5 + 8 * px, 1e-9);
    bool secondColumn = false;
    // A county name in the second column starts 5 px into it, at 5 + 100 + 5 px ≈ 106.32 mm.
    for (const auto* i : sheet.all("QRDBText2")) secondColumn |= std::abs(i->rect.left() - (5 + 100 + 5 * px)) < 1e-9;
    EXPECT_TRUE(secondColumn);
    // The print layout numbers its pages; the text layout further down does not.
    EXPECT_FALSE(sheet.all("QRSysData2").empty());

    // Its text layout: one column, the fields spread out, no page footer.
    const LaidOutReport text = logSheet(c, connection(), LogSheetLayout::Text);
    // In the text layout QRDBText11 sits at 370 px, after QRDBText15 at 300, so the field order on
    // the line differs from the print layout.
    const std::map<QString, double> textLefts = {{"QRDBText2", 5},    {"QRLeqsl", 150},    {"QRDBText1", 170},
                                                 {"QRDBText11", 370}, {"QRDBText13", 240}, {"QRDBText14", 265},
                                                 {"QRDBText15", 300}, {"QRDBText3", 100}};
    for (const auto& [name, left] : textLefts)
        EXPECT_NEAR(text.pages[0].find(name)->rect.left(), 5 + left * px, 1e-9) << name.toStdString();
    // Every county name starts at the same left edge, so the text layout has only one column.
    for (const auto* i : text.all("QRDBText2")) EXPECT_NEAR(i->rect.left(), 5 + 5 * px, 1e-9);
    EXPECT_TRUE(text.all("QRSysData2").empty());
    EXPECT_TRUE(text.all("QRLabel2").empty());

    // County list: columns of 49.25 mm (a quarter of the page) from the 6 mm margin.
    const LaidOutReport list = countyList(c, connection());
    // A left edge of 6 mm maps to 0 and one of 55.25 mm to 1000, so any name off the 49.25 mm grid
    // would add another value. The fixture fills only the first two columns.
    std::set<long> columns;
    for (const auto* i : list.all("QRDBText2")) columns.insert(std::lround((i->rect.left() - 6) / 49.25 * 1000));
    EXPECT_EQ(columns, (std::set<long>{0, 1000}));
    const auto& p = list.pages[0];
    // The county list shifts its fields: QRDBText1 starts at 110 px, as in the log sheet, but the
    // eQSL mark moves to 170 px.
    EXPECT_NEAR(p.find("QRDBText1")->rect.left(), 6 + 110 * px, 1e-9);
    EXPECT_NEAR(p.find("QRLeqsl")->rect.left(), 6 + 170 * px, 1e-9);
}

// The same choice is laid out with and without calls; every county line must follow the switch.
TEST_F(CountyReportTest, CountyListPrintsCallsOnlyWithCalls) {
    ReportChoice c = choice("NY", "New York");
    for (bool with : {true, false}) {
        c.withCalls = with;
        for (const auto& l : countyLines(countyList(c, connection()))) {
            EXPECT_EQ(l.callPrinted, with) << l.county.toStdString();
            // ALLEGANY's worked call keeps its /P suffix in print.
            if (with && l.county == "ALLEGANY") {
                EXPECT_EQ(l.call, "W2BB/P");
            }
        }
    }
}

// Both reports share the title block: station name, call, operator, e-mail, print date and the
// first page number.
TEST_F(CountyReportTest, TitleCarriesTheStationAndThePrintDate) {
    for (const LaidOutReport& r : {countyList(choice(), connection()), logSheet(choice(), connection())}) {
        const auto& p = r.pages[0];
        EXPECT_EQ(p.find("TitleLabel")->text, "Vozaza Rozazar");
        EXPECT_EQ(p.find("InfoCall")->text, "K1ABC/4");
        EXPECT_EQ(p.find("InfoName")->text, "John Smith");
        EXPECT_EQ(p.find("InfoEmail")->text, "k1abc@example.com");
        EXPECT_EQ(p.find("QRSysData1")->text, "09/03/2024");
        EXPECT_EQ(p.find("QRLabel2")->text, "Page");
        EXPECT_EQ(p.find("QRSysData2")->text, "1");
    }
    // Only the title colour differs between the two reports: red on the county list, grey on the
    // log sheet.
    EXPECT_EQ(countyList(choice(), connection()).pages[0].find("TitleLabel")->color, kRed);
    EXPECT_EQ(logSheet(choice(), connection()).pages[0].find("TitleLabel")->color, kGrey);
}

// Qcty and was are shared by the program. Here they are given a query with a bound value, a filter
// and a current row, and every one of these is checked after both reports have run.
TEST_F(CountyReportTest, ReportsLeaveTheSharedCountySetAndStatesAlone) {
    dm->Qcty.close();
    dm->Qcty.setSql("select * from county where sigla = ?", {"VT"});
    dm->Qcty.open();
    dm->Qcty.setFilter("w='W'");
    dm->was.setFilter("sigla='NY'");
    const QString sql = dm->Qcty.sql();
    const qint64 row = dm->Qcty.currentRowId();

    // NotConfirmed is run too, since the lists for that filter differ between the two reports and
    // may come from other queries.
    for (StatusFilter s : {StatusFilter::All, StatusFilter::NotConfirmed}) {
        countyList(choice("NY", "New York", s), connection());
        logSheet(choice({}, "AllStates", s), connection());
    }
    EXPECT_EQ(dm->Qcty.sql(), sql);
    EXPECT_EQ(dm->Qcty.sqlValues(), QVariantList{"VT"});
    EXPECT_EQ(dm->Qcty.filter(), "w='W'");
    EXPECT_EQ(dm->Qcty.recordCount(), 1);
    EXPECT_EQ(dm->Qcty.currentRowId(), row);
    EXPECT_EQ(dm->was.filter(), "sigla='NY'");
    EXPECT_EQ(dm->was.recordCount(), 1);
}

// A preview while another program holds the database waits one busy timeout and says so
// in words, without the driver's text; no preview is shown.
TEST_F(CountyReportTest, APreviewDuringALockSaysSoInWords) {
    // Previews are recorded instead of shown, and message boxes take scripted answers, so the test
    // can count both.
    reportstest::RecordedPreviews previews;
    testsupport::ScriptedMessages messages;
    const reports::ReportChoice chosen = choice(QStringLiteral("NY"), QStringLiteral("NEW YORK"));
    // A 50 ms busy timeout keeps the wait for the lock short.
    core::execSql(dm->database(), "PRAGMA busy_timeout = 50");
    {
        // The named connection stays open after its handle leaves the block, so the exclusive lock
        // holds until closeDatabase below.
        const QSqlDatabase other = core::openDatabaseFile(folder.file("county.db"), "other program");
        core::execSql(other, "BEGIN EXCLUSIVE");
    }
    // One OK answer is queued for the one message the failed preview shows.
    messages.answer(core::mrOk);
    // previewCountyList returns false when the report could not be made.
    EXPECT_FALSE(reports::previewCountyList(chosen, connection(), nullptr, {}));
    core::closeDatabase("other program");
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.last().text, "The database is in use by another program: the report was not made. Try again in a moment.");
    EXPECT_TRUE(previews.shown.empty());
}

}  // namespace
