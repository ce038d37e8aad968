// The award application form with the station's data in its blanks, and the blank
// form printed through the printer dialog.
#include "connection/database.h"
#include "report_fixture.h"
#include "reports/award_application_report.h"
#include "reports/report_commands.h"

#include <gtest/gtest.h>

namespace {

using namespace reports;
using AwardApplicationTest = reportstest::ReportFixture;

TEST_F(AwardApplicationTest, StationDataLevelAndStatesWithConfirmationsInTheirBlanks) {
    core::execSql(dm->database(), "UPDATE INFO SET call1 = ?, call2 = ?, call3 = ?, call4 = ?, zip = ?",
                  {"K1ABC", "W1XYZ", "N1QQ", "AA1A", "01101"});
    dm->was.setFilter("");
    // The table's unfiltered row count is recorded, so the end of the test can show that the
    // preview left it unchanged.
    const int wasRows = dm->was.recordCount();
    reportstest::RecordedPreviews previews;
    // The previews object collects each laid-out report the preview receives, so the test can read
    // its pages.
    ASSERT_TRUE(previewApplicationForm({"USA-1000", QDate(2024, 3, 9)}, connection(), nullptr));
    ASSERT_EQ(previews.shown.size(), 1u);
    const LaidOutReport& r = previews.shown[0];
    ASSERT_EQ(r.pages.size(), 1u);
    const LaidOutPage& page = r.pages[0];

    // Name, text and place in the band (pixels from the band's top left).
    const struct {
        const char* item;
        const char* text;
        double left, top;
    } cases[] = {
        {"QRSysData1", "09/03/2024", 96, 104},
        {"QRDBText2", "John Smith", 104, 129},
        {"QRDBText1", "K1ABC/4", 112, 150},
        {"QRLabel2", "Other calls:", 248, 152},
        {"QRDBText9", "K1ABC", 320, 153},
        {"QRDBText10", "W1XYZ", 384, 153},
        {"QRDBText11", "N1QQ", 448, 153},
        {"QRDBText12", "AA1A", 512, 153},
        {"QRDBText3", "12 Main Street", 152, 177},
        {"QRDBText4", "Springfield", 144, 201},
        {"QRLabel1", "e-mail:", 416, 200},
        {"QRDBText8", "k1abc@example.com", 464, 200},
        {"QRDBText5", "U.S.A.", 240, 225},
        {"QRDBText6", "01101", 472, 226},
        {"QRLabel10", "USA-1000", 448, 248},
        {"QRDBText7", "5", 136, 265},
        // New York, Vermont and Montana have confirmed counties; Wyoming and Texas none.
        {"was", "3", 442, 265},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        const PlacedItem* i = page.find(c.item);
        ASSERT_TRUE(i);
        EXPECT_EQ(i->text, c.text);
        // Item positions are the 10 mm margin plus the band pixels converted to millimetres.
        EXPECT_NEAR(i->rect.left(), 10 + pixelsToMm(c.left), 1e-9);
        EXPECT_NEAR(i->rect.top(), 10 + pixelsToMm(c.top), 1e-9);
    }
    EXPECT_TRUE(page.find("QRDBText1")->font.bold);
    EXPECT_EQ(page.find("QRDBText1")->color, QColor(0, 0, 0xFF));
    EXPECT_TRUE(page.find("QRLabel10")->font.bold);
    EXPECT_TRUE(page.find("QRDBText7")->font.bold);

    const PlacedItem* form = page.find("QRImage1");
    ASSERT_TRUE(form);
    // The form image keeps its 699 x 896 size.
    EXPECT_EQ(form->image.size(), QSize(699, 896));
    EXPECT_NEAR(form->rect.left(), 10 + pixelsToMm(9), 1e-9);
    EXPECT_NEAR(form->rect.top(), 10 + pixelsToMm(40), 1e-9);

    EXPECT_TRUE(dm->was.filter().isEmpty()) << "the shared WAS table is left unfiltered";
    EXPECT_EQ(dm->was.recordCount(), wasRows);
}

TEST_F(AwardApplicationTest, BlankFormGoesToThePrinterTheUserPicks) {
    std::vector<LaidOutReport> printed;
    // Stands in for the printer dialog: it records the report and reports it printed.
    const auto accept = [&](const LaidOutReport& r, QWidget*) {
        printed.push_back(r);
        return true;
    };
    EXPECT_TRUE(printEmptyApplicationForm(nullptr, accept));
    ASSERT_EQ(printed.size(), 1u);
    ASSERT_EQ(printed[0].pages.size(), 1u);
    const LaidOutPage& page = printed[0].pages[0];
    // The blank form holds only the image, which sits at (10, 32) pixels, slightly off the filled
    // form's (9, 40).
    ASSERT_EQ(page.items.size(), 1u) << "the form alone";
    EXPECT_EQ(page.items[0].name, "QRImage1");
    EXPECT_NEAR(page.items[0].rect.left(), 10 + pixelsToMm(10), 1e-9);
    EXPECT_NEAR(page.items[0].rect.top(), 10 + pixelsToMm(32), 1e-9);

    // When the print function returns false, printEmptyApplicationForm returns false too.
    EXPECT_FALSE(printEmptyApplicationForm(nullptr, [](const LaidOutReport&, QWidget*) { return false; }))
        << "the user cancelled the printer dialog";
}

}  // namespace
