// The exact return of 9/6 jacks or better against the least work it needs. The kernel plays
// every folded deal from the same counting tables the analysis reads: the 32 hold values, the
// best of them and the weighted sum, with no allocation and no thread started while it is
// timed; it is checked against analyzeMachine's return before it is measured. Beside it, the
// whole program (`build/zendrel --analyze`) as processes on one core and on every core, so the
// ratios to the kernel come from one run. Counters: the medians in ms, the ratios, the cores
// and the load average as the runs began.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <barrier>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "game/analysis/machineReturn.h"
#include "game/analysis/parallel.h"

extern char** environ;

namespace {

using analysis::FoldedDeal;
using analysis::HandCounts;
using analysis::PayScale;
__extension__ using Wide = __int128;

constexpr int64_t kCommonDraws = 7669695;  // every C(47, k), k = 0 to 5, divides it
constexpr int64_t kDeals = 2598960;

PayScale nineSix() {
    PayScale scale;
    std::vector<int> pays;
    std::string error;
    PayScale::parseList("800,50,25,9,6,4,3,2,1", pays, error);
    PayScale::fromMultipliers(kJacksOrBetterGame, pays, scale, error);
    return scale;
}

// kCommonDraws / C(47, 5 - held), by hold mask: a hold's pay over its draws as a whole number.
struct Scales {
    int64_t byMask[32];
};
constexpr Scales kScales = [] {
    Scales s{};
    int64_t c[6] = {1, 47, 1081, 16215, 178365, 1533939};
    for (int mask = 0; mask < 32; ++mask) {
        int held = 0;
        for (int b = 0; b < 5; ++b) held += mask >> b & 1;
        s.byMask[mask] = kCommonDraws / c[5 - held];
    }
    return s;
}();

// The least work of the sum, deal by deal.
__attribute__((target_clones("avx2", "default"))) Wide kernel(const FoldedDeal* deals, int64_t n,
                                                              const PayScale& scale,
                                                              const HandCounts& counts) {
    Wide sum = 0;
    for (int64_t i = 0; i < n; ++i) {
        const HandCounts::Subsets s = counts.subsetsOf(deals[i].cards);
        int64_t pay[32];
        for (int mask = 0; mask < 31; ++mask) {
            const auto& row = counts.rowOf(s.state[mask], s.suits[mask]);
            int64_t p = 0;
            for (int cls = 0; cls < analysis::kPayClassCount; ++cls)
                p += int64_t{row[cls]} * scale.multiplier[cls];
            pay[mask] = p;
        }
        const unsigned all = s.suits[31];
        pay[31] = scale.multiplier[static_cast<int>(
            analysis::payClassOf(counts.walk().shape(s.state[31]), (all & (all - 1)) == 0))];
        for (int bit = 1; bit < 32; bit <<= 1)
            for (int mask = 0; mask < 32; ++mask)
                if (!(mask & bit)) pay[mask] -= pay[mask | bit];
        int64_t best = 0;
        for (int mask = 0; mask < 32; ++mask)
            best = std::max(best, pay[mask] * kScales.byMask[mask]);
        sum += Wide{deals[i].weight} * best;
    }
    return sum;
}

double rateOf(Wide sum) {
    const int64_t whole = kCommonDraws * kDeals;
    return static_cast<double>(static_cast<int64_t>(sum / whole)) +
           static_cast<double>(static_cast<int64_t>(sum % whole)) / static_cast<double>(whole);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double loadAverage() {
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// `zendrel --analyze` on the given CPUs, whole: from the spawn to its exit. 0 on a failure.
double runAnalyze(const cpu_set_t& cpus) {
    cpu_set_t mine;
    sched_getaffinity(0, sizeof mine, &mine);
    sched_setaffinity(0, sizeof cpus, &cpus);  // the child inherits it
    const std::string program = benchsupport::programDir() + "/zendrel";
    std::vector<std::string> args = {program, "--analyze",  "--gametype",
                                     "1",     "--paytable", "800,50,25,9,6,4,3,2,1"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    sched_setaffinity(0, sizeof mine, &mine);
    if (rc != 0) return 0;
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double ms = msSince(start);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : 0;
}

// The kernel on `threads` threads started before the clock: each pass splits the deals into
// equal parts, one a thread.
class KernelPool {
  public:
    KernelPool(int threads, const std::vector<FoldedDeal>& deals, const PayScale& scale)
        : deals_(deals),
          scale_(scale),
          parts_(static_cast<std::size_t>(threads)),
          start_(threads + 1),
          end_(threads + 1) {
        for (int t = 0; t < threads; ++t)
            pool_.emplace_back([this, t, threads] {
                for (;;) {
                    start_.arrive_and_wait();
                    if (stop_) return;
                    const int64_t n = static_cast<int64_t>(deals_.size());
                    const int64_t b = n * t / threads, e = n * (t + 1) / threads;
                    parts_[static_cast<std::size_t>(t)] =
                        kernel(deals_.data() + b, e - b, scale_, HandCounts::shared());
                    end_.arrive_and_wait();
                }
            });
    }
    ~KernelPool() {
        stop_ = true;
        start_.arrive_and_wait();
    }
    Wide pass() {
        start_.arrive_and_wait();
        end_.arrive_and_wait();
        Wide sum = 0;
        for (Wide p : parts_) sum += p;
        return sum;
    }

  private:
    const std::vector<FoldedDeal>& deals_;
    const PayScale& scale_;
    std::vector<Wide> parts_;
    std::barrier<> start_, end_;
    bool stop_ = false;
    std::vector<std::jthread> pool_;
};

// One iteration: the kernel on one core and on every core, and the program on each.
void BM_ExactReturnAgainstKernel(benchmark::State& state) {
    const PayScale scale = nineSix();
    const std::vector<FoldedDeal>& deals = analysis::foldedDeals();
    const HandCounts& counts = HandCounts::shared();
    const double expected = analysis::analyzeMachine(scale, 1).returnRate;
    if (rateOf(kernel(deals.data(), static_cast<int64_t>(deals.size()), scale, counts)) !=
        expected) {
        state.SkipWithError("the kernel's return differs from analyzeMachine's");
        return;
    }
    cpu_set_t every;
    sched_getaffinity(0, sizeof every, &every);
    const int cores = CPU_COUNT(&every);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int c = CPU_SETSIZE - 1; c >= 0; --c)  // the last: taskset -c 0,1 work keeps off it
        if (CPU_ISSET(c, &every)) {
            CPU_SET(c, &one);
            break;
        }
    KernelPool pool(cores, deals, scale);
    if (rateOf(pool.pass()) != expected) {
        state.SkipWithError("the kernel on every core differs from analyzeMachine's return");
        return;
    }
    const double load = loadAverage();
    std::vector<double> kernelOne, kernelAll, processOne, processAll;
    for (auto _ : state) {
        cpu_set_t mine;
        sched_getaffinity(0, sizeof mine, &mine);
        sched_setaffinity(0, sizeof one, &one);
        auto t = Clock::now();
        benchmark::DoNotOptimize(
            kernel(deals.data(), static_cast<int64_t>(deals.size()), scale, counts));
        kernelOne.push_back(msSince(t));
        sched_setaffinity(0, sizeof mine, &mine);
        t = Clock::now();
        benchmark::DoNotOptimize(pool.pass());
        kernelAll.push_back(msSince(t));
        const double p1 = runAnalyze(one), pAll = runAnalyze(every);
        if (p1 == 0 || pAll == 0) {
            state.SkipWithError("build/zendrel --analyze failed");
            return;
        }
        processOne.push_back(p1);
        processAll.push_back(pAll);
    }
    state.counters["kernel_ms_1core"] = median(kernelOne);
    state.counters["kernel_ms_all"] = median(kernelAll);
    state.counters["process_ms_1core"] = median(processOne);
    state.counters["process_ms_all"] = median(processAll);
    state.counters["ratio_1core"] = median(processOne) / median(kernelOne);
    state.counters["ratio_all"] = median(processAll) / median(kernelAll);
    state.counters["cores"] = cores;
    state.counters["load"] = load;
}
BENCHMARK(BM_ExactReturnAgainstKernel)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(21)
    ->UseRealTime();

}  // namespace
