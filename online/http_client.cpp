/*
 * Wraps libcurl in three blocking calls: get and post collect the answer in memory, and download
 * writes it through a QSaveFile. Each call builds a Sink on its own stack and hands it to a
 * Request. The Request sets up an easy handle whose write and progress callbacks both point at
 * that Sink, then drives it through a multi handle that wakes at least every 50 ms to look at the
 * cancel flag. A callback that stops a transfer records why in the Sink's stopReason. run reports
 * that reason ahead of libcurl's own messages.
 */
#include "online/http_client.h"

#include "online/online_config.h"

#include <QSaveFile>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace online {

const char* const kAcceptHeader = "text/html, */*";
const char* const kUserAgent = "Mozilla/5.0 (Windows; U; Windows NT 6.0; it;rv:1.8.1.12)";

// The brace list follows HttpSettings' field order (connect, total, stall, redirects), so
// reordering either struct silently mixes up the limits.
HttpSettings requestSettings() {
    const OnlineConfig& c = onlineConfig();
    return HttpSettings{c.connectTimeoutMs, c.requestTimeoutMs, c.downloadStallMs, c.maxRedirects};
}

// Same as a blocking request except the overall limit, which is pageTimeoutMs (60000 by default
// instead of 8000).
HttpSettings pageSettings() {
    HttpSettings s = requestSettings();
    s.totalTimeoutMs = onlineConfig().pageTimeoutMs;
    return s;
}

// A total of 0 means CURLOPT_TIMEOUT_MS is never set, so a long download is bounded only by the
// stall check.
HttpSettings downloadSettings() {
    HttpSettings s = requestSettings();
    s.totalTimeoutMs = 0;
    return s;
}

namespace {

// An answer kept in memory larger than this is refused.
constexpr qsizetype kMaxBodyBytes = 64 * 1024 * 1024;
// How often a running request looks at its cancel flag.
constexpr int kPollMs = 50;

// curl_global_init must run once before any easy handle is made. call_once also makes requests
// that start together on PageRequest worker threads wait for that single initialisation.
void ensureCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// These deleters let unique_ptr free the libcurl handles and the header list on every return path.
struct EasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct MultiDeleter {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;
using Multi = std::unique_ptr<CURLM, MultiDeleter>;

// Where one transfer puts its answer, and why it stopped early.
struct Sink {
    // Callers set exactly one of body and file; writeData dereferences body whenever file is null.
    QByteArray* body = nullptr;
    QSaveFile* file = nullptr;
    const ProgressFn* progress = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    // Empty unless writeData or transferInfo stopped the transfer.
    QString stopReason;
};

// libcurl calls this once per received chunk. Returning anything other than n (0 here) makes
// libcurl abort with a write error. For example, with 64 MiB minus 10 bytes already held, a
// 16-byte chunk is refused.
size_t writeData(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    if (sink->file) {
        if (sink->file->write(data, static_cast<qint64>(n)) != static_cast<qint64>(n)) {
            sink->stopReason = QStringLiteral("cannot write %1: %2").arg(sink->file->fileName(), sink->file->errorString());
            return 0;
        }
        return n;
    }
    if (sink->body->size() + static_cast<qsizetype>(n) > kMaxBodyBytes) {
        sink->stopReason = QStringLiteral("answer too large");
        return 0;
    }
    sink->body->append(data, static_cast<qsizetype>(n));
    return n;
}

// libcurl calls this only because CURLOPT_NOPROGRESS is 0; a nonzero return aborts the transfer.
// Cancel is tested before progress, so a cancelled download reports "cancelled".
int transferInfo(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t) {
    auto* sink = static_cast<Sink*>(user);
    if (sink->cancel && sink->cancel->load()) {
        sink->stopReason = QStringLiteral("cancelled");
        return 1;
    }
    // progress may point at an empty std::function (the default argument of download), so both the
    // pointer and the function are tested.
    if (sink->progress && *sink->progress && !(*sink->progress)(dlNow, dlTotal)) {
        sink->stopReason = QStringLiteral("stopped");
        return 1;
    }
    return 0;
}

// One request: the handle with its options, run through a multi handle so that the
// cancel flag is looked at every few milliseconds however slow the server is.
class Request {
public:
    // NOSIGNAL keeps libcurl away from signals, which matters on worker threads. The protocol
    // lists limit both the first address and every redirect target to http and https.
    Request(const HttpSettings& s, const QByteArray& url, Sink& sink) : sink_(sink) {
        ensureCurl();
        easy_.reset(curl_easy_init());
        CURL* h = easy_.get();
        errorBuffer_[0] = '\0';
        url_ = url;
        curl_easy_setopt(h, CURLOPT_URL, url_.constData());
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer_);
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, static_cast<long>(s.maxRedirects));
        curl_easy_setopt(h, CURLOPT_PROXY, "");  // never a proxy from the environment
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(s.connectTimeoutMs));
        if (s.totalTimeoutMs > 0) curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(s.totalTimeoutMs));
        if (s.stallMs > 0) {
            curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
            // LOW_SPEED_TIME is in whole seconds, so stallMs is rounded up: 30000 gives 30 and
            // 1500 gives 2. With a limit of 1 byte/s, a transfer that receives nothing for that
            // long fails.
            curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>((s.stallMs + 999) / 1000));
        }
        curl_easy_setopt(h, CURLOPT_USERAGENT, kUserAgent);
        addHeader(QByteArray("Accept: ") + kAcceptHeader);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, writeData);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink_);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, transferInfo);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &sink_);
        // Without NOPROGRESS 0, transferInfo would never be called and neither cancel nor progress
        // would work.
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    }

    // curl_slist_append returns the list's head, or null on failure, in which case the old list
    // stays as it was. Releasing before resetting keeps the unique_ptr from freeing a list that l
    // still heads.
    void addHeader(const QByteArray& line) {
        curl_slist* l = curl_slist_append(headers_.get(), line.constData());
        if (l) {
            (void)headers_.release();
            headers_.reset(l);
        }
    }

    // The empty "Expect:" header stops libcurl from sending "Expect: 100-continue" and waiting for
    // the server's reply. The size is set before the copy so the body may contain zero bytes, and
    // COPYPOSTFIELDS copies it, so the caller's buffer need not outlive the call.
    void setPost(const QByteArray& body, const QByteArray& contentType) {
        addHeader("Content-Type: " + contentType);
        addHeader("Expect:");
        curl_easy_setopt(easy_.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(easy_.get(), CURLOPT_COPYPOSTFIELDS, body.constData());
    }

    HttpResult run() {
        // The header list is attached only here, after setPost has had its chance to append to it.
        curl_easy_setopt(easy_.get(), CURLOPT_HTTPHEADER, headers_.get());
        HttpResult r;
        const CURLcode code = perform();
        long status = 0;
        // The status stays 0 when no answer came.
        curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &status);
        r.status = status;
        char* effective = nullptr;
        if (curl_easy_getinfo(easy_.get(), CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
            r.finalUrl = effective;
        // A callback's own reason comes first, then libcurl's detailed buffer text, then the
        // generic text for the code.
        if (code != CURLE_OK) {
            r.error = !sink_.stopReason.isEmpty() ? sink_.stopReason
                      : errorBuffer_[0]           ? QString::fromUtf8(errorBuffer_)
                                                  : QString::fromUtf8(curl_easy_strerror(code));
        } else if (status >= 400) {
            // A 4xx or 5xx answer counts as a failure, yet its body is still returned.
            r.error = QStringLiteral("HTTP status %1").arg(status);
        } else {
            r.ok = true;
        }
        return r;
    }

private:
    // Returns CURLE_OUT_OF_MEMORY when either handle could not be created. The loop advances the
    // transfer and ends once nothing is running. Between rounds it checks the cancel flag, then
    // waits up to kPollMs for socket activity. Afterwards a queued CURLMSG_DONE replaces the
    // result with the transfer's real outcome.
    CURLcode perform() {
        Multi multi(curl_multi_init());
        if (!multi || !easy_) return CURLE_OUT_OF_MEMORY;
        curl_multi_add_handle(multi.get(), easy_.get());
        CURLcode result = CURLE_OK;
        int running = 1;
        while (running) {
            if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
                result = CURLE_RECV_ERROR;
                break;
            }
            if (!running) break;
            // Checking here as well means a set flag ends the loop within about kPollMs.
            if (sink_.cancel && sink_.cancel->load()) {
                sink_.stopReason = QStringLiteral("cancelled");
                result = CURLE_ABORTED_BY_CALLBACK;
                break;
            }
            curl_multi_poll(multi.get(), nullptr, 0, kPollMs, nullptr);
        }
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi.get(), &queued)) {
            if (msg->msg == CURLMSG_DONE) result = msg->data.result;
        }
        // The easy handle is detached before the multi handle is destroyed, because easy_ lives on
        // in the Request.
        curl_multi_remove_handle(multi.get(), easy_.get());
        return result;
    }

    // A reference: the Sink must outlive the Request, and each caller keeps both on its stack.
    Sink& sink_;
    Easy easy_;
    HeaderList headers_;
    QByteArray url_;
    // Cleared in the constructor, so an empty buffer means libcurl wrote no details.
    char errorBuffer_[CURL_ERROR_SIZE];
};

}  // namespace

HttpClient::HttpClient(HttpSettings settings) : settings_(settings) {}

// cancel_ may be null, in which case the request cannot be cancelled. The local body is moved into
// the result after the transfer.
HttpResult HttpClient::get(const QByteArray& url) {
    QByteArray body;
    Sink sink;
    sink.body = &body;
    sink.cancel = cancel_;
    HttpResult r = Request(settings_, url, sink).run();
    r.body = std::move(body);
    return r;
}

HttpResult HttpClient::post(const QByteArray& url, const QByteArray& body, const QByteArray& contentType) {
    QByteArray answer;
    Sink sink;
    sink.body = &answer;
    sink.cancel = cancel_;
    Request request(settings_, url, sink);
    request.setPost(body, contentType);
    HttpResult r = request.run();
    r.body = std::move(answer);
    return r;
}

// Only downloads get a progress callback. QSaveFile writes to a temporary file: cancelWriting
// discards it and commit renames it onto path.
HttpResult HttpClient::download(const QByteArray& url, const QString& path, const ProgressFn& progress) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        HttpResult r;
        r.error = QStringLiteral("cannot create %1: %2").arg(path, file.errorString());
        return r;
    }
    Sink sink;
    sink.file = &file;
    sink.progress = &progress;
    sink.cancel = cancel_;
    HttpResult r = Request(settings_, url, sink).run();
    if (!r.ok) {
        file.cancelWriting();
        return r;
    }
    // commit can fail even after a complete transfer; the result then turns into a failure but
    // keeps its status.
    if (!file.commit()) {
        r.ok = false;
        r.error = QStringLiteral("cannot save %1: %2").arg(path, file.errorString());
    }
    return r;
}

}  // namespace online
