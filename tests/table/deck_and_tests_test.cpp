// The deck records, hand names, sorting and the single hand tests of cardOperations.
#include <set>

#include "tableTestSupport.h"

namespace {

// Checks the 52 card records and the static hand helpers against fixed tables. The deck, back
// image and hand slot tests read the state that the rulesTest fixture holds at the start of a
// test. The later tests turn card text into deck indexes, collect those records with handOf, and
// pass them as a one-hand or two-hand list to cardOperations. The order of calls matters there:
// sortHands comes first, since the single hand tests work on ascending values. Those tests also
// leave results in the shared tempcard and cardtally, which are read straight after the call.
struct DeckCase {
    int index;
    int value;
    const char* rank;
    const char* suit;
    const char* image;
};

TEST_F(rulesTest, DeckCardsFollowTheirIndex) {
    // An index is suit * 13 + rank, with the suits in the order Clubs, Hearts, Spades, Diamonds.
    // Index 34 is 2 * 13 + 8, so it is a Spade with value 8 + 1 = 9, the Ten. The image name joins
    // the suit number from 1 and the value plus one, here 3 and 10, giving c310.png.
    const DeckCase cases[] = {
        {0, 1, "Deuce", "Clubs", "c12.png"},      {12, 13, "Ace", "Clubs", "c114.png"},
        {13, 1, "Deuce", "Hearts", "c22.png"},    {34, 9, "Ten", "Spades", "c310.png"},
        {48, 10, "Jack", "Diamonds", "c411.png"}, {51, 13, "Ace", "Diamonds", "c414.png"},
    };
    // Stops the test on a wrong size, because the loop below indexes up to 51.
    ASSERT_EQ(rules.deck.size(), 52u);
    for (const DeckCase& c : cases) {
        SCOPED_TRACE(c.index);
        const card& k = *rules.deck[c.index];
        EXPECT_EQ(k.value, c.value);
        EXPECT_EQ(k.rankName->str(), c.rank);
        EXPECT_EQ(k.suitName->str(), c.suit);
        EXPECT_EQ(k.image->str(), c.image);
    }
    // A set drops duplicates, so 52 names left over means no two cards share an image.
    std::set<std::string> faces;
    for (const auto& k : rules.deck) faces.insert(k->image->str());
    EXPECT_EQ(faces.size(), 52u);
}

TEST_F(rulesTest, CardBackNameUsesTheChosenBackPlusOne) {
    EXPECT_EQ(rules.cardBackImage, "cardback1.png");
    rules.initDeck(8);
    EXPECT_EQ(rules.cardBackImage, "cardback9.png");
    // The deck was already full before this call, so a size of 52 shows that initDeck replaces the
    // cards and does not append to them.
    EXPECT_EQ(rules.deck.size(), 52u);
}

TEST_F(rulesTest, HandSlotsStartEmpty) {
    ASSERT_EQ(rules.hand.size(), 5u);
    for (const auto& slot : rules.hand) {
        // An empty slot needs -1 because 0 is a real index, the Deuce of Clubs.
        EXPECT_EQ(slot->deckIndex, -1);
        EXPECT_FALSE(slot->held);
        EXPECT_FALSE(slot->shown);
        EXPECT_FALSE(slot->button);
    }
}

TEST(handNames, NamesOnlyTheTenRanks) {
    // Status 0, the values just past 10 and a negative value all give an empty name.
    const std::pair<Status, const char*> cases[] = {
        {0, ""},
        {1, "High Card"},
        {2, "PAIR"},
        {3, "Two PAIR"},
        {4, "3 of A Kind"},
        {5, "Straight"},
        {6, "Flush"},
        {7, "Full House"},
        {8, "4 of A Kind"},
        {9, "Straight Flush"},
        {10, "Royal Flush"},
        {11, ""},
        {12, ""},
        {-1, ""},
    };
    for (const auto& [status, name] : cases)
        EXPECT_EQ(pokerRules::getHandString(status), name) << status;
}

// Keeps the cards in the order of the text, which lets a test hand over an unsorted hand or state
// the exact order it expects.
CardHand handOf(const pokerRules& rules, const std::string& cards) {
    CardHand h;
    for (int i : deckIndexesOf(cards)) h.push_back(rules.deck[i]);
    return h;
}

std::string textOf(const CardHand& h) {
    std::string out;
    // Rank and suit both go into the text, so two cards of equal value stay distinguishable and a
    // swap between them shows up.
    for (const auto& c : h) out += c->rankName->str() + " " + c->suitName->str() + ",";
    return out;
}

TEST_F(rulesTest, SortHandsOrdersByValueKeepingEqualValuesInOrder) {
    HandList hands{handOf(rules, "Kh 3c Kc 3d 2s"), handOf(rules, "Ac 2c 3c 4c 5c")};
    cardOperations::sortHands(hands, 1);
    // Kh was dealt before Kc and 3c before 3d, and both pairs keep that order, so the sort has to
    // be stable.
    EXPECT_EQ(textOf(hands[0]), textOf(handOf(rules, "2s 3c 3d Kh Kc")));
    // Only the first count hands are sorted.
    EXPECT_EQ(textOf(hands[1]), textOf(handOf(rules, "Ac 2c 3c 4c 5c")));

    cardOperations::sortHands(hands, 5);  // a count past the end sorts what is there
    // The Ace has the highest value, so a wheel sorts to 2 3 4 5 A with the Ace last.
    EXPECT_EQ(textOf(hands[1]), textOf(handOf(rules, "2c 3c 4c 5c Ac")));
}

using Test = bool (*)(const HandList&, int);

struct TestCase {
    const char* name;
    Test test;
    const char* cards;
    bool holds;
    int tempValue;  // value of tempcard after a success; 0 to skip
};

TEST_F(rulesTest, HandTestsOnSortedHands) {
    // For sets, tempcard has the value of the matched cards, wherever they sit after sorting:
    // Sevens give 6 at the low end, middle or high end. A full house reports its three, and two
    // pair the higher pair, so Fours and Nines give 8. The ace-low straight gives 4, the Five,
    // although the Ace sorts last.
    const TestCase cases[] = {
        {"straight ten high", cardOperations::determineStraight, "6c 7h 8s 9d Tc", true, 9},
        {"straight ace high", cardOperations::determineStraight, "Tc Jh Qs Kd Ac", true, 13},
        {"straight ace low", cardOperations::determineStraight, "Ac 2h 3s 4d 5c", true, 4},
        {"no wrap-around", cardOperations::determineStraight, "Jc Qh Ks Ad 2c", false, 0},
        {"no straight with a gap", cardOperations::determineStraight, "2c 3h 4s 5d 7c", false, 0},
        {"no ace-low with a pair", cardOperations::determineStraight, "Ac 2h 2s 4d 5c", false, 0},
        {"flush", cardOperations::determineFlush, "2d 7d 9d Jd Kd", true, 0},
        {"four suited is no flush", cardOperations::determineFlush, "2d 7d 9d Jd Kc", false, 0},
        {"four low", cardOperations::determineFourOfAKind, "4c 4h 4s 4d Kc", true, 3},
        {"four high", cardOperations::determineFourOfAKind, "3c Kh Ks Kd Kc", true, 12},
        {"three is no four", cardOperations::determineFourOfAKind, "3c 3h Ks Kd Kc", false, 0},
        {"full house three low", cardOperations::determineFullHouse, "3c 3h 3s 9d 9c", true, 2},
        {"full house three high", cardOperations::determineFullHouse, "3c 3h 9s 9d 9c", true, 8},
        {"two pair is no full house", cardOperations::determineFullHouse, "3c 3h 8s 9d 9c", false,
         0},
        {"three low", cardOperations::determineThreeOfAKind, "7c 7h 7s 9d Kc", true, 6},
        {"three middle", cardOperations::determineThreeOfAKind, "2c 7h 7s 7d Kc", true, 6},
        {"three high", cardOperations::determineThreeOfAKind, "2c 3h 7s 7d 7c", true, 6},
        {"pair is no three", cardOperations::determineThreeOfAKind, "2c 3h 7s 7d Kc", false, 0},
        {"two pair low", cardOperations::determineTwoPair, "4c 4h 9s 9d Ac", true, 8},
        {"two pair apart", cardOperations::determineTwoPair, "4c 4h 8s 9d 9c", true, 8},
        {"two pair high", cardOperations::determineTwoPair, "2c 4h 4s 9d 9c", true, 8},
        {"one pair is no two pair", cardOperations::determineTwoPair, "2c 4h 4s 8d 9c", false, 0},
    };
    for (const TestCase& c : cases) {
        SCOPED_TRACE(c.name);
        HandList hands{handOf(rules, c.cards)};
        cardOperations::sortHands(hands, 1);
        // tempcard is shared by all calls, so it is cleared here; otherwise a card left by the
        // previous case could satisfy the checks below.
        cardOperations::tempcard = nullptr;
        EXPECT_EQ(c.test(hands, 0), c.holds);
        if (c.tempValue != 0) {
            ASSERT_TRUE(cardOperations::tempcard);
            EXPECT_EQ(cardOperations::tempcard->value, c.tempValue);
        }
    }
}

TEST_F(rulesTest, StraightAndFlushCountTheirTally) {
    HandList hands{handOf(rules, "2c 3c 4c 9h Kc")};
    cardOperations::determineStraight(hands, 0);
    // 2, 3 and 4 follow each other and the Nine breaks the run, so the tally is 3.
    EXPECT_EQ(cardOperations::cardtally, 3);
    cardOperations::determineFlush(hands, 0);
    EXPECT_EQ(cardOperations::cardtally, 3);  // stops at the Nine of Hearts
}

TEST_F(rulesTest, HandTestsRejectMissingOrShortHands) {
    HandList none;
    // These are the Deuce to Five of Clubs, all of one suit, so it is the missing fifth card that
    // makes the flush test fail.
    HandList shortHand{CardHand{rules.deck[0], rules.deck[1], rules.deck[2], rules.deck[3]}};
    HandList flush{handOf(rules, "2d 7d 9d Jd Kd")};
    EXPECT_FALSE(cardOperations::determineFlush(none, 0));
    EXPECT_FALSE(cardOperations::determineFlush(shortHand, 0));
    // The list holds one hand, so 1 is just past its end and -1 lies before its start.
    EXPECT_FALSE(cardOperations::determineFlush(flush, 1));
    EXPECT_FALSE(cardOperations::determineFlush(flush, -1));
    cardOperations::sortHands(shortHand, 1);  // left alone, no crash
    // The same list passes with index 0, which shows that the two rejections above came from the
    // index and not from the cards.
    EXPECT_TRUE(cardOperations::determineFlush(flush, 0));
}

}  // namespace
