// The coach's counting: the fast ranking of one hand and of every hand, the 32 hold values of
// one deal, and a machine's whole return with perfect play.
#include <benchmark/benchmark.h>

#include "game/analysis/machineReturn.h"
#include "game/analysis/parallel.h"
#include "game/table/rankAll.h"

namespace {

// Hands spread over the deck; ranked one by one, as an evaluator ranks a hand it is given.
std::vector<std::array<int, 5>> spreadHands() {
    std::vector<std::array<int, 5>> hands;
    uint32_t x = 12345;
    while (hands.size() < 4096) {
        std::array<int, 5> h{};
        for (int i = 0; i < 5;) {
            x = x * 1664525u + 1013904223u;
            const int c = static_cast<int>(x >> 8) % 52;
            if (std::find(h.begin(), h.begin() + i, c) == h.begin() + i) h[i++] = c;
        }
        hands.push_back(h);
    }
    return hands;
}

void BM_FastRankOneHand(benchmark::State& state) {
    const auto hands = spreadHands();
    const analysis::ValueWalk& walk = analysis::ValueWalk::shared();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(analysis::rankFive(walk, hands[i++ & 4095].data()));
    }
}
BENCHMARK(BM_FastRankOneHand);

// --rank-all: every one of the 2,598,960 hands, ranked and tallied.
void BM_RankAllHands(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(rankAllHands(0).hands);
    state.SetItemsProcessed(state.iterations() * 2598960);
}
BENCHMARK(BM_RankAllHands)->Unit(benchmark::kMillisecond);

// The tables the hold values count from, built once per run on the game's thread.
void BM_HandCountsBuild(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(analysis::HandCounts::build().get());
}
BENCHMARK(BM_HandCountsBuild)->Unit(benchmark::kMillisecond);

void BM_AllHoldValuesOfOneDeal(benchmark::State& state) {
    const auto hands = spreadHands();
    const analysis::PayScale scale = analysis::PayScale::ofGame(kJacksOrBetterGame);
    const analysis::HandCounts& counts = analysis::HandCounts::shared();
    std::size_t i = 0;
    for (auto _ : state) {
        const auto values = analysis::holdValues(hands[i++ & 4095], scale, true, counts);
        benchmark::DoNotOptimize(analysis::bestHold(values).payTotal);
    }
}
BENCHMARK(BM_AllHoldValuesOfOneDeal)->Unit(benchmark::kMicrosecond);

// The whole return on every core.
void BM_MachineReturnAllCores(benchmark::State& state) {
    const analysis::PayScale scale = analysis::PayScale::ofGame(kJacksOrBetterGame);
    for (auto _ : state)
        benchmark::DoNotOptimize(analysis::analyzeMachine(scale, analysis::allCores()).returnRate);
}
BENCHMARK(BM_MachineReturnAllCores)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MachineReturnOneThread(benchmark::State& state) {
    const analysis::PayScale scale = analysis::PayScale::ofGame(kJacksOrBetterGame);
    for (auto _ : state) benchmark::DoNotOptimize(analysis::analyzeMachine(scale, 1).returnRate);
}
BENCHMARK(BM_MachineReturnOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
