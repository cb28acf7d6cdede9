// Ranking and paying the dealt hand, the posted achievement codes and "Super Six".
#include "tableTestSupport.h"

namespace {

// Deals hands from text and checks what determineWin returns and what it leaves behind in the
// rules object: hand name, status, multiplier, labels and side game win. An achievementLog
// collects the codes posted while it is in scope. The fixture is reused from case to case, so the
// loops clear the label lists before each hand, and a fresh log is made where codes are compared.
// The side game cases check that the main result and the side win are worked out independently.
struct WinCase {
    const char* cards;
    int gameType;
    const char* name;
    bool pays;
    int multiplier;    // checked when the hand pays
    const char* code;  // posted with "achievement"; nullptr: nothing posted
};

TEST_F(rulesTest, DetermineWinRanksAndPaysByTheTable) {
    // Game type 1 pays any pair and type 2 pays from Jacks up. A pair of Tens is therefore a PAIR
    // paying 2 in type 1, but is named High Card and pays nothing in type 2. The code for a pair
    // also depends on the type: 4 in type 1 and 14 in type 2.
    const WinCase cases[] = {
        {"Ts Js Qs Ks As", 1, "Royal Flush", true, 250, "10"},
        {"Ad Kd Qd Jd Td", 2, "Royal Flush", true, 250, "10"},
        {"9h Th Jh Qh Kh", 1, "Straight Flush", true, 50, "9"},
        {"Ah 2h 3h 4h 5h", 1, "Straight Flush", true, 50, "9"},  // wheel: the Five decides
        {"Kc Kh Ks Kd 3c", 1, "4 of A Kind", true, 20, "5"},
        {"2c 2h 2s 2d Ac", 2, "4 of A Kind", true, 20, "5"},
        {"3c 3h 3s 9d 9c", 1, "Full House", true, 15, "12"},
        {"3c 3h 9s 9d 9c", 2, "Full House", true, 15, "12"},
        {"2c 5c 9c Jc Kc", 1, "Flush", true, 8, "7"},
        {"Ac 2d 3h 4s 5c", 1, "Straight", true, 7, "8"},
        {"5c Ac 3h 2d 4s", 2, "Straight", true, 7, "8"},  // dealt out of order
        {"Ts Jh Qs Ks As", 1, "Straight", true, 7, "8"},
        {"6c 7h 8s 9d Tc", 1, "Straight", true, 7, "8"},
        {"7c 7h 7s 2d Kc", 1, "3 of A Kind", true, 6, "6"},
        {"4c 4h 9s 9d Ac", 2, "Two PAIR", true, 5, "13"},
        {"Tc Th 2s 5d 8c", 1, "PAIR", true, 2, "4"},
        {"Tc Th 2s 5d 8c", 2, "High Card", false, 0, nullptr},
        {"Jc Jh 2s 5d 8c", 1, "PAIR", true, 2, "4"},
        {"Jc Jh 2s 5d 8c", 2, "PAIR", true, 2, "14"},
        {"2c 3h As 5d Ad", 2, "PAIR", true, 2, "14"},
        {"2c 2h 7s 9d Kc", 2, "High Card", false, 0, nullptr},
        {"Jc Qd Kh As 2c", 1, "High Card", false, 0, nullptr},  // no wrap-around
        {"Qc Kd Ah 2s 3c", 1, "High Card", false, 0, nullptr},
        {"2c 4d 6h 8s Tc", 1, "High Card", false, 0, nullptr},
    };
    for (const WinCase& c : cases) {
        SCOPED_TRACE(std::string(c.cards) + " game type " + std::to_string(c.gameType));
        rules.deal(c.cards);
        // Labels pile up across hands, so without this the comparison with a single name would
        // fail from the second case on.
        rules.handNameLabels.clear();
        achievementLog posted;

        EXPECT_EQ(rules.determineWin({c.gameType}), c.pays);
        EXPECT_EQ(rules.handName, c.name);
        // One label is expected for a losing hand too, with the text High Card.
        EXPECT_EQ(rules.handNameLabels, std::vector<std::string>{c.name});
        EXPECT_EQ(rules.status, c.pays ? handStatus::Paid : handStatus::NotPaid);
        if (c.pays) {
            EXPECT_EQ(rules.multiplier, c.multiplier);
        }
        // Comparing the whole list also catches a second post for the same hand, not just a wrong
        // code.
        EXPECT_EQ(posted.codes,
                  c.code ? std::vector<std::string>{c.code} : std::vector<std::string>{});
    }
}

TEST_F(rulesTest, DetermineWinLeavesTheSlotsAsDealt) {
    // The wheel is dealt out of order because ranking needs ascending values; the slots must still
    // show the cards where the player got them.
    rules.deal("5c Ac 3h 2d 4s");
    rules.determineWin();
    EXPECT_EQ(rules.indexes(), deckIndexesOf("5c Ac 3h 2d 4s"));
}

TEST_F(rulesTest, DetermineWinBeforeAnyDealPaysNothingAndPostsNothing) {
    achievementLog posted;
    // With the slots still empty there is no hand to rank, so not even a High Card label is added.
    EXPECT_FALSE(rules.determineWin());
    EXPECT_TRUE(posted.codes.empty());
    EXPECT_TRUE(rules.handNameLabels.empty());
}

struct SideCase {
    const char* cards;
    bool sidegame;
    int selected;
    int bet;
    int win;
    bool mainPays;
};

TEST_F(rulesTest, SuperSixPaysBetPerSix) {
    // The win is the bet times the number of Sixes: three Sixes at a bet of 40 give 120, and four
    // at 100 give 400. It needs the side game switched on and choice 0 selected; otherwise it is 0
    // even with three Sixes in the hand.
    const SideCase cases[] = {
        {"6c 6h 6s 2d Kc", true, 0, 40, 120, true},
        {"6c 2h 9s Jd Kc", true, 0, 40, 40, false},  // the side game pays on a losing hand
        {"6c 6h 6s 6d Kc", true, 0, 100, 400, true},
        {"2c 4h 9s Jd Kc", true, 0, 40, 0, false},
        {"6c 6h 6s 2d Kc", true, 1, 40, 0, true},   // "Double" chosen
        {"6c 6h 6s 2d Kc", false, 0, 40, 0, true},  // side game off
    };
    for (const SideCase& c : cases) {
        SCOPED_TRACE(c.cards);
        rules.sideGameLabels.clear();
        // The odd starting value proves that determineWin writes the 0 itself when the side game
        // does not win.
        rules.sideGameWin = 999;  // from an earlier hand
        rules.deal(c.cards);

        EXPECT_EQ(rules.determineWin({kAnyPairGame, c.bet, c.sidegame, c.selected}), c.mainPays);
        EXPECT_EQ(rules.sideGameWin, c.win);
        if (c.win > 0) {
            const std::string text = "Side game Win +" + std::to_string(c.win);
            EXPECT_EQ(rules.sideGameText, text);
            EXPECT_EQ(rules.sideGameLabels, std::vector<std::string>{text});
        } else {
            // A side game without a win adds no label, not one showing +0.
            EXPECT_TRUE(rules.sideGameLabels.empty());
        }
    }
}

}  // namespace
