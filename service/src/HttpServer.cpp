// The HTTP layer on Boost.Beast and Boost.Asio: the event loops read and frame requests and
// write replies; the service's work runs on a pool of threads. A connection is one object on
// its own strand, with one timer for whichever deadline applies (idle, headers, body, write).
#include "HttpServer.h"

#include "Admin.h"

#include <sched.h>
#include <sys/resource.h>

#include <utility>  // Asio 1.74 uses std::exchange without it

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <ctime>
#include <list>
#include <map>
#include <optional>
#include <thread>
#include <unordered_map>

namespace svc {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// ---- client addresses ---------------------------------------------------------------------

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// An address as text, IPv4-mapped IPv6 written as IPv4; nothing when it is not one.
std::optional<asio::ip::address> parseAddress(std::string_view text) {
    boost::system::error_code ec;
    auto a = asio::ip::make_address(std::string(trim(text)), ec);
    if (ec) return std::nullopt;
    if (a.is_v6() && a.to_v6().is_v4_mapped())
        return asio::ip::address(asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6()));
    return a;
}

bool inRange(const asio::ip::address& a, std::string_view range) {
    size_t slash = range.find('/');
    auto base = parseAddress(range.substr(0, slash));
    if (!base || base->is_v4() != a.is_v4()) return false;
    int bits = a.is_v4() ? 32 : 128;
    if (slash != std::string_view::npos) {
        std::string_view b = range.substr(slash + 1);
        if (b.empty() || b.size() > 3 || b.find_first_not_of("0123456789") != b.npos) return false;
        bits = std::min(bits, std::stoi(std::string(b)));
    }
    auto bytes = [](const asio::ip::address& x) {
        std::array<unsigned char, 16> out{};
        if (x.is_v4()) {
            auto v = x.to_v4().to_bytes();
            std::copy(v.begin(), v.end(), out.begin());
        } else {
            auto v = x.to_v6().to_bytes();
            std::copy(v.begin(), v.end(), out.begin());
        }
        return out;
    };
    auto x = bytes(a), y = bytes(*base);
    for (int i = 0; i < bits; ++i) {
        int mask = 0x80 >> (i % 8);
        if ((x[i / 8] & mask) != (y[i / 8] & mask)) return false;
    }
    return true;
}

bool trusted(const asio::ip::address& a, const std::vector<std::string>& proxies) {
    return std::any_of(proxies.begin(), proxies.end(),
                       [&](const std::string& p) { return inRange(a, p); });
}

}  // namespace

std::string clientAddress(std::string_view peer, std::string_view forwardedFor,
                          const std::vector<std::string>& trustedProxies) {
    auto current = parseAddress(peer);
    if (!current) return std::string(peer);
    while (trusted(*current, trustedProxies) && !trim(forwardedFor).empty()) {
        size_t comma = forwardedFor.rfind(',');
        std::string_view last =
            comma == std::string_view::npos ? forwardedFor : forwardedFor.substr(comma + 1);
        forwardedFor =
            comma == std::string_view::npos ? std::string_view{} : forwardedFor.substr(0, comma);
        auto next = parseAddress(last);
        if (!next) break;
        current = next;
    }
    return current->to_string();
}

bool addressIn(std::string_view address, const std::vector<std::string>& ranges) {
    auto a = parseAddress(address);
    return a && trusted(*a, ranges);
}

bool validAddressRange(std::string_view range) {
    size_t slash = range.find('/');
    auto base = parseAddress(range.substr(0, slash));
    if (!base || trim(range) != range) return false;
    if (slash == std::string_view::npos) return true;
    std::string_view b = range.substr(slash + 1);
    if (b.empty() || b.size() > 3 || b.find_first_not_of("0123456789") != b.npos) return false;
    return std::stoi(std::string(b)) <= (base->is_v4() ? 32 : 128);
}

long raiseOpenFilesLimit(long needed, std::string& warning) {
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) != 0) return -1;
    if (lim.rlim_cur < lim.rlim_max) {
        lim.rlim_cur = lim.rlim_max;
        setrlimit(RLIMIT_NOFILE, &lim);
        getrlimit(RLIMIT_NOFILE, &lim);
    }
    long reached = lim.rlim_cur == RLIM_INFINITY ? needed : static_cast<long>(lim.rlim_cur);
    if (reached < needed)
        warning = "the open-files limit is " + std::to_string(reached) + ", below the " +
                  std::to_string(needed) + " the connection limits need";
    return reached;
}

int defaultWorkers() {
    // Measured with the load driver's mix of 64 players on 2 and on 15 cores: SQLite (one
    // writer) gains nothing past a few workers and its p99 grows from 32 on; PostgreSQL is
    // best at 8 on either and falls off past 16. Half of them may hash passwords.
    return 8;
}

// ---- metrics ------------------------------------------------------------------------------

namespace {

constexpr double kBuckets[] = {0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1,
                               0.25,  0.5,    1,     2.5,  5,     10};

// The Prometheus text of the server's counters. Paths are the catalogue's and the server's
// own; anything else counts as "other", so a scan cannot grow the table.
class Metrics {
  public:
    void request(const std::string& path, int status, double seconds, bool storeFailure) {
        std::lock_guard lock(m_);
        ++requests_[{path, status}];
        size_t b = 0;
        while (b < std::size(kBuckets) && seconds > kBuckets[b]) ++b;
        ++buckets_[b];
        sum_ += seconds;
        ++count_;
        if (status == 429) ++throttled_;
        if (storeFailure) ++storeErrors_;
    }
    void refused(const char* why) {
        std::lock_guard lock(m_);
        ++refusals_[why];
    }
    std::atomic<long> open{0};

    std::string text() {
        std::lock_guard lock(m_);
        std::string out;
        out += "# HELP zendrel_http_requests_total Requests answered, by path and status.\n";
        out += "# TYPE zendrel_http_requests_total counter\n";
        for (const auto& [key, n] : requests_)
            out += "zendrel_http_requests_total{path=\"" + key.first + "\",status=\"" +
                   std::to_string(key.second) + "\"} " + std::to_string(n) + "\n";
        out +=
            "# HELP zendrel_http_request_duration_seconds From the end of a request to its "
            "reply.\n";
        out += "# TYPE zendrel_http_request_duration_seconds histogram\n";
        unsigned long long cumulative = 0;
        for (size_t b = 0; b <= std::size(kBuckets); ++b) {
            cumulative += buckets_[b];
            std::string le = b < std::size(kBuckets) ? number(kBuckets[b]) : "+Inf";
            out += "zendrel_http_request_duration_seconds_bucket{le=\"" + le + "\"} " +
                   std::to_string(cumulative) + "\n";
        }
        out += "zendrel_http_request_duration_seconds_sum " + number(sum_) + "\n";
        out += "zendrel_http_request_duration_seconds_count " + std::to_string(count_) + "\n";
        out += "# HELP zendrel_http_open_connections Client connections open now.\n";
        out += "# TYPE zendrel_http_open_connections gauge\n";
        out += "zendrel_http_open_connections " + std::to_string(open.load()) + "\n";
        out += "# HELP zendrel_http_throttled_total Requests answered 429.\n";
        out += "# TYPE zendrel_http_throttled_total counter\n";
        out += "zendrel_http_throttled_total " + std::to_string(throttled_) + "\n";
        out += "# HELP zendrel_store_errors_total Requests that failed on the store.\n";
        out += "# TYPE zendrel_store_errors_total counter\n";
        out += "zendrel_store_errors_total " + std::to_string(storeErrors_) + "\n";
        out += "# HELP zendrel_http_refused_total Connections refused or closed by a limit.\n";
        out += "# TYPE zendrel_http_refused_total counter\n";
        for (const auto& [why, n] : refusals_)
            out += "zendrel_http_refused_total{reason=\"" + why + "\"} " + std::to_string(n) + "\n";
        return out;
    }

  private:
    static std::string number(double v) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.9g", v);
        return buf;
    }
    std::mutex m_;
    std::map<std::pair<std::string, int>, unsigned long long> requests_;
    std::map<std::string, unsigned long long> refusals_;
    std::array<unsigned long long, std::size(kBuckets) + 1> buckets_{};
    double sum_ = 0;
    unsigned long long count_ = 0, throttled_ = 0, storeErrors_ = 0;
};

const char* reasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 413:
            return "Content Too Large";
        case 429:
            return "Too Many Requests";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return status < 400 ? "OK" : status < 500 ? "Client Error" : "Server Error";
    }
}

// The texts of the refusals the HTTP layer makes itself.
const char* refusalText(int status) {
    switch (status) {
        case 400:
            return "the request is not well-formed HTTP";
        case 408:
            return "the request took too long to arrive";
        case 413:
            return "the request body is too large";
        case 431:
            return "the request's header fields are too large";
        case 503:
            return "the service has too many connections";
        default:
            return "the request was refused";
    }
}

// Headers every HTML page carries: not kept, not framed, no referrer, nothing but itself.
// A reply that names one of them itself (the console's policy lets its own script run) sends
// its own.
constexpr std::pair<const char*, const char*> kHtmlHeaders[] = {
    {"Cache-Control", "no-store"},
    {"X-Frame-Options", "DENY"},
    {"Referrer-Policy", "no-referrer"},
    {"Content-Security-Policy",
     "default-src 'none'; form-action 'self'; frame-ancestors 'none'; base-uri 'none'"},
};

bool iequals(std::string_view a, std::string_view b);

std::string serialize(const Reply& r, bool keepAlive, bool allowPost) {
    std::string out;
    out.reserve(256 + r.body.size());
    out += "HTTP/1.1 ";
    out += std::to_string(r.status);
    out += ' ';
    out += reasonPhrase(r.status);
    out += "\r\nContent-Type: ";
    out += r.contentType;
    out += "\r\nContent-Length: ";
    out += std::to_string(r.body.size());
    out += "\r\nX-Content-Type-Options: nosniff\r\n";
    if (r.contentType.rfind("text/html", 0) == 0) {
        for (const auto& [name, value] : kHtmlHeaders) {
            bool own = std::any_of(r.headers.begin(), r.headers.end(),
                                   [&](const auto& h) { return iequals(h.first, name); });
            if (own) continue;
            out += name;
            out += ": ";
            out += value;
            out += "\r\n";
        }
    }
    for (const auto& [name, value] : r.headers) {
        out += name;
        out += ": ";
        out += value;
        out += "\r\n";
    }
    if (allowPost) out += "Allow: POST\r\n";
    if (r.retryAfter > 0) out += "Retry-After: " + std::to_string(r.retryAfter) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    out += r.body;
    return out;
}

bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool isTokenChar(unsigned char c) {
    return std::isalnum(c) || std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

// The framing rules Beast's parser leaves open, on the raw header block (request line to
// the empty line): no folded or malformed field line, at most one Content-Length and only
// digits in it, none together with Transfer-Encoding, no transfer coding but "chunked" (any
// other leaves the body's end unknown, and what follows could pass for a request of its
// own), and one Host in an HTTP/1.1 request. 0, or the refusal's status.
int checkHeaderBlock(std::string_view block, int maxFields) {
    size_t eol = block.find("\r\n");
    const bool http11 = block.substr(0, eol).ends_with(" HTTP/1.1");
    std::string_view rest = block.substr(eol + 2);
    int fields = 0, lengths = 0, encodings = 0, hosts = 0;
    while (!rest.empty()) {
        eol = rest.find("\r\n");
        std::string_view line = rest.substr(0, eol);
        rest.remove_prefix(eol + 2);
        if (line.empty()) break;
        if (++fields > maxFields) return 431;
        if (line.find_first_of("\r\n") != line.npos) return 400;
        if (line.front() == ' ' || line.front() == '\t') return 400;  // obs-fold
        size_t colon = line.find(':');
        if (colon == line.npos || colon == 0) return 400;
        std::string_view name = line.substr(0, colon);
        if (!std::all_of(name.begin(), name.end(),
                         [](char c) { return isTokenChar(static_cast<unsigned char>(c)); }))
            return 400;
        std::string_view value = trim(line.substr(colon + 1));
        if (iequals(name, "content-length")) {
            ++lengths;
            if (value.empty() || value.size() > 15 ||
                value.find_first_not_of("0123456789") != value.npos)
                return 400;
        } else if (iequals(name, "transfer-encoding")) {
            if (++encodings > 1 || !iequals(value, "chunked")) return 400;
        } else if (iequals(name, "host")) {
            ++hosts;
        }
    }
    if (lengths > 1 || (lengths && encodings)) return 400;
    if (hosts > 1 || (http11 && hosts == 0)) return 400;
    return 0;
}

std::string urlDecode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < s.size() &&
                   std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// The value of `key` in a query string or a form body ("" when absent).
std::string formValue(std::string_view form, std::string_view key) {
    while (!form.empty()) {
        size_t amp = form.find('&');
        std::string_view pair = form.substr(0, amp);
        form = amp == form.npos ? std::string_view{} : form.substr(amp + 1);
        size_t eq = pair.find('=');
        if (urlDecode(pair.substr(0, eq)) == key)
            return eq == pair.npos ? "" : urlDecode(pair.substr(eq + 1));
    }
    return "";
}

}  // namespace

// ---- the server ---------------------------------------------------------------------------

class Client;

// The open connections: counts in all and per address, and the idle ones oldest first, so a
// full server can close the one that has waited longest to make room.
class Registry {
  public:
    explicit Registry(const HttpLimits& l) : limits_(l) {}

    // Whether a new connection from `addr` may open; may close idle ones to make room. A
    // trusted proxy (`limitAddress` false) speaks for many clients: only the total holds.
    bool admit(const std::string& addr, bool limitAddress);
    void release(const std::string& addr);
    void becameIdle(const std::shared_ptr<Client>& c);
    void busy(Client* c);
    std::vector<std::shared_ptr<Client>> all();
    void add(const std::shared_ptr<Client>& c) {
        std::lock_guard lock(m_);
        live_[c.get()] = c;
    }
    void remove(Client* c) {
        std::lock_guard lock(m_);
        live_.erase(c);
    }

  private:
    bool evictLocked(const std::string* addr, std::vector<std::shared_ptr<Client>>& keep);
    const HttpLimits& limits_;
    std::mutex m_;
    int total_ = 0;
    std::unordered_map<std::string, int> perAddress_;
    std::list<std::weak_ptr<Client>> idle_;
    std::unordered_map<Client*, std::list<std::weak_ptr<Client>>::iterator> idleAt_;
    std::unordered_map<Client*, std::weak_ptr<Client>> live_;
};

int workerThreads(const HttpLimits& l) {
    return l.threads > 0 ? l.threads : defaultWorkers();
}

// Password hashing (Argon2id, tens of milliseconds and 64 MiB each) takes half of the
// workers at most, so a login flood leaves the other half to every other call.
int hashingWorkers(const HttpLimits& l) {
    return std::max(1, workerThreads(l) / 2);
}
int generalWorkers(const HttpLimits& l) {
    return std::max(1, workerThreads(l) - hashingWorkers(l));
}

struct HttpServer::Impl {
    Impl(Service& s, const HttpLimits& l, std::FILE* log)
        : service(s),
          limits(l),
          log(log),
          registry(limits),
          pool(generalWorkers(l)),
          hashPool(hashingWorkers(l)),
          acceptor(ioc) {}

    void accept();
    // Takes in one accepted connection, or refuses it when the server is full.
    void admit(tcp::socket sock);
    // After stop(): waits for the replies of requests already read, then ends the loops.
    void finishReplies(Clock::time_point by);
    void logLine(std::string_view path, int status, double ms);
    void finished(const std::string& path, int status, double seconds, bool storeFailure) {
        metrics.request(path, status, seconds, storeFailure);
        logLine(path, status, seconds * 1000);
    }
    // The label a path counts under in the metrics.
    std::string pathLabel(std::string_view path) const {
        if (path == "/reset" || path == "/healthz" || path == "/metrics" || service.knows(path))
            return std::string(path);
        if (AdminConsole::handles(path)) return "/admin";
        return "other";
    }

    Service& service;
    AdminConsole* admin = nullptr;
    HttpLimits limits;
    std::FILE* log;
    std::mutex logMutex;
    Metrics metrics;
    Registry registry;
    asio::thread_pool pool;      // calls that hash no password
    asio::thread_pool hashPool;  // calls that do: their share of the workers
    asio::io_context ioc;
    tcp::acceptor acceptor;
    std::atomic<bool> running{false}, stopped{false};
    std::atomic<bool> warnedFiles{false};
};

// One connection. Its life has one owner: every handler (reads, writes, the timer, the pool's
// reply) runs on the connection's strand, at most one read is pending at a time, and a
// handler that finds the connection in another state than the one it was started for ends
// without touching the parser or the buffer. Nothing a handler throws leaves the connection.
class Client : public std::enable_shared_from_this<Client> {
  public:
    Client(HttpServer::Impl& server, tcp::socket socket, std::string peer)
        : s_(server),
          socket_(std::move(socket)),
          timer_(socket_.get_executor()),
          peer_(std::move(peer)),
          group_(addressGroup(peer_)) {
        ++s_.metrics.open;
    }
    ~Client() {
        s_.registry.busy(this);
        s_.registry.remove(this);
        if (claimRelease()) s_.registry.release(group_);
        --s_.metrics.open;
    }

    void start() {
        s_.registry.add(shared_from_this());
        guarded([this] { waitIdle(); });
    }

    // From any thread: closes the connection on its own strand.
    void closeSoon() {
        asio::post(socket_.get_executor(), [self = shared_from_this()] { self->close(); });
    }
    // From any thread, when the server stops: a request already read is still answered (and
    // the connection closed after it); any other connection closes now.
    void finishSoon() {
        asio::post(socket_.get_executor(), [self = shared_from_this()] {
            if (self->state_ != State::Working && self->state_ != State::Writing) self->close();
        });
    }
    // Takes the connection out of the counts once: false when it has left them already.
    bool claimRelease() { return !released_.exchange(true); }
    // The address the per-address limit counts it under (an IPv6 client's /64).
    const std::string& group() const { return group_; }

  private:
    enum class State { Idle, Headers, Body, Working, Writing, Draining, Closed };

    // Runs one step of the connection; whatever it throws closes this connection alone.
    template <typename Step>
    void guarded(Step step) {
        try {
            step();
        } catch (const std::exception&) {
            s_.metrics.refused("exception");
            close();
        }
    }

    void arm(std::chrono::milliseconds d) {
        ++generation_;
        timer_.expires_after(d);
        timer_.async_wait([self = shared_from_this(), g = generation_](beast::error_code ec) {
            if (!ec && g == self->generation_) self->guarded([&] { self->expired(); });
        });
    }
    void disarm() {
        ++generation_;
        timer_.cancel();
    }

    void expired() {
        switch (state_) {
            case State::Headers:
            case State::Body:
                s_.metrics.refused("timeout");
                refuse(408);
                break;
            case State::Idle:
            case State::Writing:
            case State::Draining:
                close();
                break;
            default:
                break;
        }
    }

    // Between requests: no buffer is held until the next byte arrives.
    void waitIdle() {
        state_ = State::Idle;
        buffer_.clear();
        buffer_.shrink_to_fit();
        scanned_ = 0;
        arm(s_.limits.idleTime);
        s_.registry.becameIdle(shared_from_this());
        socket_.async_wait(tcp::socket::wait_read,
                           [self = shared_from_this()](beast::error_code ec) {
                               if (self->state_ != State::Idle) return;
                               if (ec) return self->close();
                               self->guarded([&] {
                                   self->s_.registry.busy(self.get());
                                   self->state_ = State::Headers;
                                   self->arm(self->s_.limits.headerTime);
                                   self->read();
                               });
                           });
    }

    // Reads more into the buffer. What the read brings is framed while the request is still
    // being read, dropped while a refusal is sent or the connection drains, and ignored once
    // it is closed.
    void read() {
        if (reading_) return;  // the pending read goes on with what it brings
        // What a refused client still sends is dropped in large reads, so a flood of it
        // costs few wake-ups.
        auto space = buffer_.prepare(state_ == State::Draining ? 65536 : 4096);
        reading_ = true;
        socket_.async_read_some(space, [self = shared_from_this()](beast::error_code ec, size_t n) {
            self->reading_ = false;
            if (self->state_ == State::Closed) return;
            if (ec) return self->close();
            self->buffer_.commit(n);
            if (self->state_ == State::Headers || self->state_ == State::Body)
                self->guarded([&] { self->advance(); });
            else if (self->state_ == State::Draining)
                self->guarded([&] { self->drain(); });
            // Otherwise a refusal is on its way: the bytes wait, and drain() drops them.
        });
    }

    std::string_view pending() const {
        auto d = buffer_.data();
        return {static_cast<const char*>(d.data()), d.size()};
    }

    // Frames as much of the buffer as has arrived; reads more, answers, or refuses.
    void advance() {
        if (state_ == State::Headers) {
            std::string_view data = pending();
            size_t from = scanned_ > 3 ? scanned_ - 3 : 0;
            size_t end = data.find("\r\n\r\n", from);
            if (end == data.npos) {
                scanned_ = data.size();
                if (data.size() > s_.limits.headerBytes) {
                    s_.metrics.refused("header_size");
                    return refuse(431);
                }
                return read();
            }
            size_t headerEnd = end + 4;
            if (headerEnd > s_.limits.headerBytes + 4) {
                s_.metrics.refused("header_size");
                return refuse(431);
            }
            if (int bad = checkHeaderBlock(data.substr(0, headerEnd), s_.limits.headerCount)) {
                s_.metrics.refused(bad == 431 ? "header_count" : "framing");
                return refuse(bad);
            }
            parser_.emplace();
            parser_->header_limit(static_cast<std::uint32_t>(s_.limits.headerBytes + 4));
            parser_->body_limit(s_.limits.bodyBytes);
            beast::error_code ec;
            size_t used = parser_->put(asio::buffer(data.data(), headerEnd), ec);
            if (ec || !parser_->is_header_done()) {
                s_.metrics.refused(ec == http::error::body_limit ? "body_size" : "framing");
                return refuse(ec == http::error::body_limit ? 413 : 400);
            }
            buffer_.consume(used);
            scanned_ = 0;
            state_ = State::Body;
            arm(s_.limits.bodyTime);
            // A client that waits to be told to send its body is told so.
            if (!parser_->is_done() && buffer_.size() == 0 && expectsContinue(parser_->get()))
                sendContinue();
        }
        // The body, as much as has arrived.
        for (;;) {
            if (parser_->is_done()) return dispatch();
            if (buffer_.size() == 0) return read();
            beast::error_code ec;
            size_t used = parser_->put(buffer_.data(), ec);
            buffer_.consume(used);
            if (ec && ec != http::error::need_more) {
                s_.metrics.refused(ec == http::error::body_limit ? "body_size" : "framing");
                return refuse(ec == http::error::body_limit ? 413 : 400);
            }
            if (ec == http::error::need_more || (used == 0 && !parser_->is_done())) {
                // The parser waits for a whole chunk line or trailer: neither may outgrow
                // the header limit.
                if (buffer_.size() > s_.limits.headerBytes) {
                    s_.metrics.refused("chunk_size");
                    return refuse(431);
                }
                return read();
            }
        }
    }

    // An HTTP/1.1 client that asks for "100 Continue" (an HTTP/1.0 one is never sent it).
    static bool expectsContinue(const http::request<http::string_body>& req) {
        if (req.version() < 11) return false;
        auto e = req.find(http::field::expect);
        return e != req.end() &&
               iequals(trim({e->value().data(), e->value().size()}), "100-continue");
    }
    void sendContinue() {
        static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
        continuing_ = true;
        asio::async_write(socket_, asio::buffer(kContinue.data(), kContinue.size()),
                          [self = shared_from_this()](beast::error_code ec, size_t) {
                              self->continuing_ = false;
                              if (self->state_ == State::Closed) return;
                              if (ec) return self->close();
                              // The reply was ready first: it follows now.
                              if (!self->waiting_.empty())
                                  self->guarded([&] { self->write(std::move(self->waiting_)); });
                          });
    }

    // A whole request: the service answers it on the pool (the hashing calls on their own
    // share of it).
    void dispatch() {
        state_ = State::Working;
        disarm();
        auto req = parser_->release();
        parser_.reset();
        keepAlive_ = req.keep_alive();
        auto started = Clock::now();
        std::string forwarded;
        for (auto [f, e] = req.equal_range("X-Forwarded-For"); f != e; ++f) {
            if (!forwarded.empty()) forwarded += ',';
            forwarded += std::string(f->value());
        }
        std::string_view target(req.target().data(), req.target().size());
        auto& pool = s_.service.hashes(target.substr(0, target.find('?'))) ? s_.hashPool : s_.pool;
        asio::post(pool, [self = shared_from_this(), req = std::move(req),
                          forwarded = std::move(forwarded), started]() mutable {
            bool allowPost = false;
            std::string path;
            std::string out;
            try {
                Reply r = self->answer(req, forwarded, allowPost, path);
                double seconds = std::chrono::duration<double>(Clock::now() - started).count();
                bool storeFailure = r.status == 503 && self->s_.service.knows(path);
                self->s_.finished(self->s_.pathLabel(path), r.status, seconds, storeFailure);
                // A stopping server closes each connection after its last reply.
                out = serialize(r, self->keepAlive_ && !self->s_.stopped, allowPost);
            } catch (const std::exception&) {
                self->s_.metrics.refused("exception");
                out.clear();
            }
            asio::post(self->socket_.get_executor(), [self, out = std::move(out)]() mutable {
                if (out.empty()) return self->close();
                self->guarded([&] { self->write(std::move(out)); });
            });
        });
    }

    Reply answer(const http::request<http::string_body>& req, const std::string& forwarded,
                 bool& allowPost, std::string& path) {
        Service& svc = s_.service;
        std::string_view target(req.target().data(), req.target().size());
        size_t q = target.find('?');
        path = std::string(target.substr(0, q));
        std::string_view query = q == target.npos ? std::string_view{} : target.substr(q + 1);
        const auto method = req.method();
        const std::string client = clientAddress(peer_, forwarded, s_.limits.trustedProxies);
        try {
            if (path == "/healthz") {
                if (method != http::verb::get) return Service::error(405, "this path takes GET");
                return svc.healthy()
                           ? Reply{200, "{\"status\":\"success\",\"error\":\"\"}"}
                           : Service::error(503, "the service's storage is not available");
            }
            if (path == "/metrics") {
                if (method != http::verb::get) return Service::error(405, "this path takes GET");
                static const std::vector<std::string> kHostsOwn = {"127.0.0.0/8", "::1"};
                const auto& from = s_.limits.metricsFrom;
                if (!addressIn(client, from.empty() ? kHostsOwn : from))
                    return Service::error(403, "the metrics are not served to this address");
                return Reply{200, s_.metrics.text(), "text/plain; version=0.0.4; charset=utf-8"};
            }
            if (s_.admin && AdminConsole::handles(path)) {
                auto cookie = req.find(http::field::cookie);
                std::string_view cookies;
                if (cookie != req.end()) cookies = {cookie->value().data(), cookie->value().size()};
                std::string_view verb(req.method_string().data(), req.method_string().size());
                return s_.admin->handle({verb, path, query, cookies, req.body(), client});
            }
            if (path == "/reset") {
                if (method == http::verb::get)
                    return svc.resetPage(formValue(query, "token"), client);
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

    void write(std::string out) {
        if (state_ == State::Closed) return;
        state_ = State::Writing;
        arm(s_.limits.writeTime);
        if (continuing_) {
            // "100 Continue" is still going out: the reply follows it.
            waiting_ = std::move(out);
            return;
        }
        out_ = std::move(out);
        asio::async_write(socket_, asio::buffer(out_),
                          [self = shared_from_this()](beast::error_code ec, size_t) {
                              self->guarded([&] { self->written(ec); });
                          });
    }
    void written(beast::error_code ec) {
        if (state_ == State::Closed) return;
        out_.clear();
        out_.shrink_to_fit();
        if (ec || !keepAlive_ || s_.stopped) return shutdown();
        if (buffer_.size() > 0) {
            // A pipelined request has arrived already.
            state_ = State::Headers;
            scanned_ = 0;
            arm(s_.limits.headerTime);
            return advance();
        }
        waitIdle();
    }

    // A refusal of the HTTP layer's own; the connection closes after it. A read may still be
    // pending (a timeout): it is left to end on its own, and what it brings is dropped.
    void refuse(int status) {
        keepAlive_ = false;
        refused_ = true;
        parser_.reset();
        s_.finished("other", status, 0, false);
        write(serialize(Service::error(status, refusalText(status)), false, false));
    }

    // Sends what is queued, then closes: the peer reads the whole reply.
    // After a refusal the client may still be sending: what it sends is read and dropped for
    // a moment, so that closing does not reset the connection before the reply is read.
    void shutdown() {
        beast::error_code ec;
        socket_.shutdown(tcp::socket::shutdown_send, ec);
        if (!refused_) return close();
        state_ = State::Draining;
        arm(std::chrono::milliseconds(1000));
        drain();
    }
    void drain() {
        if (reading_) return;  // the pending read comes back here
        buffer_.clear();
        read();
    }

    void close() {
        if (state_ == State::Closed) return;
        state_ = State::Closed;
        disarm();
        s_.registry.busy(this);
        beast::error_code ec;
        socket_.close(ec);
        parser_.reset();
        if (claimRelease()) s_.registry.release(group_);
        s_.registry.remove(this);
    }

    HttpServer::Impl& s_;
    tcp::socket socket_;
    asio::steady_timer timer_;
    std::string peer_;
    std::string group_;
    beast::flat_buffer buffer_{1 << 20};
    size_t scanned_ = 0;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::string out_;
    std::string waiting_;  // a reply held back until "100 Continue" is sent
    State state_ = State::Idle;
    bool keepAlive_ = true;
    bool refused_ = false;
    bool reading_ = false;     // a read into buffer_ is pending
    bool continuing_ = false;  // "100 Continue" is being written
    unsigned generation_ = 0;
    std::atomic<bool> released_{false};
};

bool Registry::admit(const std::string& addr, bool limitAddress) {
    std::vector<std::shared_ptr<Client>> keep;  // let go of after the lock
    std::lock_guard lock(m_);
    if (total_ >= limits_.maxClients && !evictLocked(nullptr, keep)) return false;
    auto mine = perAddress_.find(addr);
    if (limitAddress && mine != perAddress_.end() && mine->second >= limits_.maxClientsPerAddress &&
        !evictLocked(&addr, keep))
        return false;
    ++perAddress_[addr];
    ++total_;
    return true;
}

// Closes the oldest idle connection (from `addr` when given); whether there was one.
bool Registry::evictLocked(const std::string* addr, std::vector<std::shared_ptr<Client>>& keep) {
    for (auto it = idle_.begin(); it != idle_.end(); ++it) {
        auto c = it->lock();
        if (c) keep.push_back(c);
        if (!c || (addr && c->group() != *addr)) continue;
        idleAt_.erase(c.get());
        idle_.erase(it);
        if (!c->claimRelease()) return evictLocked(addr, keep);  // closing on its own
        if (--perAddress_[c->group()] <= 0) perAddress_.erase(c->group());
        --total_;
        c->closeSoon();
        return true;
    }
    return false;
}

void Registry::release(const std::string& addr) {
    std::lock_guard lock(m_);
    auto it = perAddress_.find(addr);
    if (it != perAddress_.end() && --it->second <= 0) perAddress_.erase(it);
    --total_;
}

void Registry::becameIdle(const std::shared_ptr<Client>& c) {
    std::lock_guard lock(m_);
    if (idleAt_.count(c.get())) return;
    idleAt_[c.get()] = idle_.insert(idle_.end(), c);
}

void Registry::busy(Client* c) {
    std::lock_guard lock(m_);
    auto it = idleAt_.find(c);
    if (it == idleAt_.end()) return;
    idle_.erase(it->second);
    idleAt_.erase(it);
}

std::vector<std::shared_ptr<Client>> Registry::all() {
    std::vector<std::shared_ptr<Client>> out;
    std::lock_guard lock(m_);
    for (auto& [p, w] : live_)
        if (auto c = w.lock()) out.push_back(std::move(c));
    return out;
}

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
    } else if (!registry.admit(addressGroup(peer),
                               !trusted(*parseAddress(peer), limits.trustedProxies))) {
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
    for (char c : path.substr(0, 200)) shown += (c >= 0x20 && c < 0x7f) ? c : '?';
    std::lock_guard lock(logMutex);
    std::fprintf(log, "%s %s %d %.2fms\n", when, shown.c_str(), status, ms);
    std::fflush(log);
}

namespace {
HttpLimits withThreads(int threads) {
    HttpLimits l;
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
    return a.local_endpoint().port();
}

void HttpServer::setAdmin(AdminConsole* console) {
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
