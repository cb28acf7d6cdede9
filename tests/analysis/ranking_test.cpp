// The fast ranking against the table's own determineWin on every five-card hand, for both
// game types; every hand falls in one of the shards, which keep each test short.
#include "game/analysis/holdValues.h"
#include "table/tableTestSupport.h"

namespace {

constexpr int kShards = 8;

class fastRankTest : public rulesTest,
                     public ::testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(fastRankTest, AgreesWithDetermineWinOnEveryHand) {
    const auto [gameType, shard] = GetParam();
    const analysis::ValueWalk& walk = analysis::ValueWalk::shared();
    achievementLog posted;
    int64_t compared = 0, combination = 0;
    forEachFive(52, [&](const std::array<int, 5>& idx) {
        if (combination++ % kShards != shard) return;
        rules.dealShuffled(idx);
        rules.determineWin({gameType});
        const PayRow& fast = analysis::payRowOf(analysis::rankFive(walk, idx.data()), gameType);
        if (rules.lastRanking.row != &fast) {
            FAIL() << analysis::cardText(idx[0]) << ' ' << analysis::cardText(idx[1]) << ' '
                   << analysis::cardText(idx[2]) << ' ' << analysis::cardText(idx[3]) << ' '
                   << analysis::cardText(idx[4]) << ": table " << rules.handName << ", fast "
                   << fast.name;
        }
        ++compared;
        posted.codes.clear();
    });
    if (HasFatalFailure()) return;
    const int64_t expected = (2598960 + kShards - 1 - shard) / kShards;
    EXPECT_EQ(compared, expected);
}

INSTANTIATE_TEST_SUITE_P(AllHands, fastRankTest,
                         ::testing::Combine(::testing::Values(kAnyPairGame, kJacksOrBetterGame),
                                            ::testing::Range(0, kShards)));

// A few hands whose class decides the price on one machine and not the other.
TEST(fastRank, ClassesAndStatuses) {
    struct Case {
        const char* cards;
        analysis::PayClass cls;
        Status anyPair, jacks;
    };
    using analysis::PayClass;
    const Case cases[] = {
        {"Ts Js Qs Ks As", PayClass::RoyalFlush, 10, 10},
        {"Ah 2h 3h 4h 5h", PayClass::StraightFlush, 9, 9},
        {"Ts Jh Qs Ks As", PayClass::Straight, 5, 5},
        {"Jc Qd Kh As 2c", PayClass::Nothing, 1, 1},
        {"Tc Th 2s 5d 8c", PayClass::LowPair, 2, 1},
        {"Jc Jh 2s 5d 8c", PayClass::HighPair, 2, 2},
        {"3c 3h 9s 9d 9c", PayClass::FullHouse, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cards);
        const auto cls = analysis::rankFive(deckIndexesOf(c.cards));
        EXPECT_EQ(cls, c.cls);
        EXPECT_EQ(analysis::statusOf(cls, kAnyPairGame), c.anyPair);
        EXPECT_EQ(analysis::statusOf(cls, kJacksOrBetterGame), c.jacks);
    }
    // Any other game type pays no pair, as at the table.
    EXPECT_EQ(analysis::statusOf(PayClass::HighPair, 3), handStatus::HighCard);
}

}  // namespace
