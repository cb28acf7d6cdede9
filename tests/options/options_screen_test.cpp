// The options screen: the daily bonus and its countdown, the rewarded video, the purchase,
// the "Side Games" box, the side-game help over an inert screen, the referral button and
// dialog, the entry rules and the ways out.
#include <cctype>

#include "OptionsFixture.h"
#include "desktop/Starts.h"
#include "game/menus/ExitLayer.h"
#include "game/menus/MenuScene.h"
#include "game/table/machines.h"

namespace {

// Every label in the tree under node whose text is exactly `text`.
void collect(const eng::Node& node, const std::string& text, std::vector<const eng::Node*>& out) {
    // The search goes down the whole tree, a child before its own children. The starting node
    // itself is not compared.
    for (const auto& child : node.getChildren()) {
        if (child->text() == text) out.push_back(child.get());
        collect(*child, text, out);
    }
}
// The pointers are borrowed from the tree and don't keep their nodes alive, so the tests search
// again after stepping time.
std::vector<const eng::Node*> labelsWith(const eng::Node& node, const std::string& text) {
    std::vector<const eng::Node*> out;
    collect(node, text, out);
    return out;
}

}  // namespace

// ---- the daily bonus ------------------------------------------------------------------------

struct BonusCase {
    const char* what;
    // A negative value puts the last bonus in the future: -100 is stored as 100 seconds after now.
    double lastBonus;  // seconds before now; 0: never
    int inventory;
    int afterOpening;
    // The spaces inside the brackets depend on what wrote the label, not on the number: opening
    // without a bonus gives "[ 25 ]", a daily grant gives "[50]".
    const char* inventoryShown;
    const char* countdownAfterOneSecond;  // nullptr: the bonus falls due on that tick
    // The two arguments are the whole hours and minutes left until the bonus: 3726 seconds are 1
    // hour, 2 minutes and 6 seconds, hence (1,2).
    const char* reminder;
};

// The test turns this marker into a stored time of 0, which the screen takes as no time set yet.
constexpr double kNever = 1e18;
// Three rows mark the edges. At exactly 86400 seconds nothing is granted on opening, but one
// second later it is. After 25 hours one bonus is added and a full day starts again, without
// carrying the extra hour over. With the clock set back by 100 seconds, 86400 + 100 = 86500
// seconds remain, which is 24:1:40 on opening and 24:1:39 after the first tick.
const BonusCase kBonusCases[] = {
    {"first run", kNever, 25, 25, "[ 25 ]", "+ 25 in 23:59:59", "scheduledNotification1(24,0)"},
    {"exactly a day later", 86400, 25, 25, "[ 25 ]", nullptr, "scheduledNotification1(0,0)"},
    {"25 hours later", 25 * 3600, 25, 50, "[50]", "+ 25 in 23:59:59",
     "scheduledNotification1(24,0)"},
    {"3725 s left", 86400 - 3726, 7, 7, "[ 7 ]", "+ 25 in 1:2:5", "scheduledNotification1(1,2)"},
    {"clock set back", -100, 7, 7, "[ 7 ]", "+ 25 in 24:1:39", "scheduledNotification1(24,1)"},
};

class DailyBonusTest : public OptionsTest, public ::testing::WithParamInterface<BonusCase> {};

TEST_P(DailyBonusTest, TheDailyBonusFollowsTheClock) {
    const BonusCase& c = GetParam();
    // For the row 25 hours later this is kNow - 90000; for the clock set back it is kNow + 100.
    const double last = c.lastBonus == kNever ? 0 : kNow - c.lastBonus;
    data().bonustime = last;
    data().nosidegames = c.inventory;
    OptionsScene& o = openOptions();
    EXPECT_EQ(data().nosidegames, c.afterOpening);
    EXPECT_EQ(o.inventoryLabel->text(), c.inventoryShown);
    // Opening the screen raises the inventory only through a grant, so the two columns tell
    // whether one is expected.
    const bool granted = c.afterOpening > c.inventory;
    const auto bubbles = labelsWith(o, "Daily bonus: 25 side games");
    ASSERT_EQ(bubbles.size(), granted ? 1u : 0u);
    if (granted) {
        EXPECT_EQ(bubbles[0]->getColor(), eng::Color3B::green());
    }
    // The stored time becomes now when it was never set or a bonus was granted.
    const bool reset = last == 0 || granted;
    // The test sets the bonus time in the game data and not in the store, so -1 means that opening
    // the screen has saved nothing. On a first run the time is saved although no bonus is given.
    EXPECT_DOUBLE_EQ(store().getDouble("bonustime", -1), reset ? kNow : -1);
    EXPECT_EQ(store().getInt("nosidegames", -1), reset ? c.afterOpening : -1);
    const Calls calls = optionshost::takeCalls();
    // Opening may make other host calls as well, so the reminder is searched for among them.
    EXPECT_NE(std::find(calls.begin(), calls.end(), c.reminder), calls.end());

    // One second is one tick of the countdown, and the wall clock moves along with it.
    seconds(1);
    if (c.countdownAfterOneSecond) {
        EXPECT_EQ(o.bonusLabel->text(), c.countdownAfterOneSecond);
        EXPECT_EQ(data().nosidegames, c.afterOpening);
    } else {
        // The countdown reached 0 and the clock has passed the day: granted on that tick.
        EXPECT_EQ(data().nosidegames, c.inventory + 25);
        // The text is fixed, so a row whose bonus falls due on the tick needs a starting inventory
        // of 25.
        EXPECT_EQ(o.inventoryLabel->text(), "[50]");
        EXPECT_EQ(o.bonusSeconds, 86400);
        // The new day starts at the tick that granted the bonus, one second after the screen
        // opened.
        EXPECT_DOUBLE_EQ(store().getDouble("bonustime", -1), kNow + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DailyBonusTest, ::testing::ValuesIn(kBonusCases),
                         [](const auto& info) {
                             // A test name may hold only letters, digits and underscores, so
                             // everything else is dropped: "3725 s left" becomes "3725sleft".
                             // Names must stay unique after that, which a new row has to respect.
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

TEST_F(OptionsTest, TheCountdownTicksEverySecondWithoutLeadingZeros) {
    // The last bonus was 86400 - 3726 seconds ago, so 3726 seconds remain on opening, and the
    // first tick shows 3725 = 3600 + 2 * 60 + 5 as 1:2:5.
    data().bonustime = kNow - (kDay - 3726);
    OptionsScene& o = openOptions();
    const char* const expected[] = {"+ 25 in 1:2:5", "+ 25 in 1:2:4", "+ 25 in 1:2:3"};
    for (const char* text : expected) {
        seconds(1);
        EXPECT_EQ(o.bonusLabel->text(), text);
    }
}

// ---- the side-game economy ------------------------------------------------------------------

TEST_F(OptionsTest, ARewardedVideoOfTwentyAddsTwentySideGames) {
    OptionsScene& o = openOptions();
    // The button exists because the fixture has told the host to have a video before the screen
    // opens.
    ASSERT_TRUE(o.videoButton);
    EXPECT_EQ(o.videoLabel->text(), "+20 Side Games - watch video");
    optionshost::takeCalls();
    tap(o.videoButton.get());
    // The bubble says "small video" where the offer's own label says "video", so the exact search
    // finds the bubble alone.
    ASSERT_EQ(labelsWith(o, "+20 Side Games - watch small video").size(), 1u);
    EXPECT_EQ(labelsWith(o, "+20 Side Games - watch small video")[0]->getColor(),
              eng::Color3B::red());
    // The request goes out about two seconds after the tap: nothing at 1.9 seconds, one call at
    // 2.1.
    seconds(1.9);
    EXPECT_EQ(optionshost::takeCalls(), Calls{});
    seconds(0.2);
    EXPECT_EQ(optionshost::takeCalls(), Calls{"showVideoAd(20)"});
    // The offer disappears once the video has been asked for, before any reward has come.
    EXPECT_FALSE(o.videoButton->isVisible());
    EXPECT_FALSE(o.videoLabel->isVisible());

    optionshost::answer("ApiInAppAdResponse", "20");
    // The inventory starts at 25, so a reward of 20 gives 45.
    EXPECT_EQ(data().nosidegames, 45);
    EXPECT_EQ(o.inventoryLabel->text(), "[ 45 ]");
    EXPECT_EQ(store().getInt("nosidegames", -1), 45);
    // The reward is confirmed on the screen, and the message goes by itself.
    ASSERT_TRUE(o.message);
    EXPECT_EQ(o.message->text(), "You earned 20 side games");
    EXPECT_EQ(labelsWith(o, "You earned 20 side games").size(), 1u);
    // The message has left the tree after 3.1 seconds, so the search below has to come back empty.
    seconds(3.1);
    EXPECT_TRUE(labelsWith(o, "You earned 20 side games").empty());

    // A reward that is not a positive number adds nothing and says nothing.
    for (const char* bad : {"abc", "-5", "0"}) {
        optionshost::answer("ApiInAppAdResponse", bad);
        EXPECT_EQ(data().nosidegames, 45) << bad;
        // Both the text as sent and "0" are looked for, because "abc" turned into a number could
        // show up as a message about 0 side games.
        for (const char* shown : {bad, "0"})
            EXPECT_TRUE(labelsWith(o, eng::format("You earned %s side games", shown)).empty())
                << bad;
    }
}

TEST_F(OptionsTest, WithoutAVideoThereIsNoVideoOfferAndNoReferralButton) {
    // Both referral values are stored, so the missing button below comes from the missing video
    // and not from a missing referral.
    store().setString("referralkey", "KEY1");
    store().setString("referraluid", "UID1");
    optionshost::setVideo(false);
    OptionsScene& o = openOptions();
    EXPECT_FALSE(o.videoButton);
    EXPECT_FALSE(o.referralButton);
    EXPECT_FALSE(o.referralBadge);
    EXPECT_TRUE(labelsWith(o, "+20 Side Games - watch video").empty());
    tap(o.sideGamesBox.get());  // the box still works where the video row would be
    EXPECT_FALSE(data().sidegame);
}

TEST_F(OptionsTest, TheBuyButtonAsksTheHostByEdition) {
    struct Case {
        bool adverts;
        int market;
        const char* call;
    };
    // With adverts the screen asks for 2500 side games, without them for 1000. Market 7 asks for
    // the product details and buys nothing on this tap.
    const Case cases[] = {{true, 1, "showInAppPurchase(1,2500)"},
                          {false, 1, "showInAppPurchase(1,1000)"},
                          {false, 7, "GetProductDetails()"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // These are set before the screen opens, because it is built to suit them: the theme list
        // checked below exists only in the edition with adverts.
        gameData::bAdSupported = c.adverts;
        gameData::inAppMarket = c.market;
        OptionsScene& o = openOptions();
        optionshost::takeCalls();
        tap(o.buyButton.get());
        EXPECT_EQ(optionshost::takeCalls(), Calls{c.call});
        EXPECT_EQ(o.themeList != nullptr, c.adverts);
        eng::Director::shared().reset();
    }
    // Both settings are static and outlive the test, so the values that the other tests count on
    // are put back.
    gameData::bAdSupported = true;
    gameData::inAppMarket = 1;
}

TEST_F(OptionsTest, APurchaseShowsItsBubbleAndTheNewInventory) {
    OptionsScene& o = openOptions();
    tap(o.buyButton.get());
    optionshost::answer("ApiInAppResponse", "2500");
    // The inventory starts at 25, and 25 + 2500 = 2525.
    EXPECT_EQ(data().nosidegames, 2525);
    EXPECT_EQ(o.inventoryLabel->text(), "[2525]");
    EXPECT_EQ(labelsWith(o, "Purchased side game successfully").size(), 1u);
    // The bubble rises and goes.
    seconds(3.1);
    // Like the reward message, the bubble is out of the tree after 3.1 seconds.
    EXPECT_TRUE(labelsWith(o, "Purchased side game successfully").empty());
}

TEST_F(OptionsTest, TheSideGamesBoxChangesOnlySideGames) {
    OptionsScene& o = openOptions();
    ASSERT_TRUE(o.sideGamesBox->isSelected());
    // The count is taken before the first tap and serves as a lower bound at the end, since the
    // clicks may add calls of their own.
    const std::size_t musicCalls = recorder().calls.size();
    tap(o.sideGamesBox.get());
    EXPECT_FALSE(data().sidegame);
    EXPECT_FALSE(o.sideGamesBox->isSelected());
    // The default is the opposite of the expected value, so this shows that the key was written at
    // once and not just changed in memory.
    EXPECT_FALSE(store().getBool("sidegame", true));
    tap(o.sideGamesBox.get());
    EXPECT_TRUE(data().sidegame);
    EXPECT_TRUE(o.sideGamesBox->isSelected());
    EXPECT_TRUE(store().getBool("sidegame", false));
    // The sound settings are untouched: no key written, the audio only played the two clicks.
    EXPECT_FALSE(store().getBool("sound", false));
    // Music is on, so if the box had saved it the store would read true; false means that the key
    // is still missing.
    EXPECT_FALSE(store().getBool("music", false));
    EXPECT_TRUE(gameSound::bSound);
    // The list is exact: one click for each of the two taps and no other effect.
    EXPECT_EQ(effectsPlayed(),
              (std::vector<std::string>{"sfx/menu_option.wav", "sfx/menu_option.wav"}));
    EXPECT_GE(recorder().calls.size(), musicCalls);
}

// ---- the side-game help -----------------------------------------------------------------------

TEST_F(OptionsTest, TouchingASideGameOpensItsHelp) {
    struct Case {
        std::size_t row;
        const char* starts;
    };
    for (const Case& c : {Case{1, "This provides option to double your BET"},
                          Case{0, "Super six side game: Winner paid  = total bet X"},
                          Case{0, "Super six side game"}}) {
        SCOPED_TRACE(c.starts);
        OptionsScene& o = openOptions();
        // One tap on a row does three things: it selects the row, saves the choice and opens the
        // help.
        tapRow(*o.sideGameList, c.row);
        EXPECT_EQ(data().selectedsidegames, static_cast<int>(c.row));
        EXPECT_EQ(store().getInt("selectedsidegames", -1), static_cast<int>(c.row));
        auto* help = helpOver(o);
        ASSERT_NE(help, nullptr);
        EXPECT_TRUE(o.isDialogOpen());
        EXPECT_EQ(help->getDialogParent(), &o);
        EXPECT_FALSE(labelsWith(*help, "SIDE GAMES").empty());
        // The help text is a direct child of the dialog, and only its beginning is compared.
        bool found = false;
        for (const auto& child : help->getChildren())
            found = found || child->text().rfind(c.starts, 0) == 0;
        EXPECT_TRUE(found);
        // The tick moved to the touched row.
        EXPECT_EQ(o.sideGameList->selectedIndex, static_cast<int>(c.row));
        // The dialog gets time to reach its full size, so that the tap lands on the close button.
        seconds(0.4);
        tap(help->closeButton.get());
        // The screen is free at the tap, while the dialog is still there; the search after 0.4
        // seconds finds it gone.
        EXPECT_FALSE(o.isDialogOpen());
        seconds(0.4);
        EXPECT_EQ(helpOver(o), nullptr);
        eng::Director::shared().reset();
    }
}

TEST_F(OptionsTest, WhileTheHelpIsOpenTheScreenIsInertButTheBackKeyLeaves) {
    // Without the two stored values there would be no referral button to tap below.
    store().setString("referralkey", "KEY1");
    store().setString("referraluid", "UID1");
    OptionsScene& o = openOptions();
    tapRow(*o.sideGameList, 1);
    seconds(0.4);
    ASSERT_TRUE(o.isDialogOpen());
    optionshost::takeCalls();
    // This is counted with the help already open, so a further dialog or bubble caused by the taps
    // would raise the number.
    const std::size_t children = o.getChildrenCount();

    tap(o.playButton.get());
    tap(o.buyButton.get());
    tap(o.videoButton.get());
    tap(o.referralButton.get());
    tapRow(*o.gameTypeList, 1);
    tapRow(*o.cardList, 3);
    // A video is asked for two seconds after its button is tapped, so a shorter wait could miss a
    // tap that got through.
    seconds(2.1);
    EXPECT_FALSE(eng::Director::shared().isInTransition());
    EXPECT_EQ(running<OptionsScene>(), &o);
    EXPECT_EQ(optionshost::takeCalls(), Calls{});
    EXPECT_EQ(o.getChildrenCount(), children);
    // The taps were on rows 1 and 3, so a 0 in both places shows that neither list took them.
    EXPECT_EQ(data().gametype, 0);
    EXPECT_EQ(data().card, 0);
    EXPECT_TRUE(o.videoButton->isVisible());

    // The back key is not held by the open dialog, unlike the buttons and lists.
    back();
    const auto& turn = eng::Director::shared().transition();
    ASSERT_TRUE(turn.active);
    EXPECT_EQ(turn.kind, eng::TransitionKind::PageTurn);
    EXPECT_FLOAT_EQ(turn.duration, 0.7f);
    EXPECT_FALSE(turn.backwards);
    // The menu is still coming in, so it is read from the transition itself.
    EXPECT_STREQ(turn.in->getChildren().at(0)->typeName(), "MenuScene");
    // The old screen is still alive while the page turns, so it has to stop listening when it is
    // left; otherwise a late host answer would reach a screen on its way out.
    auto& centre = eng::NotificationCenter::shared();
    for (const char* name :
         {"inapprecieved", "sidegamehelp", "assigninappads", "referralAvailable"})
        EXPECT_FALSE(centre.isObserving(&o, name)) << name;
    EXPECT_FALSE(o.isKeypadEnabled());
}

// ---- referral -----------------------------------------------------------------------------------

TEST_F(OptionsTest, AReferralBonusOfThreeShowsTheBadgeAndIsCollected) {
    store().setString("referralkey", "KEY1");
    store().setString("referraluid", "UID1");
    // The bonus is already in the store when the screen opens, so the badge shows at once and the
    // host is not asked for it.
    store().setInt("referralbonus", 3);
    data().nosidegames = 10;
    OptionsScene& o = openOptions();
    ASSERT_TRUE(o.referralButton);
    EXPECT_TRUE(o.referralBadge->isVisible());
    EXPECT_EQ(o.referralCount->text(), "3");
    // rfind with position 0 matches only at the start of the string, so this tests for a prefix.
    for (const std::string& call : optionshost::takeCalls())
        EXPECT_EQ(call.rfind("ExecuteRequest", 0), std::string::npos) << "nothing to ask for";

    tap(o.referralButton.get());
    auto* dialog = dialogOver<ExitLayer>(o);
    ASSERT_NE(dialog, nullptr);
    // The dialog's form follows the bonus: above 0 it credits the side games and has a single
    // button, at 0 it invites to share and has two.
    EXPECT_EQ(dialog->mode, ExitLayer::kCredit);
    EXPECT_TRUE(o.isDialogOpen());
    EXPECT_EQ(dialog->textLabel->getString(), "You have got Referral Bonus 3 Side Games !");
    EXPECT_FALSE(dialog->noButton);
    // No zoom: it stands at its full size at once.
    EXPECT_FLOAT_EQ(dialog->getScale(), 1.0f);

    // Collecting moves the bonus into the inventory, 10 + 3 = 13, and sets the bonus to 0. Both
    // numbers are saved, so the same bonus can't be collected again after a restart.
    tap(dialog->yesButton.get());
    EXPECT_EQ(data().nosidegames, 13);
    EXPECT_EQ(data().referralbonus, 0);
    EXPECT_EQ(store().getInt("referralbonus", -1), 0);
    EXPECT_EQ(store().getInt("nosidegames", -1), 13);
    EXPECT_EQ(o.inventoryLabel->text(), "[ 13 ]");
    EXPECT_FALSE(o.referralBadge->isVisible());
    EXPECT_FALSE(o.referralCount->isVisible());
    EXPECT_FALSE(o.isDialogOpen());
    // This dialog goes at once, so no time is stepped before the check, unlike for the settings
    // and help dialogs.
    EXPECT_EQ(dialogOver<ExitLayer>(o), nullptr);

    // Referrals announced later show the badge again.
    data().referralbonus = 4;
    // The count comes from the game data set just above; the notification only tells the screen to
    // show it again.
    post("referralAvailable", "");
    EXPECT_TRUE(o.referralBadge->isVisible());
    EXPECT_EQ(o.referralCount->text(), "4");
}

TEST_F(OptionsTest, WithNoBonusYetTheScreenAsksOnceFromTheMenuAndInvitesToShare) {
    // The key holds an ampersand and a space on purpose. In the link they have to become %26 and
    // %20, giving K%26Y%201; a bare ampersand would end the key and start another parameter.
    store().setString("referralkey", "K&Y 1");
    store().setString("referraluid", "UID1");
    OptionsScene& o = openOptions(true);
    const Calls calls = optionshost::takeCalls();
    // The request carries the stored user id as its key, not the referral key, and names
    // "referralbonus" as its last argument.
    EXPECT_NE(
        std::find(
            calls.begin(), calls.end(),
            R"(ExecuteRequest(/users.svc/Rest/bonus,{"game":"zndrl","key":"UID1"},referralbonus))"),
        calls.end());
    EXPECT_FALSE(o.referralBadge->isVisible());
    EXPECT_TRUE(o.referralButton->isVisible());

    tap(o.referralButton.get());
    auto* dialog = dialogOver<ExitLayer>(o);
    ASSERT_NE(dialog, nullptr);
    // There is no stored bonus, so the same button opens the invitation.
    EXPECT_EQ(dialog->mode, ExitLayer::kInvite);
    EXPECT_EQ(dialog->textLabel->getString(),
              "Recommend 'Zendrel' to your friends; share on facebook, twitter, g+ etc and get "
              "free bonus 5 Side Games per referral. Do you want to share ?");
    optionshost::takeCalls();
    tap(dialog->yesButton.get());
    // The key is percent-encoded into the link.
    EXPECT_EQ(optionshost::takeCalls(),
              Calls{"showAppSharing(Zendrel,127.0.0.1:8080/zendrel.aspx?key=K%26Y%201,10)"});
    EXPECT_FALSE(o.isDialogOpen());
    EXPECT_EQ(dialogOver<ExitLayer>(o), nullptr);

    // "No" closes without sharing; from the table the request is not sent again.
    eng::Director::shared().reset();
    // The referral values are still in the store; the only change is the way in, so the missing
    // request comes from the flag.
    OptionsScene& again = openOptions(false);
    for (const std::string& call : optionshost::takeCalls())
        EXPECT_EQ(call.rfind("ExecuteRequest", 0), std::string::npos) << call;
    tap(again.referralButton.get());
    auto* invite = dialogOver<ExitLayer>(again);
    ASSERT_NE(invite, nullptr);
    tap(invite->noButton.get());
    // The list was emptied just after opening, so it now covers only the two taps.
    EXPECT_EQ(optionshost::takeCalls(), Calls{});
    EXPECT_FALSE(again.isDialogOpen());
}

TEST_F(OptionsTest, BonusTypeZeroHidesTheReferralButton) {
    store().setString("referralkey", "KEY1");
    store().setString("referraluid", "UID1");
    // The button is still created, as its referral values and the video are there; type 0 only
    // hides it.
    store().setInt("bonustype", 0);
    OptionsScene& o = openOptions();
    ASSERT_TRUE(o.referralButton);
    EXPECT_FALSE(o.referralButton->isVisible());
    // A hidden button must not be left with an animation running on it.
    EXPECT_EQ(o.referralButton->getNumberOfRunningActions(), 0u);
}

TEST_F(OptionsTest, WithoutAShareHostNothingIsShared) {
    // TearDown puts the host back from the copy made in SetUp.
    gameConfig::current().shareHost.clear();
    store().setString("referralkey", "KEY1");
    store().setString("referraluid", "UID1");
    OptionsScene& o = openOptions();
    tap(o.referralButton.get());
    auto* dialog = dialogOver<ExitLayer>(o);
    ASSERT_NE(dialog, nullptr);
    optionshost::takeCalls();
    // Without a host the button still closes the dialog; it leaves one line in the log and makes
    // no call.
    tap(dialog->yesButton.get());
    EXPECT_EQ(optionshost::takeCalls(), Calls{});
    EXPECT_EQ(logs.count("no share host"), 1);
    EXPECT_FALSE(o.isDialogOpen());
}

// ---- choices, play and the ways back ----------------------------------------------------------

TEST_F(OptionsTest, JacksOrBetterAndDoubleChosenHereArePlayedAtTheTable) {
    OptionsScene& o = openOptions();
    EXPECT_EQ(o.gameTypeList->selectedIndex, 0);
    // Rows count from 0 and the table's game type from 1, so row 1 has to arrive there as type 2.
    tapRow(*o.gameTypeList, 1);
    tapRow(*o.cardList, 4);
    EXPECT_EQ(o.gameTypeList->selectedIndex, 1);
    // Only the side-game list saves at once: the store still holds the old choice.
    EXPECT_EQ(store().getInt("gametype", -1), 0);
    // A tap on a side game saves all the game data, so the game type and the card chosen before
    // reach the store with it.
    tapRow(*o.sideGameList, 1);
    EXPECT_EQ(store().getInt("gametype", -1), 1);
    EXPECT_EQ(store().getInt("card", -1), 4);
    EXPECT_EQ(store().getInt("selectedsidegames", -1), 1);
    seconds(0.4);
    // The open help keeps Play from working, so it is closed first.
    tap(helpOver(o)->closeButton.get());

    tap(o.playButton.get());
    auto& centre = eng::NotificationCenter::shared();
    // The screen stops listening at the tap, before the slide to the table starts.
    for (const char* name :
         {"inapprecieved", "sidegamehelp", "assigninappads", "referralAvailable"})
        EXPECT_FALSE(centre.isObserving(&o, name)) << name;
    frames(1);
    const auto& slide = eng::Director::shared().transition();
    ASSERT_TRUE(slide.active);
    EXPECT_EQ(slide.kind, eng::TransitionKind::SlideInRight);
    EXPECT_FLOAT_EQ(slide.duration, 0.5f);
    // The slide takes 0.5 seconds, and after 0.6 the table is the running scene.
    seconds(0.6);
    // This table was opened by Play and not by the fixture, so the inherited pointer is set here
    // before the hands are played.
    table = running<gameScene>();
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(gameScene::portrait);
    EXPECT_EQ(table->gameType, 2);

    // A pair of tens pays nothing at jacks or better; Double takes no side game at the deal.
    keptHand("Th Tc 7c 9s 2h");
    // The score starts at 500 and the bet is 1, so a losing hand leaves 499.
    EXPECT_DOUBLE_EQ(data().score, 499);
    EXPECT_EQ(data().nosidegames, 25);
    keptHand("Jh Jc 3d 5s 8h");  // no card in common with the hand before
    // The pair of jacks costs the bet of 1 and pays 2, which brings the score back to 500.
    EXPECT_DOUBLE_EQ(data().score, 499 - 1 + 2);

    // The table's back key returns here, and the full-screen advert follows the entry.
    optionshost::takeCalls();
    // The calls were cleared before this key, so the advert found below belongs to the return and
    // not to the first entry.
    back();
    seconds(0.6);
    OptionsScene* returned = running<OptionsScene>();
    ASSERT_NE(returned, nullptr);
    const Calls calls = optionshost::takeCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "showFSAds(1)"), calls.end());
    // A new options screen is built on the return, and its lists take their ticks from the game
    // data.
    EXPECT_EQ(returned->gameTypeList->selectedIndex, 1);
    EXPECT_EQ(returned->cardList->selectedIndex, 4);
}

TEST_F(OptionsTest, TheEntryFromTheMenuShowsNoAdvertAndClearsTheFlag) {
    // The volume is moved away from 0.5 first, so the value below shows that entering the screen
    // sets it.
    recorder().setEffectsVolume(0.2f);
    openOptions(true);
    // The flag is used up by one entry. If it stayed set, the return from the table would pass for
    // an entry from the menu and show no advert.
    EXPECT_FALSE(OptionsScene::bFirst);
    EXPECT_FLOAT_EQ(recorder().effectsVolume(), 0.5f);
    EXPECT_FLOAT_EQ(recorder().backgroundMusicVolume(), 0.5f);
    for (const std::string& call : optionshost::takeCalls()) EXPECT_NE(call, "showFSAds(1)");
}

TEST_F(OptionsTest, TheMenusPlayOpensTheScreenWithAPageTurn) {
    eng::Director::shared().runWithScene(MenuScene::scene());
    frames(1);
    auto* menu = running<MenuScene>();
    ASSERT_NE(menu, nullptr);
    // The flag starts out false, so finding it true after the tap shows that the menu's button
    // sets it.
    OptionsScene::bFirst = false;
    tap(menu->playButton.get());
    frames(1);
    const auto& turn = eng::Director::shared().transition();
    ASSERT_TRUE(turn.active);
    EXPECT_EQ(turn.kind, eng::TransitionKind::PageTurn);
    EXPECT_FLOAT_EQ(turn.duration, 0.7f);
    // One frame into the turn the flag is still set; the options screen has cleared it by the time
    // the turn is over.
    EXPECT_TRUE(OptionsScene::bFirst);
    seconds(0.8);
    EXPECT_NE(running<OptionsScene>(), nullptr);
    EXPECT_FALSE(OptionsScene::bFirst);
}

TEST_F(OptionsTest, TheLandscapePathWaitsForTheHostToTurnTheScreen) {
    OptionsScene& o = openOptions();
    data().theme = 1;  // as a list offering a landscape theme would set it
    optionshost::takeCalls();
    tap(o.playButton.get());
    frames(1);
    // The tap only asks the host to turn the screen. The slide to the table waits for the
    // notification, so that the table is not shown before the screen has turned.
    EXPECT_EQ(optionshost::takeCalls(), Calls{"setScreenOrientation(2)"});
    EXPECT_FALSE(gameScene::portrait);
    EXPECT_FALSE(eng::Director::shared().isInTransition());
    // The test posts the notification in place of the host.
    post("oriantationchanged", "");
    frames(1);
    EXPECT_TRUE(eng::Director::shared().isInTransition());
    // The wait for the turn is over, so a second notification can't start another slide.
    EXPECT_FALSE(eng::NotificationCenter::shared().isObserving(&o, "oriantationchanged"));
    EXPECT_FALSE(eng::NotificationCenter::shared().isObserving(&o, "sidegamehelp"));
}

TEST_F(OptionsTest, TheListsShowTheStoredChoices) {
    // The choices are set before the screen is built, which is when the lists read them.
    data().card = 4;
    data().gametype = 1;
    OptionsScene& o = openOptions();
    EXPECT_EQ(o.cardList->items->count(), 9u);
    EXPECT_EQ(o.cardList->selectedIndex, 4);
    // The tick stands on the fifth card back only.
    for (std::size_t i = 0; i < 9; ++i) {
        const eng::Node* cell = o.cardList->tableView->cellAtIndex(i);
        bool ticked = false, back = false;
        for (const auto& part : cell->getChildren()) {
            // The pictures count from 1 and the rows from 0: row 4 shows cardback5.png.
            ticked = ticked || part->picture() == "ticketcheck.png";
            back = back || part->picture() == eng::format("cardback%zu.png", i + 1);
        }
        EXPECT_EQ(ticked, i == 4) << i;
        EXPECT_TRUE(back) << i;
    }
    EXPECT_EQ(o.gameTypeList->selectedIndex, 1);
    EXPECT_EQ(o.themeList->items->count(), 1u);
}

TEST_F(OptionsTest, TheOptionsStartOpensTheScreenAsFromTheMenu) {
    // The flag is cleared so that the start has to set it by itself. With the flag left false the
    // entry would count as one from the table and ask for the advert.
    OptionsScene::bFirst = false;
    ASSERT_TRUE(desktop::startScene("options", {}));
    frames(1);
    EXPECT_NE(running<OptionsScene>(), nullptr);
    EXPECT_FALSE(OptionsScene::bFirst);
    for (const std::string& call : optionshost::takeCalls()) EXPECT_NE(call, "showFSAds(1)");
}

TEST_F(OptionsTest, TheGameTypeListOffersTheLaterMachinesAfterTheFirstTwo) {
    // The order matters: the position of a picture is the row in the list and the number stored as
    // the game type.
    const char* const pictures[] = {"txtclassic.png",     "txtjacks.png",  "txtbonus.png",
                                    "txtdoublebonus.png", "txtdeuces.png", "txtjoker.png"};
    struct Case {
        std::size_t row;
        int gameType;  // the table's: gametype + 1
    };
    for (const Case c : {Case{2, 3}, Case{3, 4}, Case{4, 5}, Case{5, 6}}) {
        SCOPED_TRACE(pictures[c.row]);
        OptionsScene& o = openOptions();
        gameTypeLayer& list = *o.gameTypeList;
        ASSERT_EQ(list.items->count(), std::size(pictures));
        for (std::size_t i = 0; i < std::size(pictures); ++i)
            EXPECT_EQ(list.items->get<eng::String>(i)->str(), pictures[i]);

        // The player drags the strip a row at a time until the row stands inside it.
        const eng::Rect strip = list.tableView->worldBoundingBox();
        // The box is worked out again at each call, because scrolling moves the cell.
        auto cellBox = [&] { return list.tableView->cellAtIndex(c.row)->worldBoundingBox(); };
        auto& touches = eng::Director::shared().getTouchDispatcher();
        // The finger goes down 20 units inside the right edge, which leaves room to drag to the
        // left.
        const eng::Vec2 from{strip.maxX() - 20, strip.midY()};
        // A drag covers 10 steps of 25, so 250 units. The limit of five drags keeps a list that
        // doesn't scroll from looping for ever; the checks after the loop then fail instead.
        for (int drags = 0; drags < 5 && cellBox().maxX() > strip.maxX() + 1; ++drags) {
            touches.touchBegan(1, from);
            for (int step = 1; step <= 10; ++step)
                touches.touchMoved(1, {from.x - 25.0f * static_cast<float>(step), from.y});
            touches.touchEnded(1, {from.x - 250, from.y});
            // Half a second lets the strip come to rest before its position is read again.
            frames(30);
        }
        // One unit of slack allows for rounding in the positions.
        EXPECT_GE(cellBox().minX(), strip.minX() - 1);
        EXPECT_LE(cellBox().maxX(), strip.maxX() + 1);
        tapRow(list, c.row);
        EXPECT_EQ(list.selectedIndex, static_cast<int>(c.row));
        EXPECT_EQ(data().gametype, static_cast<int>(c.row));
        bool ticked = false, picture = false;
        for (const auto& part : list.tableView->cellAtIndex(c.row)->getChildren()) {
            ticked = ticked || part->picture() == "ticketcheck.png";
            picture = picture || part->picture() == pictures[c.row];
        }
        EXPECT_TRUE(ticked);
        EXPECT_TRUE(picture);

        // Play opens the table on that machine; its first hand stores the choice.
        tap(o.playButton.get());
        seconds(0.7);
        table = running<gameScene>();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->gameType, c.gameType);
        // The machine is looked up by the row counted from 0, while the table's own type is one
        // higher.
        EXPECT_EQ(table->play.machine(), machines::machineOf(static_cast<int>(c.row)));
        keptHand("Th Tc 7c 9s 2h");
        // The tap on the list did not save the game type; it gets into the store with the first
        // hand.
        EXPECT_EQ(store().getInt("gametype", -1), static_cast<int>(c.row));
        eng::Director::shared().reset();
        restart();
    }
}

// A list with rows beyond its ends says so with "<" and ">", each shown while rows lie that
// way and scrolling a row a tap; a list opens with its chosen row in sight.
TEST_F(OptionsTest, ArrowsShowTheRowsBeyondAListsEndsAndTheChosenRowIsInSight) {
    // A row counts as in sight only when the whole cell lies in the strip, give or take one unit
    // on either side.
    auto inSight = [](ChoiceList& list, std::size_t row) {
        const eng::Rect strip = list.tableView->worldBoundingBox();
        const eng::Rect cell = list.tableView->cellAtIndex(row)->worldBoundingBox();
        return cell.minX() >= strip.minX() - 1 && cell.maxX() <= strip.maxX() + 1;
    };
    data().gametype = 4;  // Deuces Wild, the fifth row
    OptionsScene& o = openOptions();
    gameTypeLayer& types = *o.gameTypeList;
    EXPECT_TRUE(inSight(types, 4));
    // Both arrows exist from the start; at the ends of the list they are hidden, not removed.
    ASSERT_TRUE(types.scrollBack && types.scrollOn);
    EXPECT_TRUE(types.scrollBack->isVisible());
    EXPECT_TRUE(types.scrollOn->isVisible());
    tap(types.scrollOn.get());
    EXPECT_TRUE(inSight(types, 5));
    EXPECT_FALSE(types.scrollOn->isVisible());  // the last row is in sight
    // Each tap scrolls one row. Four taps are enough to get from the last row back to the first
    // because the strip shows more than one row at a time.
    for (int i = 0; i < 4; ++i) tap(types.scrollBack.get());
    EXPECT_TRUE(inSight(types, 0));
    EXPECT_FALSE(types.scrollBack->isVisible());
    EXPECT_TRUE(types.scrollOn->isVisible());
    // A drag moves the arrows' state too.
    auto& touches = eng::Director::shared().getTouchDispatcher();
    const eng::Rect strip = types.tableView->worldBoundingBox();
    touches.touchBegan(1, {strip.maxX() - 20, strip.midY()});
    for (int step = 1; step <= 10; ++step)
        touches.touchMoved(1, {strip.maxX() - 20 - 30.0f * static_cast<float>(step), strip.midY()});
    // The finger lifts where the last step left it: 20 + 10 * 30 = 320 units from the right edge.
    touches.touchEnded(1, {strip.maxX() - 320, strip.midY()});
    frames(2);
    // The list stood at its first row, so the back arrow can only have come from the drag.
    EXPECT_TRUE(types.scrollBack->isVisible());

    // The card backs have more rows than the strip shows; the theme list fits and has none.
    EXPECT_TRUE(o.cardList->scrollOn && o.cardList->scrollOn->isVisible());
    // The theme list exists only in the edition with adverts, so it is checked for first.
    if (o.themeList) {
        EXPECT_FALSE(o.themeList->scrollOn);
    }
}
