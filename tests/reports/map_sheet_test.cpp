// The map sheet laid out from the fixture database: the state's outline centred over
// its counties in six columns, the bottom margin by the number of counties, and
// MAPS/pass.bmp on the way.
#include "connection/database.h"
#include "report_fixture.h"
#include "reports/map_sheet_report.h"
#include "reports/report_commands.h"
#include "reports/state_map.h"
#include "resources/resources.h"
#include "support/scripted_messages.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <set>

namespace {

using namespace reports;

// SetUp loads the resources holding the state maps and makes the MAPS folder inside the test
// folder, where the sheet writes pass.bmp.
class MapSheetTest : public reportstest::ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        resources::init();
        QDir(folder.path()).mkdir("MAPS");
    }

    // Adds never-worked Texas counties after the fixture's 64 until Texas has n.
    void texasCounties(int n) {
        // Names get three-digit numbers, so county 65 is "TEXAS COUNTY 065". Since texas_
        // advances, a call for 144 after one for 143 adds only one county.
        for (int i = texas_ + 1; i <= n; ++i, ++texas_)
            core::execSql(dm->database(), "INSERT INTO COUNTY (sigla, county, state, w) VALUES (?, ?, ?, ?)",
                          {"TX", QStringLiteral("TEXAS COUNTY %1").arg(i, 3, 10, QLatin1Char('0')), "TEXAS", "*"});
    }

    // The county names in layout order, gathered from every page.
    std::vector<QString> listed(const LaidOutReport& r) const {
        std::vector<QString> out;
        for (const PlacedItem* i : r.all("QRDBText1")) out.push_back(i->text);
        return out;
    }

    // How many Texas counties the database holds so far; the fixture starts with 64.
    int texas_ = 64;
};

// Only exact black and lime stay black; 0x010101, one step from black, still turns white.
TEST(MapSheetOutline, BlackAndLimeStayBlackEverythingElseTurnsWhite) {
    QImage img(8, 1, QImage::Format_RGB32);
    const QRgb in[] = {mapcolour::black,  mapcolour::lime, mapcolour::white,  mapcolour::blue,
                       mapcolour::silver, mapcolour::aqua, mapcolour::yellow, 0x010101};
    for (int x = 0; x < 8; ++x) img.setPixel(x, 0, 0xFF000000 | in[x]);
    const QImage out = outlineMap(img);
    const QRgb expected[] = {mapcolour::black, mapcolour::black, mapcolour::white, mapcolour::white,
                             mapcolour::white, mapcolour::white, mapcolour::white, mapcolour::white};
    for (int x = 0; x < 8; ++x) EXPECT_EQ(rgbAt(out, x, 0), expected[x]) << x;
}

// The map sheet goes through the common preview path: the after callback runs once, and the
// preview receives the laid-out report.
TEST_F(MapSheetTest, OutlineOfTheStateCentredOverItsCountiesInSixColumns) {
    reportstest::RecordedPreviews previews;
    int after = 0;
    previewReport(ReportKind::Maps, choice("TX", "Texas"), connection(), nullptr, [&] { ++after; });
    EXPECT_EQ(after, 1);
    ASSERT_EQ(previews.shown.size(), 1u);
    const LaidOutReport& r = previews.shown[0];
    const QImage map = resources::stateMap("TX");

    // pass.bmp on disk holds the unchanged state map; only the printed picture is turned into an
    // outline.
    EXPECT_EQ(QImage(folder.file("MAPS/pass.bmp")).convertToFormat(QImage::Format_RGB32), map);
    const PlacedItem* picture = r.pages.at(0).find("QRImage1");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->image, outlineMap(map));
    int black = 0;
    for (int y = 0; y < map.height(); ++y)
        for (int x = 0; x < map.width(); ++x) {
            const QRgb out = rgbAt(picture->image, x, y);
            ASSERT_TRUE(out == mapcolour::black || out == mapcolour::white);
            // Black in the picture exactly where the map is black, so this map has no lime pixels
            // that would add black.
            EXPECT_EQ(out == mapcolour::black, rgbAt(map, x, y) == mapcolour::black);
            black += out == mapcolour::black;
        }
    EXPECT_GT(black, 0);
    // Centred in a 718 px band from the 10 mm margin, with the offset in whole pixels.
    EXPECT_NEAR(picture->rect.left(), 10 + pixelsToMm((718 - map.width()) / 2), 1e-9);
    EXPECT_NEAR(picture->rect.top(), 10, 1e-9);

    const PlacedItem* caption = r.pages[0].find("QRLabel1");
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->text, "Map and Counties of Texas");
    // The caption starts right under the picture, one map height below the top margin.
    EXPECT_NEAR(caption->rect.top(), 10 + pixelsToMm(map.height()), 1e-9);

    // 64 counties by name, in six columns starting under the title band.
    std::vector<QString> names;
    // The fixture's 64 Texas counties have two-digit numbers.
    for (int i = 1; i <= 64; ++i) names.push_back(QStringLiteral("TEXAS COUNTY %1").arg(i, 2, 10, QLatin1Char('0')));
    EXPECT_EQ(listed(r), names);
    EXPECT_EQ(r.pages.size(), 1u);
    EXPECT_EQ(r.page.columns, 6);
    std::set<int> columns;
    for (const PlacedItem* i : r.all("QRDBText1")) {
        // Left edges rounded to 0.01 mm, so the six columns give six distinct values.
        columns.insert(static_cast<int>(std::lround(i->rect.left() * 100)));
        EXPECT_GE(i->rect.top(), 10 + pixelsToMm(map.height() + 30) - 1e-9);
    }
    EXPECT_EQ(columns.size(), 6u);
}

// Only the three confirmed New York counties are listed under Confirmed; all six appear without a
// filter.
TEST_F(MapSheetTest, CountiesFollowTheStatusOption) {
    Trepmap sheet(choice("NY", "New York", StatusFilter::Confirmed), connection());
    EXPECT_EQ(listed(sheet.layOut()), (std::vector<QString>{"ALLEGANY", "BRONX", "BROOME"}));
    Trepmap all(choice("NY", "New York"), connection());
    EXPECT_EQ(listed(all.layOut()).size(), 6u);
}

TEST_F(MapSheetTest, BottomMarginInPixelsBelow144CountiesAndTenMillimetresFrom144) {
    const double title = resources::stateMap("TX").height() + 30;
    for (const int n : {143, 144}) {
        SCOPED_TRACE(n);
        texasCounties(n);
        Trepmap sheet(choice("TX", "Texas"), connection());
        const LaidOutReport r = sheet.layOut();
        EXPECT_EQ(listed(r).size(), size_t(n)) << "every county is listed once";
        // 143 / 6 + 3 = 23 + 3 = 26 lines of 18 px, subtracted with the title band and 10 px from
        // the 1123 px page.
        if (n == 143) {
            // The page ends after 143 / 6 + 3 = 26 lines under the title.
            EXPECT_NEAR(r.page.bottomMargin, pixelsToMm(1123 - title - 10 - 26 * 18), 1e-9);
            EXPECT_EQ(r.pages.size(), 1u);
        } else {
            EXPECT_EQ(r.page.bottomMargin, 10);
        }
    }
    // No counties still counts 3 lines; 6 counties count 6 / 6 + 3 = 4.
    EXPECT_EQ(mapSheetBottomMargin(0, 100), pixelsToMm(1123 - 100 - 10 - 3 * 18));
    EXPECT_EQ(mapSheetBottomMargin(6, 100), pixelsToMm(1123 - 100 - 10 - 4 * 18));
    EXPECT_EQ(mapSheetBottomMargin(500, 100), 10);
}

TEST(MapSheetGeometry, MarginAndPictureStayOnThePageForMapsOfAnySize) {
    // A tall map under a short list: the computed margin would be negative.
    EXPECT_EQ(mapSheetBottomMargin(143, 800), 10);
    EXPECT_EQ(mapSheetBottomMargin(0, 1100), 10);
    EXPECT_EQ(mapSheetBottomMargin(0, 1030), 10) << "7.7 mm is raised to 10 mm";
    // Centred with the division truncating; a map wider than the band starts at its edge.
    EXPECT_EQ(mapSheetPictureLeft(523), 97);
    EXPECT_EQ(mapSheetPictureLeft(718), 0);
    EXPECT_EQ(mapSheetPictureLeft(900), 0);
}

// The Indiana map loads under the code IN, and the sheet prints even with no counties under it.
TEST_F(MapSheetTest, IndianaTabPrintsTheMapNamedIN) {
    Trepmap sheet(choice("IN", "Indiana"), connection());
    const LaidOutReport r = sheet.layOut();
    EXPECT_EQ(r.pages.at(0).find("QRImage1")->image, outlineMap(resources::stateMap("IN")));
    EXPECT_EQ(r.pages[0].find("QRLabel1")->text, "Map and Counties of Indiana");
    EXPECT_TRUE(listed(r).empty()) << "the fixture has no Indiana county; the map prints alone";
}

TEST_F(MapSheetTest, UnwritableMapShowsTheErrorAndPreviewsNothing) {
    testsupport::ScriptedMessages messages;
    reportstest::RecordedPreviews previews;
    // Without the MAPS folder, pass.bmp cannot be written.
    ASSERT_TRUE(QDir(folder.file("MAPS")).removeRecursively());
    messages.answer(core::mrOk);
    int after = 0;
    EXPECT_FALSE(previewMapSheet(choice("TX", "Texas"), connection(), nullptr, [&] { ++after; }));
    // The after callback still runs once, even though previewMapSheet fails and shows nothing.
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(previews.shown.empty());
    ASSERT_EQ(messages.shown().size(), 1u);
    // The one message is an error whose text names pass.bmp.
    EXPECT_EQ(messages.last().type, core::mtError);
    EXPECT_TRUE(messages.last().text.contains("pass.bmp"));
}

}  // namespace
