// The service over HTTP: every catalogue path as POST, the reset link's page, and one log
// line a request (time, path, status, duration; never a body, a token or a field).
#pragma once

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "Service.h"

namespace httplib {
class Server;
}

namespace svc {

class AdminConsole;

class HttpServer {
  public:
    // The server answers with `service`, which must outlive it. `threads` requests at most
    // run at once; more wait for a free worker. `log` may be null (no request log).
    HttpServer(Service& service, int threads, std::FILE* log);
    ~HttpServer();

    // Binds `host`:`port` (0: a free port); the bound port, or -1.
    int bind(const std::string& host, int port);
    // Serves until stop(); returns false when the socket failed.
    bool run();
    // Safe from any thread; run() returns soon after. Before run() has started listening it
    // does nothing: see running().
    void stop();
    // Whether run() is listening (and stop() would end it).
    bool running() const;
    // Serves the operator's console at /admin (which must outlive the server); set before run().
    void setAdmin(AdminConsole* console) { admin_ = console; }

  private:
    void logLine(const std::string& path, int status, double ms);

    Service& service_;
    std::unique_ptr<httplib::Server> server_;
    std::FILE* log_;
    AdminConsole* admin_ = nullptr;
    std::mutex logMutex_;
};

}  // namespace svc
