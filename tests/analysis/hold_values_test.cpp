// The 32 hold values against brute force: every draw of every hold dealt out and ranked by
// the table's ranking core; and the paytable scales.
#include "game/analysis/holdValues.h"
#include "game/table/cardRanking.h"
#include "table/tableTestSupport.h"

namespace {

using analysis::PayScale;

// Checks the fast hold values against plain enumeration, then the choice of the best hold, the
// paytable scales and the wording of a hold. A hold is a mask of five bits in which bit 0 is the
// first card dealt, so 0b00011 keeps the first two. bruteForce() plays out each draw of one hold
// and sums draws, pay and Sixes into a BruteHold, and the parameterised test compares these sums
// with holdValues() and finalHandCounts() for all 32 masks. Sums are compared as whole numbers, so
// no rounding can hide a difference.
struct BruteHold {
    int64_t draws = 0, payTotal = 0, sixes = 0;
    std::array<int64_t, 11> byStatus{};
};

// Deals out every draw of the hold from the 47 unseen cards.
BruteHold bruteForce(const std::array<int, 5>& deal, int mask, const PayScale& scale) {
    // The pay of each status on this scale, from the classes that reach it.
    std::array<int, 11> payOfStatus{};
    // Several pay classes can end in the same status. Keeping the highest multiplier makes the
    // result independent of the order of the classes, and a status that no class reaches pays 0.
    for (int cls = 0; cls < analysis::kPayClassCount; ++cls)
        payOfStatus[analysis::statusOf(static_cast<analysis::PayClass>(cls), scale.gameType)] =
            std::max(payOfStatus[analysis::statusOf(static_cast<analysis::PayClass>(cls),
                                                    scale.gameType)],
                     scale.multiplier[cls]);
    BruteHold out;
    // The deck size of 52 leaves out the joker, whose index would be 52.
    forEachDraw(deal, mask, 52, [&](const std::array<int, 5>& final) {
        const PayRow& row =
            ranking::rankPlainHand(ranking::PlainHand::fromDeckIndexes(final), scale.gameType);
        ++out.draws;
        ++out.byStatus[row.status];
        out.payTotal += payOfStatus[row.status];
        // Held and drawn Sixes both count, and each adds one, so a final hand with three Sixes
        // adds 3.
        for (int c : final) out.sixes += deckValue(c) == cardValue::Six;
    });
    return out;
}

// The game type here is one higher than the gametype on the command line: 1 pays any pair and 2
// needs jacks or better.
struct DealCase {
    const char* cards;
    int gameType;
};

class holdValuesTest : public ::testing::TestWithParam<DealCase> {};

TEST_P(holdValuesTest, EveryHoldMatchesBruteForce) {
    const DealCase& c = GetParam();
    const auto deal = deckIndexesOf(c.cards);
    const PayScale scale = PayScale::ofGame(c.gameType);
    const analysis::HoldValues values = analysis::holdValues(deal, scale, true);
    // Five cards that are each held or not give 2^5 = 32 holds, from 0 for none to 31 for all
    // five.
    for (int mask = 0; mask < 32; ++mask) {
        SCOPED_TRACE("hold " + analysis::describeHold(deal, mask));
        const BruteHold brute = bruteForce(deal, mask, scale);
        const analysis::HoldValue& v = values[mask];
        EXPECT_EQ(v.holdMask, mask);
        EXPECT_EQ(v.draws, brute.draws);
        EXPECT_EQ(v.payTotal, brute.payTotal);
        // Expected Sixes, times 47, over every draw: sixTotal / 47 = sixes / draws.
        EXPECT_EQ(int64_t{v.sixTotal} * brute.draws, brute.sixes * 47);

        std::array<int64_t, 11> byStatus{};
        const auto finals = analysis::finalHandCounts(deal, mask);
        // The analysis counts by pay class and the ranking by status, so classes that share a
        // status are added together before comparing.
        for (int cls = 0; cls < analysis::kPayClassCount; ++cls)
            byStatus[analysis::statusOf(static_cast<analysis::PayClass>(cls), c.gameType)] +=
                finals[cls];
        EXPECT_EQ(byStatus, brute.byStatus);
    }
}

// The generated names use only the index, because test names may not contain the blanks that the
// card texts have.
INSTANTIATE_TEST_SUITE_P(Deals, holdValuesTest,
                         ::testing::Values(DealCase{"Ts Js Qs Ks 2d", 1},  // four to a royal
                                           DealCase{"6c 6h 6s 2d 9c", 1},  // Sixes for the side
                                           DealCase{"Tc Th 4s 5d Jc", 2},  // low pair on jacks
                                           DealCase{"Ah 2h 3h 4h 5h", 2},  // pat straight flush
                                           DealCase{"2c 7d 9h Js Kc", 2}),
                         [](const auto& info) { return "deal" + std::to_string(info.index); });

TEST(holdValues, BestHoldAndItsValue) {
    const auto deal = deckIndexesOf("Ts Js Qs Ks 2d");
    const auto values = analysis::holdValues(deal, PayScale::ofGame(kJacksOrBetterGame));
    const analysis::HoldValue& best = analysis::bestHold(values);
    // The four low bits are the first four cards, so the 2d in the last slot is thrown away.
    EXPECT_EQ(best.holdMask, 0b01111);
    EXPECT_EQ(analysis::describeHold(deal, best.holdMask), "Ts Js Qs Ks");
    EXPECT_EQ(analysis::describeHold(deal, 0), "nothing");
    // Of the 47 draws: the As, the 9s (straight flush), 7 more spades (flush), 6 straights
    // (three Nines and three Aces), 9 pairs of Jacks to Kings; the rest nothing.
    EXPECT_EQ(best.draws, 47);
    // This adds up to 250 + 50 + 56 + 42 + 18 = 416. Over 47 draws that is about 8.85 bets, or
    // 88.51 credits at a bet of 10.
    EXPECT_EQ(best.payTotal, 250 + 50 + 7 * 8 + 6 * 7 + 9 * 2);
    EXPECT_NEAR(best.credits(10), best.value() * 10, 1e-12);
    // No hold may beat the best one, and this includes the best compared with itself, so
    // worthMore() must be strict and false for equals.
    for (const auto& v : values) EXPECT_FALSE(analysis::worthMore(v, best));
}

// The draw counts are real ones: 1533939 ways to draw five cards from 47 and 178365 ways to draw
// four. The first two values differ by less than a millionth, and the order must still be right
// both ways round.
TEST(holdValues, ExactComparisonSeesTinyDifferences) {
    analysis::HoldValue a, b;
    a.draws = 1533939;
    a.payTotal = 1533940;  // 1 + 1 / 1533939
    b.draws = 178365;
    b.payTotal = 178365;  // exactly 1
    EXPECT_TRUE(analysis::worthMore(a, b));
    EXPECT_FALSE(analysis::worthMore(b, a));
    // One unit of sixTotal is worth 1/47, about 0.021, which is far more than the lead of
    // 1/1533939 that the other hold had.
    b.sixTotal = 1;  // 1 + 1 / 47
    EXPECT_TRUE(analysis::worthMore(b, a));
}

TEST(payScale, MultiplierLists) {
    struct Case {
        const char* text;
        int gameType;
        bool ok;
        std::vector<int> list;  // the nine multipliers read back
    };
    // A list shorter than nine is filled up with 0 at the end, as in the third case. Empty
    // entries, a comma at the end, a leading blank, a minus sign, a tenth number and a value above
    // 1000000 are all refused.
    const Case cases[] = {
        {"800,50,25,9,6,4,3,2,1", 2, true, {800, 50, 25, 9, 6, 4, 3, 2, 1}},
        {"250,50,20,15,8,7,6,5,2", 1, true, {250, 50, 20, 15, 8, 7, 6, 5, 2}},
        {"800,50,25,9,6,4,3,2", 2, true, {800, 50, 25, 9, 6, 4, 3, 2, 0}},  // pairs pay nothing
        {"", 1, false, {}},
        {"800,,25", 1, false, {}},
        {"800,50,x", 1, false, {}},
        {"800,50,", 1, false, {}},
        {"1,2,3,4,5,6,7,8,9,10", 1, false, {}},
        {"-1,2", 1, false, {}},
        {"2000000", 1, false, {}},
        {" 800", 1, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<int> pays;
        std::string error;
        PayScale scale;
        // The second step runs only when the text could be read, and either one may refuse the
        // list and explain why in the error.
        const bool ok = PayScale::parseList(c.text, pays, error) &&
                        PayScale::fromMultipliers(c.gameType, pays, scale, error);
        EXPECT_EQ(ok, c.ok) << error;
        if (ok) {
            EXPECT_EQ(scale.list(), c.list);
        } else {
            // A refusal without a reason counts as a failure, because the error text is what tells
            // the user what is wrong.
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(payScale, TheGamesOwnTablesAndTheLowPair) {
    const PayScale anyPair = PayScale::ofGame(kAnyPairGame);
    const PayScale jacks = PayScale::ofGame(kJacksOrBetterGame);
    const auto low = static_cast<int>(analysis::PayClass::LowPair);
    const auto high = static_cast<int>(analysis::PayClass::HighPair);
    // Low and high pairs are separate classes, although the list has only one entry for pairs.
    // That entry of 2 covers both here, while with jacks or better it covers the high pair alone
    // and the low one pays 0.
    EXPECT_EQ(anyPair.multiplier[low], 2);
    EXPECT_EQ(jacks.multiplier[low], 0);
    EXPECT_EQ(jacks.multiplier[high], 2);
    EXPECT_EQ(jacks.list(), (std::vector<int>{250, 50, 20, 15, 8, 7, 6, 5, 2}));
}

}  // namespace

// The hold as a player reads it at a glance.
TEST(holdValues, TheHoldInWords) {
    struct Case {
        const char* deal;
        int mask;
        const char* words;
    };
    const Case cases[] = {
        {"5s 5d Ah 9c 2d", 0b00011, "the two fives"},
        {"5s 5d Ah 9c 2d", 0b00100, "the ace"},
        {"5s 5d Ah 9c 2d", 0b00111, "the two fives and the ace"},
        {"Ts Js Qs Ks 2d", 0b01111, "the ten, jack, queen and king of spades"},
        {"Ah Kd 9c 2d 3s", 0b00011, "the ace and the king"},
        {"6c 6h 6s 2d 2c", 0b00111, "the three sixes"},
        {"6c 6h 2s 2d 9c", 0b01111, "the two sixes and the two deuces"},
        {"6c 6h 2s 2d 9c", 0, "nothing: draw five"},
        {"6c 6h 2s 2d 9c", 0b11111, "all five"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(analysis::holdInWords(deckIndexesOf(c.deal), c.mask), c.words)
            << c.deal << " " << c.mask;
    // The joker (deck index 52) is named for itself, after the cards it joins.
    const std::array<int, 5> withJoker = {52, deckIndexOf("Ts"), deckIndexOf("Js"),
                                          deckIndexOf("Kd"), deckIndexOf("Kc")};
    EXPECT_EQ(analysis::holdInWords(withJoker, 0b00001), "the joker");
    EXPECT_EQ(analysis::holdInWords(withJoker, 0b00111),
              "the ten and jack of spades and the joker");
    EXPECT_EQ(analysis::holdInWords(withJoker, 0b11001), "the two kings and the joker");
    EXPECT_EQ(analysis::describeHold(withJoker, 0b00011), "Jk Ts");
}
// On Deuces Wild the deuces are set aside as the joker is, so the natural cards' suit is named:
// which king is held is told apart.
TEST(holdValues, TheDeucesAreNamedApartWhenWild) {
    const struct {
        const char* deal;
        int mask;
        const char* words;
    } cases[] = {
        {"Ks Kh Qs Js 2d", 0b11101, "the jack, queen and king of spades and the deuce"},
        {"Ks Kh Qs Js 2d", 0b00011, "the two kings"},
        {"2c 2h Ts Js 5d", 0b01111, "the ten and jack of spades and the two deuces"},
        {"2c 2h 2s 7d 5d", 0b00111, "the three deuces"},
        {"2c 6h 6s 7d 5d", 0b00111, "the two sixes and the deuce"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(analysis::holdInWords(deckIndexesOf(c.deal), c.mask, machines::Wild::Deuces),
                  c.words)
            << c.deal << " " << c.mask;
    // Without wild cards the deuce is a card like any other.
    EXPECT_EQ(analysis::holdInWords(deckIndexesOf("Ks Kh Qs Js 2d"), 0b11101),
              "the king, the queen, the jack and the deuce");
}
