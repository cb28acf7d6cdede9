// The options screen: its widgets, the daily bonus, the side-game economy and its ways out.
#include "game/menus/OptionsScene.h"

#include <cmath>

#include "engine/Action.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "game/core/gameData.h"
#include "game/core/gameSound.h"
#include "game/host/javaInvoke.h"
#include "game/menus/ChoiceLists.h"
#include "game/menus/ExitLayer.h"
#include "game/menus/MenuScene.h"
#include "game/menus/SideGameLayer.h"
#include "game/menus/menuMessage.h"
#include "game/menus/menuSizes.h"
#include "game/names/notificationNames.h"
#include "game/tablescreen/gameScene.h"
#include "game/ui/screenMaker.h"
#include "game/ui/textBacking.h"

namespace {
// showCountdown spells this number out in its own text, "+ 25 in", so a change here needs one
// there too.
constexpr int kDailyBonus = 25;
constexpr double kBonusPeriod = 86400;
// The video label and the message in videoAdCallback both say "+20" in plain text and must follow
// this value.
constexpr int kVideoReward = 20;
constexpr int kPurchaseWithAds = 2500;
constexpr int kPurchaseWithoutAds = 1000;
constexpr int kProductInfoStore = 7;
constexpr int kSideGamesTag = 1;
constexpr int kLandscape = 2;
constexpr int kFullScreenAd = 1;
constexpr float kVolume = 0.5f;
constexpr float kVideoDelay = 2.0f;

constexpr const char* kCountdownTimer = "bonusTimer";
constexpr const char* kVideoTimer = "launchVideoAdCallback";

// Where the widgets stand, top-left corners in screen units.
constexpr float kRowTop = 10, kRowPitch = 245, kHeadingX = 200, kListBelowHeading = 60;
constexpr float kVideoRowY = 1000, kCheckRowWithVideo = 1095, kCheckRowAlone = 1010;
constexpr float kButtonsY = 1170, kPlayX = 70, kBuyX = 430;
constexpr float kScreenMargin = 10;
constexpr float kReferralCentreX = 735, kReferralCentreY = 125;
// The button rests at 0.535, and a pulse factor below 1 makes it shrink first, to about 0.535 *
// 0.55 = 0.29, then return. The video button's 1.4 makes it grow first.
constexpr float kReferralScale = 0.535f, kReferralPulse = 0.55f, kBadgeScale = 1.7f;
constexpr float kVideoPulse = 1.4f, kPulseSeconds = 2.0f;

// ScaleBy multiplies the current scale, so the second step uses the reciprocal to come back
// exactly to the start: times 1.4, then times 1 / 1.4. One round takes four seconds. The factor
// must not be zero.
eng::ActionPtr pulseForever(float by) {
    auto grow = eng::ScaleBy::create(kPulseSeconds, by);
    auto shrink = eng::ScaleBy::create(kPulseSeconds, 1 / by);
    return eng::RepeatForever::create(eng::Sequence::create({grow, shrink}));
}

// The number a notification's text holds; 0 for none or for a text that is not a number.
int numberIn(eng::Ref* object) {
    auto* text = dynamic_cast<eng::String*>(object);
    return text ? text->intValue() : 0;
}
}  // namespace

eng::RefPtr<eng::Scene> OptionsScene::scene() {
    return screenMaker::scene<OptionsScene>();
}

eng::RefPtr<OptionsScene> OptionsScene::create() {
    return screenMaker::create<OptionsScene>();
}

// Builds from the top down and leaves claimBonus and the observers to the end, because both write
// to labels made before them. A failed base returns false with nothing added.
bool OptionsScene::init() {
    if (!initBase()) return false;
    gameData* data = gameData::getData();
    addGraphics(0, 0, "menuback.jpg");
    addChoiceRows();

    const float labelSize = menuSizes::textSize(0.8f);
    const bool video = javaInvoke::isVideoAdAvailable();
    if (video) {
        videoButton =
            addButton(0, kVideoRowY, "sidegamevideoad.png", "sidegamevideoad.png",
                      "sidegamevideoad.png", [this](eng::Ref* sender) { videoAdCallback(sender); });
        // It pulses about its centre: in far enough that its largest size stays on the screen.
        const eng::Size v = videoButton->getContentSize();
        // For a picture 100 wide, growth to 1.4 adds 20 on each side, so the resting left edge is
        // 10 + 20 = 30 and the largest one reaches 10, the screen margin.
        videoButton->setPosition(cornerToEngine(kScreenMargin + v.width * (kVideoPulse - 1) / 2,
                                                kVideoRowY, v.width, v.height));
        videoButton->runAction(pulseForever(kVideoPulse));
        videoLabel = addBMLabel(430, kVideoRowY + 55, "+20 Side Games - watch video", labelSize);
        videoLabel->setAnchorPoint({0.5f, 0.5f});
        videoLabel->setColor(eng::Color3B::red());
    }
    // The host is asked again: the box's place follows its answer.
    const float checkY = javaInvoke::isVideoAdAvailable() ? kCheckRowWithVideo : kCheckRowAlone;
    addCheckBox(20, checkY, data->sidegame, "Side Games", kSideGamesTag);

    const std::string inventory = eng::format("[ %d ]", data->nosidegames);
    inventoryLabel = addBMLabel(470, checkY + 32, inventory, labelSize);
    inventoryLabel->setAnchorPoint({0.5f, 0.5f});
    // The inventory text is a placeholder here: the first tick of the countdown, a second after
    // claimBonus starts it, writes the remaining time over it.
    bonusLabel = addBMLabel(660, checkY + 32, inventory, labelSize);
    bonusLabel->setAnchorPoint({0.5f, 0.5f});

    playButton = addButton(kPlayX, kButtonsY, "playnew.png", "playnewselected.png", "",
                           [this](eng::Ref* sender) { playNormalCallback(sender); });
    buyButton = addButton(kBuyX, kButtonsY, "buysidegame.png", "buysidegamefocus.png", "",
                          [this](eng::Ref* sender) { playSideCallback(sender); });

    // Comes after both labels exist, since a bonus granted here writes the new count into
    // inventoryLabel straight away.
    claimBonus(true);

    // These four names are the ones stopObserving lists. An observer added here must be added
    // there as well, or it would still be called while the screen is being replaced.
    observers.observe(notificationNames::kInAppReceived,
                      [this](eng::Ref* o) { inAppNotification(o); });
    observers.observe(notificationNames::kSideGameHelp,
                      [this](eng::Ref* o) { showSideGameHelp(o); });
    observers.observe(notificationNames::kAssignInAppAds,
                      [this](eng::Ref* o) { assignInAppAdIncentive(o); });
    observers.observe(notificationNames::kReferralAvailable,
                      [this](eng::Ref* o) { referralBonus(o); });
    return true;
}

void OptionsScene::addChoiceRows() {
    gameData* data = gameData::getData();
    // This edition gets no theme list, so the player could not change a stored theme. Theme 0 also
    // makes playNormalCallback start the table at once, without asking the host to turn the
    // screen.
    if (!gameData::bAdSupported) {
        data->theme = 0;
        data->bonus = false;
    }
    // A theme stored by an older build, or by a landscape start, that the list does not offer
    // would wait for a screen turn that has no table to show: it is read as the first.
    if (!themeLayer::offers(data->theme)) data->theme = 0;
    struct Row {
        const char* heading;
        eng::RefPtr<ChoiceList> list;
    };
    gameTypeList = eng::make<gameTypeLayer>();
    cardList = eng::make<CardSelectionLayer>();
    if (gameData::bAdSupported) themeList = eng::make<themeLayer>();
    sideGameList = sideGameLayer::create();
    std::vector<Row> rows = {{"txtgametype.png", gameTypeList}, {"txtcardtype.png", cardList}};
    if (themeList) rows.push_back({"theme.png", themeList});
    rows.push_back({"txtsidegame.png", sideGameList});

    float y = kRowTop;
    // List tops come out the same in both editions. With a theme row they are 560 for themes and
    // 805 for side games; without it the side-game list moves up to 560, and the second settings
    // block takes 560 + 245 = 805.
    float themeTop = 0, sideGameTop = 0;
    for (Row& row : rows) {
        if (row.list.get() == themeList.get()) themeTop = y + kListBelowHeading;
        if (row.list.get() == sideGameList.get()) sideGameTop = y + kListBelowHeading;
        addGraphics(kHeadingX, y, row.heading);
        row.list->setParentScreen(this);
        // A list that gives no layer is not added, but its heading is, and y still advances, so
        // the rows below keep their places.
        if (GraphicsBase* built = row.list->cardScreenLayer()) {
            const float top = y + kListBelowHeading;
            // Engine heights run upwards and the layer is placed by its bottom edge. In an area
            // 1280 high, a layer 200 high with its top at 70 goes to 1280 - 70 - 200 = 1010 above
            // the origin.
            built->setPosition(origin.x, origin.y + areaHeightExact - top - built->areaHeightExact);
            addChild(row.list, zCounter++);
        }
        y += kRowPitch;
    }
    // Beside the theme and side-game lists; without a theme row, beside the side-game list and
    // below it, where the missing row leaves room.
    if (themeList)
        tableSettings = std::make_unique<TableSettingsRows>(*this, themeTop, sideGameTop);
    else
        tableSettings =
            std::make_unique<TableSettingsRows>(*this, sideGameTop, sideGameTop + kRowPitch);
}

// The text fills a box 300 wide, aligned right, so it ends beside the check box, which starts 10
// further on: with x = 20 the box's left edge is at 330. The tag is how selectedStateEvent tells
// which setting was tapped.
void OptionsScene::addCheckBox(float x, float y, bool on, const std::string& text, int tag) {
    constexpr float kBoxW = 300, kBoxH = 70;
    auto label =
        eng::Label::create(text, "Arial Bold", menuSizes::textSize(1 / 1.2f), {kBoxW, kBoxH},
                           eng::TextHAlignment::Right, eng::TextVAlignment::Center);
    label->setColor(eng::Color3B::white());
    label->setPosition(cornerToEngine(x, y - 3, kBoxW, kBoxH));
    addChild(label, zCounter++);
    auto box = addButton(x + kBoxW + 10, y, "gui/chekbox.png", "gui/chekboxnonfocus.png",
                         "gui/chekboxnonfocus.png",
                         [this](eng::Ref* sender) { selectedStateEvent(sender); });
    box->setTag(tag);
    box->setSelected(on);
    if (tag == kSideGamesTag) sideGamesBox = box;
}

void OptionsScene::selectedStateEvent(eng::Ref* sender) {
    gameSound::playEffect("menu");
    gameData* data = gameData::getData();
    auto* box = dynamic_cast<eng::MenuItemImage*>(sender);
    if (box && box->getTag() == kSideGamesTag) {
        // The stored setting leads: it is flipped first and the box is then set to match, so the
        // picture cannot drift from the data whatever state the tap left it in.
        data->sidegame = !data->sidegame;
        box->setSelected(data->sidegame);
    }
    data->save();
}

void OptionsScene::updateInventory() {
    inventoryLabel->setString(eng::format("[ %d ]", gameData::getData()->nosidegames));
}

// ---- the daily bonus ------------------------------------------------------------------------

void OptionsScene::claimBonus(bool first) {
    gameData* data = gameData::getData();
    const double now = std::floor(eng::wallClock().now());
    // Zero means the bonus clock has not been started. The first visit starts it and grants
    // nothing, because the elapsed time is then 0.
    if (data->bonustime == 0) {
        data->bonustime = now;
        data->save();
    }
    const double elapsed = now - data->bonustime;
    // More than a full day, compared in single precision.
    if (static_cast<float>(elapsed / kBonusPeriod) - 1.0f > 0) {
        data->addSideGames(kDailyBonus);
        auto bubbleText = eng::format("Daily bonus: %d side games", kDailyBonus);
        // The long bubble, green and centred.
        auto bubble =
            addBMLabel(areaWidthExact / 2, areaHeightExact / 3, bubbleText, menuSizes::textSize());
        bubble->setAnchorPoint({0.5f, 0.5f});
        bubble->setColor(eng::Color3B::green());
        showMessage(bubble);
        floatAway(bubble, 100, 5.0f);
        // The new day starts now, not at the end of the last full period, so a player away for
        // three days gets 25 side games, not 75.
        data->bonustime = now;
        data->save();
        inventoryLabel->setString(eng::format("[%d]", data->nosidegames));
        bonusSeconds = static_cast<int>(kBonusPeriod);
    } else {
        bonusSeconds = static_cast<int>(kBonusPeriod - elapsed);
    }
    // Calls from the running countdown stop here; going on would schedule the timer, the host's
    // reminder and the referral button a second time.
    if (!first) return;

    schedule([this](float dt) { bonusTimer(dt); }, kCountdownTimer, 1.0f);
    // The host gets whole hours and minutes and the seconds are dropped: 5000 seconds become 1 and
    // 23.
    javaInvoke::scheduledNotification1(bonusSeconds / 3600, (bonusSeconds % 3600) / 60);
    addReferralButton();
}

void OptionsScene::bonusTimer(float) {
    // Counts ticks, not clock time. At zero claimBonus reads the wall clock again and either
    // grants the bonus or sets the seconds that really remain, so missed ticks delay the bonus but
    // do not lose it.
    bonusSeconds -= 1;
    if (bonusSeconds > 0) {
        showCountdown();
        return;
    }
    claimBonus(false);
}

void OptionsScene::showCountdown() {
    // The parts are not padded with zeros: 3725 seconds read "+ 25 in 1:2:5".
    bonusLabel->setString(eng::format("+ 25 in %d:%d:%d", bonusSeconds / 3600,
                                      (bonusSeconds % 3600) / 60, bonusSeconds % 60));
}

// ---- referral -------------------------------------------------------------------------------

void OptionsScene::addReferralButton() {
    gameData* data = gameData::getData();
    // Leaving here keeps the button, badge and count null, which is why referralBonus and the
    // onCredited handler test them before use.
    if (!javaInvoke::isVideoAdAvailable() || data->referralkey.empty() || data->referraluid.empty())
        return;
    referralButton = addButton(0, 0, "referralbonus.png", "referralbonus.png", "referralbonus.png",
                               [this](eng::Ref* sender) { referralCallback(sender); });
    referralButton->setScale(kReferralScale);
    referralButton->setPosition(pointToEngine(kReferralCentreX, kReferralCentreY));
    referralButton->runAction(pulseForever(kReferralPulse));

    // The badge rides on the button, inside its top-right corner, so it pulses with it and
    // stays on the screen; at the button's full size it is drawn at 1.7.
    const eng::Size button = referralButton->getContentSize();
    referralBadge = eng::Sprite::create("chatnoti.png");
    // A child is drawn at its parent's scale times its own, so the button's 0.535 is divided out:
    // 1.7 / 0.535 is about 3.18, and 3.18 * 0.535 gives 1.7 again.
    referralBadge->setScale(kBadgeScale / kReferralScale);
    const eng::Size badge = referralBadge->getContentSize();
    // Half the badge's width in the button's own units, so that its right edge meets the button's:
    // a badge 20 wide gives 20 * 1.7 / 0.535 / 2, about 31.8. The same inset serves for the
    // height.
    const float inset = badge.width * kBadgeScale / kReferralScale / 2;
    referralBadge->setPosition(button.width - inset, button.height - inset);
    referralButton->addChild(referralBadge, 1);
    referralCount = addBMLabel(0, 0, "0", menuSizes::textSize(0.65f));
    // addBMLabel has put the label on the screen itself; it must leave that parent before the
    // badge can take it. The referralCount handle keeps it alive in between.
    referralCount->removeFromParent();
    // Undoes the badge's 1.7, so the number keeps its own text size while the button is at full
    // size.
    referralCount->setScale(referralCount->getScale() / kBadgeScale);
    referralCount->setAnchorPoint({0.5f, 0.5f});
    referralCount->setPosition(badge.width / 2, badge.height / 2);
    referralBadge->addChild(referralCount, 1);

    if (data->referralbonus >= 1) {
        referralCount->setString(eng::format("%d", data->referralbonus));
        return;
    }
    // init runs before onEnterTransitionDidFinish clears bFirst, so the request is made on entry
    // from the menu and not on later entries. The badge stays hidden until referralBonus shows it.
    if (bFirst) data->getReferralBonus(gameData::gameName, data->referraluid);
    referralBadge->setVisible(false);
    referralCount->setVisible(false);
    if (data->bonustype == 0) {
        referralButton->stopAllActions();
        referralButton->setVisible(false);
    }
}

void OptionsScene::referralCallback(eng::Ref*) {
    if (isDialogOpen()) return;
    gameSound::playEffect("menu");
    // With no bonus waiting the dialog opens in mode 1, with one or more in mode 2.
    const int mode = gameData::getData()->referralbonus < 1 ? 1 : 2;
    auto dialog = eng::make<ExitLayer>();
    // A dialog that cannot be built is dropped here, before it is recorded or added, so the screen
    // stays usable.
    if (!dialog->getReferralScreenLayer(this, mode)) return;
    dialog->onCredited = [this] {
        updateInventory();
        if (referralBadge) referralBadge->setVisible(false);
        if (referralCount) referralCount->setVisible(false);
    };
    // Centred and on top, without the zoom.
    dialog->setAnchorPoint({0.5f, 0.5f});
    // Half the screen less half the dialog: 720 against 600 gives 360 - 300 = 60 from the left.
    dialog->setPosition(static_cast<float>(areaWidth / 2 - dialog->areaWidth / 2),
                        static_cast<float>(areaHeight / 2 - dialog->areaHeight / 2));
    // openDialog is not used on this path, so the dialog is entered in the list of open dialogs by
    // hand.
    dialogsOver.push_back(dialog);
    addChild(dialog, static_cast<int>(getChildrenCount()) + 1);
}

void OptionsScene::referralBonus(eng::Ref*) {
    // The notification can come when no referral button was built. The number shown is read from
    // gameData, not from the notification, so it must be stored there first.
    if (!referralBadge) return;
    referralBadge->setVisible(true);
    referralCount->setVisible(true);
    referralCount->setString(eng::format("%d", gameData::getData()->referralbonus));
}

// The screen's messages stand over the lists: each on a backing, above everything, and in
// place of the one before. They rise (100 at most) across the lists and the table settings, so a
// veil over the whole screen goes with each: no text is left half under the backing.
void OptionsScene::showMessage(const eng::RefPtr<eng::Node>& bubble) {
    constexpr float kMostRise = 100;
    menuMessage::replace(message, bubble);
    if (bubble) textBacking::addVeil(*bubble, areaWidthExact, areaHeightExact, kMostRise);
    reorderChild(bubble.get(), static_cast<int>(getChildrenCount()) + 100);
}

// ---- rewarded video and purchase ------------------------------------------------------------

void OptionsScene::videoAdCallback(eng::Ref*) {
    if (isDialogOpen() || !videoButton) return;
    auto bubble = addBMLabel(areaWidthExact / 2, areaHeightExact / 2,
                             "+20 Side Games - watch small video", menuSizes::textSize(0.9f));
    bubble->setAnchorPoint({0.5f, 0.5f});
    bubble->setColor(eng::Color3B::red());
    showMessage(bubble);
    floatAway(bubble, 100, 1.4f);
    // The launch is left to a timer so that the message is seen for two seconds before the video
    // covers it.
    scheduleOnce([this](float dt) { launchVideoAdCallback(dt); }, kVideoTimer, kVideoDelay);
}

void OptionsScene::launchVideoAdCallback(float) {
    if (!videoButton) return;
    // Hides the offer once it is taken; a newly built screen asks the host again whether there is
    // a video.
    videoButton->setVisible(false);
    videoLabel->setVisible(false);
    // The reward is only passed to the host here. Nothing is credited until assignInAppAdIncentive
    // receives the earned count.
    javaInvoke::showVideoAd(kVideoReward);
}

void OptionsScene::assignInAppAdIncentive(eng::Ref* object) {
    const int earned = numberIn(object);
    gameData* data = gameData::getData();
    // A count that is not a positive number earns nothing; the inventory never wraps.
    if (earned <= 0) {
        auto* text = dynamic_cast<eng::String*>(object);
        eng::log("Video reward ignored: %s", text ? text->c_str() : "(none)");
        return;
    }
    data->addSideGames(earned);
    data->save();
    updateInventory();
    // The video has closed: the player is told what it earned, where a purchase is confirmed.
    showMessage(showMessageBubble(areaWidthExact / 2, areaHeightExact / 2,
                                  eng::format("You earned %d side games", earned),
                                  menuSizes::textSize(), 0));
}

void OptionsScene::playSideCallback(eng::Ref*) {
    if (isDialogOpen()) return;
    // The market number is compared with kProductInfoStore only without adverts. That store is
    // asked for its product information in place of a purchase; the other markets get the purchase
    // request with the smaller number.
    if (gameData::bAdSupported) {
        javaInvoke::showInAppPurchase(gameData::inAppMarket, kPurchaseWithAds);
    } else if (gameData::inAppMarket == kProductInfoStore) {
        javaInvoke::getProductInfo();
    } else {
        javaInvoke::showInAppPurchase(gameData::inAppMarket, kPurchaseWithoutAds);
    }
}

void OptionsScene::inAppNotification(eng::Ref*) {
    showMessage(showMessageBubble(areaWidthExact / 2, areaHeightExact / 2,
                                  "Purchased side game successfully", menuSizes::textSize(), 0));
    // Adds nothing itself: the purchased games must be in gameData before the notification is
    // posted, or the label shows the old count.
    inventoryLabel->setString(eng::format("[%d]", gameData::getData()->nosidegames));
}

void OptionsScene::showSideGameHelp(eng::Ref* object) {
    // A separate layer made for the help, so the list standing on the screen is not touched. The
    // number in the notification is handed on to choose the help, and nothing opens if that fails.
    auto help = sideGameLayer::create();
    if (!help->getSideGamesHelpLayer(numberIn(object))) return;
    openDialog(help.get());
}

// ---- the ways out ---------------------------------------------------------------------------

void OptionsScene::stopObserving() {
    // Leaves out the orientation observer, which playNormalCallback adds for a landscape start and
    // orientationChanged removes.
    for (const char* name :
         {notificationNames::kInAppReceived, notificationNames::kSideGameHelp,
          notificationNames::kAssignInAppAds, notificationNames::kReferralAvailable})
        observers.stop(name);
}

// gameScene::portrait must be set before this call, because the table's scene is created here;
// playNormalCallback sets it on both of its paths.
void OptionsScene::startTable() {
    eng::Director::shared().replaceScene(gameScene::scene(), eng::TransitionKind::SlideInRight,
                                         0.5f);
}

void OptionsScene::playNormalCallback(eng::Ref*) {
    if (isDialogOpen()) return;
    gameSound::playEffect("menu");
    gameScene::portrait = true;
    // Theme 0 starts upright at once. Any other theme leaves this screen up, still observing,
    // until orientationChanged runs.
    if (gameData::getData()->theme == 0) {
        stopObserving();
        startTable();
        return;
    }
    // The landscape table waits for the host to turn the screen.
    gameSound::playEffect("menu");
    gameScene::portrait = false;
    // Observed first: a host that has nothing to turn answers while it is asked.
    observers.observe(notificationNames::kOrientationChanged,
                      [this](eng::Ref* o) { orientationChanged(o); });
    javaInvoke::setScreenOrientation(kLandscape);
}

void OptionsScene::orientationChanged(eng::Ref*) {
    // Stopped first, so that a second answer from the host cannot start a second table.
    observers.stop(notificationNames::kOrientationChanged);
    stopObserving();
    // The window's size is read again because the screen may have turned since this one was built.
    setContentSize(eng::Director::shared().getWinSize());
    startTable();
}

void OptionsScene::keyBackClicked1() {
    // Keys go off before the page turn starts, so a second press of back during its 0.7 seconds
    // does not begin another return to the menu.
    setKeypadEnabled(false);
    stopObserving();
    eng::Director::shared().replaceScene(MenuScene::scene(), eng::TransitionKind::PageTurn, 0.7f);
}

void OptionsScene::onEnterTransitionDidFinish() {
    GraphicsBase::onEnterTransitionDidFinish();
    gameSound::newDict();
    eng::audio().setEffectsVolume(kVolume);
    eng::audio().setBackgroundMusicVolume(kVolume);
    // The full-screen advert is kept for entries after the first. bFirst is static and outlives
    // this screen, so it must be tested before the next line clears it.
    if (!bFirst) javaInvoke::showAd(kFullScreenAd);
    bFirst = false;
}
