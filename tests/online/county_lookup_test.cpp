// Reading the county lookup site's pages, the addresses asked for, and what a ZIP
// result changes in the logging window.
#include "online_fixture.h"

#include "online/county_lookup.h"
#include "online/page_request.h"
#include "online/zip_lookup.h"

using namespace online;

namespace {

// The expected results drop the first COUNTY, PARISH or BOROUGH, turn SAINT into "ST.", and
// restore apostrophes such as QUEEN ANNES to QUEEN ANNE'S. A page's "ST MARYS" keeps its "ST"
// without a dot.
TEST(CountyLookupTest, CountyNamesTakeTheDatabaseSpelling) {
    struct Case {
        const char* page;
        const char* county;
    } cases[] = {
        {"LOS ANGELES COUNTY", "LOS ANGELES"},
        {"ST MARYS COUNTY", "ST MARY'S"},
        {"PRINCE GEORGES COUNTY", "PRINCE GEORGE'S"},
        {"SAINT LOUIS CITY", "ST. LOUIS CITY"},
        {"SAINT MARYS PARISH", "ST. MARY'S"},
        {"OBRIEN COUNTY", "O'BRIEN"},
        {"QUEEN ANNES COUNTY", "QUEEN ANNE'S"},
        {"ORLEANS PARISH", "ORLEANS"},
        {"JUNEAU CITY AND BOROUGH", "JUNEAU CITY AND"},
        {"COUNTY COUNTY", "COUNTY"},  // the first occurrence only
        {"", ""},
    };
    // Streaming the page text labels a failing case with its input.
    for (const Case& c : cases) EXPECT_EQ(NormaliseLookupCounty(c.page), c.county) << c.page;
}

TEST(CountyLookupTest, AddressesEncodeEveryValue) {
    // The configuration is shared through setOnlineConfig, so it is saved first and restored at
    // the end for later tests. EXPECT failures do not return, so the restore always runs.
    OnlineConfig saved = onlineConfig();
    OnlineConfig c;
    c.countyLookupSite = "http://127.0.0.1:9";
    setOnlineConfig(c);
    // m=1 is the ZIP query with ZC, and m=2 is the city query with TN and ST.
    EXPECT_EQ(ZipLookupUrl("90210"), "http://127.0.0.1:9/zip-ac.php?m=1&ZC=90210");
    EXPECT_EQ(CityLookupUrl("SAN JOSE", "CA"), "http://127.0.0.1:9/zip-ac.php?m=2&TN=SAN%20JOSE&ST=CA");
    // "A&B=C #1+" becomes A%26B%3DC%20%231%2B: each reserved character, the space and the plus
    // sign are encoded. A non-ASCII letter is sent as its UTF-8 bytes, so Ñ becomes %C3%91.
    EXPECT_EQ(CityLookupUrl("A&B=C #1+", "st"), "http://127.0.0.1:9/zip-ac.php?m=2&TN=A%26B%3DC%20%231%2B&ST=st");
    EXPECT_EQ(CityLookupUrl(QString::fromUtf8("CAÑON CITY"), "CO"),
              "http://127.0.0.1:9/zip-ac.php?m=2&TN=CA%C3%91ON%20CITY&ST=CO");
    setOnlineConfig(saved);

    // Only exactly five ASCII digits pass, and leading zeros are fine. Short, long, lettered,
    // spaced and newline-ended text fails, and so does the last entry's non-ASCII input.
    for (const char* good : {"00501", "90210"}) EXPECT_TRUE(IsZipCode(good)) << good;
    for (const char* bad : {"", "1234", "123456", "12a45", "12 45", "1234\n", "\xd9\xa1\xd9\xa2\xd9\xa3\xd9\xa4\xd9\xa5"})
        EXPECT_FALSE(IsZipCode(QString::fromUtf8(bad))) << bad;
}

TEST(CountyLookupTest, PageLinesLookLikeTheBrowsersOwn) {
    const QByteArray page =
        "<!DOCTYPE html>\n<html lang=\"en\">\r\n<td class=\"tdr\">x</td><td  CLASS = 'tdl'  >y</td>\r"
        "<a href=\"zip-ac.php?m=1\">Link</a>\n<td class=\"two words\">z</td>\n</html>\ntrailing";
    // Lines split at \n, \r\n or \r, and the DOCTYPE line is dropped. Everything is uppercased and
    // spaces inside tags collapse. Quotes are removed from one-word attribute values but kept
    // where the value holds a space or characters such as ? and =. The text after the last line
    // break does not appear.
    EXPECT_EQ(PageLines(page), (QStringList{"<HTML LANG=EN>", "<TD CLASS=TDR>X</TD><TD CLASS=TDL>Y</TD>",
                                            "<A HREF=\"ZIP-AC.PHP?M=1\">LINK</A>",
                                            "<TD CLASS=\"TWO WORDS\">Z</TD>", "</HTML>"}));
    EXPECT_EQ(PageLines("\xe9t\xe9"), QStringList{QString::fromUtf8("ÉTÉ")});  // not UTF-8: read as Latin-1
}

TEST(CountyLookupTest, ZipPageCellsAndTheirNeighbours) {
    const QStringList answer = {"<TABLE>", "<TD>BEVERLY HILLS</TD>", "<TD>90210</TD>",
                                "<TD><A HREF=C.PHP>LOS ANGELES COUNTY, CA</A></TD>", "</TABLE>"};
    // The city comes from the line above the ZIP cell. The county and the state come from the line
    // below, split at the comma, and the county is normalised as in the first test.
    ZipAnswer a = ParseZipPage(answer, "90210");
    EXPECT_EQ(a.kind, PageKind::Found);
    EXPECT_EQ(a.state, "CA");
    EXPECT_EQ(a.county, "LOS ANGELES");
    EXPECT_EQ(a.city, "BEVERLY HILLS");

    struct Case {
        const char* name;
        QStringList lines;
        PageKind kind;
    } cases[] = {
        {"not found", {"<P>ERROR : SORRY, WE DID NOT FIND ZIP 99999</P>", "<TD>99999</TD>"}, PageKind::NotFound},
        {"another code", answer, PageKind::NoAnswer},
        {"cell on the first line", {"<TD>90210</TD>", "<TD><A>LOS ANGELES, CA</A>"}, PageKind::NoAnswer},
        {"cell on the last line", {"<TD>BEVERLY HILLS</TD>", "<TD>90210</TD>"}, PageKind::NoAnswer},
        {"no comma", {"<TD>X</TD>", "<TD>90210</TD>", "<TD><A>LOS ANGELES</A>"}, PageKind::NoAnswer},
        {"cell inside a longer line", {"<TD>X</TD>", "<TR><TD>90210</TD>", "<TD><A>LA, CA</A>"}, PageKind::NoAnswer},
        {"empty page", {}, PageKind::NoAnswer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // "another code" reuses the good page but asks for 90211, so no line matches the ZIP cell.
        EXPECT_EQ(ParseZipPage(c.lines, c.name == std::string("another code") ? "90211" : "90210").kind, c.kind);
    }

    // The county text is cut at 30 characters and may end up empty.
    a = ParseZipPage({"<TD>X", "<TD>20601", "<TD><A>SAINT MARYS COUNTY, MD</A>"}, "20601");
    // "<TD>X" has no closing tag yet still gives the city "X", so a missing closing tag is
    // tolerated.
    EXPECT_EQ(a.county, "ST. MARY'S");
    EXPECT_EQ(a.state, "MD");
    EXPECT_EQ(a.city, "X");
    // "COUNTY" normalises to an empty name, but the page still counts as Found.
    a = ParseZipPage({"<TD>X</TD>", "<TD>20601", "<TD><A>COUNTY, DC</A>"}, "20601");
    EXPECT_EQ(a.kind, PageKind::Found);
    EXPECT_EQ(a.county, "");
}

// The county is taken two lines below the city cell. The city must match exactly, so "SAN JOSÉ"
// does not match, and too few lines or a county line without a comma gives NoAnswer.
TEST(CountyLookupTest, CityPageCountyTwoLinesBelow) {
    const QStringList answer = {"<TR>", "<TD CLASS=TDR>SAN JOSE</TD>", "<TD CLASS=TDR>95101</TD>",
                                "<TD CLASS=TDL><A HREF=C.PHP>SANTA CLARA COUNTY, CA</A></TD>", "</TR>"};
    CityAnswer a = ParseCityPage(answer, "SAN JOSE");
    EXPECT_EQ(a.kind, PageKind::Found);
    EXPECT_EQ(a.county, "SANTA CLARA");

    EXPECT_EQ(ParseCityPage({"<B>ERROR : SORRY, WE DID NOT FIND THE CITY</B>"}, "X").kind, PageKind::NotFound);
    EXPECT_EQ(ParseCityPage(answer, "SAN JOSÉ").kind, PageKind::NoAnswer);
    EXPECT_EQ(ParseCityPage(answer.mid(0, 3), "SAN JOSE").kind, PageKind::NoAnswer);  // county line missing
    EXPECT_EQ(ParseCityPage({"<TD CLASS=TDR>SAN JOSE", "", "<TD CLASS=TDL><A HREF=C>SANTA CLARA"}, "SAN JOSE").kind,
              PageKind::NoAnswer);  // no comma
}

TEST(CountyLookupTest, ZipResultsSelectTheStateTabAndTheCounty) {
    // The tab names include the long forms INO and ORE, so the state codes IN and OR must be
    // mapped to them.
    const QStringList tabs = {"states", "AL", "AK", "CA", "GA", "INO", "MD", "ORE", "WY"};
    struct Case {
        const char* state;
        const char* county;
        const char* typedCity;
        bool apply;
        bool beep;
        const char* tab;
        const char* newCounty;
        bool replaceCity;
        // The defaults let the earlier rows leave out the table city and the further counties.
        const char* city = "BEVERLY HILLS";
        QStringList others = {};
        QStringList newOthers = {};
    } cases[] = {
        {"CA", "LOS ANGELES", "", true, false, "CA", "LOS ANGELES", false},
        {"CA", "LOS ANGELES", "HOLLYWOOD", true, false, "CA", "LOS ANGELES", true},
        {"IN", "MARION", "", true, false, "INO", "MARION", false},
        {"OR", "LANE", "", true, false, "ORE", "LANE", false},
        {"AK", "JUNEAU CITY AND", "", true, false, "AK", "FIRST SOUTHEASTERN", false},
        {"AK", "FAIRBANKS NORTH STAR", "", true, false, "AK", "FOURTH CENTRAL", false},
        {"DC", "DISTRICT OF COLUMBIA", "X", false, true, "", "", false},
        {"PR", "SAN JUAN", "", false, true, "", "", false},
        {"", "", "X", false, false, "", "", false},
        // The ZIP code table: a code without a place keeps the typed city; further
        // counties are passed on (Alaska's as districts, the first county not again).
        {"CA", "LOS ANGELES", "HOLLYWOOD", true, false, "CA", "LOS ANGELES", false, ""},
        {"GA", "BAKER", "", true, false, "GA", "BAKER", false, "COLQUITT", {"MILLER", "BAKER"}, {"MILLER"}},
        {"AK", "FIRST SOUTHEASTERN", "", true, false, "AK", "FIRST SOUTHEASTERN", false, "JUNEAU",
         {"THIRD SOUTHCENTRAL", "Sitka"}, {"THIRD SOUTHCENTRAL"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // The cases show that DC and PR have no tab, so they beep and are not applied. An empty
        // state is neither applied nor beeped. A typed city is replaced only when the table gives
        // a city, and further counties are passed on without repeating the first county.
        const ZipApplication a = ApplyZipResults(c.state, c.county, c.city, c.typedCity, tabs, c.others);
        EXPECT_EQ(a.apply, c.apply);
        EXPECT_EQ(a.beep, c.beep);
        EXPECT_EQ(a.tabName, c.tab);
        EXPECT_EQ(a.county, c.newCounty);
        EXPECT_EQ(a.replaceCity, c.replaceCity);
        // The city is reported only when it replaces the typed one; otherwise it is empty.
        EXPECT_EQ(a.city, c.replaceCity ? c.city : "");
        EXPECT_EQ(a.otherCounties, c.newOthers);
    }
}

}  // namespace
