// Double-up after a one-hand win, through the real table: when it is offered, each outcome with
// fed cards, aces high, the cap of five doubles, taking the amount, keys, and the credits and
// statistics after every round, in the store.
#include <cmath>
#include <memory>
#include <vector>

#include "TableFixture.h"
#include "engine/Input.h"
#include "game/coach/StatisticsDialog.h"
#include "game/play/DoubleUp.h"
#include "game/play/GameRecord.h"
#include "game/tablescreen/DoubleUpLayer.h"

namespace {

// Three aces kept as dealt: 6 x 20 on 480 credits.
const char* const kWinningHand = "Ah Ad Ac 9s 2h";
constexpr double kAfterWin = 600, kWin = 120;

// The next round's cards, the dealer's first: each is drawn from the cards left of a fresh
// deck, in deck order, so its random value is its place among them.
void feedRound(const std::string& cards) {
    std::vector<int> drawn;
    std::istringstream in(cards);
    for (std::string c; in >> c;) {
        const int index = deckIndexOf(c);
        int place = index;
        for (int d : drawn) place -= d < index;
        eng::queuedRandom()->push(static_cast<uint32_t>(place));
        drawn.push_back(index);
    }
}

std::string face(const std::string& c) {
    return card::fromDeckIndex(deckIndexOf(c))->image->str();
}

class DoubleUpTest : public TableTest {
  protected:
    void SetUp() override {
        TableTest::SetUp();
        settings();
    }

    // Each case on a data folder of its own, as a first run.
    void freshRun() {
        eng::Director::shared().reset();
        table = nullptr;
        scene.reset();
        dirs.push_back(std::make_unique<testing_support::TempDir>());
        eng::setDataDirectory(dirs.back()->path());
        restart();
        eng::queuedRandom()->clear();
        settings();
    }

    static void settings() {
        data().score = 500;
        data().bet = 20;
        data().sidegame = false;
        data().doubleup = true;
        data().hands = 1;
    }

    // The dialog over the table, or nullptr.
    DoubleUpLayer* layer() const {
        for (const auto& child : table->getChildren())
            if (auto* d = dynamic_cast<DoubleUpLayer*>(child.get()); d && d->getParent()) return d;
        return nullptr;
    }

    // Opens the table, wins kWin with one hand and lets the double-up open on the round fed.
    DoubleUpLayer* winAndOffer(const std::string& round, const char* hand = kWinningHand) {
        open(true);
        // The round is dealt as the dialog opens, the frame after the hand.
        feed(hand);
        feedRound(round);
        tap(table->dealButton.get());
        seconds(1.5);
        hold({1, 2, 3, 4, 5});
        tap(table->dealButton.get());
        frames(20);  // the dialog zooms in
        return layer();
    }

    std::vector<std::unique_ptr<testing_support::TempDir>> dirs;

    static void press(int key) { eng::Director::shared().getTouchDispatcher().keyPressed(key); }

    static double stored(const char* key) {
        eng::SettingsStore store(eng::SettingsStore::shared().path());
        return store.getDouble(key, -1);
    }
};

}  // namespace

TEST_F(DoubleUpTest, OfferedOnlyAfterAOneHandWinWithTheSettingOn) {
    struct Case {
        const char* name;
        bool doubleup;
        int hands;
        const char* hand;
        bool offered;
    } const cases[] = {
        {"a win", true, 1, kWinningHand, true},
        {"setting off", false, 1, kWinningHand, false},
        {"three hands", true, 3, kWinningHand, false},
        {"a loss", true, 1, kLosingA, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data().doubleup = c.doubleup;
        data().hands = c.hands;
        open(true);
        keptHand(c.hand);
        frames(20);
        EXPECT_EQ(layer() != nullptr, c.offered);
        EXPECT_EQ(table->isDialogOpen(), c.offered);
        freshRun();
    }
}

TEST_F(DoubleUpTest, EachOutcomeMovesTheCreditsAndStatisticsInTheStore) {
    struct Case {
        const char* name;
        const char* round;  // the dealer's card, then the four face down
        int pick;           // 1..4
        const char* text;
        double stake, credits, won, lost;
        int doublesLeft;
    } const cases[] = {
        {"higher", "9s Kh 2c 3d 4h", 1, "HIGHER - DOUBLED", 240, 720, 120, 0, 4},
        {"equal", "9s 2c 9h 3d 4h", 2, "EQUAL - KEPT", 120, 600, 0, 0, 5},
        {"lower", "9s Kh 2c 3d 4h", 2, "LOWER - LOST", 0, 480, 0, 120, 5},
        {"ace over king", "Ks 2c 3d Ac 4h", 3, "HIGHER - DOUBLED", 240, 720, 120, 0, 4},
        {"deuce under ace", "Ac 2d 3d Kc 4h", 1, "LOWER - LOST", 0, 480, 0, 120, 5},
        {"ace against ace", "Ah 2d 3d 4c Ad", 4, "EQUAL - KEPT", 120, 600, 0, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshRun();
        DoubleUpLayer* d = winAndOffer(c.round);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(data().score, kAfterWin) << "the hand's win is paid as without double-up";
        EXPECT_EQ(d->stakeLabel->getString(), "AT STAKE 120");
        EXPECT_EQ(d->dealerCard->picture(), face(std::string(c.round, 2)));
        for (const auto& card : d->cards) EXPECT_EQ(card->normalImage(), "cardback1.png");
        EXPECT_FALSE(d->doubleButton->isVisible());

        tap(d->cards[c.pick - 1].get());
        EXPECT_EQ(d->promptLabel->getString(), c.text);
        EXPECT_EQ(d->stakeLabel->getString(),
                  c.stake > 0 ? eng::format("AT STAKE %.0f", c.stake) : std::string("LOST"));
        EXPECT_EQ(d->doublesLabel->getString(), eng::format("DOUBLES LEFT %d", c.doublesLeft));
        // Every card turns over; the pick is the one the player tapped.
        std::istringstream in(c.round);
        std::string dealer, shown[4];
        in >> dealer >> shown[0] >> shown[1] >> shown[2] >> shown[3];
        for (int i = 0; i < 4; ++i) EXPECT_EQ(d->cards[i]->normalImage(), face(shown[i]));
        EXPECT_EQ(d->doubleButton->isVisible(), c.stake > 0);
        EXPECT_EQ(d->takeButton->normalImage(), c.stake > 0 ? "dutake.png" : "duclose.png");
        // Alone, TAKE or CLOSE stands in the dialog's middle.
        const float middle = d->convertToWorldSpace({d->areaWidthExact / 2, 0}).x;
        EXPECT_EQ(std::abs(d->takeButton->worldBoundingBox().midX() - middle) < 1, c.stake <= 0);

        EXPECT_EQ(data().score, c.credits);
        EXPECT_EQ(table->creditsLabel->getString(), eng::format("%.0f", c.credits));
        EXPECT_EQ(stored("score"), c.credits);
        EXPECT_EQ(stored("doubleuprounds"), 1);
        EXPECT_EQ(stored("doubleupwon"), c.won);
        EXPECT_EQ(stored("doubleuplost"), c.lost);
        EXPECT_EQ(stored("games"), 1) << "the hands count the hand alone";
        EXPECT_EQ(stored("coachwon"), kWin) << "the hands' statistics leave double-up out";

        // A second tap on a card changes nothing.
        tap(d->cards[0].get());
        EXPECT_EQ(data().score, c.credits);
        eng::Director::shared().reset();
    }
}

TEST_F(DoubleUpTest, FiveDoublesAtMostThenOnlyTake) {
    DoubleUpLayer* d = winAndOffer("2s Ah 3c 4d 5h");
    ASSERT_NE(d, nullptr);
    double stake = kWin;
    for (int round = 1; round <= DoubleUp::kMaxDoubles; ++round) {
        SCOPED_TRACE(round);
        press('1');
        stake *= 2;
        EXPECT_EQ(d->promptLabel->getString(), "HIGHER - DOUBLED");
        EXPECT_EQ(d->stakeLabel->getString(), eng::format("AT STAKE %.0f", stake));
        EXPECT_EQ(data().score, kAfterWin - kWin + stake);
        if (round < DoubleUp::kMaxDoubles) {
            EXPECT_TRUE(d->doubleButton->isVisible());
            feedRound("2s Ah 3c 4d 5h");
            press('d');
            EXPECT_EQ(d->promptLabel->getString(), "PICK A HIGHER CARD");
        }
    }
    EXPECT_EQ(stake, 3840);
    EXPECT_EQ(d->doublesLabel->getString(), "DOUBLES LEFT 0");
    EXPECT_FALSE(d->doubleButton->isVisible());
    press('d');
    press('1');
    EXPECT_EQ(d->promptLabel->getString(), "HIGHER - DOUBLED") << "no sixth round";
    EXPECT_EQ(data().score, 4320);
    EXPECT_EQ(stored("doubleupwon"), 3720);
    EXPECT_EQ(stored("doubleuprounds"), 5);

    press('t');
    frames(30);
    EXPECT_EQ(layer(), nullptr);
    EXPECT_FALSE(table->isDialogOpen());
    EXPECT_EQ(data().score, 4320);
    EXPECT_EQ(stored("score"), 4320);

    // The statistics show double-up apart from the hands.
    press('s');
    frames(20);
    auto* stats = dynamic_cast<coach::StatisticsDialog*>(table->getChildren().back().get());
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->doubleUpRoundsLabel->getString(), "Rounds 5");
    EXPECT_EQ(stats->doubleUpAddedLabel->getString(), "Added 3720");
    EXPECT_EQ(stats->doubleUpLostLabel->getString(), "Lost 0");
    EXPECT_EQ(stats->wonLabel->getString(), "Won 120");
}

TEST_F(DoubleUpTest, TakingKeepsTheAmountAndTheTablePlaysOn) {
    struct Case {
        const char* name;
        bool afterAnEqual;
        bool backKey;
    } const cases[] = {
        {"at once", false, false},
        {"after an equal card", true, false},
        {"by the back key", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DoubleUpLayer* d = winAndOffer("9s 9h 2c 3d 4h");
        ASSERT_NE(d, nullptr);
        if (c.afterAnEqual) tap(d->cards[0].get());
        if (c.backKey)
            eng::Director::shared().getTouchDispatcher().keyBack();
        else
            tap(d->takeButton.get());
        frames(30);
        EXPECT_EQ(layer(), nullptr);
        ASSERT_NE(eng::Director::shared().getRunningScene(), nullptr);
        EXPECT_EQ(eng::Director::shared().getRunningScene(), scene.get())
            << "the back key takes, it does not leave the table";
        EXPECT_EQ(data().score, kAfterWin);
        EXPECT_EQ(stored("score"), kAfterWin);
        EXPECT_EQ(stored("doubleuplost"), c.afterAnEqual ? 0 : -1);

        // The table is live again: the next deal stakes 20.
        feed(kLosingA);
        tap(table->dealButton.get());
        EXPECT_EQ(table->state(), gameScene::HandState::Dealing);
        EXPECT_EQ(data().score, kAfterWin - 20);
        freshRun();
    }
}

TEST_F(DoubleUpTest, OpensOnlyOnceTheDialogsTheHandOpenedHaveClosed) {
    // A royal flush unlocks its target: the popup comes first.
    EXPECT_EQ(winAndOffer("2s Ah 3c 4d 5h", "Ts Js Qs Ks As"), nullptr);
    EXPECT_EQ(dialogsOver(*table, "AchievementLayer"), 1);
    closeDialogs();
    frames(20);
    DoubleUpLayer* d = layer();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->stakeLabel->getString(), "AT STAKE 5000");
    EXPECT_EQ(d->dealerCard->picture(), face("2s"));
}

// A kill while a round waits for its pick: the next table shows the same round, and its pick
// settles it as it would have been; a round taken leaves nothing to come back.
TEST_F(DoubleUpTest, ARoundCutOffComesBackAtTheNextTableAndSettlesAsItWould) {
    DoubleUpLayer* first = winAndOffer("5h Kc 2d 3s 4c");
    ASSERT_NE(first, nullptr);
    tap(first->cards[0].get());  // the king: 240 at stake
    first->doubleCallback();
    ASSERT_TRUE(first->play.roundOpen());
    const int dealer = first->play.dealerCard();
    const auto faceDown = first->play.faceDown();
    const double credits = data().score;

    eng::Director::shared().reset();  // the kill: what is stored is all that is left
    data().load();
    ASSERT_DOUBLE_EQ(data().score, credits);
    reopen(true);
    frames(20);
    DoubleUpLayer* again = layer();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(table->isDialogOpen());
    EXPECT_EQ(again->play.dealerCard(), dealer);
    EXPECT_EQ(again->play.faceDown(), faceDown);
    EXPECT_DOUBLE_EQ(again->play.stake(), 2 * kWin);
    EXPECT_EQ(again->play.doublesLeft(), DoubleUp::kMaxDoubles - 1);
    EXPECT_EQ(again->stakeLabel->getString(), eng::format("AT STAKE %.0f", 2 * kWin));

    const double before = data().score;
    const DoubleUp::Outcome outcome = again->play.pick(0);
    const double result = outcome == DoubleUp::Outcome::Higher  ? 4 * kWin
                          : outcome == DoubleUp::Outcome::Equal ? 2 * kWin
                                                                : 0;
    EXPECT_DOUBLE_EQ(data().score, before - 2 * kWin + result);
    EXPECT_NE(outcome, DoubleUp::Outcome::None);
    EXPECT_TRUE(data().doubleupround.empty());
    EXPECT_TRUE(eng::SettingsStore::shared().getString("doubleupround", "x").empty());
    again->takeCallback();

    // The history's game holds both rounds.
    const std::vector<std::string> kept = gameHistory::records();
    ASSERT_FALSE(kept.empty());
    EXPECT_NE(kept[0].find("\"rounds\":[{\"dealer\""), std::string::npos) << kept[0];
}
