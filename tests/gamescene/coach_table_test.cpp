// The coach at the table, headless: the paytable band, the marked best hold and the word on a
// worse one, keyboard play through the engine's key events, and the statistics dialog.
#include "TableFixture.h"
#include "engine/Input.h"
#include "engine/Label.h"
#include "game/coach/StatisticsDialog.h"
#include "game/coach/TableCoach.h"
#include "game/menus/MenuScene.h"

namespace {

void press(int key) {
    eng::Director::shared().getTouchDispatcher().keyPressed(key);
    testing_support::stepFrames(1);
}

// Texts of the labels directly on the table that start with the prefix.
std::vector<std::string> textsStartingWith(const gameScene& t, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& child : t.getChildren())
        if (child->text().rfind(prefix, 0) == 0) out.push_back(child->text());
    return out;
}

coach::StatisticsDialog* openStatistics(const eng::Node& t) {
    for (const auto& child : t.getChildren())
        if (auto* d = dynamic_cast<coach::StatisticsDialog*>(child.get())) return d;
    return nullptr;
}

TEST_F(TableTest, PaytableBandShowsThePaysForTheBetAndLightsTheWinningRow) {
    data().bet = 20;
    data().gametype = 1;  // jacks or better
    gameScene& t = open(true);
    ASSERT_TRUE(t.coachView && t.coachView->band);
    coach::PaytableBand& band = *t.coachView->band;
    EXPECT_EQ(band.names[0]->getString(), "Royal Flush");
    EXPECT_EQ(band.pays[0]->getString(), "5000");
    EXPECT_EQ(band.names[8]->getString(), "PAIR");
    EXPECT_EQ(band.pays[8]->getString(), "40");
    EXPECT_EQ(band.returnLabel->getString(), "Return with perfect play 192.63%");

    tap(t.betButton.get());
    EXPECT_EQ(band.pays[0]->getString(), "10000");

    deal("Jc Jh 2s 5d 8c");
    hold({1, 2});
    draw("3c 4c 6d");
    EXPECT_EQ(t.handName, "PAIR");
    for (std::size_t row = 0; row < band.names.size(); ++row) {
        const auto want = row == 8 ? coach::PaytableBand::kLit : coach::PaytableBand::kPlain;
        EXPECT_EQ(band.names[row]->getColor(), want) << row;
    }
    deal("2c 7d 9h Js Kc");
    EXPECT_EQ(band.names[8]->getColor(), coach::PaytableBand::kPlain);
}

TEST_F(TableTest, PaytableBandIsPortraitOnlyAndCanBeHidden) {
    EXPECT_EQ(open(false).coachView->band, nullptr);
    analysis::setPaytableShown(store(), false);
    gameScene& t = open(true);
    ASSERT_TRUE(t.coachView->band);
    EXPECT_FALSE(t.coachView->band->node->isVisible());
    tap(t.coachView->band->returnLabel.get());  // hidden: no tap either
    EXPECT_EQ(openStatistics(t), nullptr);
}

TEST_F(TableTest, TheStatisticsDialogSwitchesTheAdviceAndTheBand) {
    gameScene& t = open(true);
    deal("Ts Js Qs Ks 2d");
    press('s');
    coach::StatisticsDialog* dialog = openStatistics(t);
    ASSERT_NE(dialog, nullptr);
    using Stats = coach::StatisticsDialog;
    EXPECT_FALSE(Stats::switchShowsOn(*dialog->adviceSwitch));
    EXPECT_TRUE(Stats::switchShowsOn(*dialog->paytableSwitch));

    tap(dialog->adviceSwitch.get());
    EXPECT_TRUE(Stats::switchShowsOn(*dialog->adviceSwitch));
    EXPECT_TRUE(analysis::adviceOn(store()));
    EXPECT_TRUE(t.coachView->marks[0]->isVisible());  // the deal in hand is marked at once

    tap(dialog->paytableSwitch.get());
    EXPECT_FALSE(Stats::switchShowsOn(*dialog->paytableSwitch));
    EXPECT_FALSE(t.coachView->band->node->isVisible());
    EXPECT_FALSE(analysis::paytableShown(store()));
}

TEST_F(TableTest, AdviceMarksTheBestHoldAndNamesItOnAWorseDraw) {
    analysis::setAdviceOn(store(), true);
    data().bet = 10;
    data().gametype = 1;
    gameScene& t = open(true);
    deal("Ts Js Qs Ks 2d");
    const auto& marks = t.coachView->marks;
    for (int slot = 0; slot < 5; ++slot) EXPECT_EQ(marks[slot]->isVisible(), slot < 4) << slot;

    hold({2});
    draw("3c 4c 5c 6c");
    for (const auto& mark : marks) EXPECT_FALSE(mark->isVisible());
    // 416 bets over 47 draws, and "Super Six" (on from the first run) pays a bet for each of
    // the four Sixes that may be drawn: 420 / 47 at bet 10. In words, on the band's last line,
    // which is its own until the next deal.
    const std::string said = t.coachView->band->returnLabel->getString();
    EXPECT_EQ(
        said.rfind("Hold the ten, jack, queen and king of spades: 89.36 - yours, the jack: ", 0),
        0u)
        << said;
    EXPECT_EQ(t.coachView->band->returnLabel->getColor(), coach::PaytableBand::kAdvice);
    const eng::Rect line = t.coachView->band->returnLabel->worldBoundingBox();
    EXPECT_GE(line.minX(), 40);
    EXPECT_LE(line.maxX(), 760) << "within the band";
    const eng::Rect hand = t.handNameLabel->worldBoundingBox();
    EXPECT_TRUE(line.maxY() <= hand.minY() || line.minY() >= hand.maxY()) << "a line of its own";
    deal("2c 7d 9h Js Kc");
    EXPECT_EQ(t.coachView->band->returnLabel->getString(), "Return with perfect play 192.63%");
}

TEST_F(TableTest, DrawFiveIsMarkedAndTheHKeySaysWhatItDid) {
    gameScene& t = open(true);
    press('h');
    ASSERT_EQ(textsStartingWith(t, "Advice ON").size(), 1u);
    {
        // A place of its own: on a backing, clear of the cards, the status and the buttons.
        const eng::Node* notice = nullptr;
        for (const auto& child : t.getChildren())
            if (child->getName() == "adviceNotice") notice = child.get();
        ASSERT_NE(notice, nullptr);
        const eng::Rect box = notice->worldBoundingBox();
        ASSERT_FALSE(notice->getChildren().empty());
        const eng::Rect backing = notice->getChildren().at(0)->worldBoundingBox();
        EXPECT_TRUE(backing.minY() <= box.minY() && box.maxY() <= backing.maxY());
        auto apart = [](const eng::Rect& a, const eng::Rect& b) {
            return a.maxX() <= b.minX() || b.maxX() <= a.minX() || a.maxY() <= b.minY() ||
                   b.maxY() <= a.minY();
        };
        for (const auto& card : t.cardButtons)
            EXPECT_TRUE(apart(backing, card->worldBoundingBox()));
        EXPECT_TRUE(apart(backing, t.statusLabel->worldBoundingBox()));
        EXPECT_TRUE(apart(backing, t.dealButton->worldBoundingBox()));
    }
    deal("2c 7d 9h 4s 3h");  // nothing worth keeping on the any-pair machine
    ASSERT_TRUE(t.coachView->coach.hasValues());
    ASSERT_EQ(t.coachView->coach.best().holdMask, 0);
    for (const auto& mark : t.coachView->marks) EXPECT_FALSE(mark->isVisible());
    ASSERT_TRUE(t.coachView->drawFiveMark->isVisibleInTree());
    EXPECT_EQ(t.coachView->drawFiveMark->getString(), "DRAW FIVE");
    const eng::Rect mark = t.coachView->drawFiveMark->worldBoundingBox();
    EXPECT_GT(mark.minX(), 0);
    EXPECT_LT(mark.maxX(), 800);
    seconds(1.5);
    press('h');
    EXPECT_FALSE(t.coachView->drawFiveMark->isVisible());
    EXPECT_EQ(textsStartingWith(t, "Advice OFF").size(), 1u);
}

// After a doubled bet the band shows what the hand was paid on, not the next bet's pays, and
// a bar stands under the winning row.
TEST_F(TableTest, TheBandShowsThePaysOfTheHandJustPaidUntilTheNextDeal) {
    data().bet = 20;
    data().sidegame = true;
    data().selectedsidegames = 1;  // "Double"
    data().nosidegames = 3;
    gameScene& t = open(true);
    coach::PaytableBand& band = *t.coachView->band;
    deal("Ah Ad As Kh Kd");
    tap(t.betMaxButton.get());  // the double bet: 40
    hold({1, 2, 3, 4, 5});
    tap(t.dealButton.get());
    frames(1);
    ASSERT_EQ(t.handName, "Full House");
    EXPECT_EQ(data().bet, 20) << "the bet is restored";
    EXPECT_EQ(t.winPaidLabel->getString(), "600");
    EXPECT_EQ(band.pays[3]->getString(), "600") << "the full house as it was paid";
    ASSERT_TRUE(band.litBar->isVisible());
    const eng::Rect bar = band.litBar->worldBoundingBox();
    const eng::Rect row = band.names[3]->worldBoundingBox();
    EXPECT_LE(bar.minX(), row.minX());
    EXPECT_GE(bar.maxX(), band.pays[3]->worldBoundingBox().maxX());
    EXPECT_LE(bar.minY(), row.minY() + 1);
    EXPECT_GE(bar.maxY(), row.maxY() - 1);
    deal(kLosingA);
    EXPECT_EQ(band.pays[3]->getString(), "300") << "the next deal's bet";
    EXPECT_FALSE(band.litBar->isVisible());
}

TEST_F(TableTest, WithoutAdviceNothingIsMarkedOrSaid) {
    gameScene& t = open(true);
    deal("Ts Js Qs Ks 2d");
    for (const auto& mark : t.coachView->marks) EXPECT_FALSE(mark->isVisible());
    hold({2});
    draw("3c 4c 5c 6c");
    EXPECT_FALSE(t.coachView->lastAdvice.empty());  // the statistics still count it
    EXPECT_TRUE(textsStartingWith(t, "Better").empty());
}

TEST_F(TableTest, KeysPlayThroughTheTablesButtons) {
    data().bet = 20;
    gameScene& t = open(true);
    press('b');
    EXPECT_EQ(data().bet, 40);
    press('m');
    EXPECT_EQ(data().bet, 100);

    feed("Ts Js Qs Ks 2d");
    press(' ');
    seconds(1.5);
    ASSERT_EQ(t.state(), HandPlay::State::Holding);
    press('1');
    press('3');
    press('3');  // and let go again
    EXPECT_EQ(t.play.holds(), (std::array<bool, 5>{true, false, false, false, false}));
    press('h');
    EXPECT_TRUE(analysis::adviceOn(store()));
    EXPECT_TRUE(t.coachView->marks[0]->isVisible());
    press('b');  // no betting while holding
    EXPECT_EQ(data().bet, 100);

    feed("3c 4c 5c 6c");
    press('\r');
    seconds(1.5);
    EXPECT_EQ(t.state(), HandPlay::State::Ready);
    EXPECT_EQ(data().games, 1);
    press('h');
    EXPECT_FALSE(analysis::adviceOn(store()));
}

// The dialog is the coach's own: Escape and S close it first, and the table stays.
TEST_F(TableTest, EscapeAndSCloseTheStatisticsBeforeTheTableLeaves) {
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "S");
        gameScene& t = open(true);
        press('s');
        ASSERT_NE(openStatistics(t), nullptr);
        if (escape) {
            eng::Director::shared().getTouchDispatcher().keyBack();
        } else {
            press('s');
        }
        seconds(0.4);
        EXPECT_EQ(openStatistics(t), nullptr) << "the dialog closed";
        frames(1);
        EXPECT_EQ(eng::Director::shared().getRunningScene(), scene.get()) << "the table stays";
        EXPECT_FALSE(t.isDialogOpen());
        eng::Director::shared().getTouchDispatcher().keyBack();
        frames(1);
        EXPECT_NE(eng::Director::shared().getRunningScene(), scene.get()) << "then it leaves";
        eng::Director::shared().reset();
    }
}

TEST_F(TableTest, StatisticsDialogOpensFromTheKeyAndShowsStoredCounts) {
    gameScene& t = open(true);
    keptHand("Jc Jh 2s 5d 8c");
    press('s');
    coach::StatisticsDialog* dialog = openStatistics(t);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(t.isDialogOpen());
    EXPECT_EQ(dialog->handsLabel->getString(), "Hands 1");
    // The pair kept as dealt; perfect play draws three to the Jacks and ends on a pair 71%
    // of the time.
    EXPECT_EQ(dialog->rows[8]->getString(), "1 / 0.7");

    // The table is inert under it: the deal key presses a button that does nothing.
    press(' ');
    EXPECT_EQ(t.state(), HandPlay::State::Ready);
    EXPECT_EQ(data().games, 1);
    tap(dialog->closeButton.get());
    seconds(0.5);
    EXPECT_FALSE(t.isDialogOpen());
    EXPECT_EQ(openStatistics(t), nullptr);

    // A tap on the band opens it too.
    tap(t.coachView->band->returnLabel.get());
    ASSERT_NE(openStatistics(t), nullptr);
    tap(openStatistics(t)->closeButton.get());
    seconds(0.5);

    // The next run reads the same.
    restart();
    gameScene& again = open(true);
    press('s');
    ASSERT_NE(openStatistics(again), nullptr);
    EXPECT_EQ(openStatistics(again)->handsLabel->getString(), "Hands 1");
}

TEST_F(TableTest, TheMenuOpensTheStatisticsByItsTextAndTheSKey) {
    auto scene = MenuScene::scene();
    eng::Director::shared().runWithScene(scene);
    frames(2);
    auto* menu = dynamic_cast<MenuScene*>(scene->getChildren().at(0).get());
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->statisticsButton);
    tap(menu->statisticsButton.get());
    coach::StatisticsDialog* dialog = openStatistics(*menu);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(menu->isDialogOpen());
    tap(menu->statisticsButton.get());  // inert under the dialog
    press('s');
    int dialogs = 0;
    for (const auto& child : menu->getChildren())
        dialogs += dynamic_cast<coach::StatisticsDialog*>(child.get()) != nullptr;
    EXPECT_EQ(dialogs, 1);

    tap(dialog->closeButton.get());
    seconds(0.5);
    press('s');
    EXPECT_NE(openStatistics(*menu), nullptr);
}

}  // namespace
