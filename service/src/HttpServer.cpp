// cpp-httplib bindings of the service.
#include "HttpServer.h"

#include "Admin.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

namespace svc {

namespace {
thread_local std::chrono::steady_clock::time_point tRequestStart{};

const char* reasonFor(int status) {
    switch (status) {
        case 400:
            return "bad request";
        case 404:
            return "unknown path";
        case 405:
            return "this path takes POST";
        case 413:
            return "the request body is larger than 64 KiB";
        case 414:
            return "the request line is too long";
        default:
            return status >= 500 ? "the service failed" : "the request was refused";
    }
}

// The library listens with a backlog of 5: a burst of players connecting at once would be
// reset. Listening again on the same socket only raises the backlog.
void widenBacklog(int port) {
    DIR* d = opendir("/proc/self/fd");
    if (!d) return;
    while (dirent* e = readdir(d)) {
        int fd = std::atoi(e->d_name);
        struct stat st {};
        if (fd <= 2 || fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
        int listening = 0;
        socklen_t len = sizeof listening;
        sockaddr_storage addr{};
        socklen_t alen = sizeof addr;
        if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &len) != 0 || !listening ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &alen) != 0)
            continue;
        int p = addr.ss_family == AF_INET ? ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port)
                : addr.ss_family == AF_INET6
                    ? ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port)
                    : -1;
        if (p == port) ::listen(fd, SOMAXCONN);
    }
    closedir(d);
}

void send(httplib::Response& res, const Reply& r) {
    res.status = r.status;
    if (r.retryAfter > 0) res.set_header("Retry-After", std::to_string(r.retryAfter));
    for (const auto& [name, value] : r.headers) res.headers.emplace(name, value);
    res.set_content(r.body, r.contentType.c_str());
}

// The raw query of a request target ("" when it has none).
std::string queryOf(const std::string& target) {
    size_t q = target.find('?');
    return q == std::string::npos ? "" : target.substr(q + 1);
}
}  // namespace

HttpServer::HttpServer(Service& service, int threads, std::FILE* log)
    : service_(service), server_(std::make_unique<httplib::Server>()), log_(log) {
    auto& s = *server_;
    int n = threads > 0 ? threads : 8;
    s.new_task_queue = [n] { return new httplib::ThreadPool(static_cast<size_t>(n)); };
    s.set_payload_max_length(64 * 1024);
    s.set_tcp_nodelay(true);
    s.set_keep_alive_max_count(10000);
    s.set_keep_alive_timeout(5);
    s.set_read_timeout(10);
    s.set_write_timeout(10);

    s.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        tRequestStart = std::chrono::steady_clock::now();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // The operator's console, when the program has one.
    auto console = [this](const httplib::Request& req, httplib::Response& res) {
        if (!admin_) return send(res, Service::error(404, reasonFor(404)));
        const std::string query = queryOf(req.target), cookie = req.get_header_value("Cookie");
        send(res, admin_->handle({req.method, req.path, query, cookie, req.body, req.remote_addr}));
    };
    s.Get("/admin(/.*)?", console);
    s.Post("/admin(/.*)?", console);
    s.Get("/reset", [this](const httplib::Request& req, httplib::Response& res) {
        send(res, service_.resetPage(req.get_param_value("token"), req.remote_addr));
    });
    s.Post("/reset", [this](const httplib::Request& req, httplib::Response& res) {
        send(res, service_.resetSubmit(req.get_param_value("token"),
                                       req.get_param_value("password"), req.remote_addr));
    });
    s.Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
        send(res, service_.call(req.path, req.body, req.get_header_value("Authorization"),
                                req.remote_addr));
    });
    auto other = [this](const httplib::Request& req, httplib::Response& res) {
        send(res, Service::error(service_.knows(req.path) ? 405 : 404,
                                 service_.knows(req.path) ? reasonFor(405) : reasonFor(404)));
    };
    s.Get(".*", other);
    s.Put(".*", other);
    s.Delete(".*", other);
    s.Patch(".*", other);
    // Refusals the library makes itself (a body over the limit, a broken request) get the
    // same JSON error as the service's own.
    s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty()) send(res, Service::error(res.status, reasonFor(res.status)));
    });
    s.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
            send(res, Service::error(500, "the service failed"));
        });
    s.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        double ms = 0;
        if (tRequestStart != std::chrono::steady_clock::time_point{})
            ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                           tRequestStart)
                     .count();
        tRequestStart = {};
        logLine(req.path, res.status, ms);
    });
}

HttpServer::~HttpServer() {
    stop();
}

int HttpServer::bind(const std::string& host, int port) {
    int bound = port == 0                           ? server_->bind_to_any_port(host)
                : server_->bind_to_port(host, port) ? port
                                                    : -1;
    if (bound > 0) widenBacklog(bound);
    return bound;
}

bool HttpServer::run() {
    return server_->listen_after_bind();
}

void HttpServer::stop() {
    server_->stop();
}

bool HttpServer::running() const {
    return server_->is_running();
}

void HttpServer::logLine(const std::string& path, int status, double ms) {
    if (!log_) return;
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &tm);
    // The path alone: the query (a reset link's token) is never written.
    std::string shown;
    for (char c : path.substr(0, 200)) shown += (c >= 0x20 && c < 0x7f) ? c : '?';
    std::lock_guard lock(logMutex_);
    std::fprintf(log_, "%s %s %d %.2fms\n", when, shown.c_str(), status, ms);
    std::fflush(log_);
}

}  // namespace svc
