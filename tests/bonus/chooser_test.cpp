// The bonus chooser opened by the table after the tenth counted hand, the games it pushes, and
// the table under two dialogs at once (the chooser and the gift box, two achievement popups).
#include "BonusFixture.h"
#include "game/achievements/AchievementLayer.h"

class ChooserTest : public BonusTest {
  protected:
    // Plays kept hands up to the given hand of this table; a gift box that opens on the way is
    // opened and sent away, unless it comes after the last hand.
    void playTo(int lastHand) {
        while (played < lastHand) {
            keptHand(++played % 2 ? kLosingA : kLosingB);
            if (played < lastHand) sendGiftsAway();
        }
    }
    void sendGiftsAway() {
        for (GiftScene* g : over<GiftScene>(*table)) sendAway(*g);
        seconds(0.6);
    }
    void sendAway(GiftScene& g) {
        seconds(0.6);
        tap(g.boxButton.get());
        touchAt(50, 50);
    }
    // A deal tap that the table ignores leaves it ready with the credits untouched.
    bool dealIgnored() {
        const double credits = data().score;
        tap(table->dealButton.get());
        return table->state() == gameScene::HandState::Ready && data().score == credits;
    }
    int played = 0;
};

TEST_F(ChooserTest, AfterTheTenthCountedHandThePortraitTableOffersBothGames) {
    openTable(true);
    playTo(9);
    EXPECT_TRUE(over<BonusScene>(*table).empty());
    playTo(10);
    const auto choosers = over<BonusScene>(*table);
    ASSERT_EQ(choosers.size(), 1u);
    const BonusScene& c = *choosers[0];
    EXPECT_EQ(c.getDialogParent(), table);
    EXPECT_TRUE(table->isDialogOpen());
    EXPECT_EQ(c.prefix, "bonus/");
    ASSERT_EQ(c.items->count(), 2u);
    const bonusItem* wheel = c.items->get<bonusItem>(0);
    const bonusItem* bigBet = c.items->get<bonusItem>(1);
    EXPECT_EQ(wheel->icon, "bonus/wheelicon.png");
    EXPECT_EQ(wheel->title, "Wheel Of Fortune");
    EXPECT_EQ(wheel->type, 1);
    EXPECT_EQ(bigBet->icon, "bonus/bigbet.png");
    EXPECT_EQ(bigBet->title, "Big Bet");
    EXPECT_EQ(bigBet->type, 2);
    ASSERT_EQ(c.icons.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(c.icons[static_cast<std::size_t>(i)]->getTag(), i);
        EXPECT_FLOAT_EQ(c.icons[static_cast<std::size_t>(i)]->getScale(), 2.0f);
    }
    EXPECT_EQ(c.messageLabel->getString(), "You got bonus games, tap on icon to play");
    EXPECT_EQ(c.messageLabel->getColor(), eng::Color3B::black());
    EXPECT_TRUE(dealIgnored());
}

TEST_F(ChooserTest, TheLandscapeTableOpensNoChooser) {
    openTable(false);
    playTo(10);
    EXPECT_TRUE(over<BonusScene>(*table).empty());
}

TEST_F(ChooserTest, TheCloseButtonGivesTheTableBackAtOnceWithoutASound) {
    openTable(true);
    playTo(10);
    BonusScene& c = *over<BonusScene>(*table).at(0);
    eng::RefPtr<BonusScene> keep(&c);
    const std::size_t sounds = recorder().effects.size();
    tap(c.closeButton.get());
    EXPECT_EQ(recorder().effects.size(), sounds);
    EXPECT_FALSE(table->isDialogOpen());
    EXPECT_TRUE(tableAnswers());
    seconds(0.3);
    EXPECT_EQ(c.getParent(), nullptr);
}

TEST_F(ChooserTest, EachGamePlaysThroughAndPaysIntoTheCreditsTheTableShows) {
    struct Case {
        int icon;
        const char* what;
    };
    for (const Case& k : {Case{0, "wheel of fortune"}, Case{1, "Big Bet"}}) {
        SCOPED_TRACE(k.what);
        played = 0;
        data().score = 20000;
        data().nospins = 0;
        openTable(true);
        playTo(10);
        BonusScene& c = *over<BonusScene>(*table).at(0);
        tap(c.icons[static_cast<std::size_t>(k.icon)].get());
        tap(c.icons[static_cast<std::size_t>(k.icon)].get());  // a second tap starts nothing
        frames(1);
        ASSERT_NE(running(), scene.get());
        double expected = data().score;
        if (k.icon == 0) {
            auto* w = dynamic_cast<FortuneWheelScene*>(running()->getChildren().at(0).get());
            ASSERT_NE(w, nullptr);
            feed({6});  // 1200
            tap(w->spinButton.get());
            seconds(2.0);
            expected += 1200;
            EXPECT_FALSE(w->spinButton->isEnabled()) << "the visit's one spin is spent";
            tap(w->closeButton.get());
        } else {
            auto* g = dynamic_cast<MatakaScene*>(running()->getChildren().at(0).get());
            ASSERT_NE(g, nullptr);
            for (int game = 0; game < 8; ++game) {
                feedCards(game == 0 ? "Kc Jd Qh" : "5c 9d 5h");
                for (int press = 0; press < 3; ++press) tap(g->dealButton.get());
            }
            expected += 100000 + 3000 - 8 * 1000;
            tap(g->dealButton.get());
        }
        frames(1);
        EXPECT_EQ(running(), scene.get()) << "back at the table";
        EXPECT_DOUBLE_EQ(data().score, expected);
        EXPECT_EQ(table->creditsLabel->getString(), eng::format("%.0f", expected));
        EXPECT_TRUE(tableAnswers());
        seconds(0.3);
        EXPECT_TRUE(over<BonusScene>(*table).empty()) << "the chooser has zoomed away";
        keptHand(kLosingA);
        EXPECT_DOUBLE_EQ(data().score, expected - data().bet) << "the table plays on";
        eng::Director::shared().reset();
    }
}

// Nothing of another dialog stands over the one shown: it is the only dialog in the tree.
static void expectAlone(const gameScene& t, const GraphicsBase& shown) {
    int dialogs = 0;
    for (const auto& child : t.getChildren())
        if (auto* d = dynamic_cast<GraphicsBase*>(child.get()); d && d->getDialogParent() == &t)
            ++dialogs;
    EXPECT_EQ(dialogs, 1) << "only " << shown.typeName() << " is drawn over the table";
    EXPECT_EQ(t.getChildren().back().get(), &shown) << "and it is on top";
}

TEST_F(ChooserTest, AnUnlockTheChooserAndTheGiftBoxOfOneHandShowOneAfterAnother) {
    // The tenth hand is the 500th game, offers the bonus games and finds a gift due.
    openTable(true);
    playTo(5);
    sendGiftsAway();
    advanceClock(GiftScene::kInterval);
    data().setTargetString(
        R"({"id":1,"target":500,"scr":495,"bonus":2000,"isachieved":false,"msg":"500 Games Played"})",
        1);
    const double before = data().score;
    playTo(10);
    EXPECT_DOUBLE_EQ(data().score, before - 5 * data().bet + 2000) << "the unlock pays at once";

    // First the unlock, alone, with its three texts in view.
    auto popups = over<AchievementLayer>(*table);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(table->dialogsWaiting(), 2u);
    seconds(0.3);
    expectAlone(*table, *popups[0]);
    EXPECT_TRUE(dealIgnored());
    popups[0]->menuCloseCallback(popups[0]->closeButton.get());

    // While it zooms away nothing else opens, and the table stays inert.
    frames(5);
    EXPECT_TRUE(over<BonusScene>(*table).empty());
    EXPECT_TRUE(dealIgnored()) << "the next dialog is still to come";
    seconds(0.3);
    auto choosers = over<BonusScene>(*table);
    ASSERT_EQ(choosers.size(), 1u);
    seconds(0.3);
    expectAlone(*table, *choosers[0]);
    EXPECT_TRUE(over<GiftScene>(*table).empty());
    tap(choosers[0]->closeButton.get());
    EXPECT_TRUE(dealIgnored()) << "the gift box is still to come";

    seconds(0.4);
    auto gifts = over<GiftScene>(*table);
    ASSERT_EQ(gifts.size(), 1u);
    expectAlone(*table, *gifts[0]);
    EXPECT_EQ(table->dialogsWaiting(), 0u);
    const double beforeGift = data().score;
    sendAway(*gifts[0]);
    EXPECT_GT(data().score, beforeGift) << "the gift pays when it is opened, as before";
    seconds(0.6);
    EXPECT_FALSE(table->isDialogOpen());
    EXPECT_TRUE(tableAnswers());
}

TEST_F(ChooserTest, TwoAchievementPopupsOfOneHandShowOneAfterAnother) {
    // One hand short of 500 games, and a royal flush on a fresh install: both unlock at once.
    data().setTargetString(
        R"({"id":1,"target":500,"scr":499,"bonus":2000,"isachieved":false,"msg":"500 Games Played"})",
        1);
    data().sidegame = false;
    openTable(true);
    const double before = data().score;
    keptHand("Ts Js Qs Ks As");
    EXPECT_GE(data().score, before + 50000 + 2000) << "both bonuses are paid with the hand";
    auto popups = over<AchievementLayer>(*table);
    ASSERT_EQ(popups.size(), 1u);
    seconds(0.3);
    expectAlone(*table, *popups[0]);
    tap(popups[0]->closeButton.get());
    EXPECT_TRUE(dealIgnored()) << "the other popup is still to come";
    seconds(0.4);
    popups = over<AchievementLayer>(*table);
    ASSERT_EQ(popups.size(), 1u);
    expectAlone(*table, *popups[0]);
    tap(popups[0]->closeButton.get());
    EXPECT_FALSE(table->isDialogOpen());
    EXPECT_TRUE(tableAnswers());
}

TEST_F(ChooserTest, TheGiftsOwnUnlockShowsOnceTheGiftHasGoneAndTakesItsOwnTaps) {
    // The fifth hand finds a gift due; it is the 300th gift opened.
    openTable(true);
    data().setTargetString(
        R"({"id":3,"target":300,"scr":299,"bonus":1500,"isachieved":false,"msg":"300 Gift Opened"})",
        3);
    playTo(5);
    auto gifts = over<GiftScene>(*table);
    ASSERT_EQ(gifts.size(), 1u);
    GiftScene& gift = *gifts[0];
    seconds(0.6);
    const double before = data().score;
    tap(gift.boxButton.get());
    ASSERT_EQ(gift.boxState, GiftScene::kOpened);
    EXPECT_DOUBLE_EQ(data().score, before + gift.prize->amount + 1500)
        << "the prize and the bonus are paid at once, as before";
    EXPECT_DOUBLE_EQ(store().getDouble("score", 0), data().score);

    // While the opened box is shown, nothing stands over it.
    seconds(0.5);
    EXPECT_TRUE(over<AchievementLayer>(*table).empty()) << "the unlock waits for the gift";
    expectAlone(*table, gift);

    // The touch that sends the gift away; the table stays inert until the unlock has opened.
    eng::RefPtr<GiftScene> keep(&gift);
    touchAt(50, 50);
    EXPECT_EQ(gift.boxState, GiftScene::kLeaving);
    EXPECT_TRUE(dealIgnored()) << "the unlock is still to come";
    seconds(0.7);
    EXPECT_EQ(gift.getParent(), nullptr) << "the gift has gone";
    auto popups = over<AchievementLayer>(*table);
    ASSERT_EQ(popups.size(), 1u);
    seconds(0.3);
    expectAlone(*table, *popups[0]);
    EXPECT_TRUE(dealIgnored());

    // A tap on its close button reaches it and closes it; nothing is paid twice.
    const double paid = data().score;
    tap(popups[0]->closeButton.get());
    seconds(0.4);
    EXPECT_TRUE(over<AchievementLayer>(*table).empty());
    EXPECT_FALSE(table->isDialogOpen());
    EXPECT_TRUE(tableAnswers());
    EXPECT_DOUBLE_EQ(data().score, paid);
}

TEST_F(ChooserTest, TheFlagByHandKeepsItsMeaningBesideTheDialogsOpened) {
    openTable(true);
    auto first = eng::make<GraphicsBase>(), second = eng::make<GraphicsBase>();
    first->initBase(400, 300);
    second->initBase(400, 300);
    table->openDialog(first.get());
    table->openDialog(second.get());
    first->removeFromParent();
    EXPECT_TRUE(table->isDialogOpen()) << "a dialog that left the tree holds nothing";
    second->removeFromParent();
    EXPECT_FALSE(table->isDialogOpen());

    table->setDialogOpen(true);
    EXPECT_TRUE(table->isDialogOpen());
    table->setDialogOpen(false);
    EXPECT_FALSE(table->isDialogOpen());

    auto third = eng::make<GraphicsBase>();
    third->initBase(400, 300);
    table->openDialog(third.get());
    table->setDialogOpen(false);  // by hand, false gives the screen back whatever stands over it
    EXPECT_FALSE(table->isDialogOpen());
    table->removeDialogZoomed(third.get());
    EXPECT_FALSE(table->isDialogOpen());
}
