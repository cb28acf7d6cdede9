// The settings and help dialogs over the menu and the table, and the side-game purchase
// dialog the table opens when side games are on and none are left.
#include "OptionsFixture.h"
#include "engine/Audio.h"

#include "game/analysis/strategyCache.h"
#include "game/coach/StrategyPage.h"
#include "game/coach/TextButton.h"
#include "game/menus/HelpScene.h"
#include "game/menus/MenuScene.h"
#include "game/menus/SettingsScene.h"
#include "support/PackWithoutCharts.h"

namespace {

class DialogsTest : public OptionsTest {
  protected:
    // The help dialog over the table, turned to its STRATEGY page.
    static coach::StrategyPage& strategyPageOver(gameScene& t) {
        tap(t.helpButton.get());
        seconds(0.4);
        auto* help = dialogOver<HelpScene>(t);
        EXPECT_NE(help, nullptr);
        EXPECT_TRUE(help->strategyPage);
        while (help->pages[help->shownPage].node.get() != help->strategyPage.get())
            tap(help->pageButton.get());
        EXPECT_TRUE(help->strategyPage->isVisible());
        return *help->strategyPage;
    }
    MenuScene& openMenu() {
        eng::Director::shared().runWithScene(MenuScene::scene());
        frames(1);
        menu = running<MenuScene>();
        return *menu;
    }
    // Taps the menu's settings button and lets the dialog zoom in.
    SettingsScene& openSettings() {
        tap(openMenu().settingsButton.get());
        seconds(0.4);
        auto* dialog = dialogOver<SettingsScene>(*menu);
        EXPECT_NE(dialog, nullptr);
        return *dialog;
    }
    // A finger from the slider's thumb to the point, then up.
    static void drag(eng::Slider& slider, eng::Vec2 to, bool lift = true) {
        auto& touches = eng::Director::shared().getTouchDispatcher();
        const eng::Rect thumb = slider.thumb()->worldBoundingBox();
        touches.touchBegan(1, {thumb.midX(), thumb.midY()});
        touches.touchMoved(1, to);
        if (lift) touches.touchEnded(1, to);
    }

    MenuScene* menu = nullptr;
};

}  // namespace

TEST_F(DialogsTest, SoundOffSilencesTheAudioAndOnRestoresIt) {
    SettingsScene& s = openSettings();
    ASSERT_TRUE(s.soundBox->isSelected());
    recorder();
    tap(s.soundBox.get());
    EXPECT_FALSE(data().sound);
    EXPECT_FALSE(gameSound::bSound);
    // The default is the opposite of the expected value, so a key that was not written fails the
    // check as well as a wrong one. The other store checks in this test work the same way.
    EXPECT_FALSE(store().getBool("sound", true));
    EXPECT_FALSE(s.soundBox->isSelected());
    EXPECT_EQ(eng::RecordingAudio::current(), nullptr) << "the audio engine is shut down";

    tap(s.soundBox.get());
    EXPECT_TRUE(store().getBool("sound", false));
    EXPECT_TRUE(s.soundBox->isSelected());
    // The first tap shut the engine down, so this recorder belongs to the one started by the
    // second tap, and it has the effects volume of 0.5 again.
    EXPECT_FLOAT_EQ(recorder().effectsVolume(), 0.5f);
    EXPECT_TRUE(recorder().musicPlaying) << "music is on, so it starts again";
}

TEST_F(DialogsTest, RankImprovedAlsoSwitchesTheMusic) {
    SettingsScene& s = openSettings();
    // Music has to be playing before the tap, or the check that the box stops it would prove
    // nothing.
    gameSound::playMusic(1);
    ASSERT_TRUE(recorder().musicPlaying);
    tap(s.rankBox.get());
    EXPECT_FALSE(data().ranknoti);
    EXPECT_FALSE(store().getBool("ranknoti", true));
    // One tap changes two stored keys, "ranknoti" and "music", and the running music with them.
    EXPECT_FALSE(store().getBool("music", true));
    EXPECT_FALSE(gameSound::bMusic);
    EXPECT_FALSE(recorder().musicPlaying);
    EXPECT_FALSE(s.rankBox->isSelected());

    tap(s.rankBox.get());
    EXPECT_TRUE(store().getBool("ranknoti", false));
    EXPECT_TRUE(store().getBool("music", false));
    EXPECT_TRUE(gameSound::bMusic);
    EXPECT_TRUE(recorder().musicPlaying);
    // A later save keeps the music switch the dialog wrote.
    data().music = false;
    // save() leaves the "music" key alone: the game data says false here, yet the store still
    // reads true from the second tap.
    data().save();
    EXPECT_TRUE(store().getBool("music", false));
}

TEST_F(DialogsTest, GiftNotificationIsSavedAtOnce) {
    SettingsScene& s = openSettings();
    tap(s.giftBox.get());
    EXPECT_FALSE(data().giftnoti);
    EXPECT_FALSE(store().getBool("giftnoti", true));
    EXPECT_FALSE(s.giftBox->isSelected());
    // The sound switch stands in the same dialog and has to stay as it was.
    EXPECT_TRUE(data().sound);
}

TEST_F(DialogsTest, TheVolumeSliderIsHeardWhileDraggingAndStoredAtTheLeftEnd) {
    // This is set before the dialog opens, because the slider takes its starting value from the
    // game data.
    data().effectvol = 0.3f;
    SettingsScene& s = openSettings();
    EXPECT_FLOAT_EQ(s.volumeSlider->getValue(), 0.3f);
    // The slider runs from 0 to 1, so a default of -1 can only mean that the key is missing.
    EXPECT_FLOAT_EQ(store().getFloat("effectvol", -1), -1) << "opening stores nothing";
    const eng::Rect track = s.volumeSlider->worldBoundingBox();

    // The point lies 40 units left of the track, so the value has to stop at 0 and not go below
    // it. The finger stays down for the checks that follow.
    drag(*s.volumeSlider, {track.minX() - 40, track.midY()}, false);
    // Still dragging: the value is already applied and stored.
    EXPECT_FLOAT_EQ(recorder().effectsVolume(), 0.0f);
    EXPECT_FLOAT_EQ(store().getFloat("effectvol", -1), 0.0f);
    // Lifting the finger at the same point has to keep the value that the drag has set.
    eng::Director::shared().getTouchDispatcher().touchEnded(1, {track.minX() - 40, track.midY()});
    EXPECT_FLOAT_EQ(data().effectvol, 0.0f);

    // This drag starts from the thumb at the left end and overshoots the right end by 40 units, so
    // the value stops at 1.
    drag(*s.volumeSlider, {track.maxX() + 40, track.midY()});
    EXPECT_FLOAT_EQ(store().getFloat("effectvol", -1), 1.0f);
    EXPECT_FLOAT_EQ(recorder().effectsVolume(), 1.0f);
}

TEST_F(DialogsTest, ClosingTheSettingsReenablesTheMenu) {
    SettingsScene& s = openSettings();
    EXPECT_TRUE(menu->isDialogOpen());
    EXPECT_FALSE(menu->playButton->isEnabled());
    std::vector<std::string> posted;
    // The address of the local vector serves as the observer's key, and the lambda writes into
    // that vector, so the observer has to be removed before the test ends.
    eng::NotificationCenter::shared().addObserver(&posted, "enableDisable", [&](eng::Ref* o) {
        posted.push_back(static_cast<eng::String*>(o)->str());
    });
    tap(s.closeButton.get());
    eng::NotificationCenter::shared().removeAllObservers(&posted);
    // Exactly one notification is expected, with the text "1"; a second post from the closing
    // dialog would fail here.
    EXPECT_EQ(posted, std::vector<std::string>{"1"});
    // The menu works again from the tap itself, while the dialog is still on its way out; the
    // dialog has left the tree 0.4 seconds later.
    EXPECT_FALSE(menu->isDialogOpen());
    EXPECT_TRUE(menu->playButton->isEnabled());
    seconds(0.4);
    EXPECT_EQ(dialogOver<SettingsScene>(*menu), nullptr);
}

TEST_F(DialogsTest, TheTablesSettingsDialogHoldsPlayUntilItCloses) {
    gameScene& t = open(true);
    tap(t.settingsButton.get());
    seconds(0.4);
    auto* s = dialogOver<SettingsScene>(t);
    ASSERT_NE(s, nullptr);
    feed("2c 7d 9h Js 4c");
    // The deal button is tapped twice with the same cards fed: under the dialog the state stays
    // Ready, and after closing the same tap starts the deal.
    tap(t.dealButton.get());
    EXPECT_EQ(t.state(), gameScene::HandState::Ready);
    tap(s->closeButton.get());
    tap(t.dealButton.get());
    EXPECT_EQ(t.state(), gameScene::HandState::Dealing);
}

TEST_F(DialogsTest, TheHelpDialogShowsTheRulesAndThePrivacyPage) {
    for (bool fromTable : {false, true}) {
        SCOPED_TRACE(fromTable ? "from the table" : "from the menu");
        GraphicsBase* screen = nullptr;
        if (fromTable) {
            gameScene& t = open(true);
            tap(t.helpButton.get());
            screen = &t;
        } else {
            MenuScene& m = openMenu();
            tap(m.helpButton.get());
            screen = &m;
        }
        seconds(0.4);
        auto* help = dialogOver<HelpScene>(*screen);
        ASSERT_NE(help, nullptr);
        EXPECT_TRUE(screen->isDialogOpen());
        EXPECT_EQ(help->areaWidth, 700);
        EXPECT_EQ(help->areaHeight, 765);
        EXPECT_EQ(help->getChildren().at(0)->picture(), "rules.png");
        optionshost::takeCalls();
        tap(help->privacyButton.get());
        EXPECT_EQ(optionshost::takeCalls(), Calls{"showPrivacy()"});
        // The coach's page in place of the rules: the keys, and the pays with the true return
        // (the landscape table has no room for them).
        EXPECT_FALSE(help->coachPage->isVisible());
        tap(help->pageButton.get());
        EXPECT_TRUE(help->coachPage->isVisible());
        EXPECT_EQ(help->pageButton->getString(), "STRATEGY");
        bool hasReturn = false;
        for (const auto& c : help->coachPage->getChildren())
            for (const auto& l : c->getChildren())
                hasReturn |= l->text().rfind("Return with perfect play ", 0) == 0;
        EXPECT_TRUE(hasReturn);
        // The chosen machine's strategy chart.
        tap(help->pageButton.get());
        ASSERT_TRUE(help->strategyPage);
        EXPECT_TRUE(help->strategyPage->isVisible());
        EXPECT_FALSE(help->coachPage->isVisible());
        EXPECT_EQ(help->pageButton->getString(), "BONUS POKER");
        // Then a page of each later machine, each over the rules, and back to the rules.
        for (const char* page :
             {"rulesbonus.png", "rulesdoublebonus.png", "rulesdeuces.png", "rulesjoker.png"}) {
            tap(help->pageButton.get());
            EXPECT_EQ(help->shownPicture(), page);
            EXPECT_FALSE(help->coachPage->isVisible());
        }
        EXPECT_EQ(help->pageButton->getString(), "RULES");
        tap(help->pageButton.get());
        EXPECT_FALSE(help->coachPage->isVisible());
        EXPECT_EQ(help->shownPicture(), "");
        tap(help->closeButton.get());
        EXPECT_FALSE(screen->isDialogOpen());
        eng::Director::shared().reset();
    }
}

// From a later machine's table the page button reaches that machine's page first, then the
// keys; the dialog still opens on the rules picture.
TEST_F(DialogsTest, TheHelpDialogOfALaterMachinesTableLeadsToItsPageFirst) {
    const struct {
        int gametype;
        const char* page;
    } cases[] = {{2, "rulesbonus.png"},
                 {3, "rulesdoublebonus.png"},
                 {4, "rulesdeuces.png"},
                 {5, "rulesjoker.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        data().gametype = c.gametype;
        gameScene& t = open(true);
        tap(t.helpButton.get());
        seconds(0.4);
        auto* help = dialogOver<HelpScene>(t);
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(help->getChildren().at(0)->picture(), "rules.png");
        EXPECT_EQ(help->shownPicture(), "");
        tap(help->pageButton.get());
        EXPECT_EQ(help->shownPicture(), c.page);
        EXPECT_EQ(help->pageButton->getString(), "KEYS");
        tap(help->pageButton.get());
        EXPECT_TRUE(help->coachPage->isVisible());
        EXPECT_EQ(help->pageButton->getString(), "STRATEGY");
        // Every page comes round once before the rules again.
        int round = 2;
        while (help->shownPage != 0 && round < 10) {
            tap(help->pageButton.get());
            ++round;
        }
        EXPECT_EQ(round, 7);
        eng::Director::shared().reset();
    }
}

// The STRATEGY page shows the chart of the table's machine from the content pack as it opens:
// every rule numbered, in a list that scrolls, at 27 units, with the chart's return beside
// perfect play's. The pack's file is read once.
TEST_F(DialogsTest, TheHelpDialogsStrategyPageShowsThePacksChart) {
    data().gametype = 1;  // jacks or better
    gameScene& t = open(true);
    const machines::Machine& m = *machines::machineOf(1);
    const analysis::StrategyChart* chart = analysis::chartOf(m);
    ASSERT_NE(chart, nullptr) << "the content pack has " << analysis::chartFileOf(m);
    EXPECT_EQ(analysis::chartOf(m), chart) << "read once";
    coach::StrategyPage& page = strategyPageOver(t);
    EXPECT_TRUE(page.shown());
    EXPECT_FALSE(page.absentLabel->isVisible());
    ASSERT_TRUE(page.list->isVisible());
    ASSERT_EQ(page.list->cellCount(), chart->rules.size() + 1);
    EXPECT_EQ(page.list->cellAtIndex(0)->getChildren().at(0)->text().rfind("Jacks or Better: ", 0),
              0u);
    for (std::size_t i = 0; i < chart->rules.size(); ++i) {
        const eng::Node& label = *page.list->cellAtIndex(i + 1)->getChildren().at(0);
        const std::string text = label.text();
        std::string words = text;
        std::replace(words.begin(), words.end(), '\n', ' ');
        EXPECT_EQ(words,
                  eng::format("%d. %s", static_cast<int>(i) + 1, chart->rules[i].words.c_str()));
        const float lines = static_cast<float>(std::count(text.begin(), text.end(), '\n') + 1);
        EXPECT_GE(label.worldBoundingBox().size.height / lines, 27) << words;
        EXPECT_LE(label.worldBoundingBox().size.width, page.list->getViewSize().width) << words;
    }
    EXPECT_GT(page.list->maxScrollOffset(), 0) << "a chart this long scrolls";
    EXPECT_EQ(page.returnLabel->getString(),
              eng::format("Chart %.2f%%, perfect play %.2f%%", chart->chartReturn * 100,
                          chart->perfectReturn * 100));
    EXPECT_TRUE(page.returnLabel->isVisible());
}

// A content pack made before the charts: the page says it has none, in place of the list, and
// the dialog goes round its pages as before.
TEST_F(DialogsTest, TheStrategyPageOfAPackWithoutChartsSaysSo) {
    testing_support::PackWithoutCharts older;
    data().gametype = 1;
    gameScene& t = open(true);
    EXPECT_EQ(analysis::chartOf(*machines::machineOf(1)), nullptr);
    coach::StrategyPage& page = strategyPageOver(t);
    EXPECT_FALSE(page.shown());
    ASSERT_TRUE(page.absentLabel->isVisible());
    EXPECT_EQ(page.absentLabel->getString(), coach::StrategyPage::kAbsentText);
    EXPECT_GE(page.absentLabel->worldBoundingBox().size.height, 27);
    EXPECT_LE(page.absentLabel->worldBoundingBox().size.width, page.list->getViewSize().width);
    EXPECT_FALSE(page.list->isVisible());
    EXPECT_FALSE(page.returnLabel->isVisible());
    auto* help = dialogOver<HelpScene>(t);
    const std::size_t at = help->shownPage;
    tap(help->pageButton.get());
    EXPECT_FALSE(page.isVisible());
    EXPECT_EQ(help->shownPage, (at + 1) % help->pages.size()) << "the next page";
}

// ---- the purchase dialog ----------------------------------------------------------------------

TEST_F(DialogsTest, AnEmptyInventoryAtTheDealOffersSideGamesInTheTablesForm) {
    // The two table forms differ in the dialog's size and in the opening words of its text.
    struct Case {
        bool portrait;
        int width, height;
        const char* startsWith;
    };
    for (const Case& c : {Case{true, 700, 900, "You have 0 side games"},
                          Case{false, 650, 350, "Currently you have 0 side games"}}) {
        SCOPED_TRACE(c.portrait ? "portrait" : "landscape");
        // Both conditions for the offer are set before the table opens: none left, and side games
        // switched on.
        data().nosidegames = 0;
        data().sidegame = true;
        gameScene& t = open(c.portrait);
        deal("2c 7d 9h Js 4c");
        auto* offer = dialogOver<sideGameLayer>(t);
        ASSERT_NE(offer, nullptr);
        EXPECT_EQ(offer->areaWidth, c.width);
        EXPECT_EQ(offer->areaHeight, c.height);
        EXPECT_TRUE(t.isDialogOpen());
        bool text = false;
        for (const auto& child : offer->getChildren())
            text = text || child->text().rfind(c.startsWith, 0) == 0;
        EXPECT_TRUE(text);
        // The tag is checked on the button that asks the host for the purchase below.
        EXPECT_EQ(offer->buyButton->getTag(), 10);

        optionshost::takeCalls();
        tap(offer->buyButton.get());
        EXPECT_EQ(optionshost::takeCalls(), Calls{"showInAppPurchase(1,2500)"});
        // The purchase arrives: the button goes, the dialog stays until closed.
        optionshost::answer("ApiInAppResponse", "2500");
        // The inventory was 0, so it now equals the amount in the host's answer.
        EXPECT_EQ(data().nosidegames, 2500);
        EXPECT_FALSE(offer->buyButton->isEnabled());
        // The dialog stops listening as soon as the purchase has arrived, not when it closes.
        EXPECT_FALSE(eng::NotificationCenter::shared().isObserving(offer, "inapprecieved"));
        // Half a second is longer than the 0.4 seconds in which a closing dialog disappears, so
        // finding it afterwards shows that it was not closing.
        seconds(0.5);
        EXPECT_EQ(dialogOver<sideGameLayer>(t), offer);
        tap(offer->closeButton.get());
        // Compare the next test: the same button switches side games off when the inventory is
        // still 0.
        EXPECT_TRUE(data().sidegame) << "bought, so side games stay on";
        EXPECT_FALSE(t.isDialogOpen());
        seconds(0.4);
        EXPECT_EQ(dialogOver<sideGameLayer>(t), nullptr);
        eng::Director::shared().reset();
    }
}

TEST_F(DialogsTest, ClosingTheOfferWithNoneLeftSwitchesSideGamesOff) {
    data().nosidegames = 0;
    gameScene& t = open(true);
    deal("2c 7d 9h Js 4c");
    auto* offer = dialogOver<sideGameLayer>(t);
    ASSERT_NE(offer, nullptr);
    tap(offer->closeButton.get());
    // The offer was closed without a purchase, so the inventory is still 0 and the switch goes
    // off; otherwise the offer would come back at the next deal.
    EXPECT_FALSE(data().sidegame);
    EXPECT_FALSE(eng::NotificationCenter::shared().isObserving(offer, "inapprecieved"));
    EXPECT_FALSE(t.isDialogOpen());
    // The hand dealt underneath goes on.
    hold({1, 2, 3, 4, 5});
    // With all five cards held, this tap finishes the hand and the table is Ready for the next.
    // There is no wait for the dialog to disappear, since it stopped blocking the table when it
    // was closed.
    tap(t.dealButton.get());
    frames(1);
    EXPECT_EQ(t.state(), gameScene::HandState::Ready);
}
