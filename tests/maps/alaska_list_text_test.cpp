// Reading the Alaska list's text into the districts of the reference page.
#include "alaska_page.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

std::vector<mapgen::AlaskaDistrictEntry> seedDistricts() {
    // In the seed file's order, which is not the list's.
    return {{"FIRST SOUTHEASTERN", {"02100"}, {}, {}}, {"SECOND NORTHWEST", {"02180"}, {}, {}}};
}

TEST(AlaskaListText, BoroughsGoUnderTheDistrictAboveThemInTheListsOrder) {
    auto districts = seedDistricts();
    // Blank lines and lines of spaces are skipped, and the 4-, 6- and 1-space indents are trimmed.
    // SECOND NORTHWEST comes first in the text, so it moves to index 0 with its fips 02180 and
    // takes Nome and North Slope. Haines goes to FIRST SOUTHEASTERN, now at index 1.
    mapgen::fillAlaskaBoroughs(" \n\n    SECOND NORTHWEST \n Nome\n North Slope\n\n      FIRST SOUTHEASTERN\n Haines\n", districts);
    ASSERT_EQ(districts.size(), 2u);
    EXPECT_EQ(districts[0].district, "SECOND NORTHWEST");
    EXPECT_EQ(districts[0].fips, QStringList{"02180"});
    EXPECT_EQ(districts[0].boroughs, QStringList({"Nome", "North Slope"}));
    EXPECT_EQ(districts[1].boroughs, QStringList{"Haines"});
}

TEST(AlaskaListText, ListsThatDoNotFitTheDistrictsAreRefused) {
    const struct {
        const char* what;
        const char* text;
    } cases[] = {
        {"a borough before any district", " Haines\n FIRST SOUTHEASTERN\n Sitka\n SECOND NORTHWEST\n Nome\n"},
        {"a district missing", " FIRST SOUTHEASTERN\n Sitka\n"},
        {"a district without boroughs", " FIRST SOUTHEASTERN\n SECOND NORTHWEST\n Nome\n"},
        {"a district twice", " FIRST SOUTHEASTERN\n Sitka\n SECOND NORTHWEST\n Nome\n FIRST SOUTHEASTERN\n Haines\n"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh copy of the seed districts, so a case that throws part way
        // cannot leave boroughs behind for the next one.
        auto districts = seedDistricts();
        // Every case must throw std::runtime_error rather than return a partial fill, and c.what
        // names the failing case in the message.
        EXPECT_THROW(mapgen::fillAlaskaBoroughs(c.text, districts), std::runtime_error) << c.what;
    }
}

TEST(AlaskaListText, ReadsTheMemoOfTheFormDesign) {
    QTemporaryDir dir;
    const QString path = dir.filePath("list.ui");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A Designer form with a button whose text is Close and a memo whose toolTip and plainText
    // both hold strings; only the plainText string may come back, with &amp; decoded.
    f.write(R"(<ui version="4.0"><widget class="QDialog" name="TForm25">
 <widget class="QPushButton" name="Button1"><property name="text"><string>Close</string></property></widget>
 <widget class="QPlainTextEdit" name="Memo1">
  <property name="toolTip"><string> Use mouse wheel to scroll </string></property>
  <property name="plainText"><string> 
      FIRST SOUTHEASTERN 
 Haines &amp; Co</string></property>
 </widget></widget></ui>)");
    f.close();
    // The leading space and newline, and the space after the heading, are kept as they are, not
    // trimmed.
    EXPECT_EQ(mapgen::readAlaskaListText(path), " \n      FIRST SOUTHEASTERN \n Haines & Co");
    EXPECT_THROW(mapgen::readAlaskaListText(dir.filePath("missing.ui")), std::runtime_error);
}

}  // namespace
