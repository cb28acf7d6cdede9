// The main menu: its buttons, the achievements counter, the handlers, the dialog-open flag,
// "enableDisable" and the back key of both editions.
#include "MenuFixture.h"
#include "game/achievements/AchievementLayer.h"
#include "game/menus/SettingsScene.h"

namespace {

// Matches whole recorded calls, arguments included, so "showAds(0)" is not counted for a call with
// another argument.
int count(const std::vector<std::string>& calls, const std::string& call) {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

// Reads the states in the order of the menu's array. The achievements and like buttons are not in
// that array, so this says nothing about them. The cast is unchecked and holds only while every
// entry is a MenuItemImage.
std::vector<bool> enabledStates(const MenuScene& menu) {
    std::vector<bool> out;
    for (const auto& b : *menu.buttons)
        out.push_back(static_cast<eng::MenuItemImage*>(b.get())->isEnabled());
    return out;
}

// Six entries, as many as the array holds with adverts supported. Vectors compare by size too, so
// with adverts off, when the array has five buttons, neither constant can match.
const std::vector<bool> kAllEnabled(6, true), kAllDisabled(6, false);

}  // namespace

class MenuSceneTest : public MenuHostTest {
  protected:
    // A fresh menu with its buttons landed after the fly-in.
    MenuScene& open() {
        // Starting from a reset director lets one test open several menus in turn.
        director().reset();
        run(MenuScene::scene());
        menu = running<MenuScene>();
        // The buttons are still moving before this; a tap aimed at a button's place needs it to
        // have landed.
        seconds(5.5);
        // Opening the menu may itself call the host or play effects. Both records are emptied so
        // that a test sees only what its own action caused.
        menuhost::takeCalls();
        recorder().effects.clear();
        return *menu;
    }
    // Looks through the direct children of the menu last opened, so open() must have run first.
    // Null means no list is there. A list that is closing is still found until its animation has
    // ended.
    AchievementLayer* openDialog() const {
        for (const auto& c : menu->getChildren())
            if (auto* d = dynamic_cast<AchievementLayer*>(c.get())) return d;
        return nullptr;
    }
    // Saves the first howMany default targets as achieved: the score is raised to the target
    // value, the flag set, and the encoded form stored under the target's id. howMany must not
    // exceed the number of defaults, 11 here. Open a new menu afterwards to see the effect.
    static void storeAchieved(int howMany) {
        auto targets = AchievementLayer::getDefaultTargets();
        for (int i = 0; i < howMany; ++i) {
            target* t = targets->get<target>(static_cast<std::size_t>(i));
            t->scr = t->target;
            t->isachieved = true;
            gameData::getData()->setTargetString(AchievementLayer::encodeTarget(t)->str(), t->id);
        }
    }
    // Plain pointer that keeps nothing alive. It is null until open(), or a test that runs the
    // scene itself, sets it, and each open() points it at the new menu.
    MenuScene* menu = nullptr;
};

TEST_F(MenuSceneTest, ButtonsInFlyInOrderAndTheirPlaceWithoutAdverts) {
    MenuScene& m = open();
    ASSERT_EQ(m.buttons->count(), 6u);
    const std::vector<eng::MenuItemImage*> expected = {
        m.playButton.get(),    m.leaderButton.get(), m.settingsButton.get(),
        m.supportButton.get(), m.helpButton.get(),   m.moreGamesButton.get()};
    // The order matters beyond the look of the menu, because a button's place in the array decides
    // the side it flies in from.
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(m.buttons->at(i).get(), expected[i]) << i;
    EXPECT_EQ(m.playButton->picture(), "play3.png");

    // Set before the second open(), so that the new menu is built without adverts.
    gameData::bAdSupported = false;
    MenuScene& plain = open();
    EXPECT_EQ(plain.buttons->count(), 5u);
    EXPECT_FALSE(plain.moreGamesButton);
    // Help stands alone in the middle of the bottom row.
    const eng::Rect help = plain.helpButton->worldBoundingBox();
    // 400 is the middle of the 800-unit wide screen.
    EXPECT_NEAR(help.midX(), 400, 1);
}

TEST_F(MenuSceneTest, ButtonsFlyInFromAlternateSides) {
    // open() is not used here, since it waits until the buttons have landed and the starting
    // places could no longer be seen.
    run(MenuScene::scene());
    menu = running<MenuScene>();
    frames(1);
    EXPECT_GT(menu->playButton->getPositionX(), 800);          // even places come from the right
    EXPECT_LT(menu->leaderButton->getPositionX(), 0);          // odd places from the left
    EXPECT_LT(menu->achievementsButton->getPositionX(), 800);  // not in the fly-in
    seconds(5.5);
    // After the same wait as in open(), the play button has come from beyond the right edge to the
    // centre.
    EXPECT_NEAR(menu->playButton->worldBoundingBox().midX(), 400, 1);
}

TEST_F(MenuSceneTest, AchievementsCounterAtNoneAndAtAllEleven) {
    EXPECT_EQ(open().achievementsLabel->text(), "[ 0 / 11 ]");
    // The first menu is already built, so the stored targets are checked on a second one.
    storeAchieved(11);
    EXPECT_EQ(open().achievementsLabel->text(), "[ 11 / 11 ]");
    // The quotient is 1: the longer text with two-digit numbers is still drawn at full size.
    EXPECT_FLOAT_EQ(menu->achievementsLabel->getScale(), 35.0f / 35.0f);
}

// One row per button. The button is a pointer to a member, not to an object, because every case
// opens its own menu and the buttons do not exist when the table is written.
struct HandlerCase {
    const char* name;
    eng::RefPtr<eng::MenuItemImage> MenuScene::*button;
    // Compared as a whole list, so an extra, missing or reordered call fails the case.
    std::vector<std::string> hostCalls;
    bool menuEffect;
    const char* sceneOnTop;  // the screen running afterwards
};

TEST_F(MenuSceneTest, EveryButtonDoesItsStepsAndCallsItsOpener) {
    // Settings and achievements are left to their own tests, as they open dialogs over the menu.
    // More games must stay the last row: the check after the loop looks at the screen which that
    // row leaves running.
    const HandlerCase cases[] = {
        // The options screen asks about videos and sets the daily-bonus reminder.
        {"play",
         &MenuScene::playButton,
         {"showAds(0)", "isVideoAd()", "isVideoAd()", "scheduledNotification1(24,0)",
          "isVideoAd()"},
         true,
         "OptionsScene"},
        // The leaderboard screen asks for a device key while the game has none.
        {"leaderboard",
         &MenuScene::leaderButton,
         {"showAds(0)",
          R"(ExecuteRequest("/Score.svc/Rest/devid","{\"game\":\"zndrl\"}","devkey"))"},
         true,
         "LeaderboardScene"},
        {"support", &MenuScene::supportButton, {"showAds(0)"}, true, "SupportScene"},
        {"help", &MenuScene::helpButton, {}, true, "MenuScene"},
        {"like", &MenuScene::likeButton, {"showFB()"}, false, "MenuScene"},
        {"more games", &MenuScene::moreGamesButton, {"showAds(0)"}, true, "GamesLayer"},
    };
    for (const HandlerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set to the opposite of what more games needs, so the check after the loop passes only if
        // the handler clears it.
        GamesLayer::bExitAd = true;
        MenuScene& m = open();
        tap((m.*c.button).get());
        frames(1);
        EXPECT_EQ(menuhost::takeCalls(), c.hostCalls);
        EXPECT_EQ(effectsPlayed(), c.menuEffect ? std::vector<std::string>{"sfx/menu_option.wav"}
                                                : std::vector<std::string>{});
        EXPECT_EQ(runningType(), c.sceneOnTop);
        // Unlike the two dialogs, these handlers leave the buttons enabled.
        EXPECT_EQ(enabledStates(m), kAllEnabled);
    }
    // More games opened the list, not the exit screen.
    EXPECT_FALSE(running<GamesLayer>()->exitMode);
}

TEST_F(MenuSceneTest, PlayStopsFollowingEnableDisable) {
    MenuScene& m = open();
    tap(m.playButton.get());
    EXPECT_FALSE(eng::NotificationCenter::shared().isObserving(&m, "enableDisable"));
    // "0" is the value that disables the buttons of a listening menu. Having left through play,
    // this one must not react.
    eng::NotificationCenter::shared().post("enableDisable", eng::makeString("0"));
    EXPECT_EQ(enabledStates(m), kAllEnabled);
}

TEST_F(MenuSceneTest, SettingsDisablesTheButtonsAndEnableDisableOneEnablesThem) {
    MenuScene& m = open();
    tap(m.settingsButton.get());
    // The buttons are disabled by the tap itself, before any time passes.
    EXPECT_EQ(enabledStates(m), kAllDisabled);
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"sfx/menu_option.wav"});
    // The settings dialog posts "1" as it closes.
    SettingsScene* settings = nullptr;
    for (const auto& child : m.getChildren())
        if (auto* d = dynamic_cast<SettingsScene*>(child.get())) settings = d;
    // Stops the test here if no dialog was found, since the next step goes through the pointer.
    ASSERT_NE(settings, nullptr);
    tap(settings->closeButton.get());
    EXPECT_EQ(enabledStates(m), kAllEnabled);
}

TEST_F(MenuSceneTest, AchievementsListOpensAsADialogAndClosingEnablesTheButtons) {
    MenuScene& m = open();
    tap(m.achievementsButton.get());
    AchievementLayer* list = openDialog();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(m.isDialogOpen());
    // The list keeps a link to the menu that opened it.
    EXPECT_EQ(list->getDialogParent(), &m);
    EXPECT_EQ(list->tableView->cellCount(), 11u);
    EXPECT_EQ(enabledStates(m), kAllDisabled);
    // The list grows to full size as it opens; 0.3 s is enough for that.
    seconds(0.3);
    EXPECT_FLOAT_EQ(list->getScale(), 1.0f);

    tap(list->closeButton.get());
    // The flag and the buttons are restored at the tap, while the list is still shrinking away.
    // Only its removal from the menu has to wait for the animation.
    EXPECT_FALSE(m.isDialogOpen());
    EXPECT_EQ(enabledStates(m), kAllEnabled);
    seconds(0.4);
    EXPECT_EQ(openDialog(), nullptr);
}

TEST_F(MenuSceneTest, WhileADialogIsOpenEveryButtonIsInertButTheBackKeyActs) {
    MenuScene& m = open();
    tap(m.achievementsButton.get());
    seconds(0.3);
    menuhost::takeCalls();
    recorder().effects.clear();
    // Enabled again behind the dialog, so only the dialog-open flag keeps them inert.
    m.setDialogOpen(false);
    // The flag has to be down while "1" is posted, because the menu ignores the message when it is
    // set.
    eng::NotificationCenter::shared().post("enableDisable", eng::makeString("1"));
    m.setDialogOpen(true);

    for (auto* b : {m.playButton.get(), m.leaderButton.get(), m.settingsButton.get(),
                    m.supportButton.get(), m.helpButton.get(), m.moreGamesButton.get(),
                    m.achievementsButton.get(), m.likeButton.get()}) {
        // Calling the handler skips touch handling and the enabled state, so nothing but the
        // handler's own check can stop it. The tap after it takes the ordinary way through touch
        // handling.
        m.playCallback(b);  // a handler called directly checks the flag too
        testing_support::tapAt(
            eng::Vec2(b->worldBoundingBox().midX(), b->worldBoundingBox().midY()));
    }
    frames(1);
    EXPECT_TRUE(menuhost::takeCalls().empty());
    EXPECT_TRUE(effectsPlayed().empty());
    EXPECT_EQ(runningType(), "MenuScene");
    // The play handler stops observing when it runs, so this also shows that it returned before
    // doing any of its steps.
    EXPECT_TRUE(eng::NotificationCenter::shared().isObserving(&m, "enableDisable"));
    // "enableDisable" is ignored while the flag is set.
    eng::NotificationCenter::shared().post("enableDisable", eng::makeString("0"));
    EXPECT_EQ(enabledStates(m), kAllEnabled);

    // The back key does not go by the flag: the exit screen opens although the list is still up.
    back();
    EXPECT_EQ(menuhost::takeCalls(), std::vector<std::string>{"showAds(0)"});
    ASSERT_NE(running<GamesLayer>(), nullptr);
    EXPECT_TRUE(running<GamesLayer>()->exitMode);
}

TEST_F(MenuSceneTest, BackKeyOpensTheExitScreenAndTheMenuStopsFollowingEnableDisable) {
    MenuScene& m = open();
    back();
    EXPECT_EQ(menuhost::takeCalls(), std::vector<std::string>{"showAds(0)"});
    ASSERT_NE(running<GamesLayer>(), nullptr);
    EXPECT_TRUE(GamesLayer::bExitAd);
    EXPECT_FALSE(eng::NotificationCenter::shared().isObserving(&m, "enableDisable"));

    tap(running<GamesLayer>()->cancelButton.get());
    frames(1);
    EXPECT_EQ(running<MenuScene>(), &m);  // the same menu, not a new one
    // Coming back through Cancel does not make the menu observe again, so "0" has no effect.
    eng::NotificationCenter::shared().post("enableDisable", eng::makeString("0"));
    EXPECT_EQ(enabledStates(m), kAllEnabled);
}

// The achievements list disables the buttons; the back key, Cancel on the exit screen, then the
// list's close: the menu no longer hears the list's "1", and must not be left dead.
TEST_F(MenuSceneTest, ADialogClosedAfterAVisitToTheExitScreenLeavesTheMenuPlayable) {
    MenuScene& m = open();
    tap(m.achievementsButton.get());
    seconds(0.3);
    ASSERT_NE(openDialog(), nullptr);
    back();
    tap(running<GamesLayer>()->cancelButton.get());
    frames(1);
    ASSERT_EQ(running<MenuScene>(), &m);
    // The list survived the visit as a child of the same menu, so it can still be closed.
    tap(openDialog()->closeButton.get());
    seconds(0.4);
    EXPECT_FALSE(m.isDialogOpen());
    // The menu stopped observing at the back key. The buttons can therefore be enabled only by a
    // way that does not need the notification.
    EXPECT_EQ(enabledStates(m), kAllEnabled);

    menuhost::takeCalls();
    // Being enabled is not enough, as a flag left set would still make the handler do nothing. A
    // real tap checks both.
    tap(m.moreGamesButton.get());
    frames(1);
    EXPECT_EQ(runningType(), "GamesLayer");
}

TEST_F(MenuSceneTest, BackKeyWithoutAdvertsShowsTheHostsExitAdvert) {
    gameData::bAdSupported = false;
    MenuScene& m = open();
    back();
    EXPECT_EQ(menuhost::takeCalls(), (std::vector<std::string>{"showAds(0)", "showPauseAds()"}));
    EXPECT_EQ(running<MenuScene>(), &m);
    // Nothing was pushed: the menu stays the running scene and, unlike with adverts, goes on
    // observing.
    EXPECT_EQ(director().sceneStackSize(), 1u);
    EXPECT_TRUE(eng::NotificationCenter::shared().isObserving(&m, "enableDisable"));
    EXPECT_EQ(count(menuhost::takeCalls(), "showPauseAds()"), 0);
}
