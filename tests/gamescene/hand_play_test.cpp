// Hand play through the table's buttons: betting, the deal and its fees, the reveal, holding,
// the draw, the payout, the double bet and the buttons' states in each phase.
#include "TableFixture.h"
#include "engine/Label.h"

using HS = gameScene::HandState;

namespace {

// Filled by position in the tests, so the field order is part of how calls read: {true, true,
// true, true, false} is the table before a deal, {false, false, false, true, true} the holding
// phase. A field moved here changes the meaning of those lists without a compile error.
struct ButtonStates {
    bool cashOut, bet, betMax, deal, holds;
};

// Folds the hold buttons into one flag with a logical and: holds is true when every one of them is
// enabled, and one disabled button is enough to make it false.
ButtonStates buttonsOf(const gameScene& t) {
    bool holds = true;
    for (auto& b : t.holdButtons) holds = holds && b->isEnabled();
    return {t.cashOutButton->isEnabled(), t.betButton->isEnabled(), t.betMaxButton->isEnabled(),
            t.dealButton->isEnabled(), holds};
}

// Uses EXPECT rather than ASSERT, so one call reports each button that differs instead of stopping
// at the first.
void expectButtons(const gameScene& t, ButtonStates want) {
    const ButtonStates got = buttonsOf(t);
    EXPECT_EQ(got.cashOut, want.cashOut);
    EXPECT_EQ(got.bet, want.bet);
    EXPECT_EQ(got.betMax, want.betMax);
    EXPECT_EQ(got.deal, want.deal);
    EXPECT_EQ(got.holds, want.holds);
}

}  // namespace

// Follows one hand through its phases: 500 credits less the bet of 20 leave 480, the two held aces
// are joined by a third, and 6 x 20 = 120 brings the credits to 600. The states, buttons and
// pictures are checked between the steps, so the waits must match the reveal timer exactly.
TEST_F(TableTest, AWholeHandThroughTheButtonsCountsTheCreditsUp) {
    data().score = 500;
    data().bet = 20;
    data().sidegame = false;
    gameScene& t = open(true);
    EXPECT_EQ(t.state(), HS::Ready);
    expectButtons(t, {true, true, true, true, false});

    // Queued before the tap because the deal takes its cards from what has been fed. The order is
    // slot order: the aces land in slots 1 and 2, which are held below.
    feed("Ah Ad 7c 9s 2h");
    tap(t.dealButton.get());
    EXPECT_EQ(t.state(), HS::Dealing);
    EXPECT_EQ(t.phase(), 1);
    EXPECT_EQ(t.creditsLabel->getString(), "480");
    expectButtons(t, {false, false, false, false, false});
    // One card face every 0.25 s, slot by slot.
    for (int shown = 1; shown <= 5; ++shown) {
        // After n waits the first n slots must show and the rest must not, which catches a card
        // turned too early as well as one turned too late.
        seconds(0.25);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(t.hand[i]->shown, i < shown) << "after " << shown;
    }
    EXPECT_EQ(t.cardButtons[0]->normalImage(), "c214.png");
    EXPECT_EQ(t.cardButtons[0]->disabledImage(), "c214.png");
    EXPECT_EQ(t.state(), HS::Dealing);  // the timer ends on the tick after the last card
    seconds(0.25);
    EXPECT_EQ(t.state(), HS::Holding);
    expectButtons(t, {false, false, false, true, true});
    for (auto& b : t.holdButtons) EXPECT_TRUE(b->isVisible());

    // Slots count from 1 here, while hand, cardButtons and holdButtons are indexed from 0. With
    // two cards held, three are fed for the draw, and they fill slots 3 to 5 in order.
    hold({1, 2});
    feed("Ac Kd 4s");
    tap(t.dealButton.get());
    EXPECT_EQ(t.state(), HS::Drawing);
    EXPECT_EQ(t.phase(), 0);
    EXPECT_EQ(t.gamesLabel->getString(), "1");
    expectButtons(t, {false, false, false, false, false});
    // A held card keeps its face through the draw; a replaced one goes back to the card back until
    // its own reveal.
    EXPECT_EQ(t.cardButtons[0]->normalImage(), "c214.png");
    EXPECT_EQ(t.cardButtons[2]->normalImage(), "cardback1.png");
    seconds(0.75);  // the three new cards
    EXPECT_EQ(t.cardButtons[2]->normalImage(), "c114.png");
    EXPECT_EQ(t.state(), HS::Drawing);

    // The tick after the last reveal ends the hand: three aces pay 6 × 20.
    std::vector<std::string> shown;
    // The first reading already holds one step of the count. The win of 120 is spread over ten
    // steps of 12, one a frame: 480 + 12 = 492 up to 600. The eleventh reading repeats 600 to show
    // that the count stops there.
    frames(15);
    shown.push_back(t.creditsLabel->getString());
    for (int i = 0; i < 10; ++i) {
        frames(1);
        shown.push_back(t.creditsLabel->getString());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"492", "504", "516", "528", "540", "552", "564",
                                               "576", "588", "600", "600"}));
    EXPECT_EQ(t.state(), HS::Ready);
    EXPECT_DOUBLE_EQ(data().score, 600);
    EXPECT_EQ(t.winPaidLabel->getString(), "120");
    EXPECT_EQ(t.statusLabel->getString(), "You Win");
    EXPECT_EQ(t.handNameLabel->getString(), "3 of A Kind");
    EXPECT_TRUE(t.statusLabel->isVisible());
    EXPECT_TRUE(t.handNameLabel->isVisible());
    EXPECT_FALSE(t.sideGameLabel->isVisible());
    expectButtons(t, {true, true, true, true, false});
    for (auto& b : t.holdButtons) EXPECT_FALSE(b->isVisible());
    // The list is compared whole: two hold taps and the win, so a sound added to the deal, the
    // reveal or the draw would fail here.
    EXPECT_EQ(effectsPlayed(),
              (std::vector<std::string>{"sfx/hold.wav", "sfx/hold.wav", "sfx/coinso2.wav"}));

    // Persisted at the end of the hand.
    restart();
    // Read after the restart, so these values come from what the hand saved and not from memory.
    EXPECT_DOUBLE_EQ(data().score, 600);
    EXPECT_DOUBLE_EQ(data().games, 1);
}

// A bet below 100 goes up by 20 and a bet of 100 or more returns to 20. The limit is tested before
// the step is added, so 81 still becomes 101, and the next tap gives 20. After that the odd start
// of 1 is gone from the cycle.
TEST_F(TableTest, BetCyclesByTwentyAndBetMaxSetsAHundred) {
    struct Case {
        int start;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {1, {"21", "41", "61", "81", "101", "20"}},
        {20, {"40", "60", "80", "100", "20", "40"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        data().bet = c.start;
        gameScene& t = open(true);
        std::vector<std::string> got;
        for (std::size_t i = 0; i < c.shown.size(); ++i) {
            tap(t.betButton.get());
            got.push_back(t.betLabel->getString());
        }
        EXPECT_EQ(got, c.shown);
        // The six taps leave the bet at 20 or 40, so reaching 100 here is a real change.
        tap(t.betMaxButton.get());
        EXPECT_EQ(data().bet, 100);
        EXPECT_EQ(t.betLabel->getString(), "100");
        // One effect for each bet tap and one for bet max. The count is exact, which is why the
        // audio is ended along with the scene before the next case.
        EXPECT_EQ(recorder().effects.size(), c.shown.size() + 1);
        EXPECT_EQ(recorder().effects.back().file, "sfx/menu_option.wav");
        eng::Director::shared().reset();
        eng::endAudio();
    }
}

TEST_F(TableTest, OpeningTheTableBringsABetAboveAHundredBackToTwenty) {
    // Both sides of the limit: 101 is brought back to 20, while 100 stays, and so does 1, although
    // it is no multiple of 20.
    for (int stored : {101, 100, 1}) {
        SCOPED_TRACE(stored);
        data().bet = stored;
        open(true);
        const int want = stored > 100 ? 20 : stored;
        EXPECT_EQ(data().bet, want);
        EXPECT_EQ(table->betLabel->getString(), std::to_string(want));
        eng::Director::shared().reset();
    }
}

// Choice 0 is Super Six and 1 is Double. Super Six takes one side game and a quarter of the bet:
// 500 - 100 - 25 = 375, and at 21 the quarter of 5.25 counts as 5, giving 474. With an empty
// inventory the hand is still dealt for the bet alone, and the purchase dialog opens once.
TEST_F(TableTest, TheDealChargesTheBetAndTheSideGameByItsChoice) {
    struct Case {
        const char* what;
        bool sidegame;
        int selected, inventory, bet;
        double scoreAfter;
        int inventoryAfter;
        int purchaseOffers;
    };
    const Case cases[] = {
        {"Super Six at 100", true, 0, 3, 100, 375, 2, 0},
        {"Super Six at 21 rounds the fee down", true, 0, 3, 21, 474, 2, 0},
        {"Super Six with no side games left", true, 0, 0, 100, 400, 0, 1},
        {"Double takes nothing at the deal", true, 1, 3, 100, 400, 3, 0},
        {"Double with none left offers them", true, 1, 0, 100, 400, 0, 1},
        {"side game off", false, 0, 3, 100, 400, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        data().score = 500;
        data().sidegame = c.sidegame;
        data().selectedsidegames = c.selected;
        data().nosidegames = c.inventory;
        data().bet = c.bet;
        gameScene& t = open(true);
        feed("Ah Ad 7c 9s 2h");
        tap(t.dealButton.get());
        EXPECT_DOUBLE_EQ(data().score, c.scoreAfter);
        EXPECT_EQ(t.creditsLabel->getString(), eng::format("%.0f", c.scoreAfter));
        EXPECT_EQ(data().nosidegames, c.inventoryAfter);
        EXPECT_EQ(dialogsOver(t, "sideGameLayer"), c.purchaseOffers);
        eng::Director::shared().reset();
    }
}

// Restarts in the middle of the hand, before anything is paid, so both the charge of 100 + 25 and
// the used side game must have been stored by the deal itself.
TEST_F(TableTest, TheSuperSixFeeIsSavedAtTheDeal) {
    data().bet = 100;
    data().nosidegames = 3;
    gameScene& t = open(true);
    feed("Ah Ad 7c 9s 2h");
    tap(t.dealButton.get());
    restart();
    EXPECT_DOUBLE_EQ(data().score, 375);
    EXPECT_EQ(data().nosidegames, 2);
}

// The deal is not refused when the bet is more than the credits: 30 - 100 = -70, and the label
// shows the minus sign.
TEST_F(TableTest, CreditsMayGoNegative) {
    data().score = 30;
    data().bet = 100;
    data().sidegame = false;
    gameScene& t = open(true);
    keptHand(kLosingA);
    EXPECT_DOUBLE_EQ(data().score, -70);
    EXPECT_EQ(t.creditsLabel->getString(), "-70");
    EXPECT_EQ(t.statusLabel->getString(), "Try Again");
    EXPECT_EQ(t.winPaidLabel->getString(), "0");
}

// Doubling charges the bet a second time, uses one side game and pays on the doubled bet. For 40:
// 500 - 40 - 40 = 420, then a flush pays 8 x 80 = 640. For 101 the deal takes 101, but doubling
// counts the bet as 100: 399 - 100 = 299, the bet becomes 200 and the flush pays 1600. Afterwards
// the bet is half the doubled one, so 101 ends as 100.
TEST_F(TableTest, DoubleBetCostsTheBetAndASideGameAndPaysDouble) {
    struct Case {
        int bet;
        double afterDouble;
        int doubled;
        int betAfterHand;
    };
    // 101 is reachable from the first-run bet of 1 by the bet button.
    for (const Case c : {Case{40, 420, 80, 40}, Case{101, 299, 200, 100}}) {
        SCOPED_TRACE(c.bet);
        data().score = 500;
        // A stored 101 would be brought back to 20 when the table opens, so the case starts from
        // 81 and lets the bet button make the last step.
        data().bet = c.bet == 101 ? 81 : c.bet;
        data().sidegame = true;
        data().selectedsidegames = 1;
        data().nosidegames = 3;
        gameScene& t = open(true);
        if (c.bet == 101) tap(t.betButton.get());
        ASSERT_EQ(data().bet, c.bet);

        deal("2h 7h 9h Jh 4h");  // a flush
        // The bet max button serves for the double bet too while cards are held. Its tag tells
        // which role it has, and the pictures change with it.
        EXPECT_EQ(t.betMaxButton->getTag(), gameScene::kDoubleBetOffered);
        EXPECT_EQ(t.betMaxButton->normalImage(), "doublebet.png");
        EXPECT_EQ(t.betMaxButton->pressedImage(), "doublebetpressed.png");
        EXPECT_EQ(t.betMaxButton->disabledImage(), "doublebetdisabled.png");
        expectButtons(t, {false, false, true, true, true});

        tap(t.betMaxButton.get());
        EXPECT_EQ(data().nosidegames, 2);
        EXPECT_EQ(data().bet, c.doubled);
        EXPECT_DOUBLE_EQ(data().score, c.afterDouble);
        EXPECT_EQ(t.creditsLabel->getString(), eng::format("%.0f", c.afterDouble));
        EXPECT_EQ(t.betLabel->getString(), std::to_string(c.doubled));
        EXPECT_EQ(t.betMaxButton->getTag(), gameScene::kDoubleBetTaken);
        EXPECT_FALSE(t.betMaxButton->isEnabled());

        hold({1, 2, 3, 4, 5});
        draw();
        EXPECT_DOUBLE_EQ(data().score, c.afterDouble + c.doubled * 8);
        EXPECT_EQ(t.winPaidLabel->getString(), std::to_string(c.doubled * 8));
        EXPECT_EQ(data().bet, c.betAfterHand);
        EXPECT_EQ(t.betLabel->getString(), std::to_string(c.betAfterHand));
        EXPECT_EQ(t.betMaxButton->getTag(), gameScene::kBetMaxTag);
        EXPECT_EQ(t.betMaxButton->normalImage(), "betmax.png");
        EXPECT_EQ(t.betMaxButton->disabledImage(), "betmaxdisabled.png");
        EXPECT_TRUE(t.betMaxButton->isEnabled());
        // The bet on disk must be the restored one, or the next run would start with the doubled
        // stake.
        restart();
        EXPECT_EQ(data().bet, c.betAfterHand);
        eng::Director::shared().reset();
    }
}

// Played in landscape, so the button's return to bet max is also checked against that layout's own
// picture.
TEST_F(TableTest, AnOfferedDoubleBetNotTakenLeavesTheBetAlone) {
    data().bet = 40;
    data().selectedsidegames = 1;
    data().nosidegames = 3;
    gameScene& t = open(false);
    keptHand(kLosingA);
    EXPECT_EQ(data().bet, 40);
    EXPECT_EQ(data().nosidegames, 3);
    EXPECT_EQ(t.betMaxButton->getTag(), gameScene::kBetMaxTag);
    EXPECT_EQ(t.betMaxButton->normalImage(), "landscape/bbetmax3.png");
}

TEST_F(TableTest, NoDoubleBetIsOfferedWithoutSideGames) {
    data().selectedsidegames = 1;
    data().nosidegames = 0;
    gameScene& t = open(true);
    deal(kLosingA);
    EXPECT_EQ(t.betMaxButton->getTag(), gameScene::kBetMaxTag);
    EXPECT_FALSE(t.betMaxButton->isEnabled());
}

// With no card to replace there is nothing to reveal: the tap on deal settles the hand itself,
// without a frame passing, and no flipCard timer is left running. The double bet is taken first to
// show that this short path restores the bet from 80 to 40 as well.
TEST_F(TableTest, HoldingAllFiveEndsTheHandAtOnce) {
    data().bet = 40;
    data().selectedsidegames = 1;
    data().nosidegames = 3;
    gameScene& t = open(true);
    deal(kLosingA);
    tap(t.betMaxButton.get());
    hold({1, 2, 3, 4, 5});
    tap(t.dealButton.get());
    EXPECT_EQ(t.state(), HS::Ready);
    EXPECT_DOUBLE_EQ(data().games, 1);
    EXPECT_EQ(t.gamesLabel->getString(), "1");
    EXPECT_EQ(data().bet, 40);
    EXPECT_EQ(t.betMaxButton->getTag(), gameScene::kBetMaxTag);
    EXPECT_EQ(t.betMaxButton->normalImage(), "betmax.png");
    EXPECT_EQ(t.statusLabel->getString(), "Try Again");
    EXPECT_FALSE(t.isScheduled("flipCard"));
}

TEST_F(TableTest, TapsOutsideDealingAndHoldingChangeNothing) {
    for (bool portrait : {true, false}) {
        SCOPED_TRACE(portrait ? "portrait" : "landscape");
        gameScene& t = open(portrait);
        auto anyHeld = [&t] {
            for (auto& s : t.hand)
                if (s->held) return true;
            return false;
        };
        // Ready: card taps and hold-button taps (even called directly) do nothing.
        tap(t.cardButtons[0].get());
        tap(t.holdButtons[1].get());
        // Called directly, past the button's own enabled check, so the callbacks have to test the
        // hand's state themselves.
        t.lockCallback(t.holdButtons[2].get());
        t.cardTapCallback(t.cardButtons[3].get());
        EXPECT_FALSE(anyHeld());
        EXPECT_TRUE(effectsPlayed().empty());

        // Dealing: a card may be held while its back still shows; hold buttons are inert.
        feed(kLosingA);
        tap(t.dealButton.get());
        tap(t.cardButtons[4].get());
        EXPECT_TRUE(t.hand[4]->held);
        EXPECT_FALSE(t.hand[4]->shown);
        tap(t.holdButtons[0].get());
        EXPECT_FALSE(t.hand[0]->held);
        // Five reveals and the closing tick, 6 x 0.25 s, bring the hand to the holding phase.
        seconds(1.5);
        EXPECT_TRUE(t.hand[4]->held);  // the reveal resets the hold pictures, not the flags

        // Drawing: taps are ignored again.
        feed("3c 8d Th Qs");
        tap(t.dealButton.get());
        ASSERT_EQ(t.state(), HS::Drawing);
        tap(t.cardButtons[0].get());
        t.lockCallback(t.holdButtons[1].get());
        EXPECT_FALSE(t.hand[0]->held);
        EXPECT_FALSE(t.hand[1]->held);
        eng::Director::shared().reset();
        eng::endAudio();
    }
}

TEST_F(TableTest, ButtonsAreInertWhileADialogStandsOverTheTable) {
    gameScene& t = open(true);
    auto dialog = eng::make<GraphicsBase>();
    dialog->initBase(400, 300);
    t.openDialog(dialog.get());
    tap(t.dealButton.get());
    tap(t.betButton.get());
    // Skips the touch handling, so an open dialog must block the action itself and not merely
    // cover the button.
    t.dealButton->activate();
    EXPECT_EQ(t.state(), HS::Ready);
    EXPECT_EQ(data().bet, 1);

    // The table is released when the closing starts, while the dialog stays attached until its
    // zoom has ended.
    t.removeDialogZoomed(dialog.get());
    tap(t.betButton.get());  // at once, before the dialog has zoomed away
    EXPECT_EQ(data().bet, 21);
    seconds(0.5);
    EXPECT_EQ(dialog->getParent(), nullptr);
    feed(kLosingA);
    tap(t.dealButton.get());
    EXPECT_EQ(t.state(), HS::Dealing);
}

// Each six pays the bet once, apart from the main hand. Three sixes give 6 x 40 = 240 for the hand
// and 3 x 40 = 120 beside it, shown together as 360. A single six pays 40 although the main hand
// loses, which has a status text of its own.
TEST_F(TableTest, SuperSixPaysEachSixBesideTheMainHand) {
    struct Case {
        const char* cards;
        double score;
        const char* status;
        const char* paid;
        bool sideLabel;
    };
    // bet 40, fee 10: 450 after the deal.
    const Case cases[] = {
        {"6c 6d 6h 2s 9c", 450 + 240 + 120, "You Win", "360", true},
        {"6c 2d 9h Js 4c", 450 + 40, "Side Game Win", "40", true},
        {kLosingB, 450, "Try Again", "0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cards);
        data().score = 500;
        data().bet = 40;
        data().nosidegames = 5;
        gameScene& t = open(true);
        keptHand(c.cards);
        EXPECT_DOUBLE_EQ(data().score, c.score);
        EXPECT_EQ(t.statusLabel->getString(), c.status);
        EXPECT_EQ(t.winPaidLabel->getString(), c.paid);
        EXPECT_EQ(t.sideGameLabel->isVisible(), c.sideLabel);
        if (c.sideLabel) {
            EXPECT_EQ(t.sideGameLabel->getString(),
                      eng::format("Side game Win +%d", c.score == 490 ? 40 : 120));
        }
        // The score is final at once, but the label counts up over ten frames, so it is compared
        // after the count has run out.
        frames(12);
        EXPECT_EQ(t.creditsLabel->getString(), eng::format("%.0f", c.score));
        eng::Director::shared().reset();
    }
}

// The first hand ends at 480 + 120 = 600 and the second deal takes 20. A count still running from
// the first win would go on writing its own values over the label, so the deal has to stop it.
TEST_F(TableTest, TheNextDealHidesTheResultsAndAStaleCountStops) {
    data().score = 500;
    data().bet = 20;
    data().sidegame = false;
    gameScene& t = open(true);
    deal("6c 6d 6h 2s 9c");
    hold({1, 2, 3, 4, 5});
    tap(t.dealButton.get());  // the hand ends at once and its win starts counting
    ASSERT_TRUE(t.statusLabel->isVisible());
    frames(3);  // deal again before the count has finished
    feed("Ah Kd 7c 4h 9s");
    tap(t.dealButton.get());
    EXPECT_FALSE(t.statusLabel->isVisible());
    EXPECT_FALSE(t.handNameLabel->isVisible());
    EXPECT_EQ(t.winPaidLabel->getString(), "0");
    // Longer than the ten frames of a count, so a leftover one would have shown itself by now.
    frames(20);
    EXPECT_EQ(t.creditsLabel->getString(), "580");  // 480 + 120, less the new bet
}

TEST_F(TableTest, SoundsOfTheWinFollowTheMultiplier) {
    struct Case {
        const char* cards;
        const char* sound;
    };
    for (const Case c : {Case{"Tc Td 4h 4s 9c", "sfx/bonus_hole.wav"},  // two pair, 5×
                         Case{"Tc Td 4h 4s 4c", "sfx/coinso2.wav"}}) {  // full house, 15×
        SCOPED_TRACE(c.cards);
        data().sidegame = false;
        open(true);
        keptHand(c.cards);
        ASSERT_FALSE(recorder().effects.empty());
        // Takes the last effect, since others may have been played earlier in the hand.
        EXPECT_EQ(recorder().effects.back().file, c.sound);
        eng::Director::shared().reset();
        eng::endAudio();
    }
}

TEST_F(TableTest, CashOutOnlyShowsAFloatingMessage) {
    gameScene& t = open(true);
    const std::size_t before = t.getChildrenCount();
    tap(t.cashOutButton.get());
    ASSERT_EQ(t.getChildrenCount(), before + 1);
    eng::Label* bubble = nullptr;
    for (const auto& child : t.getChildren())
        if (auto* label = dynamic_cast<eng::Label*>(child.get())) bubble = label;
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->getString(), "This feature is coming soon...");
    EXPECT_EQ(t.state(), HS::Ready);
    EXPECT_DOUBLE_EQ(data().score, 500);

    // It rises over the paytable band: a dark veil under the whole text, over the whole table,
    // keeps it readable.
    seconds(1);
    ASSERT_EQ(bubble->getChildrenCount(), 1u);
    eng::Node* backing = bubble->getChildren().at(0).get();
    EXPECT_STREQ(backing->typeName(), "LayerColor");
    EXPECT_LT(backing->getLocalZOrder(), 0) << "drawn before the text";
    const eng::Rect text = bubble->worldBoundingBox(), under = backing->worldBoundingBox();
    EXPECT_LE(under.minX(), text.minX());
    EXPECT_GE(under.maxX(), text.maxX());
    EXPECT_LE(under.minY(), text.minY());
    EXPECT_GE(under.maxY(), text.maxY());
    EXPECT_LE(under.minX(), 0);
    EXPECT_GE(under.maxX(), 800);
    EXPECT_LE(under.minY(), 0);
    EXPECT_GE(under.maxY(), 1280);
    // A second press replaces the message instead of piling a second one on it.
    tap(t.cashOutButton.get());
    EXPECT_EQ(t.getChildrenCount(), before + 1);
    seconds(3.1);
    EXPECT_EQ(t.getChildrenCount(), before);
}
