// The limits on who connects: the client's address (behind trusted proxies), the open
// connections in all and per address, the open-files limit and the pool's workers.
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <optional>

#include "HttpConnection.h"
#include "HttpServerImpl.h"
#include "HttpWire.h"

namespace svc {

namespace {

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

}  // namespace svc
