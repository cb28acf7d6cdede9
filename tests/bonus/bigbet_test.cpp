// Big Bet over the table: the bet ladder, the deal and its redraw rule, settling the third card
// with the jackpot, the eight games of a visit and leaving.
#include "BonusFixture.h"

// Drives the game through its buttons and reads the screen's fields and labels. The Deal button
// does a different job in each phase: in phase 0 it takes the stake and draws the cards, in phase
// 1 it shows the third card and settles, and in phase 2 it clears the table for the next game. The
// helpers follow that cycle: openGame once, then playGame and clear for each game.
class BigBetTest : public BonusTest {
  protected:
    MatakaScene& openGame(double credits) {
        // The credits are set before anything opens, because the game looks at them when it
        // starts: below 1000 it disables its buttons at once.
        data().score = credits;
        openTable(true);
        return push<MatakaScene>(MatakaScene::scene());
    }
    // One game: the two cards (and any redraws) and the third, then the reveal.
    void playGame(MatakaScene& g, const std::string& cards) {
        // The picks must be queued before the first tap, since that one press draws all three
        // cards. The second press only reveals the third card and pays, so playGame ends in phase
        // 2 and needs clear() before another game.
        feedCards(cards);
        tap(g.dealButton.get());
        seconds(0.3);
        tap(g.dealButton.get());
        seconds(0.3);
    }
    void clear(MatakaScene& g) { tap(g.dealButton.get()); }
    // Counts the direct children of the game's screen that show exactly this text. The instruction
    // line is one of them, so it counts as well when it carries the same words.
    int bubbles(const std::string& text) const {
        int n = 0;
        for (const auto& child : running()->getChildren().at(0)->getChildren())
            n += child->text() == text;
        return n;
    }
};

TEST_F(BigBetTest, TheScreenStartsReadyWithItsTexts) {
    MatakaScene& g = openGame(5000);
    EXPECT_EQ(g.gamesLeft, 8);
    EXPECT_EQ(g.phase, 0);
    EXPECT_EQ(g.stake, 1000);
    EXPECT_EQ(g.jackpotLabel->getString(), "Jackpot: 100000 [3 drawn cards are face card]");
    EXPECT_EQ(g.instructionLabel->getString(), "Tap Bet to increase bet");
    EXPECT_EQ(g.creditsLabel->getString(), "Credits: 5000");
    EXPECT_EQ(g.betLabel->getString(), "Bet: 1000");
    EXPECT_EQ(g.winLabel->getString(), "Win: 0");
    EXPECT_EQ(g.resultLabel->getColor(), (eng::Color3B{0, 255, 0}));
    for (auto* c : {g.firstCard.get(), g.secondCard.get(), g.thirdCard.get()})
        EXPECT_FALSE(c->isVisible());
    EXPECT_TRUE(g.deckCard->isVisible());
    EXPECT_EQ(g.deckCard->picture(), "cardback1.png");
    EXPECT_EQ(g.deck->count(), 52u);
    // A picture name is the suit digit followed by the value, with the ace as 14: c12 is the two
    // of clubs, c414 an ace. The two ends of the deck pin down its order.
    EXPECT_EQ(g.deck->get<card>(0)->image->str(), "c12.png");
    EXPECT_EQ(g.deck->get<card>(51)->image->str(), "c414.png");
}

TEST_F(BigBetTest, TheBetDoublesUpTo128000WhileTheCreditsCoverIt) {
    MatakaScene& g = openGame(1'000'000);
    std::vector<int> ladder;
    // Seven presses take 1000 to 128000, as 1000 * 2^7. The credits would cover 256000 as well, so
    // in the last two presses it is the upper limit that holds the stake.
    for (int press = 0; press < 9; ++press) {
        tap(g.betButton.get());
        ladder.push_back(g.stake);
    }
    EXPECT_EQ(ladder,
              (std::vector<int>{2000, 4000, 8000, 16000, 32000, 64000, 128000, 128000, 128000}));
    EXPECT_EQ(g.betLabel->getString(), "Bet: 128000");
    EXPECT_EQ(g.instructionLabel->getString(), "Deal Cards");
}

TEST_F(BigBetTest, BetNeverRaisesTheStakeAboveTheCreditsAndARefusalReplacesTheLastOne) {
    MatakaScene& g = openGame(3500);
    tap(g.betButton.get());
    EXPECT_EQ(g.stake, 2000);
    tap(g.betButton.get());
    EXPECT_EQ(g.stake, 2000) << "4000 is more than the credits cover";
    tap(g.betButton.get());
    EXPECT_EQ(bubbles("Credits are not sufficient"), 1) << "a new refusal replaces the last";
    // Long enough for the bubble to finish and remove itself.
    seconds(3.1);
    EXPECT_EQ(bubbles("Credits are not sufficient"), 0) << "the bubble floats away";
}

// A fresh player (500 credits) and one after a big loss: Bet and Deal can play no game, the
// screen says so once, and its close button leaves for the table.
TEST_F(BigBetTest, CreditsBelowTheLowestStakeSaySoOnceAndTheCloseButtonLeaves) {
    MatakaScene& g = openGame(500);
    EXPECT_EQ(g.instructionLabel->getString(), "Credits are not sufficient");
    EXPECT_FALSE(g.betButton->isEnabled());
    EXPECT_FALSE(g.dealButton->isEnabled());
    // Dimmed, so they do not look pressable.
    EXPECT_LT(g.betButton->getOpacity(), 255);
    EXPECT_LT(g.dealButton->getOpacity(), 255);
    EXPECT_TRUE(g.closeButton->isVisible());
    // Presses on the disabled buttons must change neither the phase, the games left nor the
    // credits, and must add no bubble to the instruction.
    for (int press = 0; press < 3; ++press) {
        tap(g.dealButton.get());
        tap(g.betButton.get());
    }
    EXPECT_EQ(g.phase, 0);
    EXPECT_EQ(g.gamesLeft, 8);
    EXPECT_DOUBLE_EQ(data().score, 500);
    EXPECT_EQ(bubbles("Credits are not sufficient"), 1) << "the instruction alone: no pile";
    tap(g.closeButton.get());
    // A scene change takes effect at the next step of the director, so one frame has to pass
    // before the running scene is checked.
    frames(1);
    EXPECT_EQ(running(), scene.get()) << "back at the table";
}

TEST_F(BigBetTest, AStakeTheCreditsNoLongerCoverComesDownToTheLargestStepTheyDo) {
    struct Case {
        double credits;
        int pressesToRaise;
        // The stake expected once the lost game is cleared; 0 means that the credits no longer
        // cover even the lowest one.
        int stakeAfterALoss;
    };
    // 20000 credits at 8000: a loss leaves 12000, which covers 8000; at 16000 a loss leaves
    // 4000, which covers 4000; 2500 at 2000 leaves 500: no stake is covered.
    for (const Case& c : {Case{20000, 3, 8000}, Case{20000, 4, 4000}, Case{2500, 1, 0}}) {
        SCOPED_TRACE(c.credits);
        MatakaScene& g = openGame(c.credits);
        for (int press = 0; press < c.pressesToRaise; ++press) tap(g.betButton.get());
        playGame(g, "5c 9d 5h");  // a loss
        clear(g);
        if (c.stakeAfterALoss > 0) {
            EXPECT_EQ(g.stake, c.stakeAfterALoss);
            EXPECT_EQ(g.betLabel->getString(), eng::format("Bet: %d", c.stakeAfterALoss));
            EXPECT_TRUE(g.dealButton->isEnabled());
        } else {
            EXPECT_EQ(g.instructionLabel->getString(), "Credits are not sufficient");
            EXPECT_FALSE(g.dealButton->isEnabled());
        }
        // The stake does not fall below 1000 even when the credits do, hence the floor: with 500
        // credits left the limit is 1000, not 500.
        EXPECT_LE(g.stake, std::max(data().score, 1000.0));
        // Drops the scenes of this case, so the next one opens its own table and game. The
        // reference g must not be used after this.
        eng::Director::shared().reset();
    }
}

TEST_F(BigBetTest, TheCloseButtonShowsOnlyBetweenGamesAndTheGameCountFollowsTheVisit) {
    MatakaScene& g = openGame(100000);
    EXPECT_EQ(g.gameLabel->getString(), "Game 1 of 8");
    feedCards("5c 9d 7h");
    tap(g.dealButton.get());
    EXPECT_FALSE(g.closeButton->isVisible()) << "a stake is on the table";
    EXPECT_EQ(g.gameLabel->getString(), "Game 1 of 8");
    tap(g.closeButton.get());
    frames(1);
    EXPECT_NE(running(), scene.get()) << "a hidden close button does nothing";
    tap(g.dealButton.get());
    EXPECT_FALSE(g.closeButton->isVisible());
    clear(g);
    EXPECT_TRUE(g.closeButton->isVisible());
    EXPECT_EQ(g.gameLabel->getString(), "Game 2 of 8");
    // Game 1 is already cleared, so these seven rounds are games 2 to 8.
    for (int game = 1; game < 8; ++game) {
        playGame(g, "5c 9d 7h");
        clear(g);
    }
    EXPECT_EQ(g.gameLabel->getString(), "All 8 games played");
    const double credits = data().score;
    tap(g.closeButton.get());
    frames(1);
    EXPECT_EQ(running(), scene.get());
    EXPECT_DOUBLE_EQ(data().score, credits) << "closing between games takes nothing";
}

// The texts and cards of the screen, each in a box of its own: the pulsing result at its full
// size stays clear of the third card and of the credits, the close button of the rules.
TEST_F(BigBetTest, TheResultTheCardsAndTheTextsDoNotOverlap) {
    MatakaScene& g = openGame(100000);
    playGame(g, "5c 9d 5h");
    // Gives the cards and the result time to settle, since the boxes are measured where things
    // come to rest.
    seconds(0.3);
    ASSERT_EQ(g.resultLabel->getString(), "Try again!");
    // The pulse has to stop first, or it would go on changing the scale set on the next line.
    g.resultLabel->stopAllActions();
    g.resultLabel->setScale(1.0f);  // the largest the pulse makes it
    const std::vector<std::pair<const char*, eng::Node*>> parts = {
        {"game", g.gameLabel.get()},       {"close", g.closeButton.get()},
        {"rules", g.rulesLabel.get()},     {"jackpot", g.jackpotLabel.get()},
        {"first", g.firstCard.get()},      {"second", g.secondCard.get()},
        {"third", g.thirdCard.get()},      {"deck", g.deckCard.get()},
        {"result", g.resultLabel.get()},   {"credits", g.creditsLabel.get()},
        {"bet", g.betLabel.get()},         {"win", g.winLabel.get()},
        {"bet button", g.betButton.get()}, {"deal button", g.dealButton.get()},
    };
    // The button is hidden while a result stands, but its place must be free of the other parts
    // all the same.
    g.closeButton->setVisible(true);
    for (std::size_t i = 0; i < parts.size(); ++i)
        for (std::size_t j = i + 1; j < parts.size(); ++j) {
            const eng::Rect a = parts[i].second->worldBoundingBox();
            const eng::Rect b = parts[j].second->worldBoundingBox();
            // Strict comparisons, so boxes that merely share an edge do not count as overlapping.
            const bool overlap = a.minX() < b.maxX() && b.minX() < a.maxX() &&
                                 a.minY() < b.maxY() && b.minY() < a.maxY();
            EXPECT_FALSE(overlap) << parts[i].first << " and " << parts[j].first;
        }
}

// A win needs a third card strictly between the other two, whichever came first, with the ace
// high. It pays three times the stake, which already left at the deal: 10000 - 1000 + 3000 =
// 12000. The jackpot of 100000 comes on top when all three are face cards, so a Queen between King
// and Jack brings 103000.
TEST_F(BigBetTest, TheThirdCardSettlesTheGame) {
    struct Case {
        const char* what;
        const char* cards;
        int win;
        const char* result;
        eng::Color3B colour;
    };
    const Case cases[] = {
        {"Seven between Five and Nine", "5c 9d 7h", 3000, "You Win", {0, 255, 0}},
        {"either order", "9d 5c 7h", 3000, "You Win", {0, 255, 0}},
        {"equal to the low card", "5c 9d 5h", 0, "Try again!", {255, 0, 0}},
        {"equal to the high card", "5c 9d 9s", 0, "Try again!", {255, 0, 0}},
        {"outside", "5c 9d Kh", 0, "Try again!", {255, 0, 0}},
        {"Ace ranks highest", "Kc 2d Ah", 0, "Try again!", {255, 0, 0}},
        {"the Queen between King and Jack", "Kc Jd Qh", 100000 + 3000, "You Win", {0, 255, 0}},
        {"the jackpot in either order", "Jc Kd Qs", 100000 + 3000, "You Win", {0, 255, 0}},
        {"a Queen between Ace and Ten is no jackpot", "Ac Td Qh", 3000, "You Win", {0, 255, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MatakaScene& g = openGame(10000);
        feedCards(c.cards);
        tap(g.dealButton.get());
        EXPECT_EQ(g.phase, 1);
        EXPECT_DOUBLE_EQ(data().score, 9000) << "the stake goes at the deal";
        // The store is read as well as the player's data, because the stake has to be saved at the
        // deal and not only when the game is settled.
        EXPECT_DOUBLE_EQ(store().getDouble("score", 0), 9000);
        EXPECT_EQ(g.creditsLabel->getString(), "Credits: 9000");
        EXPECT_EQ(g.instructionLabel->getString(), "Deal Cards");
        EXPECT_EQ(scoreUpdates, 1);
        // Checked in the same frame as the tap, before the card has begun to move.
        EXPECT_EQ(g.firstCard->getPosition(), g.deckCard->getPosition())
            << "it flies from the deck";
        seconds(0.3);
        EXPECT_NE(g.firstCard->getPosition(), g.deckCard->getPosition());
        EXPECT_NE(g.firstCard->getPosition(), g.secondCard->getPosition());
        EXPECT_TRUE(g.firstCard->isVisible());
        EXPECT_FALSE(g.thirdCard->isVisible());

        tap(g.dealButton.get());
        EXPECT_EQ(g.phase, 2);
        EXPECT_TRUE(g.thirdCard->isVisible());
        EXPECT_EQ(g.instructionLabel->getString(), "");
        EXPECT_EQ(g.win, c.win);
        EXPECT_EQ(g.resultLabel->getString(), c.result);
        EXPECT_EQ(g.resultLabel->getColor(), c.colour);
        EXPECT_DOUBLE_EQ(data().score, 9000 + c.win);
        EXPECT_DOUBLE_EQ(store().getDouble("score", 0), 9000 + c.win);
        // The stake sends one score update and a win sends a second; a loss changes no credits and
        // sends none.
        EXPECT_EQ(scoreUpdates, c.win > 0 ? 2 : 1) << "one payment";
        EXPECT_EQ(g.winLabel->getString(), c.win > 0 ? eng::format("Win: %d", c.win) : "Win: 0");

        tap(g.dealButton.get());
        EXPECT_EQ(g.phase, 0);
        EXPECT_EQ(g.win, 0);
        EXPECT_EQ(g.resultLabel->getString(), "");
        EXPECT_EQ(g.winLabel->getString(), "Win: 0");
        EXPECT_EQ(g.instructionLabel->getString(), "Tap Bet to increase bet amount");
        for (auto* s : {g.firstCard.get(), g.secondCard.get(), g.thirdCard.get()})
            EXPECT_FALSE(s->isVisible());
        eng::Director::shared().reset();
        // The counter belongs to the fixture and runs on through the cases, so it goes back to 0
        // for the next one.
        scoreUpdates = 0;
    }
}

TEST_F(BigBetTest, TheSecondCardIsDrawnAgainUntilAValueLiesBetween) {
    MatakaScene& g = openGame(10000);
    // First, second and third, then the second again (same card, same value, a neighbour
    // value on either side, twice the same value) and the third again (it took a shown card).
    feedCards("5c 5c 5c  5h 6c 4d 5s 8d  5c 8d 7s");
    tap(g.dealButton.get());
    EXPECT_EQ(g.firstIndex, deckIndexOf("5c"));
    EXPECT_EQ(g.secondIndex, deckIndexOf("8d"));
    EXPECT_EQ(g.thirdIndex, deckIndexOf("7s")) << "the third avoids both shown cards";
    // All eleven picks are used up, so there was neither a draw too many nor one too few.
    EXPECT_EQ(eng::queuedRandom()->pending(), 0u);
    EXPECT_EQ(g.firstCard->picture(), "c15.png");
    EXPECT_EQ(g.secondCard->picture(), "c48.png");
}

TEST_F(BigBetTest, BetInPhaseOneOnlyAsksForTheDeal) {
    MatakaScene& g = openGame(10000);
    feedCards("5c 9d 7h");
    tap(g.dealButton.get());
    tap(g.betButton.get());
    EXPECT_EQ(g.stake, 1000);
    EXPECT_EQ(g.instructionLabel->getString(), "Deal Cards");
    tap(g.dealButton.get());
    tap(g.betButton.get());
    EXPECT_EQ(g.stake, 1000) << "nor in phase 2";
    // 10000 less the stake of 1000 plus a win of 3000; a stake raised during the game would give
    // another sum.
    EXPECT_DOUBLE_EQ(data().score, 12000) << "the win counts the stake it was dealt with";
}

TEST_F(BigBetTest, EightGamesAVisitThenDealLeavesForTheTable) {
    MatakaScene& g = openGame(100000);
    for (int game = 1; game <= 8; ++game) {
        SCOPED_TRACE(game);
        // Odd games win with a Seven between Five and Nine, even games lose with a King outside
        // them.
        playGame(g, game % 2 ? "5c 9d 7h" : "5c 9d Kh");
        EXPECT_EQ(g.gamesLeft, 8 - game);
        clear(g);
    }
    // Four wins of 3000 and four losses, eight stakes of 1000.
    EXPECT_DOUBLE_EQ(data().score, 100000 - 8000 + 4 * 3000);
    // Clearing the eighth game does not leave by itself; the screen stays until Deal is pressed
    // once more.
    ASSERT_NE(dynamic_cast<MatakaScene*>(running()->getChildren().at(0).get()), nullptr);
    tap(g.dealButton.get());
    tap(g.dealButton.get());  // a second press in the same frame pops nothing more
    frames(1);
    EXPECT_EQ(running(), scene.get());
    // The table's own label must show the new credits on return, not those it was opened with.
    EXPECT_EQ(table->creditsLabel->getString(), "104000");
    EXPECT_TRUE(tableAnswers());
}

TEST_F(BigBetTest, TheBackKeyLeavesAndAGameHalfDealtKeepsItsStake) {
    MatakaScene& g = openGame(5000);
    feedCards("5c 9d 7h");
    tap(g.dealButton.get());
    // Pressed in phase 1, when the stake is paid but the third card is still hidden. Leaving gives
    // nothing back: 5000 - 1000 = 4000.
    eng::Director::shared().getTouchDispatcher().keyBack();
    frames(1);
    EXPECT_EQ(running(), scene.get());
    EXPECT_DOUBLE_EQ(data().score, 4000);
    EXPECT_EQ(table->creditsLabel->getString(), "4000");
    EXPECT_TRUE(table->isKeypadEnabled()) << "the table still hears its back key";
}
