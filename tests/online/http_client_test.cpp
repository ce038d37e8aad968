// The HTTP client: redirects, error statuses, proxies, downloads into a file, and the
// page request that delivers a page to the GUI thread.
#include "loopback_server.h"
#include "online_fixture.h"

#include "online/http_client.h"
#include "online/page_request.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

using namespace online;
using namespace onlinetest;

namespace {

// Fixture with a loopback server and a temporary folder for download targets. files() includes
// hidden files, so a test can see that no temporary file was left behind.
class HttpClientTest : public OnlineFixture {
protected:
    LoopbackServer server;
    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    // ASSERT_TRUE in a static void helper only returns from the helper when the file cannot be
    // opened.
    static void write(const QString& file, const QByteArray& data) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    static QByteArray read(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

TEST_F(HttpClientTest, StatusesRedirectsAndSchemes) {
    server.page("/ok", "fine");
    server.on("/broken", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("server error page", "text/html");
    });
    server.redirect("/hop", "/ok");
    server.redirect("/loop", "/loop");
    server.redirect("/file", "file:///etc/hostname");
    server.redirect("/ftp", "ftp://127.0.0.1/x");

    // The table expects get to follow a same-server redirect and to report 404 as a failure. A 500
    // keeps its body but fails. A self-redirect, or a redirect to a file: or ftp: address, fails
    // with the last status seen, 302.
    struct Case {
        const char* path;
        bool ok;
        long status;
        QByteArray body;
    } cases[] = {
        {"/ok", true, 200, "fine"},
        {"/hop", true, 200, "fine"},
        {"/missing", false, 404, {}},
        {"/broken", false, 500, "server error page"},
        {"/loop", false, 302, {}},
        {"/file", false, 302, {}},
        {"/ftp", false, 302, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const HttpResult r = HttpClient().get(server.url(c.path).toUtf8());
        EXPECT_EQ(r.ok, c.ok) << r.error.toStdString();
        EXPECT_EQ(r.status, c.status);
        // A null body means the case does not check the body.
        if (!c.body.isNull()) {
            EXPECT_EQ(r.body, c.body);
        }
        EXPECT_EQ(r.error.isEmpty(), c.ok);
    }
    // A redirect loop is cut off after the configured number of hops.
    EXPECT_EQ(server.requestsFor("/loop").size(), size_t(onlineConfig().maxRedirects) + 1);
}

TEST_F(HttpClientTest, ProxyFromTheEnvironmentIsIgnored) {
    server.page("/ok", "direct");
    // Every usual proxy variable points to an address that refuses connections, so success proves
    // the client connected directly. They are unset right after the call so later tests run
    // without them.
    const QByteArray proxy = refusedAddress().toUtf8();
    const char* names[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "ALL_PROXY", "all_proxy"};
    for (const char* n : names) setenv(n, proxy.constData(), 1);
    const HttpResult r = HttpClient().get(server.url("/ok").toUtf8());
    for (const char* n : names) unsetenv(n);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.body, "direct");
}

TEST_F(HttpClientTest, DownloadReplacesTheFileOnlyWhenComplete) {
    const std::string payload(200000, 'z');
    server.page("/update.zip", payload, "application/zip");
    server.on("/cut.zip", [](const httplib::Request&, httplib::Response& res) {
        // Promises 100000 bytes and breaks off after 10.
        res.set_content_provider(100000, "application/zip", [](size_t, size_t, httplib::DataSink& sink) {
            sink.write("0123456789", 10);
            return false;
        });
    });
    const QString target = path("ZEZED.zip");
    write(target, "previous");

    // Neither a 404 nor a body that breaks off after 10 of the promised 100000 bytes changes the
    // old file or leaves an extra file.
    for (const char* broken : {"/missing.zip", "/cut.zip"}) {
        SCOPED_TRACE(broken);
        const HttpResult r = HttpClient(downloadSettings()).download(server.url(broken).toUtf8(), target);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(read(target), "previous");
        EXPECT_EQ(files(), QStringList{"ZEZED.zip"});
    }

    // Stopped by its progress callback: nothing changes either.
    HttpResult stopped = HttpClient(downloadSettings())
                             .download(server.url("/update.zip").toUtf8(), target,
                                       [](qint64 received, qint64) { return received == 0; });
    // The callback returns true only while nothing has arrived, so it stops the download at its
    // first progress report after bytes arrive.
    EXPECT_FALSE(stopped.ok);
    EXPECT_EQ(read(target), "previous");

    // The -1 starting values show whether the callback ran at all.
    qint64 lastReceived = -1, lastTotal = -1;
    const HttpResult r = HttpClient(downloadSettings())
                             .download(server.url("/update.zip").toUtf8(), target, [&](qint64 received, qint64 total) {
                                 lastReceived = received;
                                 lastTotal = total;
                                 return true;
                             });
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(read(target), QByteArray::fromStdString(payload));
    // The last progress report gives the full payload size as both the received and the total
    // count.
    EXPECT_EQ(lastReceived, qint64(payload.size()));
    EXPECT_EQ(lastTotal, qint64(payload.size()));
    EXPECT_EQ(files(), QStringList{"ZEZED.zip"});
}

TEST_F(HttpClientTest, PageRequestDeliversOnlyTheLatestPageOnTheGuiThread) {
    SilentServer silent;
    server.page("/page", "<!DOCTYPE html>\r\n<html><body>\r\n<td class=\"tdr\"  >San Jose</td>\r\n</body></html>\r\n");
    PageRequest web;
    QSignalSpy complete(&web, &PageRequest::DocumentComplete);
    QSignalSpy failed(&web, &PageRequest::NavigateError);
    std::thread::id deliveredOn;
    QObject::connect(&web, &PageRequest::DocumentComplete, [&] { deliveredOn = std::this_thread::get_id(); });

    // The first navigation goes to a server that never answers. The second one drops it, so only
    // the second page can be delivered.
    web.Navigate((silent.base() + "/never").toUtf8());
    web.Navigate(server.url("/page").toUtf8());  // drops the page still loading
    ASSERT_TRUE(complete.wait(5000));
    // The page is reported on the test's own thread, which is the GUI thread here.
    EXPECT_EQ(deliveredOn, std::this_thread::get_id());
    // The page arrives as PageLines output: DOCTYPE dropped, spaces in the tag collapsed, all
    // uppercase.
    EXPECT_EQ(complete.first().first().toStringList(),
              (QStringList{"<HTML><BODY>", "<TD CLASS=TDR>SAN JOSE</TD>", "</BODY></HTML>"}));
    EXPECT_FALSE(web.Loading());

    web.Navigate(server.url("/missing").toUtf8());
    ASSERT_TRUE(failed.wait(5000));
    // A 404 is reported through NavigateError only, and no DocumentComplete is emitted.
    EXPECT_EQ(complete.size(), 1);

    // A page stopped before it arrives is never reported.
    web.Navigate(server.url("/page").toUtf8());
    web.Stop();
    // Runs the event loop long enough for a page answered at once to be delivered if Stop had not
    // cancelled it.
    QTest::qWait(200);
    EXPECT_EQ(complete.size(), 1);
}

}  // namespace
