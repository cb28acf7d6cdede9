// A hand cut off by a kill: a table reopened on the same store shows it as it stood and pays it
// as the same hand unkilled; one reopened with another number of hands finishes it; every hand
// paid is kept in the history.
#include <gtest/gtest.h>

#include "TableFixture.h"
#include "engine/Settings.h"
#include "game/play/GameRecord.h"

namespace {

using HS = gameScene::HandState;

// Deals "2c 3c 4c 5c Kd", holds the four clubs and leaves the draw's card fed: the flush.
struct CutOffHand : TableTest {
    gameScene& dealAndHold() {
        data().score = 500;
        data().bet = 10;
        data().sidegame = false;
        gameScene& t = open(true);
        feed("2c 3c 4c 5c Kd 9c");
        tap(t.dealButton.get());
        frames(120);
        for (int slot = 0; slot < 4; ++slot) tap(t.cardButtons[slot].get());
        return t;
    }
    // What a kill leaves: the store as it is, the game state read again from it.
    void kill() {
        eng::Director::shared().reset();
        data().load();
    }
};

TEST_F(CutOffHand, ComesBackHeldAndPaysAsTheHandUnkilled) {
    dealAndHold();
    ASSERT_EQ(eng::queuedRandom()->pending(), 0u) << "the draw's fed card is kept with the hand";
    kill();
    EXPECT_DOUBLE_EQ(data().score, 490) << "the stake is stored with the hand";
    gameScene& t = reopen(true);
    ASSERT_EQ(t.state(), HS::Holding);
    EXPECT_EQ(t.play.dealtCards(), (std::array<int, kHandSize>{0, 1, 2, 3, 50}));
    EXPECT_EQ(t.play.holds(), (std::array<bool, kHandSize>{true, true, true, true, false}));
    EXPECT_EQ(t.creditsLabel->getString(), "490");
    EXPECT_TRUE(t.dealButton->isEnabled());
    tap(t.dealButton.get());
    frames(120);
    EXPECT_EQ(t.state(), HS::Ready);
    EXPECT_EQ(t.play.lastResult().handName, "Flush");
    EXPECT_DOUBLE_EQ(data().score, 490 + 80);
    EXPECT_EQ(data().games, 1) << "the hand is counted once";
    EXPECT_TRUE(data().handinplay.empty());
    EXPECT_TRUE(eng::SettingsStore::shared().getString("handinplay", "x").empty());

    const std::vector<std::string> kept = gameHistory::records();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NE(kept[0].find("\"held\":[1,1,1,1,0]"), std::string::npos) << kept[0];
    EXPECT_NE(kept[0].find("\"before\":500.0,\"after\":570.0"), std::string::npos) << kept[0];
}

// A kill during the draw's reveal: the reveal runs again and draws the same card.
TEST_F(CutOffHand, AKillDuringTheDrawRunsItAgain) {
    gameScene& t = dealAndHold();
    tap(t.dealButton.get());
    ASSERT_EQ(t.state(), HS::Drawing);
    kill();
    gameScene& again = reopen(true);
    frames(120);
    EXPECT_EQ(again.state(), HS::Ready);
    EXPECT_EQ(again.play.lastResult().handName, "Flush");
    EXPECT_DOUBLE_EQ(data().score, 570);
    EXPECT_EQ(data().games, 1);
}

// Opened dealing three hands, the one-hand game is finished as it stood and paid at once.
TEST_F(CutOffHand, AnotherNumberOfHandsFinishesItBeforeTheFirstDeal) {
    dealAndHold();
    kill();
    data().hands = 3;
    gameScene& t = reopen(true);
    EXPECT_EQ(t.state(), HS::Ready);
    EXPECT_EQ(t.play.hands(), 3);
    EXPECT_DOUBLE_EQ(data().score, 570);
    EXPECT_TRUE(data().handinplay.empty());
    const std::vector<std::string> kept = gameHistory::records();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NE(kept[0].find("\"finishedAtOpen\":true"), std::string::npos) << kept[0];
}

// Bounded: the newest first, the oldest beyond ten gone.
TEST_F(TableTest, TheHistoryKeepsTheLastTenGamesNewestFirst) {
    for (int i = 0; i < 12; ++i) gameHistory::add(eng::format("{\"win\":%d}", i));
    const std::vector<std::string> kept = gameHistory::records();
    ASSERT_EQ(kept.size(), 10u);
    EXPECT_EQ(kept.front(), "{\"win\":11}");
    EXPECT_EQ(kept.back(), "{\"win\":2}");
}

}  // namespace

namespace {

// The double bet is the game's own: it comes back doubled with both stakes taken, pays doubled,
// and the bet goes back to the player's after the hand.
TEST_F(CutOffHand, ADoubledBetComesBackDoubled) {
    data().score = 500;
    data().bet = 10;
    data().sidegame = true;
    data().selectedsidegames = 1;  // "Double"
    data().nosidegames = 3;
    gameScene& t = open(true);
    feed("2c 3c 4c 5c Kd 9c");
    tap(t.dealButton.get());
    frames(120);
    tap(t.betMaxButton.get());
    for (int slot = 0; slot < 4; ++slot) tap(t.cardButtons[slot].get());
    ASSERT_EQ(t.play.betMaxMode(), HandPlay::BetMaxMode::DoubleBetTaken);
    kill();
    EXPECT_EQ(data().bet, 10) << "the stored bet stays the player's";
    gameScene& again = reopen(true);
    EXPECT_EQ(again.play.betMaxMode(), HandPlay::BetMaxMode::DoubleBetTaken);
    EXPECT_EQ(again.betLabel->getString(), "20");
    EXPECT_EQ(again.creditsLabel->getString(), "480");
    EXPECT_FALSE(again.betMaxButton->isEnabled());
    tap(again.dealButton.get());
    frames(120);
    EXPECT_DOUBLE_EQ(data().score, 480 + 160);
    EXPECT_EQ(data().bet, 10);
    const std::vector<std::string> kept = gameHistory::records();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NE(kept[0].find("\"bet\":20,\"doubleBet\":true"), std::string::npos) << kept[0];
}

// A damaged text of the hand in flight, or one of a machine this build does not know, is
// dropped: the table opens fresh.
TEST_F(TableTest, AnUnreadableHandInFlightOpensAFreshTable) {
    for (const char* text :
         {"{", "[1,2]", "{\"gametype\":0,\"hands\":1,\"cards\":[0,0,1,2,3],\"holds\":[0,0,0,0,0]}",
          "{\"gametype\":99,\"hands\":1,\"cards\":[0,1,2,3,4],\"holds\":[0,0,0,0,0]}"}) {
        SCOPED_TRACE(text);
        data().score = 500;
        data().handinplay = text;
        gameScene& t = reopen(true);
        EXPECT_EQ(t.state(), HS::Ready);
        EXPECT_TRUE(data().handinplay.empty());
        EXPECT_DOUBLE_EQ(data().score, 500);
    }
}

}  // namespace
