#include "HttpClock.h"

#include <algorithm>
#include <atomic>

namespace svc {

namespace {

std::atomic<bool> gManual{false};
std::atomic<HttpClock::rep> gManualNow{0};

}  // namespace

HttpClock::time_point HttpClock::now() noexcept {
    if (gManual.load(std::memory_order_acquire)) return time_point(duration(gManualNow.load()));
    return time_point(std::chrono::steady_clock::now().time_since_epoch());
}

void HttpClock::makeManual() {
    gManualNow.store(std::chrono::steady_clock::now().time_since_epoch().count());
    gManual.store(true, std::memory_order_release);
}

void HttpClock::advance(duration d) {
    gManualNow.fetch_add(d.count());
}

bool HttpClock::manual() noexcept {
    return gManual.load(std::memory_order_acquire);
}

HttpClock::duration HttpWaitTraits::to_wait_duration(const HttpClock::duration& d) {
    if (!HttpClock::manual()) return d;
    return std::min<HttpClock::duration>(d, std::chrono::milliseconds(1));
}

HttpClock::duration HttpWaitTraits::to_wait_duration(const HttpClock::time_point& t) {
    return to_wait_duration(t - HttpClock::now());
}

}  // namespace svc
