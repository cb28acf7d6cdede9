// What the HTTP layer's files share: the server's state, and the open connections' counts
// that the limits keep.
#pragma once

#include <utility>  // Asio 1.74 uses std::exchange without it

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "Admin.h"
#include "HttpMetrics.h"
#include "HttpServer.h"

namespace svc {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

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

// The pool's workers in all, and the shares of those that hash passwords and of the rest.
int workerThreads(const HttpLimits& l);
int hashingWorkers(const HttpLimits& l);
int generalWorkers(const HttpLimits& l);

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
    // The reply to a whole request from `peer`: the service's, the console's or the server's
    // own; `allowPost` is set for a catalogue path asked with another method, `path` to the
    // request's path.
    Reply answer(const http::request<http::string_body>& req, const std::string& peer,
                 const std::string& forwarded, bool& allowPost, std::string& path);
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

}  // namespace svc
