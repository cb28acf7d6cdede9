// Picking cards for a deal and a draw from fed random values, collisions included.
#include <algorithm>
#include <set>

#include "tableTestSupport.h"

namespace {

using Indexes = std::array<int, 5>;
using Texts = std::vector<std::string>;

struct SelectionStep {
    const char* what;
    std::array<bool, 5> held;  // set before the selection
    bool firstDeal;
    std::vector<uint32_t> randoms;
    Indexes expected;
    Texts discards;
};

// One table played through three selections; each step starts from the hand the last left.
TEST_F(rulesTest, SelectCardsPicksAgainOnEveryCollision) {
    const SelectionStep steps[] = {
        {"first deal of the table",
         {false, false, false, false, false},
         true,
         {7, 7 + 52, 20, 3, 20, 51 + 52 * 1000, 0},  // values are taken mod 52
         {7, 20, 3, 51, 0},
         {"-1", "-1", "-1", "-1", "-1"}},
        {"next deal avoids the previous hand",
         {false, false, false, false, false},
         true,
         {3, 0, 10, 10, 51, 11, 20, 12, 7, 13, 14},
         {10, 11, 12, 13, 14},
         {"7", "20", "3", "51", "0"}},
        {"draw avoids discards, earlier slots and held cards",
         {false, true, false, true, false},
         false,
         {11, 10, 40,       // slot 0: held card, discarded card, then free
          40, 12, 13, 41,   // slot 2: earlier slot, discard, a held card to its right
          14, 41, 11, 42},  // slot 4: discard, earlier slot, held card
         {40, 11, 41, 13, 42},
         {"10", "12", "14"}},
        {"draw with every card held picks nothing",
         {true, true, true, true, true},
         false,
         {},
         {40, 11, 41, 13, 42},
         {}},
    };
    for (const SelectionStep& s : steps) {
        SCOPED_TRACE(s.what);
        for (int i = 0; i < 5; ++i) rules.hand[i]->held = s.held[i];
        for (uint32_t v : s.randoms) eng::queuedRandom()->push(v);

        rules.selectCards(s.firstDeal);

        EXPECT_EQ(rules.indexes(), s.expected);
        EXPECT_EQ(rules.discardList, s.discards);
        EXPECT_EQ(eng::queuedRandom()->pending(), 0u) << "every fed value is used";
    }
}

TEST_F(rulesTest, HeldAndDiscardedLookups) {
    rules.deal("2c 3c 4c 5c 6c");
    rules.hand[2]->held = true;
    EXPECT_TRUE(rules.isHoldCardSame(deckIndexOf("4c")));
    EXPECT_FALSE(rules.isHoldCardSame(deckIndexOf("3c")));  // in the hand but not held

    rules.discardList = {"-1", "17"};
    EXPECT_TRUE(rules.isDiscardedCardSame(17));
    EXPECT_FALSE(rules.isDiscardedCardSame(1));
    EXPECT_FALSE(rules.isDiscardedCardSame(0));  // "-1" excludes no card
}

// With the real random source: many hands, each checked against what it must avoid.
TEST_F(rulesTest, DealsAndDrawsNeverRepeatACard) {
    for (int round = 0; round < 2000; ++round) {
        const Indexes before = rules.indexes();
        for (auto& slot : rules.hand) slot->held = false;
        rules.selectCards(true);
        const Indexes dealt = rules.indexes();
        ASSERT_EQ(std::set<int>(dealt.begin(), dealt.end()).size(), 5u);
        for (int c : dealt) {
            ASSERT_GE(c, 0);
            ASSERT_LT(c, 52);
            ASSERT_EQ(std::count(before.begin(), before.end(), c), 0) << "from the previous hand";
        }

        std::set<int> held, thrown;
        for (int i = 0; i < 5; ++i) {
            rules.hand[i]->held = ((round >> i) & 1) != 0;
            (rules.hand[i]->held ? held : thrown).insert(dealt[i]);
        }
        rules.selectCards(false);
        const Indexes drawn = rules.indexes();
        ASSERT_EQ(std::set<int>(drawn.begin(), drawn.end()).size(), 5u);
        for (int i = 0; i < 5; ++i) {
            if (rules.hand[i]->held) {
                ASSERT_EQ(drawn[i], dealt[i]);
            } else {
                ASSERT_EQ(thrown.count(drawn[i]), 0u) << "a discarded card came back";
            }
        }
    }
}

}  // namespace
