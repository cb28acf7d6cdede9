// What follows each hand (the hand counter, the bonus chooser, the rating prompt, the gift
// check, achievement progress and its popup) and the table's notifications, other buttons
// and back key.
#include "TableFixture.h"
#include "engine/Notification.h"
#include "game/achievements/AchievementLayer.h"
#include "game/online/LeaderboardScene.h"
#include "game/online/leaderboardWorker.h"

namespace {

// Builds a target in the JSON form that readTarget decodes. The message goes in unescaped, so it
// must hold no quotes or backslashes.
std::string storedTarget(int id, int goal, int scr, int bonus, bool achieved, const char* msg) {
    return eng::format(R"({"id":%d,"target":%d,"scr":%d,"bonus":%d,"isachieved":%s,"msg":"%s"})",
                       id, goal, scr, bonus, achieved ? "true" : "false", msg);
}

// Null means that the store gives no text for this id. Tests use that to show that nothing was
// written, and must check for it before reading fields.
eng::RefPtr<target> readTarget(int id) {
    auto text = gameData::getData()->getTargetString(id, "");
    return text->str().empty() ? nullptr : AchievementLayer::decodeTarget(text->str());
}

// The popup still belongs to the table's children; the pointer is good only until the dialog is
// removed.
AchievementLayer* popupOver(const gameScene& t) {
    for (const auto& child : t.getChildren())
        if (auto* popup = dynamic_cast<AchievementLayer*>(child.get())) return popup;
    return nullptr;
}

// Ten to ace of spades. Kept as dealt, it costs 1 credit and pays 250 in the tests below.
const char* const kRoyal = "Ts Js Qs Ks As";

}  // namespace

TEST_F(TableTest, TheBonusChooserRatingAndGiftFollowTheHandCounter) {
    struct Case {
        const char* what;
        bool portrait, bonus;
        // Hands, counted from 1, after which the chooser opened. It comes when handCounter reaches
        // 10, 20 and 30, not on those hands: with hand 13 uncounted, hand 21 brings the counter to
        // 20, and with hand 21 uncounted as well, hand 22 does.
        std::vector<int> chooserAfter;
    };
    const Case cases[] = {
        // The rating prompt takes the counter's step on hand 13.
        {"bonus off", true, false, {10, 21, 31}},
        // With bonus on, hand 21 (countdown 0) does not count either.
        {"bonus on", true, true, {10, 22, 32}},
        {"landscape offers no chooser", false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        data().bonus = c.bonus;
        // An empty inventory would stop play with the purchase offer.
        data().sidegame = false;
        gameScene& t = open(c.portrait);
        std::vector<int> chooserAfter, giftAfter;
        for (int hand = 1; hand <= 32; ++hand) {
            // The log keeps growing through the whole test, so a hand is judged by the lines it
            // adds, not by the total.
            const int choosers = logLines("bonus chooser"), gifts = logLines("gift box");
            keptHand(hand % 2 ? kLosingA : kLosingB);
            // A dialog left standing would keep the next hand from being played.
            closeDialogs();
            if (logLines("bonus chooser") > choosers) chooserAfter.push_back(hand);
            if (logLines("gift box") > gifts) giftAfter.push_back(hand);
            if (hand == 12) {
                EXPECT_FALSE(t.ratingAsked);
            }
            if (hand == 13) {
                EXPECT_TRUE(t.ratingAsked);
                EXPECT_EQ(t.handCounter, 12);
            }
        }
        EXPECT_EQ(chooserAfter, c.chooserAfter);
        // The gift goes by hands played and not by handCounter: hand 15 brings it although the
        // counter, having skipped hand 13, stands at 14.
        EXPECT_EQ(giftAfter, (std::vector<int>{5, 10, 15, 20, 25, 30}));
        // The countdown starts at 20, falls by one on every hand, uncounted ones included, and
        // runs on below zero to -12.
        EXPECT_EQ(t.countdown, 20 - 32);
        eng::Director::shared().reset();
    }
}

TEST_F(TableTest, TheCountersStartAfreshWithEveryTable) {
    gameScene& first = open(true);
    for (int hand = 1; hand <= 3; ++hand) keptHand(hand % 2 ? kLosingA : kLosingB);
    EXPECT_EQ(first.handCounter, 3);
    EXPECT_EQ(first.countdown, 17);
    // Ends the first table, so its reference is not used from here on.
    eng::Director::shared().reset();
    gameScene& second = open(true);
    EXPECT_EQ(second.handCounter, 0);
    EXPECT_EQ(second.countdown, 20);
    EXPECT_FALSE(second.ratingAsked);
    EXPECT_EQ(second.phase(), 0);
}

TEST_F(TableTest, TheFiveHundredthHandUnlocksItsTargetOnce) {
    // One hand short of the goal, and stored before the table opens, so the next hand reaches 500.
    data().setTargetString(storedTarget(1, 500, 499, 2000, false, "500 Games Played"), 1);
    data().sidegame = false;
    gameScene& t = open(true);
    keptHand(kLosingA);
    // The starting 500 credits, less the bet of 1, plus the target's bonus: 2499.
    EXPECT_DOUBLE_EQ(data().score, 500 - 1 + 2000);
    EXPECT_EQ(t.creditsLabel->getString(), "2499");
    auto stored = readTarget(1);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->scr, 500);
    EXPECT_TRUE(stored->isachieved);
    AchievementLayer* popup = popupOver(t);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(t.isDialogOpen());
    EXPECT_EQ(popup->getDialogParent(), &t);
    EXPECT_EQ(popup->areaWidth, 700);  // the large popup of the portrait table
    // Reads the store anew while the table stays up, so the next check sees what was saved and not
    // what was merely in memory.
    restart();
    EXPECT_DOUBLE_EQ(data().score, 2499);  // saved with the unlock

    t.removeDialogZoomed(popup);
    seconds(0.5);
    keptHand(kLosingB);
    // The hand costs its bet and the bonus is not paid again. The stored count also stays at 500,
    // since an unlocked target stops counting.
    EXPECT_DOUBLE_EQ(data().score, 2499 - 1);
    EXPECT_EQ(readTarget(1)->scr, 500);
    EXPECT_EQ(popupOver(t), nullptr);
}

TEST_F(TableTest, ARoyalFlushOnAFreshInstallPaysItsTargetBeforeTheHand) {
    for (bool portrait : {true, false}) {
        SCOPED_TRACE(portrait ? "portrait" : "landscape");
        // The first pass leaves target 10 unlocked, which would stop the second from paying it.
        for (int id : {1, 10}) store().remove(eng::format("target%d", id));  // a fresh install
        data().score = 500;
        data().sidegame = false;
        gameScene& t = open(portrait);
        keptHand(kRoyal);
        // Both payments land in the score with the hand: 500 - 1 + 50000 + 250 = 50749. The win
        // label below shows only the hand's 250, without the target's bonus.
        EXPECT_DOUBLE_EQ(data().score, 500 - 1 + 50000 + 250);
        EXPECT_EQ(t.handNameLabel->getString(), "Royal Flush");
        EXPECT_EQ(t.winPaidLabel->getString(), "250");
        // The credits label gets some frames to arrive at the sum that the score already holds.
        frames(12);
        EXPECT_EQ(t.creditsLabel->getString(), "50749");
        EXPECT_TRUE(readTarget(10)->isachieved);
        EXPECT_EQ(readTarget(1)->scr, 1);  // the same hand counts as a hand played
        AchievementLayer* popup = popupOver(t);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->areaWidth, portrait ? 700 : 650);  // small over the landscape table

        // A second royal flush pays the hand only.
        t.removeDialogZoomed(popup);
        seconds(0.5);
        keptHand("Th Jh Qh Kh Ah");
        EXPECT_DOUBLE_EQ(data().score, 50749 - 1 + 250);
        EXPECT_EQ(popupOver(t), nullptr);
        eng::Director::shared().reset();
    }
}

TEST_F(TableTest, StoredProgressIsCountedAsStored) {
    // Target 1 counts hands and target 10 royal flushes. bonusPaid is the target's bonus alone;
    // the win of the hand is added in the loop.
    struct Case {
        const char* what;
        int id;
        std::string stored;
        const char* cards;
        bool unlocks;
        int scrAfter;
        int bonusPaid;
    };
    // The stored goal and bonus decide, not the defaults. A count of 499 goes to 500 and misses a
    // goal of 510; 1 goes to 2 and meets a goal of 2, paying the stored 70000. Unlocking takes
    // landing on the goal: 600 goes to 601, past 500, and nothing is paid.
    const Case cases[] = {
        {"goal above the default", 1, storedTarget(1, 510, 499, 2000, false, "500 Games Played"),
         kLosingA, false, 500, 0},
        {"count already past the goal", 1, storedTarget(1, 500, 600, 2000, false, "x"), kLosingA,
         false, 601, 0},
        {"goal unlike the default reached", 10,
         storedTarget(10, 2, 1, 70000, false, "1 Royal Flush"), kRoyal, true, 2, 70000},
        {"goal unlike the default not yet reached", 10,
         storedTarget(10, 3, 1, 70000, false, "1 Royal Flush"), kRoyal, false, 2, 0},
        {"already unlocked", 10, storedTarget(10, 1, 1, 50000, true, "1 Royal Flush"), kRoyal,
         false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Score and target are written afresh for each case, because the store carries over from
        // the one before.
        data().score = 500;
        data().sidegame = false;
        data().setTargetString(c.stored, c.id);
        gameScene& t = open(true);
        keptHand(c.cards);
        // Made a string so that the text is compared and not the two pointers.
        const double handWin = std::string(c.cards) == kRoyal ? 250 : 0;
        EXPECT_DOUBLE_EQ(data().score, 500 - 1 + handWin + c.bonusPaid);
        EXPECT_EQ(readTarget(c.id)->scr, c.scrAfter);
        // A target stored as achieved stays so without unlocking again. That case is recognised by
        // its label, so the two texts must be changed together.
        EXPECT_EQ(readTarget(c.id)->isachieved,
                  c.unlocks || std::string(c.what) == "already unlocked");
        EXPECT_EQ(popupOver(t) != nullptr, c.unlocks);
        eng::Director::shared().reset();
    }
}

TEST_F(TableTest, AchievementNotificationsCountTheirTarget) {
    gameScene& t = open(true);
    auto& centre = eng::NotificationCenter::shared();
    // The posted text is the target's id; one post adds one to its count.
    centre.post("achievement", eng::makeString("4"));
    EXPECT_EQ(readTarget(4)->scr, 1);
    // Codes without a target, and posts without a code, change nothing.
    for (const char* code : {"6", "2", "0", "pair"})
        centre.post("achievement", eng::makeString(code));
    centre.post("achievement");
    for (int id : {6, 2, 0}) EXPECT_FALSE(readTarget(id)) << id;
    EXPECT_DOUBLE_EQ(data().score, 500);
    EXPECT_FALSE(t.isDialogOpen());
}

TEST_F(TableTest, RankAndScoreNotificationsReachTheirLabels) {
    auto& centre = eng::NotificationCenter::shared();
    // The cast fixes which base's address is looked up, as a pointer to another base of the same
    // object may differ.
    auto workerListens = [&centre] {
        return centre.isObserving(static_cast<GraphicsBase*>(&leaderboardWorker::worker()),
                                  "httpresponse");
    };
    gameScene& t = open(true);
    // The first table of the run asks the background worker for the rank.
    EXPECT_TRUE(workerListens());
    // Shared by all tables of the run: once cleared, it keeps later tables from asking for the
    // rank.
    EXPECT_FALSE(gameScene::isFirst);
    EXPECT_EQ(GraphicsBase::scoreCallBack, &t);
    // A successful rank reply without a rank ends the worker's listening.
    centre.post("httpresponse",
                eng::makeString(R"({"data":"{\"status\":\"success\",\"rank\":\"\"}",)"
                                R"("command":"myrank"})"));
    EXPECT_FALSE(workerListens());

    centre.post("rankupdate", eng::makeString("#42"));
    EXPECT_EQ(t.rankLabel->getString(), "#42");
    EXPECT_EQ(gameScene::strRank, "#42");
    // An empty text and a missing one both leave the last rank standing.
    centre.post("rankupdate", eng::makeString(""));
    centre.post("rankupdate");
    EXPECT_EQ(t.rankLabel->getString(), "#42");

    // The code picks the label: 2 sets the rank, 3 the credits, and 4 changes neither, so "99"
    // shows up nowhere.
    GraphicsBase::scoreCallBack->notificationScore(2, "#7");
    EXPECT_EQ(t.rankLabel->getString(), "#7");
    GraphicsBase::scoreCallBack->notificationScore(3, "8123");
    EXPECT_EQ(t.creditsLabel->getString(), "8123");
    GraphicsBase::scoreCallBack->notificationScore(4, "99");
    EXPECT_EQ(t.rankLabel->getString(), "#7");
    EXPECT_EQ(t.creditsLabel->getString(), "8123");

    // This post carries no value; the label takes the score from the data, which must therefore be
    // set first.
    data().score = 777;
    centre.post("scoreupdate");
    EXPECT_EQ(t.creditsLabel->getString(), "777");

    // The next table of the run shows the kept rank and asks for none.
    eng::Director::shared().reset();
    gameScene& next = open(true);
    EXPECT_EQ(next.rankLabel->getString(), "#7");
    // This tells something only because the worker had stopped listening before: a new request
    // would have made it listen again.
    EXPECT_FALSE(workerListens());
}

TEST_F(TableTest, TheBackKeyLeavesTheTableAndStopsListening) {
    for (bool portrait : {true, false}) {
        SCOPED_TRACE(portrait ? "portrait" : "landscape");
        gameScene& t = open(portrait);
        EXPECT_EQ(eng::Director::shared().getTouchDispatcher().keyBack(), 1);
        // Cleared on leaving, so that later score calls do not reach a table that is gone.
        EXPECT_EQ(GraphicsBase::scoreCallBack, nullptr);
        EXPECT_FALSE(t.isKeypadEnabled());
        // In landscape the back key ends the run; in portrait it moves on to another screen.
        EXPECT_EQ(eng::Director::shared().isEnded(), !portrait);
        if (portrait) {
            // The options screen slides in from the left.
            frames(1);
            const auto& slide = eng::Director::shared().transition();
            ASSERT_TRUE(slide.active);
            EXPECT_EQ(slide.kind, eng::TransitionKind::SlideInLeft);
            EXPECT_FLOAT_EQ(slide.duration, 0.5f);
            EXPECT_STREQ(slide.in->getChildren().at(0)->typeName(), "OptionsScene");
        }
        auto& centre = eng::NotificationCenter::shared();
        for (const char* name : {"rankupdate", "scoreupdate", "achievement"})
            EXPECT_FALSE(centre.isObserving(&t, name)) << name;
        // The fixture's scene handle keeps the table alive after it has left, so its label can
        // still be read. A post sent now must not alter it.
        const std::string shown = t.rankLabel->getString();
        centre.post("rankupdate", eng::makeString("#1"));
        EXPECT_EQ(t.rankLabel->getString(), shown);
        eng::Director::shared().reset();
    }
}

TEST_F(TableTest, TheOtherButtonsOpenWhatTheyName) {
    struct Case {
        // A pointer to member, so the same cases serve the portrait table and later the landscape
        // one.
        eng::RefPtr<eng::MenuItemImage> gameScene::*button;
        const char* dialog;  // the type of the dialog opened over the table, or
        const char* pushes;  // the screen pushed over the table
    };
    // Exactly one of dialog and pushes is set in each row, and the loop branches on which.
    const Case cases[] = {
        {&gameScene::leaderButton, nullptr, "LeaderboardScene"},
        {&gameScene::settingsButton, "SettingsScene", nullptr},
        {&gameScene::helpButton, "HelpScene", nullptr},
        {&gameScene::supportButton, nullptr, "SupportScene"},
    };
    // Names the screen by the first child of the running scene; empty when there is no scene or no
    // child.
    auto pushedScreen = [] {
        eng::Scene* running = eng::Director::shared().getRunningScene();
        return running && running->getChildrenCount() > 0
                   ? std::string(running->getChildren().at(0)->typeName())
                   : std::string();
    };
    gameScene& t = open(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog ? c.dialog : c.pushes);
        const int before = c.dialog ? dialogsOver(t, c.dialog) : 0;
        const std::size_t sounds = recorder().effects.size();
        tap((t.*c.button).get());
        frames(1);
        if (c.dialog) {
            EXPECT_EQ(dialogsOver(t, c.dialog), before + 1);
        } else {
            EXPECT_EQ(pushedScreen(), c.pushes);
            // Brings the table back on top, so that the next case can tap its buttons.
            eng::Director::shared().popScene();
            frames(1);
            EXPECT_EQ(pushedScreen(), "gameScene");
        }
        // One sound for each tap. The check is an ASSERT because back() on an empty list is
        // undefined.
        ASSERT_EQ(recorder().effects.size(), sounds + 1);
        EXPECT_EQ(recorder().effects.back().file, "sfx/menu_option.wav");
        // Set by hand because a pushed screen leaves no dialog behind; every button is thus tried
        // while the table is blocked.
        t.setDialogOpen(true);
        tap((t.*c.button).get());
        frames(1);
        if (c.dialog) {
            EXPECT_EQ(dialogsOver(t, c.dialog), before + 1);
        }
        EXPECT_EQ(pushedScreen(), "gameScene");
        // The dialog opened in this case still stands over the table; clearing the flag is what
        // lets the next button answer.
        t.setDialogOpen(false);
    }
    eng::Director::shared().reset();

    // Landscape hides them; its share button asks the host, silently.
    gameScene& l = open(false);
    EXPECT_FALSE(l.helpButton);
    for (const Case& c : cases) {
        // A button that landscape does not create is null and has nothing to tap. One that does
        // exist must open nothing.
        if (!(l.*c.button)) continue;
        tap((l.*c.button).get());
        frames(1);
        if (c.dialog) {
            EXPECT_EQ(dialogsOver(l, c.dialog), 0) << c.dialog;
        }
        EXPECT_EQ(pushedScreen(), "gameScene");
    }
    // Counted after the loop, so only the share button's own tap is measured.
    const std::size_t sounds = recorder().effects.size();
    tap(l.shareButton.get());
    EXPECT_EQ(recorder().effects.size(), sounds);
}
