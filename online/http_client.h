#pragma once
// The program's HTTP client on libcurl: GET into memory, GET into a file with
// progress, and form POST. Redirects are followed (http and https only, a bounded
// number), a status of 400 or more is a failure, proxies from the environment are
// ignored, and every request has a connect time-out and an overall limit.
#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>

namespace online {

struct HttpSettings {
    int connectTimeoutMs = 5000;
    int totalTimeoutMs = 8000;   // whole request; 0 = no limit (downloads use stallMs instead)
    int stallMs = 30000;         // downloads: fail when nothing arrives for this long
    int maxRedirects = 10;
};

// Settings for a blocking request, from the configuration.
HttpSettings requestSettings();
// Settings for a lookup page fetched off the GUI thread, from the configuration.
HttpSettings pageSettings();
// Settings for a download into a file, from the configuration.
HttpSettings downloadSettings();

struct HttpResult {
    bool ok = false;         // transferred completely with a status below 400
    long status = 0;         // last HTTP status, 0 when no answer came
    QByteArray body;         // the answer (in-memory requests)
    QByteArray finalUrl;     // address after redirects
    QString error;           // why it failed
};

// Receives the bytes arrived and the total expected (0 when not known yet).
// Returning false stops the download.
using ProgressFn = std::function<bool(qint64 received, qint64 total)>;

class HttpClient {
public:
    explicit HttpClient(HttpSettings settings = requestSettings());

    // A request stops soon after *flag becomes true (set from another thread).
    void setCancelFlag(const std::atomic<bool>* flag) { cancel_ = flag; }

    HttpResult get(const QByteArray& url);
    HttpResult post(const QByteArray& url, const QByteArray& body, const QByteArray& contentType);
    // Downloads into a temporary file beside path and renames it to path only when the
    // whole answer arrived; on failure path is left as it was.
    HttpResult download(const QByteArray& url, const QString& path, const ProgressFn& progress = {});

private:
    HttpSettings settings_;
    const std::atomic<bool>* cancel_ = nullptr;
};

// The request headers sent with every request.
extern const char* const kAcceptHeader;
extern const char* const kUserAgent;

}  // namespace online
