#include "loopback_server.h"

#include <chrono>
#include <stdexcept>

namespace onlinetest {

std::string RecordedRequest::header(const std::string& name) const {
    const auto it = headers.find(name);
    // A missing header and an empty one both read as an empty string here; hasHeader tells them
    // apart.
    return it == headers.end() ? std::string() : it->second;
}

LoopbackServer::LoopbackServer() {
    const auto dispatch = [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); };
    server_.Get(".*", dispatch);
    server_.Post(".*", dispatch);
    // The operating system picks the port; a value of zero or less means binding failed, so the
    // constructor throws before any thread is started.
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("cannot bind the loopback server");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() only reaches a server that is already running.
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackServer::~LoopbackServer() {
    server_.stop();
    thread_.join();
}

QString LoopbackServer::base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

void LoopbackServer::on(const std::string& path, Handler handler) {
    std::lock_guard lock(mutex_);
    handlers_[path] = std::move(handler);
}

void LoopbackServer::page(const std::string& path, const std::string& body, const std::string& type) {
    on(path, [body, type](const httplib::Request&, httplib::Response& res) { res.set_content(body, type.c_str()); });
}

void LoopbackServer::redirect(const std::string& path, const std::string& location, int status) {
    on(path, [location, status](const httplib::Request&, httplib::Response& res) {
        res.status = status;
        res.set_header("Location", location);
    });
}

std::vector<RecordedRequest> LoopbackServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<RecordedRequest> LoopbackServer::requestsFor(const std::string& path) const {
    std::vector<RecordedRequest> out;
    for (const RecordedRequest& r : requests())
        if (r.path == path) out.push_back(r);
    return out;
}

void LoopbackServer::handle(const httplib::Request& req, httplib::Response& res) {
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        // The request is logged before the handler lookup, so requests for unregistered paths
        // still show up in requests().
        requests_.push_back({req.method, req.target, req.path, req.body, req.headers});
        const auto it = handlers_.find(req.path);
        // The handler is copied out and run after the lock is released, so it may itself call on()
        // or requests() without deadlocking.
        if (it != handlers_.end()) handler = it->second;
    }
    if (handler)
        handler(req, res);
    else
        res.status = 404;
}

SilentServer::SilentServer() {
    if (!server_.listen(QHostAddress::LocalHost)) throw std::runtime_error("cannot bind the silent server");
}

QString SilentServer::base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

QString refusedAddress() {
    QTcpServer probe;
    // The port the operating system assigned is released by close(), so connections to the
    // returned address find no listener.
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

}  // namespace onlinetest
