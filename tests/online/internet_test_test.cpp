// The internet test: the update server's test file decides, a second site breaks the
// tie, and every failure is a plain false.
#include "loopback_server.h"
#include "online_fixture.h"

#include "online/http_client.h"
#include "online/internet_test.h"

#include <QElapsedTimer>

using namespace online;
using namespace onlinetest;

namespace {

// Ways the update server can answer its test file, including no reachable server and no configured
// server.
enum class First { Prova, ProvaWithLineBreak, OtherPage, NotFoundStatus, ServerError, RedirectToProva, Refused, Silent,
                   NoUpdateServer };
enum class Second { Page, Empty, Refused };

// secondAsked is the exact number of requests, one or none, the loopback second site must receive.
struct Case {
    const char* name;
    First first;
    Second second;
    bool available;
    bool secondAsked;
};

class InternetTest : public OnlineFixture, public ::testing::WithParamInterface<Case> {};

// Per the table, the answer is true when the test file holds exactly "prova" with status 200, even
// after a redirect. Any other 200 body, including "prova" with a line break, defers to the second
// site, which counts only with a non-empty page. Error statuses and refused or silent servers give
// false without asking the second site.
TEST_P(InternetTest, Answers) {
    const Case& c = GetParam();
    LoopbackServer update;
    LoopbackServer second;
    SilentServer silent;
    QString updateServer = update.base();
    const std::string test = "/log/x_int.txt";
    switch (c.first) {
    case First::Prova: update.page(test, "prova", "text/plain"); break;
    case First::ProvaWithLineBreak: update.page(test, "prova\r\n", "text/plain"); break;
    case First::OtherPage: update.page(test, "<html>Sign in to the hotel network</html>"); break;
    case First::NotFoundStatus: break;
    case First::ServerError:
        update.on(test, [](const httplib::Request&, httplib::Response& res) {
            res.status = 503;
            res.set_content("prova", "text/plain");
        });
        break;
    case First::RedirectToProva:
        update.redirect(test, "/moved/x_int.txt", 301);
        update.page("/moved/x_int.txt", "prova", "text/plain");
        break;
    // A refused address records nothing, so the test only checks the result and the second site.
    case First::Refused: updateServer = refusedAddress(); break;
    case First::Silent: updateServer = silent.base(); break;
    // An empty update server skips the test file, so only the second site decides.
    case First::NoUpdateServer: updateServer.clear(); break;
    }
    QString secondSite = second.url("/");
    switch (c.second) {
    case Second::Page: second.page("/", "<html>home</html>"); break;
    case Second::Empty: second.page("/", ""); break;
    case Second::Refused: secondSite = refusedAddress() + "/"; break;
    }
    configure([&](OnlineConfig& cfg) {
        cfg.updateServer = updateServer;
        cfg.secondSite = secondSite;
        // Short time-outs keep the silent case well under the 5000 ms bound checked below.
        cfg.connectTimeoutMs = 300;
        cfg.requestTimeoutMs = 400;
    });

    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(InternetAvailable(), c.available);
    // Only requests that reach the loopback second site are counted. With a refused second address
    // none arrive, whether or not the site was tried.
    EXPECT_EQ(second.requests().size(), c.secondAsked ? 1u : 0u);
    if (c.first == First::NoUpdateServer) {
        EXPECT_TRUE(update.requests().empty());
    }
    if (c.first == First::Silent) {
        EXPECT_LT(clock.elapsed(), 5000) << "the time-out did not apply";
    }
}

// Each case's name field becomes the suffix of its generated test name.
INSTANTIATE_TEST_SUITE_P(
    Table, InternetTest,
    ::testing::Values(Case{"prova", First::Prova, Second::Page, true, false},
                      Case{"provaLineBreak", First::ProvaWithLineBreak, Second::Empty, false, true},
                      Case{"otherPageSecondAnswers", First::OtherPage, Second::Page, true, true},
                      Case{"otherPageSecondEmpty", First::OtherPage, Second::Empty, false, true},
                      Case{"otherPageSecondRefused", First::OtherPage, Second::Refused, false, false},
                      Case{"notFound", First::NotFoundStatus, Second::Page, false, false},
                      Case{"serverErrorSayingProva", First::ServerError, Second::Page, false, false},
                      Case{"redirectToProva", First::RedirectToProva, Second::Page, true, false},
                      Case{"refused", First::Refused, Second::Page, false, false},
                      Case{"silent", First::Silent, Second::Page, false, false},
                      Case{"noUpdateServer", First::NoUpdateServer, Second::Page, true, true},
                      Case{"noUpdateServerSecondEmpty", First::NoUpdateServer, Second::Empty, false, true},
                      Case{"noUpdateServerSecondRefused", First::NoUpdateServer, Second::Refused, false, false}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The test file is fetched with one GET that carries these Accept and User-Agent headers and no
// Accept-Charset header.
TEST_F(OnlineFixture, InternetTestSendsTheBrowserHeaders) {
    LoopbackServer update;
    update.page("/log/x_int.txt", "prova", "text/plain");
    configure([&](OnlineConfig& cfg) { cfg.updateServer = update.base(); });
    ASSERT_TRUE(InternetAvailable());
    const auto requests = update.requests();
    ASSERT_EQ(requests.size(), 1u);
    const RecordedRequest& r = requests.front();
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.target, "/log/x_int.txt");
    EXPECT_EQ(r.header("Accept"), "text/html, */*");
    EXPECT_EQ(r.header("User-Agent"), "Mozilla/5.0 (Windows; U; Windows NT 6.0; it;rv:1.8.1.12)");
    EXPECT_FALSE(r.hasHeader("Accept-Charset"));
}

}  // namespace
