// The HTTP layer on Boost.Beast and Boost.Asio: the event loops read and frame requests and
// write replies; the service's work runs on a pool of threads. This file holds the listener
// (accepting, admitting, stopping), the log and what answers a whole request; a connection's
// life is in HttpConnection, the limits on who connects in HttpAdmission, the text on the
// wire in HttpWire and the counters in HttpMetrics.
#include "HttpServer.h"

#include <algorithm>
#include <ctime>
#include <thread>

#include "Admin.h"
#include "HttpConnection.h"
#include "HttpServerImpl.h"
#include "HttpWire.h"

namespace svc {

void HttpServer::Impl::accept() {
    acceptor.async_accept(asio::make_strand(ioc), [this](beast::error_code ec, tcp::socket sock) {
        if (stopped) return;
        if (ec) {
            if (!acceptor.is_open()) return;
            // Out of file descriptors (or another passing failure): wait, then go on.
            if (!warnedFiles.exchange(true))
                std::fprintf(stderr, "zendrel-service: accepting failed: %s\n",
                             ec.message().c_str());
            auto t = std::make_shared<asio::steady_timer>(ioc, std::chrono::milliseconds(50));
            t->async_wait([this, t](beast::error_code) { accept(); });
            return;
        }
        try {
            admit(std::move(sock));
        } catch (const std::exception&) {
            metrics.refused("exception");
        }
        accept();
    });
}

void HttpServer::Impl::admit(tcp::socket sock) {
    beast::error_code e2;
    auto remote = sock.remote_endpoint(e2);
    std::string peer = e2 ? "" : clientAddress(remote.address().to_string(), "", {});
    if (e2) {
        sock.close(e2);
    } else if (!registry.admit(addressGroup(peer), !addressIn(peer, limits.trustedProxies))) {
        // Full: a short 503 on the way out, never waited for.
        metrics.refused("connections");
        finished("other", 503, 0, false);
        std::string out = serialize(Service::error(503, refusalText(503)), false, false);
        sock.non_blocking(true, e2);
        beast::error_code we;
        sock.write_some(asio::buffer(out), we);
        sock.shutdown(tcp::socket::shutdown_send, we);
        sock.close(we);
    } else {
        sock.set_option(tcp::no_delay(true), e2);
        std::make_shared<Client>(*this, std::move(sock), std::move(peer))->start();
    }
}

void HttpServer::Impl::finishReplies(Clock::time_point by) {
    auto open = registry.all();
    if (open.empty() || Clock::now() >= by) {
        for (auto& c : open) c->closeSoon();
        ioc.stop();
        return;
    }
    auto t = std::make_shared<asio::steady_timer>(ioc, std::chrono::milliseconds(10));
    t->async_wait([this, t, by](beast::error_code) { finishReplies(by); });
}

void HttpServer::Impl::logLine(std::string_view path, int status, double ms) {
    if (!log) return;
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &tm);
    // The path alone: the query (a reset link's token) is never written.
    std::string shown;
    // Unprintable bytes become '?', so a path cannot start a line of its own in the log, and at
    // most 200 characters of it are shown.
    for (char c : path.substr(0, 200)) shown += (c >= 0x20 && c < 0x7f) ? c : '?';
    std::lock_guard lock(logMutex);
    std::fprintf(log, "%s %s %d %.2fms\n", when, shown.c_str(), status, ms);
    std::fflush(log);
}

Reply HttpServer::Impl::answer(const http::request<http::string_body>& req, const std::string& peer,
                               const std::string& forwarded, bool& allowPost, std::string& path) {
    Service& svc = service;
    std::string_view target(req.target().data(), req.target().size());
    size_t q = target.find('?');
    path = std::string(target.substr(0, q));
    std::string_view query = q == target.npos ? std::string_view{} : target.substr(q + 1);
    const auto method = req.method();
    const std::string client = clientAddress(peer, forwarded, limits.trustedProxies);
    try {
        if (path == "/healthz") {
            if (method != http::verb::get) return Service::error(405, "this path takes GET");
            return svc.healthy() ? Reply{200, "{\"status\":\"success\",\"error\":\"\"}"}
                                 : Service::error(503, "the service's storage is not available");
        }
        if (path == "/metrics") {
            if (method != http::verb::get) return Service::error(405, "this path takes GET");
            static const std::vector<std::string> kHostsOwn = {"127.0.0.0/8", "::1"};
            const auto& from = limits.metricsFrom;
            if (!addressIn(client, from.empty() ? kHostsOwn : from))
                return Service::error(403, "the metrics are not served to this address");
            return Reply{200, metrics.text(), "text/plain; version=0.0.4; charset=utf-8"};
        }
        if (admin && AdminConsole::handles(path)) {
            auto cookie = req.find(http::field::cookie);
            std::string_view cookies;
            if (cookie != req.end()) cookies = {cookie->value().data(), cookie->value().size()};
            std::string_view verb(req.method_string().data(), req.method_string().size());
            return admin->handle({verb, path, query, cookies, req.body(), client});
        }
        if (path == "/reset") {
            if (method == http::verb::get) return svc.resetPage(formValue(query, "token"), client);
            if (method == http::verb::post)
                // The token comes from the form alone: a query string is ignored.
                return svc.resetSubmit(formValue(req.body(), "token"),
                                       formValue(req.body(), "password"), client);
            return Service::error(405, "this path takes GET or POST");
        }
        if (method != http::verb::post) {
            if (!svc.knows(path)) return Service::error(404, "unknown path");
            allowPost = true;
            return Service::error(405, "this path takes POST");
        }
        if (req.body().find('\0') != std::string::npos)
            return Service::error(400, "the body is not JSON");
        auto auth = req.find(http::field::authorization);
        std::string_view authorization;
        if (auth != req.end()) authorization = {auth->value().data(), auth->value().size()};
        return svc.call(path, req.body(), authorization, client);
    } catch (const std::exception&) {
        return Service::error(500, "the service failed");
    }
}

namespace {
HttpLimits withThreads(int threads) {
    HttpLimits l;
    // Zero or a negative number keeps the default.
    if (threads > 0) l.threads = threads;
    return l;
}
}  // namespace

HttpServer::HttpServer(Service& service, int threads, std::FILE* log)
    : HttpServer(service, withThreads(threads), log) {}

HttpServer::HttpServer(Service& service, const HttpLimits& limits, std::FILE* log)
    : impl_(std::make_unique<Impl>(service, limits, log)) {}

HttpServer::~HttpServer() {
    stop();
    impl_->pool.join();
    impl_->hashPool.join();
}

int HttpServer::bind(const std::string& host, int port) {
    beast::error_code ec;
    // make_address reads numeric addresses and resolves no names, so this one name is translated
    // by hand.
    auto addr = asio::ip::make_address(host == "localhost" ? "127.0.0.1" : host, ec);
    if (ec) return -1;
    tcp::endpoint ep(addr, static_cast<unsigned short>(port));
    auto& a = impl_->acceptor;
    a.open(ep.protocol(), ec);
    if (ec) return -1;
    a.set_option(asio::socket_base::reuse_address(true), ec);
    a.bind(ep, ec);
    if (!ec) a.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        a.close(ec);
        return -1;
    }
    // With port 0 the system picks a free port, and this gives the real one.
    return a.local_endpoint().port();
}

void HttpServer::setAdmin(AdminConsole* console) {
    // To be set before run, as the pool threads read this pointer without a lock. The console is
    // not owned, and the function handed to it uses this server, so it must not be called once the
    // server is gone.
    impl_->admin = console;
    if (console) console->setMetrics([this] { return impl_->metrics.text(); });
}

bool HttpServer::run() {
    Impl& s = *impl_;
    if (s.stopped) return true;
    if (!s.acceptor.is_open()) return false;
    s.accept();
    std::vector<std::thread> loops;
    for (int i = 1; i < std::max(1, s.limits.eventLoops); ++i)
        loops.emplace_back([&s] { s.ioc.run(); });
    s.running = true;
    if (s.stopped) s.ioc.stop();  // a stop() that came just before running was set
    s.ioc.run();
    for (auto& t : loops) t.join();
    s.running = false;
    // Work still on the pool finishes before the server goes.
    s.pool.join();
    s.hashPool.join();
    return true;
}

void HttpServer::stop() {
    Impl& s = *impl_;
    if (s.stopped.exchange(true)) return;
    asio::post(s.ioc, [&s] {
        beast::error_code ec;
        s.acceptor.close(ec);
        for (auto& c : s.registry.all()) c->finishSoon();
        s.finishReplies(Clock::now() + s.limits.stopTime);
    });
    // When the loops are not running the post above never runs: stop them directly too.
    if (!s.running) s.ioc.stop();
}

bool HttpServer::running() const {
    return impl_->running;
}

}  // namespace svc
