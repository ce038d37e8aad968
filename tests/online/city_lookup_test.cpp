// The logging window's city lookup end to end against the test's own lookup site,
// and the county-information page.
#include "fixture_pages.h"
#include "loopback_server.h"
#include "online_fixture.h"

#include "online/busy_cursor.h"
#include "online/city_lookup.h"
#include "online/county_info_page.h"
#include "support/fake_desktop.h"
#include "support/scripted_messages.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <thread>

using namespace online;
using namespace onlinetest;

namespace {

// Fixture that serves the city lookup page from a loopback server keyed on the TN parameter, and
// builds a fresh lookup bound to loggingWindow and to the internet flag for each test.
class CityLookupTest : public OnlineFixture {
protected:
    void SetUp() override {
        OnlineFixture::SetUp();
        // San Jose and Juneau are answered at once. Leonardtown waits lateAnswerMs first, so a
        // test can make its answer arrive after the lookup's time-out. Any other city, including a
        // misspelt one, gets the not-found page.
        server.on("/zip-ac.php", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string city = req.get_param_value("TN");
            if (city == "SAN JOSE")
                res.set_content(cityAnswerPage("San Jose", "Santa Clara County, CA"), "text/html");
            else if (city == "JUNEAU")
                res.set_content(cityAnswerPage("Juneau", "Juneau City and Borough, AK"), "text/html");
            else if (city == "LEONARDTOWN") {
                // With lateAnswerMs at its default of 0 this adds no delay, so a test must set the
                // field before the click to hold the answer back.
                std::this_thread::sleep_for(std::chrono::milliseconds(lateAnswerMs));
                res.set_content(cityAnswerPage("Leonardtown", "Saint Marys County, MD"), "text/html");
            } else
                res.set_content(kNotFoundPage, "text/html");
        });
        // Points the lookup at this server only after the route exists, so the first click already
        // reaches the handler above.
        configure([&](OnlineConfig& c) { c.countyLookupSite = server.base(); });
    }

    // ASSERT_EQ inside a void helper only returns from the helper, so after a wrong count the
    // calling test goes on with its later checks.
    void expectOneRequest(const std::string& target) {
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].target, target);
        EXPECT_EQ(requests[0].header("User-Agent"), "Mozilla/5.0 (Windows; U; Windows NT 6.0; it;rv:1.8.1.12)");
    }

    // Milliseconds the Leonardtown answer is held back; 0 answers immediately.
    int lateAnswerMs = 0;
    LoopbackServer server;
    QWidget loggingWindow;
    testsupport::ScriptedMessages messages;
    // Read through the lambda given to the lookup, so a test can flip it between clicks to act as
    // a lost connection.
    bool internet = true;
    // Members are built in declaration order, so loggingWindow and internet exist before the
    // lookup, and the lookup exists before the spies that watch it.
    CityLookup lookup{&loggingWindow, [this] { return internet; }};
    // The first argument of each CountyFound emission is the county name as the lookup normalised
    // it.
    QSignalSpy found{&lookup, &CityLookup::CountyFound};
    QSignalSpy focusCity{&lookup, &CityLookup::CityFocusRequested};
    QSignalSpy zipWanted{&lookup, &CityLookup::ZipLookupRequested};
};

TEST_F(CityLookupTest, FindsTheCountyOfTheTypedCity) {
    // While the request is out, the searching flag, the hourglass and the TimerCTY time-out are
    // all on, and the county signal turns all three off. The site's "Santa Clara County, CA" comes
    // back as "SANTA CLARA": the county word and the state are dropped and the text is uppercased.
    lookup.BuCtynameClick("SAN JOSE", "CA", "California");
    EXPECT_TRUE(lookup.CitySearching());
    EXPECT_TRUE(HourglassShown());
    EXPECT_TRUE(lookup.findChild<QTimer*>("TimerCTY")->isActive());
    ASSERT_TRUE(found.wait(5000));
    EXPECT_EQ(found.first().first().toString(), "SANTA CLARA");
    EXPECT_FALSE(lookup.CitySearching());
    EXPECT_FALSE(HourglassShown());
    EXPECT_FALSE(lookup.findChild<QTimer*>("TimerCTY")->isActive());
    // The space in the city is sent as %20, and the state comes from the tab name.
    expectOneRequest("/zip-ac.php?m=2&TN=SAN%20JOSE&ST=CA");
    EXPECT_TRUE(messages.shown().empty());
}

// A two-letter tab is sent as it is, "states" is sent as "st", and "ORE" is sent as "OR". Juneau's
// "Juneau City and Borough, AK" is reported as the district "FIRST SOUTHEASTERN".
TEST_F(CityLookupTest, StateCodeComesFromTheTabName) {
    struct Case {
        const char* city;
        const char* tab;
        const char* caption;
        const char* target;
        const char* county;
    } cases[] = {
        {"JUNEAU", "AK", "Alaska", "/zip-ac.php?m=2&TN=JUNEAU&ST=AK", "FIRST SOUTHEASTERN"},
        {"SAN JOSE", "states", "AllStates", "/zip-ac.php?m=2&TN=SAN%20JOSE&ST=st", "SANTA CLARA"},
        {"SAN JOSE", "ORE", "Oregon", "/zip-ac.php?m=2&TN=SAN%20JOSE&ST=OR", "SANTA CLARA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        // Clearing the spy and counting earlier requests lets each case check only its own signal
        // and request.
        found.clear();
        const size_t before = server.requests().size();
        lookup.BuCtynameClick(c.city, c.tab, c.caption);
        ASSERT_TRUE(found.wait(5000));
        EXPECT_EQ(found.first().first().toString(), c.county);
        ASSERT_EQ(server.requests().size(), before + 1);
        EXPECT_EQ(server.requests().back().target, c.target);
    }
}

TEST_F(CityLookupTest, ValuesCannotAddParameters) {
    // The &, = and # in the city must be percent-encoded, or they would add an ST parameter or
    // start a fragment. The server's not-found page leads to the ZIP question, and the answer No
    // asks for focus on the city field.
    lookup.BuCtynameClick("A&ST=NY#X", "CA", "California");
    messages.answer(core::mrNo);
    ASSERT_TRUE(focusCity.wait(5000));
    expectOneRequest("/zip-ac.php?m=2&TN=A%26ST%3DNY%23X&ST=CA");
}

TEST_F(CityLookupTest, UnknownCityOffersTheZipLookup) {
    // Runs once for each answer to the ZIP question. Yes asks for the ZIP lookup, and No returns
    // focus to the city. Each not-found answer beeps once, which gives two beeps after the loop.
    for (const int answer : {core::mrNo, core::mrYes}) {
        messages.clear();
        messages.answer(answer);
        focusCity.clear();
        zipWanted.clear();
        lookup.BuCtynameClick("SAN JOZE", "CA", "California");
        // The question is shown only after the page arrives, so the test waits for it instead of
        // reading messages right away.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.shown().empty(); }, 5000));
        const core::MessageRequest& m = messages.last();
        // The message text breaks its lines with \r, and the state named in it is the tab caption,
        // not the tab code.
        EXPECT_EQ(m.text, "City not found!\rPossible typing error or city not in California state.\r"
                          "Do you want to try a search by ZIP?");
        EXPECT_EQ(m.type, core::mtWarning);
        EXPECT_EQ(m.buttons, (core::TMsgDlgButtons{core::mbYes, core::mbNo}));
        EXPECT_EQ(m.defaultButton, core::mbNo);
        EXPECT_EQ(m.window, &loggingWindow);
        EXPECT_EQ(zipWanted.size(), answer == core::mrYes ? 1 : 0);
        EXPECT_EQ(focusCity.size(), answer == core::mrYes ? 0 : 1);
        EXPECT_FALSE(lookup.CitySearching());
        EXPECT_FALSE(HourglassShown());
    }
    EXPECT_EQ(beeps, 2);
    EXPECT_TRUE(found.isEmpty());
}

// Neither case starts a search. No connection shows a warning without a beep. An empty city shows
// "Write the city!" with a beep and a request for focus on the city field.
TEST_F(CityLookupTest, NoConnectionOrNoCityAsksNothingOfTheSite) {
    internet = false;
    messages.answer(core::mrOk);
    lookup.BuCtynameClick("SAN JOSE", "CA", "California");
    // These are read right after the click without waiting, so both messages appear during
    // BuCtynameClick itself.
    EXPECT_EQ(messages.last().text, "Internet connection not found!");
    EXPECT_EQ(messages.last().type, core::mtWarning);
    EXPECT_EQ(messages.last().window, &loggingWindow);
    EXPECT_EQ(beeps, 0);

    internet = true;
    messages.answer(core::mrOk);
    lookup.BuCtynameClick("", "CA", "California");
    EXPECT_EQ(messages.last().text, "Write the city!");
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(focusCity.size(), 1);

    EXPECT_FALSE(lookup.CitySearching());
    EXPECT_FALSE(HourglassShown());
    // Gives any stray request time to reach the server before the test asserts that none arrived.
    QTest::qWait(50);
    EXPECT_TRUE(server.requests().empty());
}

// With a site that never answers and a 150 ms time-out, the lookup warns, beeps, hides the
// hourglass and stops TimerCTY. CitySearching stays true, because the request is still
// outstanding.
TEST_F(CityLookupTest, SilentSiteTimesOut) {
    SilentServer silent;
    configure([&](OnlineConfig& c) {
        c.countyLookupSite = silent.base();
        c.lookupTimeoutMs = 150;
    });
    messages.answer(core::mrOk);
    lookup.BuCtynameClick("SAN JOSE", "CA", "California");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.shown().empty(); }, 5000));
    EXPECT_EQ(messages.last().text, "County web site not available now! Try later.");
    EXPECT_EQ(messages.last().type, core::mtWarning);
    EXPECT_EQ(messages.last().window, &loggingWindow);
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(HourglassShown());
    EXPECT_TRUE(lookup.CitySearching());
    EXPECT_FALSE(lookup.findChild<QTimer*>("TimerCTY")->isActive());
}

TEST_F(CityLookupTest, AnswerAfterTheTimeOutStillFillsTheCounty) {
    // The answer is held 600 ms against a 100 ms time-out, so the time-out warning comes first.
    // The late page still emits CountyFound and ends the search, and "Saint Marys County" becomes
    // "ST. MARY'S".
    lateAnswerMs = 600;
    configure([&](OnlineConfig& c) { c.lookupTimeoutMs = 100; });
    messages.answer(core::mrOk);
    lookup.BuCtynameClick("LEONARDTOWN", "MD", "Maryland");
    ASSERT_TRUE(found.wait(5000));
    EXPECT_EQ(messages.last().text, "County web site not available now! Try later.");
    EXPECT_EQ(found.first().first().toString(), "ST. MARY'S");
    EXPECT_FALSE(lookup.CitySearching());
}

TEST_F(OnlineFixture, CountyInformationPageOpensInTheBrowser) {
    testsupport::ScriptedMessages messages;
    testsupport::FakeDesktop desktop;
    QWidget window;
    configure([](OnlineConfig& c) { c.countyInfoPage = "https://counties.example.org/#"; });
    messages.answer(core::mrOk);
    // Without a connection the call returns false after a warning, opens no address and never
    // searches the desktop.
    EXPECT_FALSE(OpenCountyInformationPage(&window, [] { return false; }));
    EXPECT_EQ(messages.last().text, "Internet connection not found!");
    EXPECT_EQ(messages.last().window, &window);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(desktop.searches, 0);

    // The browser's window shows before the second search; the button's hourglass is
    // on while it is looked for.
    const std::size_t mail = desktop.open("Inbox - Mozilla Firefox");
    bool hourglassWhileSearching = false;
    desktop.beforeSearch = [&](int search) {
        hourglassWhileSearching = HourglassShown();
        // The page's window appears only on the second search, so the function must keep
        // searching, and the count of two shows it stops as soon as the window is found.
        if (search == 2) desktop.open("NACo County Explorer - Web Browser");
    };
    EXPECT_TRUE(OpenCountyInformationPage(&window, [] { return true; }, true));
    EXPECT_EQ(opened, QStringList{"https://counties.example.org/#"});
    // The single message is the earlier no-connection warning, so a successful opening shows no
    // message.
    EXPECT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(hourglassWhileSearching);
    EXPECT_FALSE(HourglassShown());
    EXPECT_EQ(desktop.searches, 2);
    ASSERT_EQ(desktop.windows.size(), 2u);
    const auto& page = desktop.windows[1];
    // The expected left edge is 1366 - 720 = 646, so with a width of 700 the frame ends at 1346,
    // 20 pixels short of 1366.
    EXPECT_EQ(page.frame, QRect(1366 - 720, 30, 700, 500));
    EXPECT_TRUE(page.above);
    EXPECT_TRUE(page.active);
    // The window that was open before is not raised above the others; only the page's window is.
    EXPECT_FALSE(desktop.windows[mail].above);

    // The menu command keeps the cursor; a window that never shows is looked for 10 times.
    desktop.beforeSearch = [&](int) { hourglassWhileSearching = HourglassShown(); };
    // Marking the page window closed makes every search miss, so the count reaches the cap of 10,
    // and the call still returns true.
    desktop.windows[1].open = false;
    desktop.searches = 0;
    EXPECT_TRUE(OpenCountyInformationPage(&window, [] { return true; }));
    EXPECT_FALSE(hourglassWhileSearching);
    EXPECT_EQ(desktop.searches, 10);
}

}  // namespace
