// The ZIP window end to end against the test's own lookup site, and the ZIP button
// that applies its results.
#include "fixture_pages.h"
#include "loopback_server.h"
#include "online_fixture.h"

#include "online/busy_cursor.h"
#include "online/page_request.h"
#include "online/zip_lookup.h"
#include "online/zip_search_window.h"
#include "support/scripted_messages.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

using namespace online;
using namespace onlinetest;

namespace {

// Exercises the ZIP lookup window, TForm23, against a loopback site whose /zip-ac.php answers four
// known codes with answer pages and every other code with the not-found page. Every form is
// parented to a shown 800x600 logging window, because placement and warnings refer to that window.
// The search helper types a code straight into EditZIP and clicks Button1, and the tests then
// check the state, county and city read back, the requests the site received, the message boxes,
// beeps and hourglass. ZipButtonTest runs RunZipLookup, which shows the window modally, and uses a
// zero-delay timer to press the buttons once the modal loop is running.
class ZipWindowTest : public OnlineFixture {
protected:
    // The fixture's own set-up runs first. Only after it do the route and the lookup-site setting
    // go on top of it.
    void SetUp() override {
        OnlineFixture::SetUp();
        // The route reads the ZC query parameter, so the rest of the target, such as m=1, does not
        // affect which page is returned.
        server.on("/zip-ac.php", [](const httplib::Request& req, httplib::Response& res) {
            const std::string zip = req.get_param_value("ZC");
            if (zip == "90210")
                res.set_content(zipAnswerPage("Beverly Hills", zip, "Los Angeles County, CA"), "text/html");
            else if (zip == "99801")
                res.set_content(zipAnswerPage("Juneau", zip, "Juneau City and Borough, AK"), "text/html");
            else if (zip == "46204")
                res.set_content(zipAnswerPage("Indianapolis", zip, "Marion County, IN"), "text/html");
            else if (zip == "20001")
                res.set_content(zipAnswerPage("Washington", zip, "District of Columbia, DC"), "text/html");
            else
                res.set_content(kNotFoundPage, "text/html");
        });
        // Pointing the county lookup site at this server makes every search in these tests reach
        // the route above. TimeOutAndCloseEndTheSearch overrides this.
        configure([&](OnlineConfig& c) { c.countyLookupSite = server.base(); });
        loggingWindow.resize(800, 600);
        // The window is shown so that it has a real frame geometry, which the centring test
        // measures.
        loggingWindow.show();
    }

    QLineEdit* edit(TForm23& f) { return f.findChild<QLineEdit*>("EditZIP"); }
    QPushButton* button(TForm23& f, const char* name) { return f.findChild<QPushButton*>(name); }

    // setText bypasses the key filter, so codes the keyboard would refuse, such as 12a45, can
    // still reach the search button.
    void search(TForm23& f, const QString& zip) {
        edit(f)->setText(zip);
        QTest::mouseClick(button(f, "Button1"), Qt::LeftButton);
    }

    LoopbackServer server;
    QWidget loggingWindow;
    // Tests queue one answer per expected message box before the action that shows it. shown()
    // then lists every box with its text, type and parent window.
    testsupport::ScriptedMessages messages;
};

TEST_F(ZipWindowTest, DesignCarriesTheComponentNames) {
    TForm23 form(&loggingWindow);
    EXPECT_EQ(form.windowTitle(), "US Counties Online Search by ZIP");
    EXPECT_EQ(edit(form)->maxLength(), 5);
    EXPECT_EQ(button(form, "Button1")->text(), "Search");
    EXPECT_EQ(button(form, "Button2")->text(), "Close");
    ASSERT_NE(form.findChild<QTimer*>("TimerZIP"), nullptr);
    // Looked up as a plain QObject, so any class with that name passes.
    EXPECT_NE(form.findChild<QObject*>("WebZIP"), nullptr);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(ZipWindowTest, OpensCentredOverTheLoggingWindowAndOnTheScreen) {
    TForm23 form(&loggingWindow);
    loggingWindow.setGeometry(100, 80, 888, 672);
    form.show();
    const QRect logging = loggingWindow.frameGeometry();
    // Centred by its inside: off by its frame where the window manager gives it one.
    const int frame = form.geometry().left() - form.frameGeometry().left();
    EXPECT_NEAR(form.frameGeometry().center().x(), logging.center().x(), frame + 1);
    EXPECT_NEAR(form.frameGeometry().center().y(), logging.center().y(), frame + 1);
    // The logging window moved mostly off the screen: the ZIP window still opens on it.
    const QRect available = QApplication::primaryScreen()->availableGeometry();
    // Two positions: far up and to the left, so most of the logging window is off screen, and 20
    // pixels inside the bottom-right corner of the available area. Hiding and showing again makes
    // the form place itself afresh for each position.
    for (const QPoint& at : {QPoint(-850, -650), QPoint(available.right() - 20, available.bottom() - 20)}) {
        form.hide();
        loggingWindow.move(at);
        form.show();
        EXPECT_TRUE(available.contains(form.frameGeometry())) << at.x() << "," << at.y();
    }
}

TEST_F(ZipWindowTest, FindsStateCountyAndCity) {
    TForm23 form(&loggingWindow);
    form.show();
    search(form, "90210");
    // Right after the click the request is still under way: the search is asynchronous and the
    // hourglass is up.
    EXPECT_TRUE(form.Searching());
    EXPECT_TRUE(HourglassShown());
    // On success the form closes itself with Accepted, so waiting for it to hide is waiting for
    // the answer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 5000));
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.ZipState(), "CA");
    // "Los Angeles County, CA" gives "LOS ANGELES": upper-cased, with the county word and the
    // state suffix removed.
    EXPECT_EQ(form.ZipCounty(), "LOS ANGELES");
    EXPECT_EQ(form.ZipCity(), "BEVERLY HILLS");
    EXPECT_FALSE(form.Searching());
    EXPECT_FALSE(HourglassShown());

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    // The query carries m=1 before the code, and the Accept and User-Agent headers below are fixed
    // strings.
    EXPECT_EQ(requests[0].target, "/zip-ac.php?m=1&ZC=90210");
    EXPECT_EQ(requests[0].header("Accept"), "text/html, */*");
    EXPECT_EQ(requests[0].header("User-Agent"), "Mozilla/5.0 (Windows; U; Windows NT 6.0; it;rv:1.8.1.12)");

    // A second report for the same search is ignored: the search has ended.
    form.WebZIPDocumentComplete(PageLines(QByteArray::fromStdString(zipAnswerPage("X", "90210", "ORANGE, FL"))));
    EXPECT_EQ(form.ZipState(), "CA");

    // Showing the window again forgets the previous station's results.
    form.show();
    EXPECT_EQ(form.ZipState(), "");
    EXPECT_EQ(form.ZipCounty(), "");
    EXPECT_EQ(form.ZipCity(), "");
    EXPECT_EQ(edit(form)->text(), "");
    // Button2Click closes the form, so the next test starts without it open.
    form.Button2Click();
}

TEST_F(ZipWindowTest, RefusesCodesThatAreNotFiveDigitsBeforeAnyRequest) {
    TForm23 form(&loggingWindow);
    form.show();
    // Three OK answers, one for each refused code below.
    messages.answer(core::mrOk).answer(core::mrOk).answer(core::mrOk);
    search(form, "");
    search(form, "1234");
    search(form, "12a45");  // pasted text may hold anything
    ASSERT_EQ(messages.shown().size(), 3u);
    EXPECT_EQ(messages.shown()[0].text, "Write the ZIP!");
    EXPECT_EQ(messages.shown()[1].text, "ZIP code must be 5 digits long!");
    EXPECT_EQ(messages.shown()[2].text, "ZIP code must be 5 digits long!");
    for (const auto& m : messages.shown()) {
        EXPECT_EQ(m.type, core::mtWarning);
        // These warnings belong to the logging window, not to the ZIP form.
        EXPECT_EQ(m.window, &loggingWindow);
    }
    // Each of the three refused codes beeps once.
    EXPECT_EQ(beeps, 3);
    EXPECT_FALSE(form.Searching());
    EXPECT_FALSE(HourglassShown());
    // The short wait gives any stray request time to reach the server before the emptiness check.
    QTest::qWait(50);
    EXPECT_TRUE(server.requests().empty());
    form.Button2Click();
}

TEST_F(ZipWindowTest, TakesOnlyDigitsFromTheKeyboardAndThePaste) {
    TForm23 form(&loggingWindow);
    form.show();
    // Key clicks only reach the edit once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QLineEdit* zip = edit(form);
    // Six keys: the three non-digits (a, - and space) are dropped, each with a beep, leaving
    // "902".
    QTest::keyClicks(zip, "9a0-2 ");
    EXPECT_EQ(zip->text(), "902");
    EXPECT_EQ(beeps, 3);
    QTest::keyClick(zip, Qt::Key_Backspace);
    EXPECT_EQ(zip->text(), "90");
    // A pasted code keeps the digits, up to five.
    QApplication::clipboard()->setText("2-1 0, 99");
    QTest::keyClick(zip, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(zip->text(), "90210");
    EXPECT_EQ(beeps, 4);
    QTest::keyClick(zip, Qt::Key_Return);  // Enter searches
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 5000));
    EXPECT_EQ(form.ZipCounty(), "LOS ANGELES");
}

TEST_F(ZipWindowTest, UnknownCodeSaysSoAndKeepsTheWindowOpen) {
    TForm23 form(&loggingWindow);
    form.show();
    messages.answer(core::mrOk);
    search(form, "00000");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.shown().empty(); }, 5000));
    EXPECT_EQ(messages.last().text, "ZIP code not found! Possible typing error.");
    EXPECT_EQ(messages.last().type, core::mtWarning);
    // Unlike the input warnings, the not-found warning is shown over the ZIP form itself.
    EXPECT_EQ(messages.last().window, &form);
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.Searching());
    EXPECT_FALSE(HourglassShown());
    EXPECT_EQ(form.ZipState(), "");
    form.Button2Click();
}

TEST_F(ZipWindowTest, TimeOutAndCloseEndTheSearch) {
    // The silent server never answers within the 150 ms time-out set below.
    SilentServer silent;
    configure([&](OnlineConfig& c) {
        c.countyLookupSite = silent.base();
        c.lookupTimeoutMs = 150;
    });
    TForm23 form(&loggingWindow);
    form.show();
    search(form, "90210");
    EXPECT_TRUE(HourglassShown());
    // The time-out ends the search without a message and leaves the window open for another try.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.Searching(); }, 5000));
    EXPECT_FALSE(HourglassShown());
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(messages.shown().empty());
    // A page arriving after the time-out changes nothing.
    form.WebZIPDocumentComplete(PageLines(QByteArray::fromStdString(zipAnswerPage("X", "90210", "ORANGE, FL"))));
    EXPECT_EQ(form.ZipState(), "");

    // With a minute-long time-out, only Close can end the second search.
    configure([&](OnlineConfig& c) { c.lookupTimeoutMs = 60000; });
    search(form, "90210");
    EXPECT_TRUE(HourglassShown());
    QTest::mouseClick(button(form, "Button2"), Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.Searching());
    EXPECT_FALSE(HourglassShown());
    // Closing also stops the time-out timer, so it cannot fire on a hidden window.
    EXPECT_FALSE(form.findChild<QTimer*>("TimerZIP")->isActive());
}

// The ZIP button: the window shown modally, driven from a timer as a user would.
class ZipButtonTest : public ZipWindowTest {
protected:
    ZipApplication press(TForm23& form, const QString& zip, const QString& typedCity, bool internet = true) {
        if (internet) {
            // Queued with zero delay because RunZipLookup blocks in the modal window's loop. The
            // lambda runs once that loop starts. An empty zip means pressing Close without
            // searching.
            QTimer::singleShot(0, &form, [this, &form, zip] {
                if (zip.isEmpty())
                    form.Button2Click();
                else
                    search(form, zip);
            });
        }
        // Without internet no timer is queued, because the window must never open. If it did, the
        // modal loop would wait forever.
        return RunZipLookup(form, &loggingWindow, [internet] { return internet; }, typedCity, tabs);
    }

    // Tab names are matched against the found state: INO stands in the list where IN would be, and
    // DC has no entry at all.
    const QStringList tabs = {"states", "AL", "AK", "CA", "INO", "ORE", "WY"};
};

TEST_F(ZipButtonTest, StateTabCountyAndCityToApply) {
    TForm23 form(&loggingWindow);
    // A typed city (HOLLYWOOD) that differs from the one found asks for the city to be replaced.
    ZipApplication a = press(form, "90210", "HOLLYWOOD");
    EXPECT_TRUE(a.apply);
    EXPECT_EQ(a.tabName, "CA");
    EXPECT_EQ(a.county, "LOS ANGELES");
    EXPECT_TRUE(a.replaceCity);
    EXPECT_EQ(a.city, "BEVERLY HILLS");

    a = press(form, "99801", "");
    EXPECT_EQ(a.tabName, "AK");
    // For Alaska the county applied is "FIRST SOUTHEASTERN", not the "JUNEAU" that the plain
    // stripping would give.
    EXPECT_EQ(a.county, "FIRST SOUTHEASTERN");
    // With no city typed, replaceCity is false.
    EXPECT_FALSE(a.replaceCity);

    a = press(form, "46204", "");
    // Indiana's result lands on the INO tab in the list.
    EXPECT_EQ(a.tabName, "INO");
    EXPECT_EQ(a.county, "MARION");

    EXPECT_EQ(beeps, 0);
    a = press(form, "20001", "X");  // DC has no tab
    EXPECT_FALSE(a.apply);
    // No matching tab: nothing is applied and the user hears one beep.
    EXPECT_EQ(beeps, 1);

    // Closed without an answer after a successful lookup: nothing to apply.
    a = press(form, "", "X");
    EXPECT_FALSE(a.apply);
    EXPECT_EQ(beeps, 1);
}

TEST_F(ZipButtonTest, WithoutInternetNothingIsAsked) {
    TForm23 form(&loggingWindow);
    messages.answer(core::mrOk);
    const ZipApplication a = press(form, "90210", "", false);
    EXPECT_FALSE(a.apply);
    EXPECT_EQ(messages.last().text, "Internet connection not found!");
    EXPECT_EQ(messages.last().type, core::mtWarning);
    // The warning belongs to the logging window, since the ZIP window never opens.
    EXPECT_EQ(messages.last().window, &loggingWindow);
    EXPECT_FALSE(form.isVisible());
    QTest::qWait(50);
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
