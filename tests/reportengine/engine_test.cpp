// The report engine on rows held in memory: bands flowing down columns and pages,
// groups, sub-details and the before-print hooks.
#include "reportengine/report_layout.h"

#include <gtest/gtest.h>

namespace {

using namespace reports;

// A one-inch band is 25.4 mm: positions below are easy to read.
constexpr double kInch = 96;

// A page of 100 x 120 mm, margins 10 mm, so 100 mm of height for bands.
void smallPage(Report& r, int columns) {
    // Page sizes and margins are in millimetres. Band heights and item positions in the tests are
    // pixels at 96 per inch.
    r.page.paperWidth = 100;
    r.page.paperLength = 120;
    r.page.topMargin = r.page.bottomMargin = r.page.leftMargin = r.page.rightMargin = 10;
    r.page.columns = columns;
    // With two columns, each is (100 - 10 - 10 - 4) / 2 = 38 mm wide.
    r.page.columnGap = 4;
}

// Keeps the order of the given items, so the comparisons check print order as well as content.
std::vector<QString> texts(const std::vector<const PlacedItem*>& items) {
    std::vector<QString> out;
    for (const PlacedItem* i : items) out.push_back(i->text);
    return out;
}

TEST(ReportEngine, DetailBandsFillColumnsThenPages) {
    MemorySource rows({"n"});
    for (int i = 1; i <= 9; ++i) rows.addRow({i});
    Report r;
    smallPage(r, 2);  // columns 38 mm wide at x 10 and 52
    r.master = &rows;
    // kInch / 2 = 48 pixels, which is 12.7 mm of band height. The footer below is 24 pixels, 6.35
    // mm.
    r.addBand(BandKind::Title, "title", kInch / 2).label("head", "Heading", 0, 0, {});
    r.addBand(BandKind::PageFooter, "foot", kInch / 4).systemData("page", SystemField::PageNumber, 0, 0, {});
    // The field sits 2 pixels into the band, which is 2 * 25.4 / 96 mm right of the column's left
    // edge.
    r.addBand(BandKind::Detail, "detail", kInch).dataField("n", rows, "n", 2, 0, {});

    const LaidOutReport out = layOut(r);
    // First page: 100 mm - title 12.7 - footer 6.35 leaves room for three 25.4 mm rows
    // per column; later pages without the title hold three as well (93.65 / 25.4).
    ASSERT_EQ(out.pages.size(), 2u);
    EXPECT_EQ(texts(out.pages[0].all("n")), (std::vector<QString>{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(texts(out.pages[1].all("n")), (std::vector<QString>{"7", "8", "9"}));
    const auto first = out.pages[0].all("n");
    EXPECT_NEAR(first[0]->rect.left(), 10 + 2 * 25.4 / 96, 1e-9);
    EXPECT_NEAR(first[0]->rect.top(), 10 + 12.7, 1e-9);
    // The second column starts at the left margin plus one column width plus the gap: 10 + 38 + 4.
    EXPECT_NEAR(first[3]->rect.left(), 10 + 38 + 4 + 2 * 25.4 / 96, 1e-9) << "fourth row opens the second column";
    EXPECT_NEAR(first[3]->rect.top(), 10 + 12.7, 1e-9);
    EXPECT_NEAR(out.pages[1].find("n")->rect.top(), 10, 1e-9) << "no title on later pages";
    EXPECT_EQ(out.pages[1].find("head"), nullptr);
    // One footer per page, numbered 1 and 2.
    EXPECT_EQ(texts(out.all("page")), (std::vector<QString>{"1", "2"}));
    // The footer is placed against the bottom margin: 120 - 10 - 6.35.
    EXPECT_NEAR(out.pages[0].find("page")->rect.top(), 120 - 10 - 6.35, 1e-9) << "footer at the page's foot";
}

TEST(ReportEngine, GroupsBreakOnTheirExpressionAndFootersReadTheGroupsLastRow) {
    MemorySource rows({"state", "county"},
                      {{"NY", "ALBANY"}, {"NY", "BRONX"}, {"VT", "ADDISON"}, {"WY", "ALBANY"}, {"WY", "BIG HORN"}});
    Report r;
    smallPage(r, 1);
    r.master = &rows;
    Band& head = r.addBand(BandKind::GroupHeader, "head", 10);
    head.dataField("state", rows, "state", 0, 0, {});
    Band& detail = r.addBand(BandKind::Detail, "detail", 10);
    detail.dataField("county", rows, "county", 0, 0, {});
    Band& foot = r.addBand(BandKind::GroupFooter, "foot", 10);
    foot.dataField("last", rows, "county", 0, 0, {});
    // The expression is evaluated per row. When the state changes, the footer prints while the
    // previous group's last row is still current, and then the new header prints.
    r.addGroup([&] { return rows.value("state"); }, &head, &foot);

    const LaidOutPage page = layOut(r).pages.at(0);
    std::vector<QString> order;
    for (const PlacedItem& i : page.items) order.push_back(i.name + ":" + i.text);
    // The county ALBANY occurs under both NY and WY. Only the state value breaks groups, so
    // repeated county names start nothing new.
    EXPECT_EQ(order, (std::vector<QString>{"state:NY", "county:ALBANY", "county:BRONX", "last:BRONX", "state:VT",
                                           "county:ADDISON", "last:ADDISON", "state:WY", "county:ALBANY",
                                           "county:BIG HORN", "last:BIG HORN"}));
}

TEST(ReportEngine, SubDetailRereadsItsRowsForEveryMasterRow) {
    MemorySource states({"code"}, {{"NY"}, {"XX"}, {"VT"}});
    MemorySource counties({"name"});
    Report r;
    smallPage(r, 1);
    r.master = &states;
    Band& line = r.addBand(BandKind::SubDetail, "line", 10);
    line.dataField("name", counties, "name", 0, 0, {});
    int refreshes = 0;
    // The refresh runs before each master row's sub-detail, even for XX, which gets no rows and so
    // prints nothing.
    r.addSubDetail(line, counties, [&] {
        ++refreshes;
        // The contents are replaced by assignment, so the band's field keeps reading from the same
        // counties object.
        counties = MemorySource({"name"});
        const QString code = states.text("code");
        if (code == "NY") counties.addRow({"NY-1"}), counties.addRow({"NY-2"});
        if (code == "VT") counties.addRow({"VT-1"});
    });
    const LaidOutReport out = layOut(r);
    EXPECT_EQ(refreshes, 3);
    EXPECT_EQ(texts(out.all("name")), (std::vector<QString>{"NY-1", "NY-2", "VT-1"}));
}

TEST(ReportEngine, HooksChangeItemsHideBandsAndForcePages) {
    MemorySource rows({"n"});
    for (int i = 1; i <= 5; ++i) rows.addRow({i});
    Report r;
    smallPage(r, 1);
    r.master = &rows;
    Band& d = r.addBand(BandKind::Detail, "detail", 10);
    d.dataField("n", rows, "n", 0, 0, {});
    d.label("note", "", 50, 0, {});
    d.label("off", "never", 80, 0, {}).enabled = false;
    // The hook runs once per detail row with that row current. It rewrites the note, colours odd
    // rows red and even rows blue, hides row 2, and forces a new page before row 4.
    d.beforePrint = [&](BandEvent& e) {
        const int n = rows.value("n").toInt();
        e.band.item("note").text = QString("row %1").arg(n);
        e.band.item("note").color = n % 2 ? Qt::red : Qt::blue;
        e.printBand = n != 2;
        e.newPage = n == 4;
    };
    const LaidOutReport out = layOut(r);
    ASSERT_EQ(out.pages.size(), 2u);
    EXPECT_EQ(texts(out.pages[0].all("n")), (std::vector<QString>{"1", "3"}));
    EXPECT_EQ(texts(out.pages[1].all("note")), (std::vector<QString>{"row 4", "row 5"}));
    // The first note on page 2 is row 4, an even row, so it is blue.
    EXPECT_EQ(out.pages[1].find("note")->color, QColor(Qt::blue));
    // Row 3 sits one 10-pixel band below row 1, so the hidden row 2 took no height.
    EXPECT_NEAR(out.pages[0].all("n")[1]->rect.top(), 10 + 10 * 25.4 / 96, 1e-9) << "a hidden band takes no room";
    EXPECT_TRUE(out.all("off").empty());
}

TEST(ReportEngine, ReportHookRunsFirstAndDisabledBandsAreSkipped) {
    Report r;
    smallPage(r, 1);
    Band& title = r.addBand(BandKind::Title, "title", 20);
    title.label("t", "before", 0, 0, {});
    Band& foot = r.addBand(BandKind::PageFooter, "foot", 20);
    foot.label("f", "Page", 0, 0, {});
    // The report hook runs before any band is laid out. That is why the label, the disabled footer
    // and the 30 mm top margin all take effect on the first page.
    r.beforePrint = [&] {
        title.item("t").text = "after";
        foot.enabled = false;
        r.page.topMargin = 30;
    };
    const LaidOutReport out = layOut(r);
    ASSERT_EQ(out.pages.size(), 1u) << "a report without master data prints once";
    EXPECT_EQ(out.pages[0].find("t")->text, "after");
    EXPECT_NEAR(out.pages[0].find("t")->rect.top(), 30, 1e-9);
    EXPECT_EQ(out.pages[0].find("f"), nullptr);
}

TEST(ReportEngine, EmptyMasterPrintsTitleOnlyWhenAsked) {
    MemorySource none({"n"});
    Report r;
    smallPage(r, 1);
    r.master = &none;
    r.addBand(BandKind::Title, "title", 20).label("t", "Title", 0, 0, {});
    // By default an empty master still gives one page, with the title.
    EXPECT_EQ(layOut(r).pages.size(), 1u);
    r.printIfEmpty = false;
    EXPECT_TRUE(layOut(r).pages.empty());
}

TEST(ReportEngine, RulesRunThroughTheMiddleOfTheirBox) {
    Report r;
    smallPage(r, 1);
    Band& t = r.addBand(BandKind::Title, "title", 40);
    // Box (0, 10, 96, 4) in pixels: a horizontal line is drawn at the box's vertical middle, 10 +
    // 2 = 12 pixels, with zero height and the box's 96-pixel width (25.4 mm).
    t.rule("h", ShapeKind::HorizontalLine, QRectF(0, 10, 96, 4), Qt::black);
    // A vertical line is drawn at its box's horizontal middle, 20 + 2 = 22 pixels, with zero
    // width.
    t.rule("v", ShapeKind::VerticalLine, QRectF(20, 0, 4, 96), Qt::black);
    const LaidOutPage p = layOut(r).pages.at(0);
    const double mm = 25.4 / 96;
    EXPECT_EQ(p.find("h")->kind, PlacedItem::Kind::Line);
    EXPECT_NEAR(p.find("h")->rect.top(), 10 + 12 * mm, 1e-9);
    EXPECT_NEAR(p.find("h")->rect.height(), 0, 1e-9);
    EXPECT_NEAR(p.find("h")->rect.width(), 25.4, 1e-9);
    EXPECT_NEAR(p.find("v")->rect.left(), 10 + 22 * mm, 1e-9);
    EXPECT_NEAR(p.find("v")->rect.width(), 0, 1e-9);
}

}  // namespace
