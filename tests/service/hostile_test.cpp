// Clients that do not play by the rules: thousands of idle and slow connections, header
// floods, broken framing, pipelining, and the connection limits. Each client is a raw socket
// on loopback, so the test says exactly what goes over the wire.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <regex>

#include "HttpServer.h"
#include "ServiceTestSupport.h"

using namespace svctest;

namespace {

using Clock = std::chrono::steady_clock;

// One client connection, spoken to byte by byte.
class Raw {
  public:
    // `from`: the loopback address the client speaks from (127.0.0.1 when null).
    explicit Raw(int port, const char* from = nullptr) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd_ >= 0 && from) {
            sockaddr_in src{};
            src.sin_family = AF_INET;
            inet_pton(AF_INET, from, &src.sin_addr);
            if (::bind(fd_, reinterpret_cast<sockaddr*>(&src), sizeof src) != 0) {
                ::close(fd_);
                fd_ = -1;
                return;
            }
        }
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~Raw() {
        if (fd_ >= 0) ::close(fd_);
    }
    Raw(const Raw&) = delete;
    Raw& operator=(const Raw&) = delete;

    bool ok() const { return fd_ >= 0; }
    // Sends everything, or as much as the peer takes before it closes.
    bool send(std::string_view data) {
        while (!data.empty()) {
            ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            data.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }
    // What arrives until the peer closes (`closed`), or until nothing has come for `quiet`.
    std::string read(bool& closed, std::chrono::milliseconds quiet = std::chrono::seconds(30)) {
        std::string out;
        closed = false;
        char buf[16384];
        for (;;) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(quiet.count())) <= 0) return out;
            ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) {
                closed = true;
                return out;
            }
            out.append(buf, static_cast<size_t>(n));
        }
    }
    // Reads until `count` replies with their bodies have arrived (or the peer closes).
    std::string readReplies(int count, bool& closed) {
        std::string out;
        closed = false;
        char buf[16384];
        auto replies = [&] {
            int n = 0;
            size_t at = 0;
            while ((at = out.find("\r\n\r\n", at)) != std::string::npos) {
                size_t head = out.rfind("HTTP/1.1 ", at);
                std::smatch m;
                std::string header = out.substr(head, at - head);
                if (!std::regex_search(header, m, std::regex("Content-Length: (\\d+)"))) break;
                size_t end = at + 4 + std::stoul(m[1]);
                if (end > out.size()) break;
                ++n;
                at = end;
            }
            return n;
        };
        while (replies() < count) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 30000) <= 0) break;
            ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) {
                closed = true;
                break;
            }
            out.append(buf, static_cast<size_t>(n));
        }
        return out;
    }

  private:
    int fd_ = -1;
};

std::string statusLine(const std::string& reply) {
    return reply.substr(0, reply.find("\r\n"));
}

// Raises this process's open-files limit as far as it goes; the limit reached.
long raiseFiles() {
    std::string warning;
    return svc::raiseOpenFilesLimit(1 << 20, warning);
}

class Hostile : public ::testing::Test {
  protected:
    void start(svc::HttpLimits l) {
        l.threads = 16;
        h.limits = l;
        ASSERT_TRUE(h.start(Backend::Sqlite));
    }
    Harness h;
};

// Waits (bounded) until `pred` holds.
template <typename Pred>
bool eventually(Pred pred, std::chrono::seconds limit = std::chrono::seconds(120)) {
    auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return pred();
}

long openConnections(Harness& h) {
    auto res = h.get("/metrics");
    if (!res || res->status != 200) return -1;
    std::smatch m;
    if (!std::regex_search(res->body, m, std::regex("zendrel_http_open_connections (\\d+)")))
        return -1;
    return std::stol(m[1]);
}

}  // namespace

TEST_F(Hostile, ThousandsOfIdleAndSlowConnectionsLeaveRoomForOthers) {
    // Each connection is two files in this process (client and server end).
    long files = raiseFiles();
    int wanted = 5000;
    int n = static_cast<int>(std::min<long>(wanted, (files - 256) / 2));
    if (n < wanted)
        std::printf("the open-files limit is %ld: holding %d connections, not %d\n", files, n,
                    wanted);
    ASSERT_GT(n, 100);
    svc::HttpLimits l;
    l.maxClients = n + 100;
    l.maxClientsPerAddress = n + 100;
    l.headerTime = l.idleTime = std::chrono::minutes(10);
    start(l);
    auto [pid, token] = h.player("probe");

    std::vector<std::unique_ptr<Raw>> crowd;
    for (int i = 0; i < n; ++i) {
        crowd.push_back(std::make_unique<Raw>(h.port));
        ASSERT_TRUE(crowd.back()->ok()) << "connection " << i;
        // Every other one starts a request and never finishes its headers.
        if (i % 2) crowd.back()->send("POST /users.svc/Rest/profile1 HTTP/1.1\r\nHost: x\r\nX-");
    }
    // Every one of them is held open...
    ASSERT_TRUE(eventually([&] { return openConnections(h) >= n; })) << openConnections(h);
    // ...while a probe's calls are answered, on a new connection and again.
    for (int i = 0; i < 3; ++i) {
        Answer a = h.post("/users.svc/Rest/profile1", "{\"pid\":\"" + pid + "\"}", token);
        EXPECT_TRUE(a.ok()) << a.http << " " << a.body;
        h.client = std::make_unique<httplib::Client>("127.0.0.1", h.port);
        h.client->set_read_timeout(60);
    }
    // A slow one still finishes its request and gets its answer.
    crowd[1]->send("Y: 1\r\nAuthorization: Bearer " + token + "\r\nContent-Length: " +
                   std::to_string(10 + pid.size()) + "\r\n\r\n{\"pid\":\"" + pid + "\"}");
    bool closed = false;
    EXPECT_EQ(statusLine(crowd[1]->readReplies(1, closed)), "HTTP/1.1 200 OK");
    crowd.clear();
    EXPECT_TRUE(eventually([&] { return openConnections(h) <= 2; })) << openConnections(h);
}

TEST_F(Hostile, AHeaderFloodIsRefused431AndClosed) {
    start({});
    // Endless header lines: the server stops reading once they pass the limit.
    {
        Raw flood(h.port);
        flood.send("GET /healthz HTTP/1.1\r\nHost: x\r\n");
        std::string line = "X-Flood: " + std::string(1000, 'a') + "\r\n";
        for (int i = 0; i < 10000 && flood.send(line); ++i) {
        }
        bool closed = false;
        std::string reply = flood.read(closed);
        EXPECT_EQ(statusLine(reply), "HTTP/1.1 431 Request Header Fields Too Large");
        EXPECT_TRUE(closed);
    }
    // Many small fields: the count is limited too.
    {
        Raw many(h.port);
        std::string req = "GET /healthz HTTP/1.1\r\nHost: x\r\n";
        for (int i = 0; i < 100; ++i) req += "X-" + std::to_string(i) + ": y\r\n";
        many.send(req + "\r\n");
        bool closed = false;
        EXPECT_EQ(statusLine(many.read(closed)), "HTTP/1.1 431 Request Header Fields Too Large");
        EXPECT_TRUE(closed);
    }
    // The service goes on answering.
    EXPECT_EQ(h.get("/healthz")->status, 200);
}

TEST_F(Hostile, BrokenFramingIsRefused400AndClosed) {
    start({});
    const std::string head = "POST /users.svc/Rest/profile1 HTTP/1.1\r\nHost: x\r\n";
    const std::string body = "{\"pid\":\"1\"}";  // 11 bytes
    struct Case {
        const char* what;
        std::string request;
    };
    const Case cases[] = {
        {"two different lengths", head + "Content-Length: 11\r\nContent-Length: 5\r\n\r\n" + body},
        {"the same length twice", head + "Content-Length: 11\r\nContent-Length: 11\r\n\r\n" + body},
        {"a list of lengths", head + "Content-Length: 11, 11\r\n\r\n" + body},
        {"a signed length", head + "Content-Length: +11\r\n\r\n" + body},
        {"a length with letters", head + "Content-Length: 11abc\r\n\r\n" + body},
        {"a length and chunks",
         head + "Content-Length: 11\r\nTransfer-Encoding: chunked\r\n\r\nb\r\n" + body +
             "\r\n0\r\n\r\n"},
        {"chunks and a length",
         head + "Transfer-Encoding: chunked\r\nContent-Length: 11\r\n\r\nb\r\n" + body +
             "\r\n0\r\n\r\n"},
        {"a folded header", head + "X-Long: a\r\n b\r\nContent-Length: 11\r\n\r\n" + body},
        {"a space before the colon", head + "Content-Length : 11\r\n\r\n" + body},
        {"a bare line feed", head + "X-A: 1\nContent-Length: 11\r\n\r\n" + body},
        {"not HTTP", "HELLO\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Raw r(h.port);
        r.send(c.request);
        bool closed = false;
        std::string reply = r.read(closed);
        EXPECT_EQ(statusLine(reply), "HTTP/1.1 400 Bad Request");
        EXPECT_NE(reply.find("\"status\":\"error\""), std::string::npos) << reply;
        EXPECT_TRUE(closed);
    }
    // A NUL byte in a JSON body: refused, though the framing is sound.
    Raw r(h.port);
    r.send(head + "Content-Length: 12\r\n\r\n{\"pid\":\"1\"}" + std::string(1, '\0'));
    bool closed = false;
    EXPECT_EQ(statusLine(r.readReplies(1, closed)), "HTTP/1.1 400 Bad Request");
}

TEST_F(Hostile, PipelinedRequestsAreAnsweredInOrder) {
    start({});
    Raw r(h.port);
    std::string body = "{\"pid\":\"1\"}";
    r.send(
        "GET /nowhere HTTP/1.1\r\nHost: x\r\n\r\n"
        "POST /users.svc/Rest/profile1 HTTP/1.1\r\nHost: x\r\nContent-Length: 11\r\n\r\n" +
        body +
        "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n"
        "OPTIONS /users.svc/Rest/profile1 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    bool closed = false;
    std::string out = r.readReplies(4, closed);
    std::vector<std::string> statuses;
    for (size_t at = 0; (at = out.find("HTTP/1.1 ", at)) != std::string::npos; ++at)
        statuses.push_back(out.substr(at + 9, 3));
    EXPECT_EQ(statuses, (std::vector<std::string>{"404", "401", "200", "405"})) << out;
    r.read(closed, std::chrono::seconds(30));
    EXPECT_TRUE(closed);
}

TEST_F(Hostile, SlowRequestsAreRefused408AndIdleOnesClosed) {
    svc::HttpLimits l;
    l.headerTime = l.bodyTime = std::chrono::milliseconds(300);
    l.idleTime = std::chrono::milliseconds(300);
    start(l);
    bool closed = false;
    {
        Raw slow(h.port);
        slow.send("GET /healthz HTTP/1.1\r\nHo");
        EXPECT_EQ(statusLine(slow.read(closed)), "HTTP/1.1 408 Request Timeout");
        EXPECT_TRUE(closed);
    }
    {
        Raw slowBody(h.port);
        slowBody.send(
            "POST /users.svc/Rest/profile1 HTTP/1.1\r\nHost: x\r\nContent-Length: 11\r\n\r\n{\"p");
        EXPECT_EQ(statusLine(slowBody.read(closed)), "HTTP/1.1 408 Request Timeout");
        EXPECT_TRUE(closed);
    }
    {
        Raw idle(h.port);
        EXPECT_EQ(idle.read(closed), "");
        EXPECT_TRUE(closed);
    }
}

TEST_F(Hostile, AFullServerClosesItsOldestIdleConnectionOrAnswers503) {
    svc::HttpLimits l;
    l.maxClientsPerAddress = 3;
    l.maxClients = 100;
    start(l);
    h.client.reset();  // the harness's own client would take a place
    std::string ping = "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n";
    auto answered = [&](Raw& r) {
        bool closed = false;
        return statusLine(r.readReplies(1, closed));
    };
    // Three kept-alive clients, the first the oldest idle one.
    std::vector<std::unique_ptr<Raw>> kept;
    for (int i = 0; i < 3; ++i) {
        kept.push_back(std::make_unique<Raw>(h.port));
        kept.back()->send(ping);
        ASSERT_EQ(answered(*kept.back()), "HTTP/1.1 200 OK");
    }
    // A fourth gets in; the oldest idle one is closed to make room.
    Raw fourth(h.port);
    fourth.send(ping);
    EXPECT_EQ(answered(fourth), "HTTP/1.1 200 OK");
    bool closed = false;
    EXPECT_EQ(kept[0]->read(closed), "");
    EXPECT_TRUE(closed);
    // With every place busy (requests half sent), a newcomer is told 503 and closed.
    kept.erase(kept.begin());
    for (auto& k : kept) k->send("GET /healthz HTTP/1.1\r\n");
    fourth.send("GET /healthz HTTP/1.1\r\n");
    // Loopback delivers in microseconds: a second is ample for the server to see them.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Raw fifth(h.port);
    std::string reply = fifth.read(closed);
    EXPECT_EQ(statusLine(reply), "HTTP/1.1 503 Service Unavailable");
    EXPECT_TRUE(closed);
    // The busy ones finish their requests and are answered.
    for (auto& k : kept) {
        k->send("Host: x\r\n\r\n");
        EXPECT_EQ(answered(*k), "HTTP/1.1 200 OK");
    }
}

TEST_F(Hostile, ATrustedProxyIsNotHeldToTheLimitOfOneAddress) {
    svc::HttpLimits l;
    l.maxClientsPerAddress = 1;
    l.trustedProxies = {"127.0.0.1"};
    start(l);
    // Three busy connections from the proxy, each speaking for another client.
    std::vector<std::unique_ptr<Raw>> busy;
    for (int i = 0; i < 3; ++i) {
        busy.push_back(std::make_unique<Raw>(h.port));
        busy.back()->send("GET /healthz HTTP/1.1\r\nHost: x\r\nX-Forwarded-For: 198.51.100." +
                          std::to_string(i) + "\r\n");
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    for (auto& b : busy) {
        b->send("\r\n");
        bool closed = false;
        EXPECT_EQ(statusLine(b->readReplies(1, closed)), "HTTP/1.1 200 OK");
    }
}

TEST_F(Hostile, HealthMetricsAndTheResetPagesHeaders) {
    start({});
    EXPECT_EQ(h.get("/healthz")->status, 200);
    h.post("/users.svc/Rest/profile1", "{\"pid\":\"1\"}");
    auto page = h.get("/reset?token=" + std::string(64, 'a'));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->get_header_value("Cache-Control"), "no-store");
    EXPECT_EQ(page->get_header_value("X-Frame-Options"), "DENY");
    EXPECT_EQ(page->get_header_value("Referrer-Policy"), "no-referrer");
    EXPECT_NE(page->get_header_value("Content-Security-Policy").find("default-src 'none'"),
              std::string::npos);
    // The form's POST takes the token from its body; one in the query string is not read.
    auto posted = h.client->Post(("/reset?token=" + std::string(64, 'a')).c_str(),
                                 "password=longenough", "application/x-www-form-urlencoded");
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->status, 400);
    // Every method but POST on a catalogue path: 405 with Allow.
    for (const char* method : {"GET", "PUT", "DELETE", "OPTIONS", "PATCH"}) {
        SCOPED_TRACE(method);
        Raw r(h.port);
        r.send(std::string(method) + " /users.svc/Rest/valid1 HTTP/1.1\r\nHost: x\r\n\r\n");
        bool closed = false;
        std::string reply = r.readReplies(1, closed);
        EXPECT_EQ(statusLine(reply), "HTTP/1.1 405 Method Not Allowed");
        EXPECT_NE(reply.find("Allow: POST\r\n"), std::string::npos);
    }
    auto m = h.get("/metrics");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->status, 200);
    for (const char* line :
         {"zendrel_http_requests_total{path=\"/healthz\",status=\"200\"} 1",
          "zendrel_http_requests_total{path=\"/users.svc/Rest/profile1\",status=\"401\"} 1",
          "zendrel_http_requests_total{path=\"/users.svc/Rest/valid1\",status=\"405\"} 5",
          "zendrel_http_request_duration_seconds_bucket{le=\"+Inf\"}",
          "zendrel_http_open_connections ", "zendrel_http_throttled_total 0",
          "zendrel_store_errors_total 0"})
        EXPECT_NE(m->body.find(line), std::string::npos) << line << "\n" << m->body;
}

// The figures are the host's own by default: a client a proxy forwards from elsewhere is
// refused, one that --metrics-from lists is answered.
TEST_F(Hostile, MetricsAnswerOnlyTheHostOrTheListedClients) {
    svc::HttpLimits l;
    l.trustedProxies = {"127.0.0.1"};
    start(l);
    auto from = [](Harness& on, const char* client) {
        httplib::Headers headers = {{"X-Forwarded-For", client}};
        auto r = on.client->Get("/metrics", headers);
        return r ? r->status : -1;
    };
    EXPECT_EQ(h.get("/metrics")->status, 200);
    EXPECT_EQ(from(h, "203.0.113.9"), 403);
    EXPECT_EQ(from(h, "::1"), 200);

    Harness listed;
    listed.limits = l;
    listed.limits.metricsFrom = {"203.0.113.0/24"};
    ASSERT_TRUE(listed.start(Backend::Sqlite));
    EXPECT_EQ(from(listed, "203.0.113.9"), 200);
    EXPECT_EQ(from(listed, "198.51.100.1"), 403);
    EXPECT_EQ(listed.get("/metrics")->status, 403);  // a list replaces the host's own
}

TEST(ClientAddress, XForwardedForIsReadOnlyFromTrustedProxies) {
    const std::vector<std::string> proxies = {"10.0.0.1", "192.168.0.0/16", "::1"};
    struct Case {
        const char* peer;
        const char* forwarded;
        const char* client;
    };
    const Case cases[] = {
        {"203.0.113.5", "198.51.100.1", "203.0.113.5"},  // not a proxy: its header is ignored
        {"10.0.0.1", "198.51.100.1", "198.51.100.1"},
        {"10.0.0.1", "1.2.3.4, 198.51.100.1", "198.51.100.1"},  // the right-most untrusted
        {"10.0.0.1", "1.2.3.4, 198.51.100.1, 192.168.4.4", "198.51.100.1"},
        {"10.0.0.1", "192.168.1.1,192.168.1.2", "192.168.1.1"},  // all trusted: the left-most
        {"10.0.0.1", "1.2.3.4, garbage", "10.0.0.1"},            // a bad entry stops the walk
        {"10.0.0.1", "", "10.0.0.1"},
        {"::ffff:10.0.0.1", "198.51.100.7", "198.51.100.7"},  // IPv4 mapped into IPv6
        {"::1", "2001:db8::1", "2001:db8::1"},
        {"10.0.0.2", "198.51.100.1", "10.0.0.2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(svc::clientAddress(c.peer, c.forwarded, proxies), c.client)
            << c.peer << " / " << c.forwarded;
    EXPECT_TRUE(svc::validAddressRange("10.0.0.0/8"));
    EXPECT_TRUE(svc::validAddressRange("2001:db8::/32"));
    EXPECT_FALSE(svc::validAddressRange("10.0.0.0/33"));
    EXPECT_FALSE(svc::validAddressRange("proxy.example"));
}

namespace {

// CPU time this process (the service runs in it) has used so far, in milliseconds.
long cpuMillis() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000L +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000L;
}

// Whether the process stays (nearly) idle for a second: no event loop spins.
bool staysIdle() {
    long before = cpuMillis();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    long used = cpuMillis() - before;
    if (used > 300) std::printf("the process used %ld ms of CPU in an idle second\n", used);
    return used <= 300;
}

}  // namespace

// A chunk line or a trailer is held whole until it ends: neither may grow past the header
// limit, and nothing a connection does ends the process.
TEST_F(Hostile, ALongChunkLineOrTrailerIsRefusedAndTheServiceLives) {
    start({});
    const std::string head =
        "POST /users.svc/Rest/profile1 HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
    struct Case {
        const char* what;
        std::string request;
    };
    std::string trailer = head + "0\r\n";
    for (int i = 0; i < 1100; ++i)
        trailer += "X-T" + std::to_string(i) + ": " + std::string(1024, 'b') + "\r\n";
    const Case cases[] = {
        {"a chunk extension of 1.1 MB", head + "1;" + std::string(1'100'000, 'a')},
        {"a chunk size of 1.1 MB", head + std::string(1'100'000, '0')},
        {"1,100 trailer lines of 1 KB", trailer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Raw r(h.port);
        r.send(c.request);
        bool closed = false;
        EXPECT_EQ(statusLine(r.read(closed)), "HTTP/1.1 431 Request Header Fields Too Large");
        EXPECT_TRUE(closed);
        ASSERT_EQ(h.get("/healthz")->status, 200);
    }
    // A body in chunks of sane lines is still taken.
    Raw ok(h.port);
    ok.send(head + "b;name=value\r\n{\"pid\":\"1\"}\r\n0\r\nX-Trailer: 1\r\n\r\n");
    bool closed = false;
    EXPECT_EQ(statusLine(ok.readReplies(1, closed)), "HTTP/1.1 401 Unauthorized");
    EXPECT_NE(h.get("/metrics")->body.find("zendrel_http_refused_total{reason=\"chunk_size\"} 3"),
              std::string::npos);
}

// The header timeout fires while a read is pending: the bytes that read brings later must
// not reach the parser the refusal has let go of, nor start a second read.
TEST_F(Hostile, SlowClientsPastTheHeaderTimeoutLeaveTheServiceAnsweringAndIdle) {
    svc::HttpLimits l;
    l.headerTime = std::chrono::milliseconds(200);
    start(l);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::unique_ptr<Raw>> crowd;
        for (int i = 0; i < 300; ++i) {
            std::string from = "127.0.0." + std::to_string(1 + i % 10);
            crowd.push_back(std::make_unique<Raw>(h.port, from.c_str()));
            ASSERT_TRUE(crowd.back()->ok());
            crowd.back()->send("POST /users.svc/Rest/profile1 HTTP/1.1\r\n");
        }
        // A header line every 60 ms, well past the timeout; the refused ones go on sending.
        for (int line = 0; line < 8; ++line) {
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            for (auto& c : crowd) c->send("X-Slow-" + std::to_string(line) + ": 1\r\n");
        }
        crowd.clear();
        EXPECT_EQ(h.get("/healthz")->status, 200);
    }
    EXPECT_TRUE(eventually([&] { return openConnections(h) <= 1; })) << openConnections(h);
    EXPECT_TRUE(staysIdle());
}

TEST_F(Hostile, ALateByteAfterARefusalIsDropped) {
    svc::HttpLimits l;
    l.headerTime = l.bodyTime = std::chrono::milliseconds(100);
    start(l);
    struct Case {
        const char* what;
        std::string start, late;
    };
    const Case cases[] = {
        {"in the headers", "GET /healthz HTTP/1.1\r\nHo", "st: x\r\n\r\n"},
        {"in the body",
         "POST /users.svc/Rest/profile1 HTTP/1.1\r\nHost: x\r\nContent-Length: 11\r\n\r\n{\"",
         "pid\":\"1\"}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Raw r(h.port);
        r.send(c.start);
        bool closed = false;
        EXPECT_EQ(statusLine(r.read(closed, std::chrono::milliseconds(300))),
                  "HTTP/1.1 408 Request Timeout");
        // The server drains for a moment after its reply: the late bytes land there.
        r.send(c.late);
        r.send(c.late);
        r.read(closed, std::chrono::milliseconds(3000));
        EXPECT_TRUE(closed);
        EXPECT_EQ(h.get("/healthz")->status, 200);
    }
    EXPECT_TRUE(staysIdle());
}

// A transfer coding the server does not read leaves the body's end unknown: answered 400 and
// closed, so the body is never read as a request of its own.
TEST_F(Hostile, AnUnknownTransferCodingIsRefusedAndClosed) {
    start({});
    const std::string hidden = "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n";
    for (const char* coding : {"gzip", "identity", "xchunked", "chunked, gzip", "gzip, chunked",
                               "chunked\r\n"
                               "Transfer-Encoding: "
                               "chunked"}) {
        SCOPED_TRACE(coding);
        Raw r(h.port);
        r.send("POST /users.svc/Rest/profile1 HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: " +
               std::string(coding) + "\r\n\r\n" + hidden);
        bool closed = false;
        std::string reply = r.read(closed);
        EXPECT_EQ(statusLine(reply), "HTTP/1.1 400 Bad Request");
        EXPECT_EQ(reply.find("HTTP/1.1 200"), std::string::npos) << reply;
        EXPECT_TRUE(closed);
    }
}

TEST_F(Hostile, HostIsRequiredAndExpectContinueIsAnswered) {
    start({});
    struct Case {
        const char* what;
        std::string request;
        const char* status;
    };
    const Case cases[] = {
        {"HTTP/1.1 without Host", "GET /healthz HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"two Hosts", "GET /healthz HTTP/1.1\r\nHost: x\r\nHost: y\r\n\r\n",
         "HTTP/1.1 400 Bad Request"},
        {"HTTP/1.0 without Host", "GET /healthz HTTP/1.0\r\n\r\n", "HTTP/1.1 200 OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Raw r(h.port);
        r.send(c.request);
        bool closed = false;
        EXPECT_EQ(statusLine(r.readReplies(1, closed)), c.status);
    }
    // The client waits for "100 Continue" before it sends its body.
    Raw r(h.port);
    r.send(
        "POST /users.svc/Rest/profile1 HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n"
        "Content-Length: 11\r\n\r\n");
    bool closed = false;
    EXPECT_EQ(r.read(closed, std::chrono::milliseconds(500)), "HTTP/1.1 100 Continue\r\n\r\n");
    r.send("{\"pid\":\"1\"}");
    EXPECT_EQ(statusLine(r.readReplies(1, closed)), "HTTP/1.1 401 Unauthorized");
}

// The sign-in form echoes its cookie: one that is not the token's shape is not taken.
TEST_F(Hostile, TheSignInPageEchoesNoMarkupFromItsCookie) {
    start({});
    std::string forged = "\"><b>INJECTED</b>";
    forged += std::string(64 - forged.size(), 'a');
    for (const std::string& value : {forged, std::string(64, 'A'), std::string(63, 'a')}) {
        SCOPED_TRACE(value);
        httplib::Headers headers = {
            {"Cookie", std::string(svc::AdminConsole::kPreCookie) + "=" + value}};
        auto page = h.client->Get("/admin/signin", headers);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->body.find("INJECTED"), std::string::npos);
        std::smatch m;
        std::regex field("name=\"csrf\" value=\"([^\"]*)\"");
        ASSERT_TRUE(std::regex_search(page->body, m, field)) << page->body;
        EXPECT_TRUE(std::regex_match(m[1].str(), std::regex("[0-9a-f]{64}"))) << m[1];
        EXPECT_NE(m[1].str(), value);
    }
    // A well-formed one is kept, so an open form still matches its cookie.
    const std::string good(64, 'c');
    httplib::Headers headers = {
        {"Cookie", std::string(svc::AdminConsole::kPreCookie) + "=" + good}};
    EXPECT_NE(h.client->Get("/admin/signin", headers)->body.find("value=\"" + good + "\""),
              std::string::npos);
}

// Password hashing has its share of the workers: a login flood queues behind it, and a call
// that hashes nothing overtakes the queue.
TEST(LoginFlood, ACallThatHashesNothingOvertakesTheQueuedLogins) {
    TempDir dir;
    auto store = svc::openSqliteStore((dir.path / "service.db").string());
    svc::Config config;
    config.opsLimit = 2;
    config.memLimit = 8 << 20;  // a few milliseconds a hash
    config.outboxDir = (dir.path / "outbox").string();
    svc::KeyPair keys = svc::KeyPair::generate();
    svc::FieldCipher cipher(keys);
    svc::Service service(*store, keys, config);
    svc::HttpLimits limits;
    limits.threads = 2;  // one for hashing, one for the rest
    svc::HttpServer http(service, limits, nullptr);
    int port = http.bind("127.0.0.1", 0);
    ASSERT_GT(port, 0);
    std::thread loop([&] { http.run(); });

    constexpr int kLogins = 40;
    const uint64_t before = service.hashCount();
    std::vector<std::unique_ptr<Raw>> flood;
    for (int i = 0; i < kLogins; ++i) {
        std::string body = "{\"uid\":\"" + cipher.encrypt(numbered("nobody", i)) +
                           "\",\"pass\":\"" + cipher.encrypt("wrongpw1") + "\"}";
        flood.push_back(std::make_unique<Raw>(port));
        flood.back()->send("POST /users.svc/Rest/valid1 HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                           std::to_string(body.size()) + "\r\n\r\n" + body);
    }
    ASSERT_TRUE(eventually([&] { return service.hashCount() > before; }));
    Raw probe(port);
    probe.send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
    bool closed = false;
    EXPECT_EQ(statusLine(probe.readReplies(1, closed)), "HTTP/1.1 200 OK");
    const uint64_t hashedByThen = service.hashCount() - before;
    EXPECT_LT(hashedByThen, static_cast<uint64_t>(kLogins) / 2)
        << "the probe waited for " << hashedByThen << " of " << kLogins << " logins";
    for (auto& f : flood) EXPECT_EQ(statusLine(f->readReplies(1, closed)), "HTTP/1.1 200 OK");
    http.stop();
    loop.join();
}

// Whatever a connection's handlers throw (here the buffer's own limit, which a header limit
// above it lets the client reach) closes that connection alone and is counted.
TEST_F(Hostile, AFailureInOneConnectionClosesItAlone) {
    svc::HttpLimits l;
    l.headerBytes = 4 << 20;  // above the connection buffer's 1 MiB
    start(l);
    Raw other(h.port);
    other.send("GET /healthz HTTP/1.1\r\nHost: x\r\n");
    {
        Raw big(h.port);
        big.send("GET /healthz HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(1'500'000, 'a'));
        bool closed = false;
        big.read(closed, std::chrono::seconds(10));
        EXPECT_TRUE(closed);
    }
    other.send("\r\n");
    bool closed = false;
    EXPECT_EQ(statusLine(other.readReplies(1, closed)), "HTTP/1.1 200 OK");
    EXPECT_NE(h.get("/metrics")->body.find("zendrel_http_refused_total{reason=\"exception\"} 1"),
              std::string::npos);
}
