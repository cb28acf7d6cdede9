// The strategy chart: the hold each rule gives on hands a reader can check, the chart moving
// with the paytable as the exact values say, and its return against a walk of every deal one
// by one, with no folding by suits.
#include "game/analysis/strategy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <random>

#include "game/analysis/machineReturn.h"
#include "game/analysis/parallel.h"
#include "support/Sanitized.h"
#include "table/tableTestSupport.h"

namespace {

using analysis::MachineScale;
using analysis::StrategyChart;

using testsupport::kSanitized;

MachineScale scaleOf(const char* game, std::vector<int> pays = {}) {
    const machines::Machine& m = *machines::machineNamed(game);
    machines::Paytable paytable = machines::Paytable::defaultOf(m);
    std::string error;
    if (!pays.empty()) {
        EXPECT_TRUE(machines::Paytable::fromList(m, pays, paytable, error)) << error;
    }
    return MachineScale(paytable);
}

const std::vector<int> kNineSix = {800, 50, 25, 9, 6, 4, 3, 2, 1};

// One chart per paytable for the whole test program.
const StrategyChart& chartOf(const char* game, const std::vector<int>& pays = {}) {
    static std::mutex mutex;
    static std::map<std::pair<std::string, std::vector<int>>, StrategyChart> charts;
    const std::lock_guard lock(mutex);
    auto at = charts.find({game, pays});
    if (at == charts.end())
        at = charts
                 .emplace(std::make_pair(std::string(game), pays),
                          analysis::makeStrategy(scaleOf(game, pays), analysis::allCores()))
                 .first;
    return at->second;
}

// The first rule whose words begin so; -1 none.
int ruleStarting(const StrategyChart& chart, const std::string& words) {
    for (std::size_t i = 0; i < chart.rules.size(); ++i)
        if (chart.rules[i].words.rfind(words, 0) == 0) return static_cast<int>(i);
    return -1;
}

// Hands per rule, each with the hold a player reading that rule makes.
TEST(strategyChart, EachRuleGivesTheHoldItsWordsSay) {
    const struct {
        const char* game;
        const char* hand;
        const char* rule;  // the words the rule begins with
        const char* hold;  // the held cards in slot order, "nothing" for a draw of five
    } cases[] = {
        {"jacks-or-better", "Ts Js Qs Ks 2d", "Four to a royal flush", "Ts Js Qs Ks"},
        {"jacks-or-better", "Ts Js Qs Ks As", "Made hand: Royal Flush", "Ts Js Qs Ks As"},
        {"jacks-or-better", "9c 9h 9s 9d 3c", "Four of a kind", "9c 9h 9s 9d"},
        {"jacks-or-better", "4c 4h 4s 8d Kc", "Three of a kind", "4c 4h 4s"},
        {"jacks-or-better", "Jc Jh 5s 5d 8c", "Two pair", "Jc Jh 5s 5d"},
        {"jacks-or-better", "Jc Jh 2s 5d 8c", "A high pair", "Jc Jh"},
        {"jacks-or-better", "5c 5h Ks Qd 8c", "A low pair", "5c 5h"},
        {"jacks-or-better", "2h 5h 8h Jh 3c", "Four to a flush", "2h 5h 8h Jh"},
        {"jacks-or-better", "Qs Js Ts 4d 8c", "Three to a royal flush", "Qs Js Ts"},
        {"jacks-or-better", "3c 4h 5s 6d Kh", "Four to a straight, outside", "3c 4h 5s 6d"},
        {"jacks-or-better", "Kc Qd Jh 5s 3c", "Unsuited high cards: ", "Kc Qd Jh"},
        {"jacks-or-better", "Ac 8d 5h 3s 2c", "A single high card: ", "Ac"},
        {"jacks-or-better", "2c 7d 9h 4s 3h", "", "nothing"},
        // Where every pair pays, two suited cards are kept only while the cards thrown away
        // leave their straights and flush (the eight fills 5-7's straights; the three of hearts
        // is of Q-T's suit and the king fills its straights).
        {"any-pair", "7h 5h Kc Ad 2s", "Two to a straight flush, one gap, no penalty card",
         "7h 5h"},
        {"any-pair", "7h 5h Kc Ad 8s", "A single card", "8s"},
        {"any-pair", "Qh Th 4c 5d 2s", "Two to a royal flush: QT", "Qh Th"},
        {"any-pair", "Qh Th Kc 5d 3h", "A single card", "5d"},
        {"deuces-wild", "Ks Kh Qs Js 2d", "With one deuce: three to a royal flush", "Ks Qs Js 2d"},
        {"deuces-wild", "2c 2h 2s 2d 9c", "Four deuces", "2c 2h 2s 2d"},
        {"double-double-bonus", "Ac Ah As 5d 9c", "Three aces", "Ac Ah As"},
        {"joker-poker", "Jk Kc Kh 6s 2d", "With the joker: ", "Jk Kc Kh"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.game) + " " + c.hand);
        const StrategyChart& chart = chartOf(c.game);
        const auto deal = deckIndexesOf(c.hand);
        const auto values = analysis::holdValues(deal, scaleOf(c.game));
        const StrategyChart::Match m = chart.match(deal, values);
        EXPECT_EQ(analysis::describeHold(deal, m.holdMask), c.hold);
        if (*c.rule) {
            ASSERT_GE(m.rule, 0);
            EXPECT_EQ(chart.rules[m.rule].words.rfind(c.rule, 0), 0u) << chart.rules[m.rule].words;
        } else {
            EXPECT_EQ(m.rule, -1) << "no rule: draw five";
        }
        EXPECT_EQ(m.best.holdMask, analysis::bestHold(values).holdMask);
    }
}

// Penalty cards: the cards thrown away of the draw's suit or that could fill one of its
// straights, counted where every pair pays; a rule that takes ranks with different counts
// says each rank's own.
TEST(strategyChart, SmallSuitedDrawsCountTheirPenaltyCards) {
    const analysis::PatternReader& anyPair =
        analysis::patternReader(*machines::machineNamed("any-pair"));
    const struct {
        const char* game;
        const char* hand;
        int held;     // slots held
        int penalty;  // -1: not counted
    } cases[] = {
        {"any-pair", "Qh Th 4c 5d 2s", 0b11, 0},
        {"any-pair", "7h 5h Kc Ad 8s", 0b11, 1},     // the eight fills 4-8 and 5-9
        {"any-pair", "Qh Th Kc 5d 3h", 0b11, 2},     // the king fills 9-K and T-A; 3h a heart
        {"any-pair", "9h 8h 7h 5c 2s", 0b111, 1},    // the five fills 5-9
        {"any-pair", "Qh Th 3h 4h 2s", 0b1111, -1},  // four to a flush: none counted
        {"jacks-or-better", "Qh Th 4c 5d 2s", 0b11, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.game) + " " + c.hand);
        const analysis::PatternReader& reader =
            analysis::patternReader(*machines::machineNamed(c.game));
        const analysis::HoldPattern p = reader.patternOf(deckIndexesOf(c.hand), c.held);
        EXPECT_EQ(p.penalty, c.penalty);
        EXPECT_EQ(analysis::HoldPattern::ofCode(p.code()), p);
    }
    analysis::HoldPattern qt;
    qt.kind = analysis::HoldKind::RoyalDraw;
    qt.cards = 2;
    qt.penalty = 0;
    qt.ranks = 1u << 10 | 1u << 8;
    analysis::HoldPattern qj = qt;
    qj.ranks = 1u << 10 | 1u << 9;
    analysis::HoldPattern qj1 = qj;
    qj1.penalty = 1;
    EXPECT_EQ(anyPair.words({qt, qj, qj1}),
              "Two to a royal flush: QT, no penalty card; QJ, no or one penalty card");
    analysis::HoldPattern qt1 = qt;
    qt1.penalty = 1;
    EXPECT_EQ(anyPair.words({qt, qj, qt1, qj1}),
              "Two to a royal flush: QT, QJ, no or one penalty card");
}

// A four-flush with a jack is worth (9 × 6 + 3) / 47 ≈ 1.21 on 9/6, a low pair about 0.82; with
// the flush paying 2 the four-flush falls to (9 × 2 + 3) / 47 ≈ 0.45 and the pair, whose value
// does not depend on the flush, goes above it.
TEST(strategyChart, TheFlushPayMovesFourToAFlushAgainstALowPair) {
    const struct {
        std::vector<int> pays;
        bool flushFirst;
    } cases[] = {{kNineSix, true}, {{800, 50, 25, 9, 2, 4, 3, 2, 1}, false}};
    const auto deal = deckIndexesOf("5c 5h 8h Jh 2h");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pays[4]);
        const StrategyChart& chart = chartOf("jacks-or-better", c.pays);
        const int flush = ruleStarting(chart, "Four to a flush");
        const int pair = ruleStarting(chart, "A low pair");
        ASSERT_GE(flush, 0);
        ASSERT_GE(pair, 0);
        EXPECT_EQ(flush < pair, c.flushFirst);
        const auto values = analysis::holdValues(deal, scaleOf("jacks-or-better", c.pays));
        const StrategyChart::Match m = chart.match(deal, values);
        EXPECT_EQ(analysis::describeHold(deal, m.holdMask), c.flushFirst ? "5h 8h Jh 2h" : "5c 5h");
        EXPECT_EQ(m.holdMask, m.best.holdMask);
    }
    EXPECT_NEAR(analysis::holdValues(deal, scaleOf("jacks-or-better", kNineSix))[0b11110].value(),
                (9.0 * 6 + 3) / 47, 1e-12);
}

// The chart's play summed over every deal of the deck one by one: exact whole numbers, the
// perfect play's beside it.
struct Walked {
    __extension__ using Wide = __int128;
    Wide chart = 0, perfect = 0;
};

Walked walkEveryDeal(const StrategyChart& chart, const MachineScale& scale) {
    const int cards = scale.machine().deckCards, unseen = cards - 5;
    int64_t common = 1;
    for (int k = 0; k <= 5; ++k) {
        int64_t c = 1;
        for (int i = 0; i < k; ++i) c = c * (unseen - i) / (i + 1);
        common = std::lcm(common, c);
    }
    Walked total;
    std::mutex mutex;
    analysis::parallelFor(cards, analysis::allCores(), [&](int64_t begin, int64_t end) {
        Walked part;
        std::array<int, 5> d{};
        for (d[0] = static_cast<int>(begin); d[0] < end; ++d[0])
            for (d[1] = d[0] + 1; d[1] < cards; ++d[1])
                for (d[2] = d[1] + 1; d[2] < cards; ++d[2])
                    for (d[3] = d[2] + 1; d[3] < cards; ++d[3])
                        for (d[4] = d[3] + 1; d[4] < cards; ++d[4]) {
                            const auto values = analysis::holdValues(d, scale);
                            const StrategyChart::Match m = chart.match(d, values);
                            part.chart += Walked::Wide{common / m.chosen.draws} * m.chosen.payTotal;
                            part.perfect += Walked::Wide{common / m.best.draws} * m.best.payTotal;
                        }
        const std::lock_guard lock(mutex);
        total.chart += part.chart;
        total.perfect += part.perfect;
    });
    const int64_t whole = common * static_cast<int64_t>(chart.deals);
    EXPECT_EQ(static_cast<int64_t>(total.chart / whole) +
                  static_cast<double>(static_cast<int64_t>(total.chart % whole)) / whole,
              chart.chartReturn);
    EXPECT_EQ(static_cast<int64_t>(total.perfect / whole) +
                  static_cast<double>(static_cast<int64_t>(total.perfect % whole)) / whole,
              chart.perfectReturn);
    return total;
}

// The same decision whatever the suits are called and the order the cards come in.
void checkRenamedDeals(const StrategyChart& chart, const MachineScale& scale, int count) {
    std::mt19937 random(7);
    const int cards = scale.machine().deckCards;
    for (int n = 0; n < count; ++n) {
        std::array<int, 5> d{};
        for (int i = 0; i < 5;) {
            const int c = static_cast<int>(random() % static_cast<unsigned>(cards));
            if (std::find(d.begin(), d.begin() + i, c) == d.begin() + i) d[i++] = c;
        }
        std::array<int, 4> suits = {0, 1, 2, 3};
        std::shuffle(suits.begin(), suits.end(), random);
        std::array<int, 5> renamed{};
        for (int i = 0; i < 5; ++i)
            renamed[i] = d[i] >= kDeckSize ? d[i] : suits[d[i] / 13] * 13 + d[i] % 13;
        std::shuffle(renamed.begin(), renamed.end(), random);
        const auto a = chart.match(d, analysis::holdValues(d, scale));
        const auto b = chart.match(renamed, analysis::holdValues(renamed, scale));
        ASSERT_EQ(a.rule, b.rule) << analysis::describeHold(d, 31);
        ASSERT_EQ(a.chosen.payTotal * b.chosen.draws, b.chosen.payTotal * a.chosen.draws)
            << analysis::describeHold(d, 31);
    }
}

// Jacks or better 9/6: the folded chart return equals the walk of all 2,598,960 deals, and the
// perfect return equals the analysis's. Under the sanitizers the walk takes minutes, so there a
// sample of deals with their suits renamed and their cards reordered must play alike instead.
TEST(strategyChart, ItsReturnIsTheWalkOfEveryDealOnNineSix) {
    const MachineScale scale = scaleOf("jacks-or-better", kNineSix);
    const StrategyChart& chart = chartOf("jacks-or-better", kNineSix);
    EXPECT_EQ(chart.perfectReturn,
              analysis::analyzeMachine(scale, analysis::allCores()).returnRate);
    EXPECT_LE(chart.rules.size(), 50u);
    EXPECT_GE(chart.chartReturn, chart.perfectReturn - 0.0002);
    EXPECT_LT(chart.chartReturn, chart.perfectReturn);
    checkRenamedDeals(chart, scale, kSanitized ? 2000 : 20000);
    if (kSanitized) GTEST_SKIP() << "the walk of every deal runs in the Release build";
    walkEveryDeal(chart, scale);
}

// Every machine's own paytable: the walk, the rule count and the loss (slow: run it with
// --gtest_also_run_disabled_tests --gtest_filter='*EveryMachine*').
TEST(strategyChart, DISABLED_EveryMachineAgreesWithTheWalkOfEveryDeal) {
    for (const machines::Machine& m : machines::allMachines()) {
        SCOPED_TRACE(m.id);
        const MachineScale scale = MachineScale::ofMachine(m);
        const StrategyChart& chart = chartOf(m.id);
        EXPECT_EQ(chart.perfectReturn, analysis::ownReturn(m));
        EXPECT_LE(chart.rules.size(), 50u);
        EXPECT_LE(chart.perfectReturn - chart.chartReturn, 0.0002);
        walkEveryDeal(chart, scale);
    }
}

}  // namespace
