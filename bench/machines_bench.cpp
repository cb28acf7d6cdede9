// Every machine's counting: the 32 hold values of one deal, the counting tables' build, and the
// whole return with perfect play, each per machine (the argument is the gametype).
#include <benchmark/benchmark.h>

#include <algorithm>

#include "game/analysis/machineReturn.h"
#include "game/analysis/parallel.h"
#include "game/analysis/rankAll.h"

namespace {

const machines::Machine& machineOf(const benchmark::State& state) {
    return *machines::machineOf(static_cast<int>(state.range(0)));
}

void everyMachine(benchmark::internal::Benchmark* b) {
    for (const machines::Machine& m : machines::allMachines()) b->Arg(m.gametype);
}

// Deals spread over the machine's deck (the joker's included).
std::vector<std::array<int, 5>> spreadDeals(int deckCards) {
    std::vector<std::array<int, 5>> deals;
    uint32_t x = 12345;
    while (deals.size() < 4096) {
        std::array<int, 5> h{};
        for (int i = 0; i < 5;) {
            x = x * 1664525u + 1013904223u;
            const int c = static_cast<int>((x >> 8) % static_cast<uint32_t>(deckCards));
            if (std::find(h.begin(), h.begin() + i, c) == h.begin() + i) h[i++] = c;
        }
        deals.push_back(h);
    }
    return deals;
}

void BM_MachineAllHoldValuesOfOneDeal(benchmark::State& state) {
    const machines::Machine& m = machineOf(state);
    state.SetLabel(m.id);
    const auto deals = spreadDeals(m.deckCards);
    const analysis::MachineScale scale = analysis::MachineScale::ofMachine(m);
    std::size_t i = 0;
    for (auto _ : state) {
        const auto values = analysis::holdValues(deals[i++ & 4095], scale, true);
        benchmark::DoNotOptimize(analysis::bestHold(values).payTotal);
    }
}
BENCHMARK(BM_MachineAllHoldValuesOfOneDeal)->Apply(everyMachine)->Unit(benchmark::kMicrosecond);

// The walk and the counting tables of a machine from cold, as a fresh process builds them.
void BM_MachineCountsBuild(benchmark::State& state) {
    const machines::Machine& m = machineOf(state);
    state.SetLabel(m.id);
    for (auto _ : state) benchmark::DoNotOptimize(analysis::MachineCounts::build(m).get());
}
BENCHMARK(BM_MachineCountsBuild)->Apply(everyMachine)->Unit(benchmark::kMillisecond);

// A paytable's pay sums over the built tables (what a new --paytable or the coach builds).
void BM_MachineScaleBuild(benchmark::State& state) {
    const machines::Machine& m = machineOf(state);
    state.SetLabel(m.id);
    analysis::MachineCounts::of(m);
    for (auto _ : state) benchmark::DoNotOptimize(analysis::MachineScale::ofMachine(m).paySum(0));
}
BENCHMARK(BM_MachineScaleBuild)->Apply(everyMachine)->Unit(benchmark::kMillisecond);

// --rank-all --game NAME over the built tables.
void BM_MachineRankAll(benchmark::State& state) {
    const machines::Machine& m = machineOf(state);
    state.SetLabel(m.id);
    for (auto _ : state) benchmark::DoNotOptimize(rankAllHands(m).hands);
}
BENCHMARK(BM_MachineRankAll)->Apply(everyMachine)->Unit(benchmark::kMillisecond);

// The return on every core, in-process and warm (deals folded and tables built by the first
// iteration). The whole process is `zendrel --analyze --game NAME` (README).
void BM_MachineReturnEveryCore(benchmark::State& state) {
    const machines::Machine& m = machineOf(state);
    state.SetLabel(m.id);
    const analysis::MachineScale scale = analysis::MachineScale::ofMachine(m);
    for (auto _ : state)
        benchmark::DoNotOptimize(analysis::analyzeMachine(scale, analysis::allCores()).returnRate);
}
BENCHMARK(BM_MachineReturnEveryCore)
    ->Apply(everyMachine)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_MachineReturnTwoThreads(benchmark::State& state) {
    const machines::Machine& m = machineOf(state);
    state.SetLabel(m.id);
    const analysis::MachineScale scale = analysis::MachineScale::ofMachine(m);
    for (auto _ : state) benchmark::DoNotOptimize(analysis::analyzeMachine(scale, 2).returnRate);
}
BENCHMARK(BM_MachineReturnTwoThreads)
    ->Apply(everyMachine)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
