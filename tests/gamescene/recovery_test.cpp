// A hand cut off by a kill: a table reopened on the same store shows it as it stood and pays it
// as the same hand unkilled; one reopened with another number of hands finishes it; every hand
// paid is kept in the history.
#include <gtest/gtest.h>

#include "TableFixture.h"
#include "engine/Label.h"
#include "engine/Settings.h"
#include "game/play/GameRecord.h"
#include "game/tablescreen/HistoryDialog.h"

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
    data().save();  // as a dialog closed during the reveal would: `games` is stored counted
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
    // The player is told, over a dark backing.
    const eng::Label* told = nullptr;
    for (const auto& child : t.getChildren())
        if (auto* label = dynamic_cast<eng::Label*>(child.get());
            label && label->getString() == "Unfinished game paid 80")
            told = label;
    ASSERT_NE(told, nullptr);
    ASSERT_EQ(told->getChildrenCount(), 1u);
    EXPECT_EQ(told->getChildren().at(0)->getName(), "messageBacking");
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

namespace {

// A text of the dialog, shown, by what it reads.
const eng::Node* textShowing(const eng::Node& root, const std::string& text) {
    for (const auto& child : root.getChildren()) {
        if (child->text() == text && child->isVisible()) return child.get();
        if (const eng::Node* found = textShowing(*child, text)) return found;
    }
    return nullptr;
}

// The key R opens the last games over the table, newest first, and the table is inert under it.
TEST_F(CutOffHand, TheHistoryDialogShowsTheGamesNewestFirst) {
    gameScene& t = dealAndHold();
    tap(t.dealButton.get());  // the flush
    frames(120);
    feed("Ah Ad 7c 9s 2h");
    tap(t.dealButton.get());
    frames(120);
    hold({1, 2, 3, 4, 5});
    tap(t.dealButton.get());  // a pair of aces kept
    frames(20);
    ASSERT_EQ(t.state(), HS::Ready);
    const double credits = data().score;

    eng::Director::shared().getTouchDispatcher().keyPressed('r');
    frames(30);
    HistoryDialog* dialog = nullptr;
    for (const auto& child : t.getChildren())
        if (auto* d = dynamic_cast<HistoryDialog*>(child.get())) dialog = d;
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(t.isDialogOpen());
    EXPECT_EQ(dialog->titleLabel->getString(), "HISTORY 1 / 2");
    EXPECT_NE(textShowing(*dialog, "PAIR 20"), nullptr);
    EXPECT_NE(textShowing(*dialog, "Paid 20   Credits 570 to 580"), nullptr);
    EXPECT_FALSE(dialog->newerButton->isVisible());

    tap(t.dealButton.get());
    EXPECT_EQ(t.state(), HS::Ready) << "the table's buttons are inert under the dialog";
    EXPECT_DOUBLE_EQ(data().score, credits);

    tap(dialog->olderButton.get());
    EXPECT_EQ(dialog->titleLabel->getString(), "HISTORY 2 / 2");
    EXPECT_NE(textShowing(*dialog, "Flush 80"), nullptr);
    EXPECT_NE(textShowing(*dialog, "Paid 80   Credits 500 to 570"), nullptr);
    EXPECT_NE(textShowing(*dialog, "HELD"), nullptr);

    eng::Director::shared().getTouchDispatcher().keyBack();
    frames(30);
    EXPECT_FALSE(t.isDialogOpen());
}

}  // namespace
