// The side-game list, its help dialog and the purchase dialog.
#include "game/menus/SideGameLayer.h"

#include <array>

#include "engine/Log.h"
#include "engine/Notification.h"
#include "game/core/gameSound.h"
#include "game/host/javaInvoke.h"
#include "game/menus/menuMessage.h"
#include "game/menus/menuSizes.h"
#include "game/names/notificationNames.h"

namespace {
// The position in this list is the side game's index. afterTouch posts it as text, and
// getSideGamesHelpLayer takes 0 for the first entry, so a new order here needs the help texts
// matched to it.
constexpr std::array<const char*, 2> kSideGames = {"Super Six", "Double"};
constexpr const char* kTitle = "SIDE GAMES";
constexpr int kBuyTag = 10;
// Both purchase texts below name this number in words, so a change here must be made there too.
constexpr int kPurchaseCount = 2500;

constexpr const char* kSuperSixHelp =
    "Super six side game: Winner paid  = total bet X number of 6 rank cards, obtained after "
    "second deal; means if a player gets 2 six rank cards and total bet is 100 then he will be "
    "paid 200, credits required to play side game = 1/4 of total bet";
constexpr const char* kDoubleHelp =
    "This provides option to double your BET before second card deal, if first deal cards are "
    "favourable you can double bet and then tap deal cards, this gives a chnace to win more "
    "credits.";

// The two forms of the purchase dialog.
struct PurchaseForm {
    // width and height are the dialog's own size, and textWidth and textHeight the box its text is
    // wrapped in. closeScale and buyScale are scale factors for the buttons. titleSize and
    // textSize are factors for menuSizes::textSize, not sizes.
    float width, height;
    const char* background;
    float closeScale, titleSize;
    const char* text;
    float textWidth, textHeight, textSize;
    float buyScale;
};
// Values are given by position and must follow the order of the struct's fields. The text box of
// 550 by 250 leaves 50 units free on each side of the 650 by 350 dialog.
constexpr PurchaseForm kSmallPurchase = {
    650,
    350,
    "dlgbg1.png",
    0.7f,
    0.9f,
    "Currently you have 0 side games, to continue side game play, buy it now or wait for daily "
    "bonus games.\n\n2500 games are available aproximately US $1.99",
    550,
    250,
    0.8f,
    0.5f};
constexpr PurchaseForm kLargePurchase = {
    700,
    900,
    "dlgbg.png",
    1.0f,
    1.6f,
    "You have 0 side games, to continue side game play, buy it now or wait for daily bonus. "
    "\n\n2500 games cost aproximately US $1.99",
    650,
    800,
    1.4f,
    0.8f};
}  // namespace

// ---- the list -------------------------------------------------------------------------------

void sideGameLayer::addRows(eng::Array& rows) const {
    // Rows are added in list order, so a row's index is the index of its side game.
    for (const char* t : kSideGames) rows.add(eng::makeString(t));
}

void sideGameLayer::fillRow(eng::Node& cell, const std::string& content) const {
    itemBackground(cell);
    itemText(cell, content, menuSizes::textSize(0.7f), {200, 109});
}

// The chosen index travels as decimal text: touching the second row posts "1".
void sideGameLayer::afterTouch(int index) {
    gameData::getData()->save();
    eng::NotificationCenter::shared().post(notificationNames::kSideGameHelp,
                                           eng::makeString(eng::format("%d", index)));
}

// ---- the dialogs ----------------------------------------------------------------------------

void sideGameLayer::addTitleAndClose(float titleSize, float closeScale,
                                     void (sideGameLayer::*handler)(eng::Ref*)) {
    // The title moves with the close button's scale to stay level with it: scale 1 puts it at y
    // 60, scale 0.7 at 49.5.
    auto title = addLabel(areaWidthExact / 2, 35 * closeScale + 25, kTitle, titleSize);
    title->setColor(eng::Color3B::white());
    // The handler is a member pointer, so both dialogs share this code while the help closes
    // through closeDialog and the purchase through doNotBuy. The button starts at 0, 0 because its
    // place depends on its picture's size, which is read below once it exists.
    closeButton = addButton(0, 0, "closebutton.png", "closebutton.png", "closebutton.png",
                            [this, handler](eng::Ref* sender) { (this->*handler)(sender); });
    closeButton->setScale(closeScale);
    const eng::Size c = closeButton->getContentSize();
    // Its top-right corner 10 units in from the dialog's.
    closeButton->setPosition(pointToEngine(areaWidthExact - 10 - c.width * closeScale / 2,
                                           10 + c.height * closeScale / 2));
}

// Returns null when the base cannot be set up, and otherwise this layer filled as the help dialog.
GraphicsBase* sideGameLayer::getSideGamesHelpLayer(int index) {
    if (!initBase(700, 900)) return nullptr;
    addGraphics(0, 0, "dlgbg.png");
    addTitleAndClose(menuSizes::textSize(1.6f), 1.0f, &sideGameLayer::closeDialog);
    auto body = eng::Label::create(index == 0 ? kSuperSixHelp : kDoubleHelp, fontName,
                                   menuSizes::textSize(1.2f), {650, 800},
                                   eng::TextHAlignment::Center, eng::TextVAlignment::Top);
    body->setPosition(pointToEngine(areaWidthExact / 2, 540));
    addChild(body, zCounter++);
    return this;
}

void sideGameLayer::closeDialog(eng::Ref*) {
    removeDialogZoomed(this);
}

// Both forms go through the same steps and differ only in the values of f. Besides building the
// dialog, this starts listening for the purchase, which inAppNotification or doNotBuy ends again.
GraphicsBase* sideGameLayer::buySideGamesLayer(bool small) {
    const PurchaseForm& f = small ? kSmallPurchase : kLargePurchase;
    if (!initBase(f.width, f.height)) return nullptr;
    addGraphics(0, 0, f.background);
    addTitleAndClose(menuSizes::textSize(f.titleSize), f.closeScale, &sideGameLayer::doNotBuy);
    auto text = eng::Label::create(f.text, fontName, menuSizes::textSize(f.textSize),
                                   {f.textWidth, f.textHeight}, eng::TextHAlignment::Center,
                                   eng::TextVAlignment::Center);
    text->setPosition(pointToEngine(f.width / 2, f.height / 2));
    addChild(text, zCounter++);

    buyButton =
        addButton(0, 0, "buysidegame.png", "buysidegamefocus.png", "buysidegamedisabled.png",
                  [this](eng::Ref* sender) { BuySideGames(sender); });
    buyButton->setTag(kBuyTag);
    buyButton->setScale(f.buyScale);
    const eng::Size b = buyButton->getContentSize();
    // The position is the button's centre, so half its scaled height is taken off to leave 20
    // units under it. A picture 100 high at scale 0.5 in the 350 high form is centred at y 305.
    buyButton->setPosition(pointToEngine(f.width / 2, f.height - 20 - b.height * f.buyScale / 2));
    observers.observe(notificationNames::kInAppReceived,
                      [this](eng::Ref* o) { inAppNotification(o); });
    return this;
}

// This only asks the host to show the purchase. The dialog stays open, and the outcome arrives
// later as kInAppReceived.
void sideGameLayer::BuySideGames(eng::Ref*) {
    gameSound::playEffect("menu");
    javaInvoke::showInAppPurchase(gameData::inAppMarket, kPurchaseCount);
}

void sideGameLayer::inAppNotification(eng::Ref*) {
    // Listening ends with the first notification, so a second one adds no further message. The
    // dialog itself stays open until the player closes it.
    observers.stop(notificationNames::kInAppReceived);
    if (buyButton) buyButton->setEnabled(false);
    // At the dialog's centre, over its text: on a backing, in place of any message before it.
    auto bubble = showMessageBubble(areaWidthExact / 2, areaHeightExact / 2,
                                    "Purchased side game successfully", menuSizes::textSize(), 0);
    menuMessage::replace(message, bubble);
    // Moved to a late drawing order, 105 with five children for example, so the dialog's text and
    // button do not cover it.
    reorderChild(bubble.get(), static_cast<int>(getChildrenCount()) + 100);
}

// Closing with no side games left also switches side games off; with a count of 1 or more they
// stay on. The count is read at closing time, so it includes changes made while the dialog was
// open.
void sideGameLayer::doNotBuy(eng::Ref*) {
    gameData* data = gameData::getData();
    if (data->nosidegames <= 0) data->sidegame = false;
    observers.stop(notificationNames::kInAppReceived);
    removeDialogZoomed(this);
}
