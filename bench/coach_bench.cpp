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

// The same 2,598,960 hands, each ranked from scratch from its five cards (five steps of the
// walk and a flush test per hand), as an evaluator that is handed one hand at a time does;
// BM_RankAllHands shares the first cards' steps between hands.
void BM_RankAllHandsFromScratch(benchmark::State& state) {
    const analysis::ValueWalk& walk = analysis::ValueWalk::shared();
    for (auto _ : state) {
        std::array<int64_t, analysis::kPayClassCount> byClass{};
        int cards[5];
        for (cards[0] = 0; cards[0] < kDeckSize; ++cards[0])
            for (cards[1] = cards[0] + 1; cards[1] < kDeckSize; ++cards[1])
                for (cards[2] = cards[1] + 1; cards[2] < kDeckSize; ++cards[2])
                    for (cards[3] = cards[2] + 1; cards[3] < kDeckSize; ++cards[3])
                        for (cards[4] = cards[3] + 1; cards[4] < kDeckSize; ++cards[4])
                            ++byClass[static_cast<int>(analysis::rankFive(walk, cards))];
        benchmark::DoNotOptimize(byClass);
    }
    state.SetItemsProcessed(state.iterations() * 2598960);
}
BENCHMARK(BM_RankAllHandsFromScratch)->Unit(benchmark::kMillisecond);

// The counting tables over the walk already built (warm), as every build after a process's
// first finds it.
void BM_HandCountsBuild(benchmark::State& state) {
    analysis::ValueWalk::shared();
    for (auto _ : state) benchmark::DoNotOptimize(analysis::HandCounts::build().get());
}
BENCHMARK(BM_HandCountsBuild)->Unit(benchmark::kMillisecond);

// The walk and the counting tables both built, as a fresh process (the game, --analyze)
// builds them.
void BM_HandCountsBuildCold(benchmark::State& state) {
    for (auto _ : state) {
        const auto walk = analysis::ValueWalk::build();
        benchmark::DoNotOptimize(analysis::HandCounts::build(*walk).get());
    }
}
BENCHMARK(BM_HandCountsBuildCold)->Unit(benchmark::kMillisecond);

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

// The return on every core, in-process and warm: the deals are folded and the tables built
// by the first iteration and kept. The whole process is `zendrel --analyze` (README).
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
