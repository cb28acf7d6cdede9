// Every five-card hand ranked once: the well-known counts, and agreement with the table's
// own determineWin on a spread of hands.
#include <algorithm>

#include "common/RapidJson.h"

#include "game/analysis/machineCounts.h"
#include "game/analysis/rankAll.h"
#include "tableTestSupport.h"

namespace {

struct Expected {
    const char* name;
    int64_t count;
    int multiplier;
};

void expectCounts(int gametype, const std::vector<Expected>& expected) {
    const std::string json = rankAllJson(gametype);
    rapidjson::Document doc;
    doc.Parse(json.c_str());
    ASSERT_FALSE(doc.HasParseError()) << json;
    ASSERT_TRUE(doc.IsObject());
    EXPECT_EQ(doc["gametype"].GetInt(), gametype);
    EXPECT_EQ(doc["hands"].GetInt64(), 2598960);
    EXPECT_TRUE(doc["seconds"].IsNumber());

    const auto& counts = doc["counts"];
    ASSERT_EQ(counts.MemberCount(), expected.size());
    int64_t paying = 0, total = 0;
    auto member = counts.MemberBegin();
    for (const Expected& e : expected) {
        EXPECT_STREQ(member->name.GetString(), e.name) << "ranks listed from the best down";
        EXPECT_EQ(member->value.GetInt64(), e.count) << e.name;
        if (e.multiplier > 0) {
            paying += e.count;
            total += e.count * e.multiplier;
        }
        ++member;
    }
    EXPECT_EQ(doc["paying"].GetInt64(), paying);
    EXPECT_EQ(doc["totalMultiplier"].GetInt64(), total);
}

TEST(rankAll, AnyPairGameCounts) {
    expectCounts(0, {{"Royal Flush", 4, 250},
                     {"Straight Flush", 36, 50},
                     {"4 of A Kind", 624, 20},
                     {"Full House", 3744, 15},
                     {"Flush", 5108, 8},
                     {"Straight", 10200, 7},
                     {"3 of A Kind", 54912, 6},
                     {"Two PAIR", 123552, 5},
                     {"PAIR", 1098240, 2},
                     {"High Card", 1302540, 0}});
}

TEST(rankAll, JacksOrBetterGameCounts) {
    // Pairs of Jacks, Queens, Kings or Aces: 4 x 84480; the lower pairs pay nothing.
    expectCounts(1, {{"Royal Flush", 4, 250},
                     {"Straight Flush", 36, 50},
                     {"4 of A Kind", 624, 20},
                     {"Full House", 3744, 15},
                     {"Flush", 5108, 8},
                     {"Straight", 10200, 7},
                     {"3 of A Kind", 54912, 6},
                     {"Two PAIR", 123552, 5},
                     {"PAIR", 337920, 2},
                     {"High Card", 2062860, 0}});
}

// A machine's hands by name and count, from the best down, and the hands of the deck.
void expectMachineCounts(const char* id, int64_t hands, const std::vector<Expected>& expected) {
    const machines::Machine& m = *machines::machineNamed(id);
    rapidjson::Document doc;
    const std::string json = rankAllJson(m);
    doc.Parse(json.c_str());
    ASSERT_TRUE(doc.IsObject()) << json;
    EXPECT_STREQ(doc["game"].GetString(), id);
    EXPECT_EQ(doc["gametype"].GetInt(), m.gametype);
    EXPECT_EQ(doc["hands"].GetInt64(), hands);
    const auto& counts = doc["counts"];
    ASSERT_EQ(counts.MemberCount(), expected.size());
    int64_t all = 0, paying = 0, total = 0;
    auto member = counts.MemberBegin();
    for (const Expected& e : expected) {
        EXPECT_STREQ(member->name.GetString(), e.name);
        EXPECT_EQ(member->value.GetInt64(), e.count) << e.name;
        all += e.count;
        if (e.multiplier > 0) {
            paying += e.count;
            total += e.count * e.multiplier;
        }
        ++member;
    }
    EXPECT_EQ(all, hands);
    EXPECT_EQ(doc["paying"].GetInt64(), paying);
    EXPECT_EQ(doc["totalMultiplier"].GetInt64(), total);
}

// Four of a kind by value and kicker: 13 x 48 = 624 split by the quads' value.
TEST(rankAll, FourOfAKindSplitsOfTheBonusMachines) {
    expectMachineCounts("bonus-poker", 2598960,
                        {{"Royal Flush", 4, 800},
                         {"Straight Flush", 36, 50},
                         {"Four Aces", 48, 80},       // 1 value x 48 kickers
                         {"Four 2s-4s", 144, 40},     // 3 x 48
                         {"Four 5s-Kings", 432, 25},  // 9 x 48
                         {"Full House", 3744, 8},
                         {"Flush", 5108, 5},
                         {"Straight", 10200, 4},
                         {"Three of a Kind", 54912, 3},
                         {"Two Pair", 123552, 2},
                         {"Jacks or Better", 337920, 1},
                         {"Nothing", 2062860, 0}});
    expectMachineCounts(
        "double-double-bonus", 2598960,
        {{"Royal Flush", 4, 800},
         {"Straight Flush", 36, 50},
         {"Four Aces with 2, 3 or 4", 12, 400},      // 3 kicker values x 4
         {"Four 2s-4s with A, 2, 3 or 4", 36, 160},  // 3 x (A and the other two) x 4
         {"Four Aces", 36, 160},                     // 48 - 12
         {"Four 2s-4s", 108, 80},                    // 144 - 36
         {"Four 5s-Kings", 432, 50},
         {"Full House", 3744, 9},
         {"Flush", 5108, 6},
         {"Straight", 10200, 4},
         {"Three of a Kind", 54912, 3},
         {"Two Pair", 123552, 1},
         {"Jacks or Better", 337920, 1},
         {"Nothing", 2062860, 0}});
}

// w = deuces in the hand; "fits" = distinct natural values (Three to Ace) that some straight
// holds, the Ace low with Three, Four and Five too: 34 sets of four, 55 of three, 41 of two, of
// which 5, 10 and 10 lie in Ten to Ace.
TEST(rankAll, DeucesWildCountsDerivedByHand) {
    expectMachineCounts(
        "deuces-wild", 2598960,
        {{"Natural Royal Flush", 4, 800},  // one per suit
         {"Four Deuces", 48, 200},         // C(4,4) x 48 others
         {"Wild Royal Flush", 480, 25},    // w=1..3: 4 suits x C(5,5-w) x C(4,w) = 80+240+160
         {"Five of a Kind", 624, 15},      // w=1..3: 12 values x C(4,5-w) x C(4,w) = 48+288+288
         // w=0: 7 natural windows x 4; w=1: (34-5) x 4 x 4; w=2: (55-10) x 4 x 6; w=3: (41-10) x 4
         // x 4
         {"Straight Flush", 2068, 9},  // 28 + 464 + 1080 + 496
         // w=0: 12 x 44; w=1: 12 x 4 x 4 x 44; w=2: 12 x 6 x 6 x 44; w=3: (66 x 16 - 41 x 4) x 4
         {"Four of a Kind", 31552, 5},  // 528 + 8448 + 19008 + 3568
         {"Full House", 12672, 3},      // w=0: 12 x 4 x 11 x 6; w=1: C(12,2) x 36 x 4 (two pair)
         // w=0: (C(12,5) - 8) x 4; w=1: (C(12,4) - 34) x 4 x 4; w=2: (C(12,3) - 55) x 4 x 6
         {"Flush", 14472, 2},  // 3136 + 7376 + 3960
         // w=0: 8 windows x (4^5 - 4); w=1: 34 x (4^4 - 4) x 4; w=2: 55 x (4^3 - 4) x 6
         {"Straight", 62232, 2},  // 8160 + 34272 + 19800
         // w=0: 12 x 4 x C(11,2) x 16; w=1: 12 x 6 x C(11,2) x 16 x 4; w=2: 165 x 60 x 6
         {"Three of a Kind", 355080, 1},  // 42240 + 253440 + 59400
         {"Nothing", 2119728, 0}});
}

// j = the joker in the hand; 41 sets of four distinct values fit a straight (Ace high or low),
// 5 of them in Ten to Ace, 12 of them holding a King or an Ace.
TEST(rankAll, JokerPokerCountsDerivedByHand) {
    expectMachineCounts(
        "joker-poker", 2869685,  // C(53,5)
        {{"Natural Royal Flush", 4, 800},
         {"Five of a Kind", 13, 200},     // four of a value and the joker
         {"Wild Royal Flush", 20, 100},   // 4 suits x C(5,4)
         {"Straight Flush", 180, 50},     // 36 natural + (41 - 5) x 4
         {"Four of a Kind", 3120, 20},    // 13 x 48 + 13 x C(4,3) x 48 (trips and joker)
         {"Full House", 6552, 7},         // 3744 + C(13,2) x 6 x 6 (two pair and joker)
         {"Flush", 7804, 5},              // 5108 + (C(13,4) - 41) x 4
         {"Straight", 20532, 3},          // 10200 + 41 x (4^4 - 4)
         {"Three of a Kind", 137280, 2},  // 54912 + 13 x 6 x C(12,2) x 16 (pair and joker)
         {"Two Pair", 123552, 1},         // natural only: a joker makes two pair trips
         {"Kings or Better", 262956, 1},  // 2 x 84480 + (C(13,4) - C(11,4) - 12) x 252
         {"Nothing", 2307672, 0}});
}

// The counting tables classify every hand as the machine's classifier does; one test a
// machine, so that the machines' exhaustive walks run side by side.
class machineTablesTest : public ::testing::TestWithParam<int> {};

TEST_P(machineTablesTest, TablesAgreeWithTheClassifier) {
    const machines::Machine& m = machines::allMachines()[static_cast<std::size_t>(GetParam())];
    SCOPED_TRACE(m.id);
    const analysis::MachineCounts& counts = analysis::MachineCounts::of(m);
    std::vector<int64_t> byClass(static_cast<std::size_t>(counts.classCount()), 0);
    int64_t wrong = 0;
    forEachFive(m.deckCards, [&](const std::array<int, 5>& idx) {
        const int hand = machines::classifyHand(m, idx);
        const int cls = hand < 0 ? counts.nothingClass() : hand;
        ++byClass[static_cast<std::size_t>(cls)];
        const auto one = counts.countsOf(idx.data(), 5);
        wrong += one[static_cast<std::size_t>(cls)] != 1;
    });
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(rankAllHands(m).byClass, byClass);
    // The tables' count of the empty set is every hand of the deck.
    const auto all = counts.countsOf(nullptr, 0);
    for (std::size_t c = 0; c < byClass.size(); ++c) EXPECT_EQ(all[c], byClass[c]) << c;
}

INSTANTIATE_TEST_SUITE_P(EveryMachine, machineTablesTest,
                         ::testing::Range(0, static_cast<int>(machines::allMachines().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                             std::string name =
                                 machines::allMachines()[static_cast<std::size_t>(info.param)].id;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// The two stored machines by name count as by gametype.
TEST(rankAll, StoredMachinesByNameCountAsByGametype) {
    for (int gametype : {0, 1}) {
        const RankAllTally old = rankAllHands(gametype);
        const MachineRankTally named = rankAllHands(*machines::machineOf(gametype));
        std::vector<int64_t> byStatus;
        for (Status s = handStatus::RoyalFlush; s >= handStatus::HighCard; --s)
            byStatus.push_back(old.byStatus[s]);
        EXPECT_EQ(named.byClass, byStatus) << gametype;
        EXPECT_EQ(named.paying, old.paying);
        EXPECT_EQ(named.totalMultiplier, old.totalMultiplier);
    }
}

// The tool's plain-value ranking and determineWin on card records must never disagree.
TEST_F(rulesTest, RankAllAgreesWithDetermineWin) {
    achievementLog posted;  // keeps the posts observed, as at the table
    long compared = 0, combination = 0;
    forEachFive(52, [&](const std::array<int, 5>& idx) {
        if (combination++ % 331 != 0) return;
        rules.dealShuffled(idx);
        for (int gameType : {1, 2}) {
            const PayRow& row =
                ranking::rankPlainHand(ranking::PlainHand::fromDeckIndexes(idx), gameType);
            const bool pays = rules.determineWin({gameType});
            ASSERT_EQ(rules.handName, row.name) << combination;
            ASSERT_EQ(pays, row.multiplier > 0) << combination;
            ++compared;
        }
    });
    if (HasFatalFailure()) return;
    EXPECT_GT(compared, 15000);
}

}  // namespace
