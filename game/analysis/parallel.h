// Splitting a counted range of work over threads, for the offline analysis only: with one
// thread everything runs on the caller's thread and no thread is started.
#pragma once

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace analysis {

// Number of threads to use for "all cores": the CPUs this process may run on (taskset and
// container limits narrow them), not every CPU of the machine.
inline int allCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// Calls work(begin, end) over [0, n) in chunks; chunks are handed out as threads free up.
template <class Work>
void parallelFor(int64_t n, int threads, Work&& work) {
    if (threads <= 1 || n < 2) {
        if (n > 0) work(int64_t{0}, n);
        return;
    }
    const int64_t chunk = std::max<int64_t>(1, n / (static_cast<int64_t>(threads) * 8));
    std::atomic<int64_t> nextBegin{0};
    auto run = [&] {
        for (;;) {
            const int64_t begin = nextBegin.fetch_add(chunk);
            if (begin >= n) return;
            work(begin, std::min(n, begin + chunk));
        }
    };
    std::vector<std::jthread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back(run);
    run();
}

}  // namespace analysis
