// The service over HTTP: every catalogue path as POST, the reset link's page, /healthz and
// /metrics, and one log line a request (time, path, status, duration; never a body, a token or
// a field). Event-driven: a few event loops hold every connection, and the service's work
// (database, hashing) runs on a bounded pool of threads, so an idle or slow connection costs
// memory, not a thread.
#pragma once

#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "Service.h"

namespace svc {

// What one client may take of the server; every limit has its own refusal.
struct HttpLimits {
    int threads = 0;                // the pool that runs the service's work; 0: defaultWorkers()
    int eventLoops = 2;             // threads that run the event loop
    size_t headerBytes = 8 * 1024;  // request line and header fields (431)
    int headerCount = 64;           // header fields (431)
    size_t bodyBytes = 64 * 1024;   // the body (413)
    std::chrono::milliseconds headerTime{10'000};  // first byte to the end of the headers (408)
    std::chrono::milliseconds bodyTime{
        10'000};  // the end of the headers to the end of the body (408)
    std::chrono::milliseconds idleTime{5'000};    // a kept-alive connection between requests
    std::chrono::milliseconds writeTime{10'000};  // sending a reply
    std::chrono::milliseconds stopTime{5'000};    // after stop(), for the replies still due
    int maxClients = 10'000;                      // open client connections in all (503 when full)
    int maxClientsPerAddress = 256;               // open client connections from one address (503)
    // Peers whose X-Forwarded-For names the client: addresses or ADDR/BITS ranges.
    std::vector<std::string> trustedProxies;
    // Clients that /metrics answers (the address after trusted proxies): the figures tell a
    // stranger how busy the service is and what it refuses. Empty: the host's own addresses.
    std::vector<std::string> metricsFrom;
};

// The workers the service runs with when --threads is not given, on either store.
int defaultWorkers();

// Whether the client address lies in one of the ranges.
bool addressIn(std::string_view address, const std::vector<std::string>& ranges);

// The client's address: `peer`, or, when `peer` is a trusted proxy, the right-most address
// of `forwardedFor` (the X-Forwarded-For values, joined by commas) that is not one; an entry
// that is not an address stops the walk at the last good one.
std::string clientAddress(std::string_view peer, std::string_view forwardedFor,
                          const std::vector<std::string>& trustedProxies);

// Whether `range` is an address or ADDR/BITS (a --trusted-proxy value).
bool validAddressRange(std::string_view range);

// Raises the soft open-files limit to the hard one. The limit reached; when it is below
// `needed`, `warning` says so in one line.
long raiseOpenFilesLimit(long needed, std::string& warning);

class AdminConsole;

class HttpServer {
  public:
    // The server answers with `service`, which must outlive it. `log` may be null (no
    // request log). The first form keeps the default limits with `threads` workers.
    HttpServer(Service& service, int threads, std::FILE* log);
    HttpServer(Service& service, const HttpLimits& limits, std::FILE* log);
    ~HttpServer();

    // Binds `host`:`port` (0: a free port); the bound port, or -1.
    int bind(const std::string& host, int port);
    // Serves until stop(); returns false when the socket failed.
    bool run();
    // Safe from any thread; run() returns soon after (at once when it has not started).
    void stop();
    // Whether run() is listening (and stop() would end it).
    bool running() const;
    // Serves the operator's console at /admin, GET and POST (it must outlive the server), and
    // gives it this server's figures; set before run().
    void setAdmin(AdminConsole* console);

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace svc
