// What the player can read and reach on the options screen and its purchase dialog: messages
// on a backing over the lists, one at a time; the pulsing buttons and the referral badge on the
// screen at every step of their pulse; the disabled buy button; the side-game count that stops
// at the largest int; a stored theme the list does not offer; the landscape path with and
// without a host.
#include <climits>

#include "OptionsFixture.h"
#include "engine/FileUtils.h"
#include "engine/jni/JniSupport.h"
#include "game/menus/ExitLayer.h"
#include "game/menus/HelpScene.h"

namespace {

const eng::Rect kScreen{0, 0, 800, 1280};

bool inside(const eng::Rect& outer, const eng::Rect& inner, float slack = 0.5f) {
    return inner.minX() >= outer.minX() - slack && inner.maxX() <= outer.maxX() + slack &&
           inner.minY() >= outer.minY() - slack && inner.maxY() <= outer.maxY() + slack;
}

bool overlaps(const eng::Rect& a, const eng::Rect& b) {
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

// The backing drawn under a message: its child drawn before it, an opaque-enough colour box.
const eng::LayerColor* backingOf(const eng::Node& message) {
    for (const auto& child : message.getChildren())
        if (auto* b = dynamic_cast<const eng::LayerColor*>(child.get());
            b && child->getLocalZOrder() < 0)
            return b;
    return nullptr;
}

// The screen's children that are floating messages (labels with a backing).
std::vector<const eng::Node*> messagesOn(const eng::Node& screen) {
    std::vector<const eng::Node*> out;
    for (const auto& child : screen.getChildren())
        if (backingOf(*child)) out.push_back(child.get());
    return out;
}

// The message is drawn above every other child of its screen and its backing covers its text
// with a colour dark and opaque enough for the white, green or red text to stand out.
void expectReadable(const eng::Node& screen, const eng::Node& message, const std::string& text) {
    SCOPED_TRACE(text);
    EXPECT_EQ(message.text(), text);
    EXPECT_EQ(message.getParent(), &screen);
    const eng::LayerColor* backing = backingOf(message);
    ASSERT_NE(backing, nullptr) << "no backing";
    EXPECT_GE(backing->fill_.a, 200);
    EXPECT_LE(backing->fill_.r + backing->fill_.g + backing->fill_.b, 120);
    const eng::Rect words = message.worldBoundingBox();
    ASSERT_GT(words.size.width, 0);
    EXPECT_TRUE(inside(backing->worldBoundingBox(), words));
    for (const auto& child : screen.getChildren()) {
        if (child.get() == &message) continue;
        EXPECT_LT(child->getLocalZOrder(), message.getLocalZOrder()) << child->typeName();
    }
}

}  // namespace

TEST_F(OptionsTest, MessagesOverTheListsStandOnABackingAndEachReplacesTheOneBefore) {
    data().bonustime = kNow - 25 * 3600;
    OptionsScene& o = openOptions();
    // The daily bonus, where the screen puts it: over the card backs.
    ASSERT_TRUE(o.message);
    expectReadable(o, *o.message, "Daily bonus: 25 side games");
    EXPECT_TRUE(overlaps(o.message->worldBoundingBox(), o.cardList->worldBoundingBox()));
    EXPECT_EQ(o.message->getColor(), eng::Color3B::green());

    // A purchase: at the centre, over the theme tile; the bonus message goes.
    eng::RefPtr<eng::Node> bonus = o.message;
    optionshost::answer("ApiInAppResponse", "2500");
    ASSERT_TRUE(o.message);
    expectReadable(o, *o.message, "Purchased side game successfully");
    EXPECT_TRUE(overlaps(o.message->worldBoundingBox(), o.themeList->worldBoundingBox()));
    EXPECT_EQ(bonus->getParent(), nullptr);
    EXPECT_EQ(messagesOn(o).size(), 1u);

    // A second purchase and the video offer: still one message at a time.
    optionshost::answer("ApiInAppResponse", "2500");
    tap(o.videoButton.get());
    ASSERT_EQ(messagesOn(o).size(), 1u);
    expectReadable(o, *o.message, "+20 Side Games - watch small video");
    // The video's reward, confirmed in its place.
    seconds(2.1);
    optionshost::answer("ApiInAppAdResponse", "20");
    ASSERT_EQ(messagesOn(o).size(), 1u);
    expectReadable(o, *o.message, "You earned 20 side games");
    // Each still goes by itself.
    seconds(5.5);
    EXPECT_TRUE(messagesOn(o).empty());
}

TEST_F(OptionsTest, ThePurchaseDialogsMessageStandsOnABackingAndItsBuyButtonLooksDisabled) {
    OptionsScene& o = openOptions();
    for (bool small : {false, true}) {
        SCOPED_TRACE(small ? "small" : "large");
        auto dialog = sideGameLayer::create();
        ASSERT_NE(dialog->buySideGamesLayer(small), nullptr);
        o.openDialog(dialog.get());
        seconds(0.4);
        EXPECT_EQ(dialog->buyButton->currentPicture(), "buysidegame.png");
        optionshost::answer("ApiInAppResponse", "2500");
        ASSERT_TRUE(dialog->message);
        expectReadable(*dialog, *dialog->message, "Purchased side game successfully");
        // Over the body text, which stays where the dialog puts it.
        EXPECT_FALSE(dialog->buyButton->isEnabled());
        EXPECT_EQ(dialog->buyButton->currentPicture(), "buysidegamedisabled.png");
        EXPECT_TRUE(eng::FileUtils::shared().isFileExist("buysidegamedisabled.png"));
        dialog->doNotBuy(nullptr);
        seconds(0.4);
    }
}

// The referral button pulses from 0.535 down by 0.55 and back; its badge rides on its corner
// and, like the video button, stays on the screen at every step.
TEST_F(OptionsTest, ThePulsingButtonsAndTheReferralBadgeStayOnTheScreen) {
    store().setString("referralkey", "KEY1");
    store().setString("referraluid", "UID1");
    store().setInt("referralbonus", 3);
    OptionsScene& o = openOptions();
    ASSERT_TRUE(o.referralButton && o.referralBadge && o.videoButton);
    float smallest = 1, largest = 0, largestVideo = 0;
    for (int step = 0; step < 45; ++step) {
        SCOPED_TRACE(step);
        const eng::Rect button = o.referralButton->worldBoundingBox();
        const eng::Rect badge = o.referralBadge->worldBoundingBox();
        EXPECT_TRUE(inside(kScreen, button));
        EXPECT_TRUE(inside(kScreen, badge)) << badge.maxX();
        // Over the button's top-right corner, wherever the pulse has taken it.
        EXPECT_TRUE(overlaps(badge, button));
        EXPECT_GT(badge.midX(), button.midX());
        EXPECT_GT(badge.midY(), button.midY());
        EXPECT_TRUE(inside(badge, o.referralCount->worldBoundingBox(), 2));
        EXPECT_TRUE(inside(kScreen, o.videoButton->worldBoundingBox()))
            << o.videoButton->worldBoundingBox().minX();
        smallest = std::min(smallest, o.referralButton->getScale());
        largest = std::max(largest, o.referralButton->getScale());
        largestVideo = std::max(largestVideo, o.videoButton->getScale());
        if (step == 0) {
            // At the button's full size the badge is drawn at 1.7.
            EXPECT_NEAR(badge.size.width, o.referralBadge->getContentSize().width * 1.7f, 0.5);
        }
        seconds(0.1);
    }
    EXPECT_NEAR(largest, 0.535f, 0.01);
    EXPECT_LT(smallest, 0.535f * 0.6f) << "the pulse was seen";
    EXPECT_GT(largestVideo, 1.35f) << "the pulse was seen";
}

// The daily bonus and the referral credit stop at the largest int, as a purchase and a video
// reward do; none wraps to a negative count.
TEST_F(OptionsTest, TheSideGameCountStopsAtTheLargestInt) {
    struct Case {
        const char* what;
        int before;
        int expected;
    };
    for (const Case& c :
         {Case{"far from the end", 100, 125}, Case{"near it", INT_MAX - 10, INT_MAX},
          Case{"at it", INT_MAX, INT_MAX}}) {
        SCOPED_TRACE(c.what);
        eng::Director::shared().reset();
        data().nosidegames = c.before;
        data().bonustime = kNow - 25 * 3600;
        setClock(kNow);
        openOptions();
        EXPECT_EQ(data().nosidegames, c.expected) << "daily bonus";
        EXPECT_EQ(store().getInt("nosidegames", 0), c.expected);
    }
    struct Credit {
        int before, bonus, expected;
    };
    for (const Credit& c :
         {Credit{10, 3, 13}, Credit{INT_MAX - 1, 3, INT_MAX}, Credit{INT_MAX, INT_MAX, INT_MAX}}) {
        SCOPED_TRACE(c.before);
        eng::Director::shared().reset();
        store().setString("referralkey", "KEY1");
        store().setString("referraluid", "UID1");
        data().referralkey = "KEY1";
        data().referraluid = "UID1";
        data().referralbonus = c.bonus;
        data().bonustime = kNow;
        data().nosidegames = c.before;
        OptionsScene& o = openOptions();
        ASSERT_TRUE(o.referralButton);
        tap(o.referralButton.get());
        auto* dialog = dialogOver<ExitLayer>(o);
        ASSERT_NE(dialog, nullptr);
        tap(dialog->yesButton.get());
        EXPECT_EQ(data().nosidegames, c.expected) << "referral credit";
        EXPECT_EQ(o.inventoryLabel->text(), eng::format("[ %d ]", c.expected));
    }
}

// ---- the theme and the landscape path ----------------------------------------------------------

// An older store, or a landscape start of an older build, left a theme the list does not offer:
// the screen shows and plays the first one instead of waiting for a screen turn.
TEST_F(OptionsTest, AStoredThemeTheListDoesNotOfferIsReadAsTheFirst) {
    for (int stored : {1, 7, -2}) {
        SCOPED_TRACE(stored);
        eng::Director::shared().reset();
        data().theme = stored;
        OptionsScene& o = openOptions();
        EXPECT_EQ(data().theme, 0);
        EXPECT_EQ(o.themeList->selectedIndex, 0) << "the tick stands on the one offered";
        optionshost::takeCalls();
        tap(o.playButton.get());
        frames(1);
        for (const std::string& call : optionshost::takeCalls())
            EXPECT_EQ(call.rfind("setScreenOrientation", 0), std::string::npos) << call;
        EXPECT_TRUE(gameScene::portrait);
        EXPECT_TRUE(eng::Director::shared().isInTransition()) << "the table slides in";
    }
}

// Without a host nothing turns the screen: a landscape theme's table opens at once.
TEST_F(OptionsTest, WithoutAHostALandscapeThemeOpensItsTable) {
    OptionsScene& o = openOptions();
    eng::setJavaVM(nullptr);
    data().theme = 1;  // as a list offering a landscape theme would set it
    tap(o.playButton.get());
    frames(1);
    EXPECT_FALSE(gameScene::portrait);
    EXPECT_TRUE(eng::Director::shared().isInTransition());
    EXPECT_FALSE(eng::NotificationCenter::shared().isObserving(&o, "oriantationchanged"));
    seconds(0.6);
    EXPECT_NE(running<gameScene>(), nullptr);
}

// ---- the help dialog ---------------------------------------------------------------------------

namespace {
// The child of the dialog that holds the node (its own drawing order among the dialog's parts).
const eng::Node* partOf(const eng::Node& dialog, const eng::Node* node) {
    while (node && node->getParent() != &dialog) node = node->getParent();
    return node;
}
}  // namespace

// The privacy button stands inside the dialog's frame at its left edge; the keys page starts
// right under the title, so no line of the rules shows above it, and leaves the close button
// whole above it.
TEST_F(OptionsTest, TheHelpDialogsButtonsStayInsideItAndTheKeysPageHidesTheRules) {
    OptionsScene& o = openOptions();
    auto help = eng::make<HelpScene>();
    ASSERT_NE(help->getBackGroundLayer(), nullptr);
    o.openDialog(help.get());
    seconds(0.4);
    const eng::Rect dialog = help->worldBoundingBox();
    const eng::Rect privacy = help->privacyButton->worldBoundingBox();
    constexpr float kFrame = 20;  // the gold frame of "rules.png"
    EXPECT_GE(privacy.minX(), dialog.minX() + kFrame);
    EXPECT_LE(privacy.minX(), dialog.minX() + 60) << "at the dialog's left edge";
    EXPECT_GE(privacy.minY(), dialog.minY() + kFrame);

    help->showCoachPage(true);
    const eng::Rect page = help->coachPage->getChildren().at(0)->worldBoundingBox();
    // The rules' first line begins 80 units under the dialog's top.
    EXPECT_GE(page.maxY(), dialog.maxY() - 80);
    const eng::Node* close = partOf(*help, help->closeButton.get());
    const eng::Node* pagePart = partOf(*help, help->coachPage.get());
    ASSERT_TRUE(close && pagePart);
    EXPECT_GT(close->getLocalZOrder(), pagePart->getLocalZOrder())
        << "the close button is drawn over the page";
    EXPECT_GT(partOf(*help, help->privacyButton.get())->getLocalZOrder(),
              pagePart->getLocalZOrder());
}
