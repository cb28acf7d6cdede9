// Every machine's hold values and return: all 32 holds of sampled deals against a slow count
// that deals out every draw, the two stored machines against their own counting, and each new
// machine's return against its well-known figure.
#include "common/RapidJson.h"

#include <cstdio>
#include <numeric>

#include "game/analysis/machineReturn.h"
#include "game/analysis/parallel.h"
#include "table/tableTestSupport.h"

namespace {

using analysis::MachineScale;

struct SlowHold {
    int64_t draws = 0, payTotal = 0, sixes = 0;
    std::vector<int64_t> byClass;
};

// Deals out every draw of the hold from the machine's unseen cards and classifies each final
// hand with the machine's classifier.
SlowHold dealEveryDraw(const std::array<int, 5>& deal, int mask, const machines::Paytable& pays) {
    const machines::Machine& m = *pays.machine;
    SlowHold out;
    out.byClass.assign(m.hands.size() + 1, 0);
    forEachDraw(deal, mask, m.deckCards, [&](const std::array<int, 5>& final) {
        const int hand = machines::classifyHand(m, final);
        ++out.draws;
        ++out.byClass[hand < 0 ? m.hands.size() : static_cast<std::size_t>(hand)];
        out.payTotal += pays.multiplierOf(hand);
        for (int c : final) out.sixes += c < kDeckSize && deckValue(c) == cardValue::Six;
    });
    return out;
}

struct SampleCase {
    const char* machine;
    const char* cards;  // nullptr: the folded deal of that place in the machine's list
    int place;
};

std::string caseName(const SampleCase& c) {
    std::string name = c.machine;
    std::replace(name.begin(), name.end(), '-', '_');
    return name + (c.cards ? "_dealt_" : "_folded_") + std::to_string(c.place);
}

class machineHoldsTest : public ::testing::TestWithParam<SampleCase> {};

TEST_P(machineHoldsTest, EveryHoldMatchesEveryDrawDealtOut) {
    const SampleCase& c = GetParam();
    const machines::Machine& m = *machines::machineNamed(c.machine);
    const auto deal = c.cards ? deckIndexesOf(c.cards) : analysis::foldedDeals(m)[c.place].cards;
    const MachineScale scale = MachineScale::ofMachine(m);
    const analysis::HoldValues values = analysis::holdValues(deal, scale, true);
    const int unseen = m.deckCards - 5;
    const analysis::HoldValue* slowBest = nullptr;
    for (int mask = 0; mask < 32; ++mask) {
        SCOPED_TRACE("hold mask " + std::to_string(mask));
        const SlowHold slow = dealEveryDraw(deal, mask, scale.paytable());
        const analysis::HoldValue& v = values[mask];
        EXPECT_EQ(v.holdMask, mask);
        EXPECT_EQ(v.unseen, unseen);
        EXPECT_EQ(v.draws, slow.draws);
        EXPECT_EQ(v.payTotal, slow.payTotal);
        // Expected real Sixes times the unseen cards: sixTotal / unseen = sixes / draws.
        EXPECT_EQ(int64_t{v.sixTotal} * slow.draws, slow.sixes * unseen);
        const analysis::ClassCounts finals = analysis::finalHandCounts(deal, mask, scale.counts());
        EXPECT_EQ(std::vector<int64_t>(finals.begin(), finals.begin() + slow.byClass.size()),
                  slow.byClass);
        // The slow best: the highest pay over draws, exactly, the lowest mask among equals.
        if (!slowBest ||
            __int128{slow.payTotal} * slowBest->draws > __int128{slowBest->payTotal} * slow.draws)
            slowBest = &v;
    }
    const analysis::HoldValues plain = analysis::holdValues(deal, scale);
    EXPECT_EQ(analysis::bestHold(plain).holdMask, slowBest->holdMask);
}

// Deals chosen for their hands, and a spread of folded deals of every machine.
std::vector<SampleCase> sampleCases() {
    std::vector<SampleCase> cases = {
        {"any-pair", "6c 6h 6s 2d 9c", 0},
        {"jacks-or-better", "Tc Th 4s 5d Jc", 0},
        {"bonus-poker", "Ac Ah As 6d 2c", 0},          // three aces and a Six
        {"bonus-poker", "Ts Js Qs Ks 2d", 1},          // four to a royal
        {"double-double-bonus", "Ac Ah As Ad 3c", 0},  // pat, the kicker pays
        {"double-double-bonus", "2c 2h 2s 9d Ac", 1},
        {"double-double-bonus", "Jc Qc Kc 6h 6d", 2},
        {"deuces-wild", "2c 2h 7s 8s 9s", 0},
        {"deuces-wild", "2c 2h 2s 2d Ac", 1},  // four deuces, pat
        {"deuces-wild", "2d Ts Js Qs 5h", 2},
        {"deuces-wild", "6c 6h 6s 3d 9c", 3},  // Sixes, no deuce
        {"joker-poker", "Jk Kc Kh 6s 2d", 0},
        {"joker-poker", "Jk Ts Js Qs Ks", 1},
        {"joker-poker", "6c 6h Ad Kd 3s", 2},
        {"joker-poker", "Jk 6c 6h 6s 6d", 3},  // five of a kind, pat
    };
    for (const machines::Machine& m : machines::allMachines())
        for (int place : {10007, 40009, 77003, 100003, 130003})
            cases.push_back({m.id, nullptr, place});
    return cases;
}

void PrintTo(const SampleCase& c, std::ostream* out) {
    *out << c.machine << ' ' << (c.cards ? c.cards : "folded deal #")
         << (c.cards ? "" : std::to_string(c.place));
}

INSTANTIATE_TEST_SUITE_P(Deals, machineHoldsTest, ::testing::ValuesIn(sampleCases()),
                         [](const auto& info) { return caseName(info.param); });

// On the two stored machines the machine's counting and the stored machines' own agree on
// every hold of every folded deal, Sixes included.
TEST(machineHolds, StoredMachinesCountAsTheirOwnCounting) {
    for (int gametype : {0, 1}) {
        SCOPED_TRACE(gametype);
        const MachineScale scale = MachineScale::ofMachine(*machines::machineOf(gametype));
        const analysis::PayScale own = analysis::PayScale::ofGame(gametype + 1);
        int64_t differing = 0;
        for (const analysis::FoldedDeal& deal : analysis::foldedDeals()) {
            const auto a = analysis::holdValues(deal.cards, scale, true);
            const auto b = analysis::holdValues(deal.cards, own, true);
            for (int mask = 0; mask < 32; ++mask)
                differing += a[mask].draws != b[mask].draws ||
                             a[mask].payTotal != b[mask].payTotal ||
                             a[mask].sixTotal != b[mask].sixTotal;
        }
        EXPECT_EQ(differing, 0);
    }
}

// Published returns of these full-pay tables, to 0.01 percentage point.
TEST(machineReturns, EachMachineReturnsItsKnownFigure) {
    struct Case {
        const char* machine;
        double percent;
        int64_t deals;
    };
    const Case cases[] = {
        {"bonus-poker", 99.17, 2598960},
        {"double-double-bonus", 98.98, 2598960},
        {"deuces-wild", 100.76, 2598960},
        {"joker-poker", 100.65, 2869685},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine);
        const machines::Machine& m = *machines::machineNamed(c.machine);
        const auto r = analysis::analyzeMachine(MachineScale::ofMachine(m), analysis::allCores());
        std::printf("%s: %.10f %%\n", c.machine, r.returnRate * 100);
        EXPECT_NEAR(r.returnRate * 100, c.percent, 0.01);
        EXPECT_EQ(r.returnRate, analysis::ownReturn(m)) << "the figure the table shows";
        EXPECT_EQ(r.deals, c.deals);
        ASSERT_EQ(r.chance.size(), m.hands.size() + 1);
        EXPECT_NEAR(std::accumulate(r.chance.begin(), r.chance.end(), 0.0), 1.0, 1e-12);
        // The return is the chances priced by the paytable.
        double priced = 0;
        for (std::size_t i = 0; i < m.hands.size(); ++i)
            priced += r.chance[i] * m.hands[i].multiplier;
        EXPECT_NEAR(priced, r.returnRate, 1e-12);
    }
}

// The two stored machines by name give their figures by gametype to the last bit.
TEST(machineReturns, StoredMachinesByNameAsByGametype) {
    for (int gametype : {0, 1}) {
        SCOPED_TRACE(gametype);
        const auto named = analysis::analyzeMachine(
            MachineScale::ofMachine(*machines::machineOf(gametype)), analysis::allCores());
        const auto own = analysis::analyzeMachine(analysis::PayScale::ofGame(gametype + 1),
                                                  analysis::allCores());
        EXPECT_EQ(named.returnRate, analysis::ownReturn(gametype + 1));
        std::vector<double> byStatus;
        for (Status s = handStatus::RoyalFlush; s >= handStatus::HighCard; --s)
            byStatus.push_back(own.chance[s]);
        EXPECT_EQ(named.chance, byStatus);
    }
}

// Exact sums: the report is the same on any number of threads, on the joker's deck too.
TEST(machineReturns, TheReportIsTheSameOnAnyThreadCount) {
    machines::Paytable pays;
    std::string error;
    const machines::Machine& m = *machines::machineNamed("joker-poker");
    ASSERT_TRUE(
        machines::Paytable::fromList(m, {800, 200, 100, 50, 20, 7, 5, 3, 2, 1, 0}, pays, error));
    const MachineScale scale(pays);
    auto withoutTime = [](analysis::MachineAnalysis r) {
        r.seconds = 0;
        r.threads = 0;
        return analysis::machineAnalysisJson(r);
    };
    const std::string one = withoutTime(analysis::analyzeMachine(scale, 1));
    for (int threads : {2, 7}) {
        SCOPED_TRACE(threads);
        EXPECT_EQ(withoutTime(analysis::analyzeMachine(scale, threads)), one);
    }
    rapidjson::Document doc;
    doc.Parse(one.c_str());
    ASSERT_TRUE(doc.IsObject()) << one;
    EXPECT_STREQ(doc["game"].GetString(), "joker-poker");
    EXPECT_EQ(doc["gametype"].GetInt(), 5);
    EXPECT_EQ(doc["paytable"].Size(), 11u);
    EXPECT_EQ(doc["paytable"][10].GetInt(), 0);
    EXPECT_EQ(doc["frequencies"].MemberCount(), 12u);
    EXPECT_STREQ(doc["frequencies"].MemberBegin()->name.GetString(), "Natural Royal Flush");
    // Kings or better paying nothing lowers the return.
    EXPECT_LT(doc["return"].GetDouble(), 1.0);
}

}  // namespace
