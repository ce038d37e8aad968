#pragma once
// HTTP servers on 127.0.0.1 for the online tests: a loopback server that answers
// from a table of handlers and records every request, a silent one that accepts
// connections and never answers, and an address where nothing listens.
#include <httplib.h>

#include <QByteArray>
#include <QString>
#include <QTcpServer>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace onlinetest {

struct RecordedRequest {
    std::string method;
    std::string target;  // path and query exactly as sent
    std::string path;
    std::string body;
    httplib::Headers headers;

    std::string header(const std::string& name) const;
    bool hasHeader(const std::string& name) const { return headers.count(name) > 0; }
};

class LoopbackServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    LoopbackServer();
    ~LoopbackServer();

    // "http://127.0.0.1:port"
    QString base() const;
    QString url(const std::string& path) const { return base() + QString::fromStdString(path); }

    // Every request for path (any method) goes to handler; other paths answer 404.
    void on(const std::string& path, Handler handler);
    // path answers body with status 200.
    void page(const std::string& path, const std::string& body, const std::string& type = "text/html");
    // path answers a redirect to location.
    void redirect(const std::string& path, const std::string& location, int status = 302);

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requestsFor(const std::string& path) const;

private:
    void handle(const httplib::Request& req, httplib::Response& res);

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::map<std::string, Handler> handlers_;
    std::vector<RecordedRequest> requests_;
};

// Accepts connections on 127.0.0.1 and never answers.
class SilentServer {
public:
    SilentServer();
    QString base() const;

private:
    QTcpServer server_;
};

// An address on 127.0.0.1 where nothing listens: connections are refused.
QString refusedAddress();

}  // namespace onlinetest
