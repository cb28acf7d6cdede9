// Ranking one hand (the plain core and the table's determineWin) and picking cards.
#include <benchmark/benchmark.h>

#include "engine/Log.h"
#include "engine/Random.h"
#include "game/table/cardRanking.h"
#include "game/table/pokerRules.h"

namespace {

// A spread of hands that reach different rows of the paytable.
const std::array<std::array<int, 5>, 8> kHands = {{
    {8, 9, 10, 11, 12},   // royal flush
    {12, 0, 1, 2, 3},     // straight flush, ace low
    {11, 24, 37, 50, 1},  // four kings
    {1, 14, 27, 7, 20},   // full house
    {0, 3, 7, 9, 11},     // flush
    {8, 22, 36, 50, 12},  // straight
    {9, 22, 2, 17, 45},   // pair of jacks
    {0, 15, 30, 45, 11},  // high card
}};

void BM_RankPlainHand(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        const auto hand = ranking::PlainHand::fromDeckIndexes(kHands[i++ % kHands.size()]);
        benchmark::DoNotOptimize(&ranking::rankPlainHand(hand, kJacksOrBetterGame));
    }
}
BENCHMARK(BM_RankPlainHand);

void BM_DetermineWin(benchmark::State& state) {
    pokerRules rules;
    rules.initDeck();
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& h = kHands[i++ % kHands.size()];
        for (int s = 0; s < 5; ++s) rules.hand[s]->deckIndex = h[s];
        benchmark::DoNotOptimize(rules.determineWin({kJacksOrBetterGame}));
    }
}
BENCHMARK(BM_DetermineWin);

void BM_SelectCardsDeal(benchmark::State& state) {
    pokerRules rules;
    rules.initDeck();
    for (auto _ : state) {
        rules.selectCards(true);
        benchmark::DoNotOptimize(rules.hand[4]->deckIndex);
    }
}
BENCHMARK(BM_SelectCardsDeal);

void BM_SelectCardsDraw(benchmark::State& state) {
    pokerRules rules;
    rules.initDeck();
    rules.selectCards(true);
    rules.hand[1]->held = true;
    rules.hand[3]->held = true;
    for (auto _ : state) {
        rules.selectCards(false);
        benchmark::DoNotOptimize(rules.hand[4]->deckIndex);
    }
}
BENCHMARK(BM_SelectCardsDraw);

}  // namespace
