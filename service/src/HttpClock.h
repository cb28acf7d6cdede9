// The clock of the HTTP layer's deadlines (idle, headers, body, write): the steady clock, or,
// for the fuzzer and tests, a manual one that moves only when told, so a script's pauses
// decide where each deadline falls and a run replays the same way.
#pragma once

#include <chrono>

namespace svc {

class HttpClock {
  public:
    using duration = std::chrono::steady_clock::duration;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<HttpClock>;
    static constexpr bool is_steady = true;

    static time_point now() noexcept;

    // From now on the clock stands still but for advance(); it starts at the steady clock's
    // time. Call it before the first server starts.
    static void makeManual();
    static void advance(duration d);
    static bool manual() noexcept;
};

// How long the event loop may sleep before it looks at a timer again: as asked on the steady
// clock; on the manual one a millisecond at most, so an advance() is seen at once.
struct HttpWaitTraits {
    static HttpClock::duration to_wait_duration(const HttpClock::duration& d);
    static HttpClock::duration to_wait_duration(const HttpClock::time_point& t);
};

}  // namespace svc
