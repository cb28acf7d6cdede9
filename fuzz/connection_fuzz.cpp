// One client connection, byte by byte and moment by moment: the input is a script of what
// a stranger does on its sockets (send bytes, send a flood of one byte, pause past a
// deadline, half-close, read, hang up and come back), played against a server whose
// deadlines are a few milliseconds of the HTTP layer's manual clock: only the script's pauses
// move it, so a deadline falls at the same step of a script on every run, however loaded the
// machine. No script may end the process, and after every one the server must still answer a
// health check.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "FuzzService.h"
#include "HttpClock.h"
#include "HttpServer.h"

namespace {

using namespace std::chrono_literals;

struct World {
    FuzzService base{"connfuzz"};
    std::unique_ptr<svc::HttpServer> http;
    std::thread loop;
    int port = 0;

    World() {
        svc::HttpClock::makeManual();
        svc::HttpLimits l;
        l.threads = 2;
        l.headerBytes = 1024;
        l.headerCount = 16;
        l.bodyBytes = 4096;
        l.headerTime = l.bodyTime = 3ms;
        l.idleTime = 10ms;
        l.writeTime = 50ms;
        http = std::make_unique<svc::HttpServer>(*base.service, l, nullptr);
        port = http->bind("127.0.0.1", 0);
        if (port <= 0) std::abort();
        loop = std::thread([this] { http->run(); });
    }
    ~World() {
        http->stop();
        loop.join();
    }
};

int connectTo(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    pollfd p{fd, POLLOUT, 0};
    poll(&p, 1, 1000);
    return fd;
}

// Sends what the socket takes within a moment; a peer that has stopped reading is let be.
void sendSome(int fd, const std::string& data) {
    size_t at = 0;
    while (at < data.size()) {
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, 5) <= 0) return;
        ssize_t n = send(fd, data.data() + at, data.size() - at, MSG_NOSIGNAL);
        if (n <= 0) return;
        at += static_cast<size_t>(n);
    }
}

void readSome(int fd) {
    char buf[4096];
    while (recv(fd, buf, sizeof buf, MSG_DONTWAIT) > 0) {
    }
}

// Beginnings of requests the script may send whole, so that it reaches the body and the
// chunk parser quickly.
constexpr const char* kStarts[] = {
    "POST /users.svc/Rest/profile1 HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n",
    "POST /users.svc/Rest/profile1 HTTP/1.1\r\nHost: x\r\nContent-Length: 11\r\n\r\n",
    "POST /x HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: 9\r\n\r\n",
    "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n",
    "GET /healthz HTTP/1.1\r\n",
    "{\"pid\":\"1\"}",
    "0\r\n",
    "\r\n",
};

// The health check's reply ("" when none came within two seconds).
std::string health(int port) {
    int fd = connectTo(port);
    const std::string ping = "GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    sendSome(fd, ping);
    std::string got;
    char buf[1024];
    auto end = std::chrono::steady_clock::now() + 2s;
    while (std::chrono::steady_clock::now() < end && got.find("\r\n\r\n") == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return got;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    int fds[2] = {connectTo(world.port), connectTo(world.port)};
    int cur = 0;
    size_t i = 0;
    // A script's pauses and floods are bounded, so one run stays short.
    int pausedMs = 0, floods = 0;
    auto next = [&]() -> unsigned { return i < size ? data[i++] : 0; };
    while (i < size) {
        unsigned op = next();
        int fd = fds[cur];
        switch (op % 8) {
            case 0: {  // a few bytes of the script itself
                size_t n = std::min<size_t>(next() % 64 + 1, size - i);
                sendSome(fd, std::string(reinterpret_cast<const char*>(data) + i, n));
                i += n;
                break;
            }
            case 1: {  // a pause, mostly past the deadlines
                int ms = static_cast<int>(next() % 8);
                if (pausedMs + ms > 40) break;
                pausedMs += ms;
                svc::HttpClock::advance(std::chrono::milliseconds(ms));
                // The event loop looks at its timers at least once a millisecond.
                std::this_thread::sleep_for(2ms);
                break;
            }
            case 2: {  // a flood of one byte: up to 2 MiB
                char c = static_cast<char>(next());
                size_t n = (next() + 1) * 8192;
                if (++floods <= 2) sendSome(fd, std::string(n, c));
                break;
            }
            case 3:
                cur = 1 - cur;
                break;
            case 4:
                shutdown(fd, SHUT_WR);
                break;
            case 5:
                readSome(fd);
                break;
            case 6:
                close(fd);
                fds[cur] = connectTo(world.port);
                break;
            case 7:
                sendSome(fd, kStarts[next() % std::size(kStarts)]);
                break;
        }
    }
    close(fds[0]);
    close(fds[1]);
    // The health check's deadlines do not move while it runs; three tries cover a connection
    // the server is still closing.
    std::string reply;
    for (int tries = 0; tries < 3 && reply.rfind("HTTP/1.1 200 OK\r\n", 0) != 0; ++tries)
        reply = health(world.port);
    if (reply.rfind("HTTP/1.1 200 OK\r\n", 0) != 0) {
        std::fprintf(stderr, "connection fuzz: the server stopped answering: \"%.200s\"\n",
                     reply.c_str());
        std::abort();
    }
    return 0;
}
