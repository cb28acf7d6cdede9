// The gift box: when it may show, the prize draw, the slide-in with the pointing hand, opening
// and paying, and the slide-out on the next touch.
#include "game/bonus/GiftScene.h"

#include <cmath>

#include "engine/Action.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Settings.h"
#include "game/achievements/AchievementLayer.h"
#include "game/achievements/achievementTargets.h"
#include "game/bonus/bonusLayout.h"
#include "game/core/gameData.h"
#include "game/core/gameSound.h"
#include "game/names/notificationNames.h"

namespace {
constexpr float kSlideSeconds = 0.6f;
constexpr float kHandSeconds = 1.5f;
constexpr int kGiftOpenedTarget = 3;  // "300 Gift Opened"

struct LayoutOf {
    const char* box;
    const char* open;
    const char* hand;
    float handAbove;  // the hand's top edge above the box's top edge
    float handUp, handDown;
    float grownScale, growSeconds;     // the prize picture
    float bubbleScale, bubbleSeconds;  // the "+amount" bubble
};
constexpr LayoutOf kPortrait{"gift.png", "giftopen.png", "hand.png", 231,  70,
                             50,         1.0f,           0.4f,       1.0f, 0.3f};
constexpr LayoutOf kLandscape{
    "giftland.png", "giftopenland.png", "handland.png", 93, 30, 10, 0.5f, 0.2f, 0.5f, 0.1f};
}  // namespace

// Lies under the gift's widgets and claims only the touch that has just sent the box away, so
// that touch does not also press a table button the box was covering.
class GiftScene::TouchShield : public eng::Node {
  public:
    explicit TouchShield(GiftScene* gift) : gift_(gift) {
        setTouchEnabled(true);
        setSwallowTouches(true);
    }
    bool onTouchBegan(const eng::Touch&) override {
        const bool claim = gift_->swallowSendAway;
        gift_->swallowSendAway = false;
        return claim;
    }

  private:
    GiftScene* gift_;  // the gift owns the shield
};

bool GiftScene::isTimeToShow() {
    const double now = std::trunc(eng::wallClock().now());
    eng::SettingsStore& store = eng::SettingsStore::shared();
    const double shown = store.getDouble(kShownKey, 0);
    if (shown == 0 || now >= shown + kInterval) {
        store.setDouble(kShownKey, now);
        return true;
    }
    return false;
}

eng::RefPtr<GiftScene> GiftScene::create(bool landscape) {
    auto gift = eng::make<GiftScene>();
    gift->landscape = landscape;
    if (!gift->init() || !gift->getBackGroundLayer()) return nullptr;
    return gift;
}

bool GiftScene::init() {
    if (!initBase()) return false;
    setTouchEnabled(true);
    setTouchMode(eng::TouchMode::AllAtOnce);
    return true;
}

void GiftScene::addItem(const std::string& image, int amount, int /*extra*/) {
    prizes->add(eng::make<GiftItem>(eng::makeString(image), amount));
}

bool GiftScene::getBackGroundLayer() {
    if (!initBase(areaWidthExact, areaHeightExact)) return false;
    boxState = kSlidingIn;
    boxWidth = 200;
    boxHeight = 200;
    const LayoutOf& look = landscape ? kLandscape : kPortrait;
    boxImage = eng::makeString(look.box);
    openImage = eng::makeString(look.open);
    handImage = eng::makeString(look.hand);

    prizes = eng::make<eng::Array>();
    for (const Prize& p : kPrizes) addItem(p.image, p.amount, 0);
    const uint32_t r = eng::random().next() % kPrizeOfDraw.size();
    prize = eng::RefPtr<GiftItem>(prizes->get<GiftItem>(static_cast<std::size_t>(kPrizeOfDraw[r])));

    shield = eng::make<TouchShield>(this);
    addChild(shield, -1);

    openBox = addGraphics(0, 0, openImage->str());
    openBox->setPosition(pointToEngine(areaWidthExact / 2, areaHeightExact / 2));
    openBox->setVisible(false);

    boxButton = addButton(0, 0, boxImage->str(), boxImage->str(), boxImage->str(),
                          [this](eng::Ref* sender) { menuCloseCallback(sender); });
    const float centreY = pointToEngine(0, areaHeightExact / 2).y;
    boxButton->setPosition(origin.x - static_cast<float>(boxWidth), centreY);
    boxButton->runAction(eng::Sequence::create(
        {eng::MoveTo::create(kSlideSeconds, pointToEngine(areaWidthExact / 2, areaHeightExact / 2)),
         eng::CallFunc::create([this] { spriteMoveFinished(boxButton.get()); })}));

    observers.observe(notificationNames::kGiftOpen,
                      [this](eng::Ref* sender) { menuCloseCallback(sender); });
    return true;
}

void GiftScene::spriteMoveFinished(eng::Node* /*node*/) {
    if (boxState == kSlidingIn) {
        boxState = kWaiting;
        pointAtBox();
        return;
    }
    eng::RefPtr<GiftScene> keep(this);
    GraphicsBase* table = getDialogParent();
    removeFromParent(true);
    if (!unlockedPopup || !table) return;
    releaseParent();
    if (openAfterGift)
        openAfterGift(unlockedPopup);
    else
        table->openDialog(unlockedPopup.get());
    unlockedPopup = nullptr;
}

void GiftScene::pointAtBox() {
    const LayoutOf& look = landscape ? kLandscape : kPortrait;
    hand = eng::Sprite::create(handImage->str());
    const eng::Size handSize = hand->getContentSize();
    const eng::Size boxSize = boxButton->getContentSize();
    const float boxTop = boxButton->getPositionY() + boxSize.height / 2;  // engine y, up
    const eng::Vec2 start{boxButton->getPositionX(), boxTop + look.handAbove - handSize.height / 2};
    hand->setPosition(start);
    addChild(hand, zCounter++);
    hand->runAction(eng::RepeatForever::create(eng::Sequence::create(
        {eng::MoveTo::create(kHandSeconds, {start.x, start.y + look.handUp}),
         eng::MoveTo::create(kHandSeconds, {start.x, start.y - look.handDown})})));
}

void GiftScene::menuCloseCallback(eng::Ref* /*sender*/) {
    if (boxState == kOpened) {
        disapearBox();
        return;
    }
    if (boxState != kWaiting) return;
    const LayoutOf& look = landscape ? kLandscape : kPortrait;
    gameSound::playEffect("menu");
    if (hand) {
        hand->stopAllActions();
        hand->setVisible(false);
    }
    boxState = kOpened;

    openBox->setPosition(boxButton->getPosition());
    openBox->setVisible(true);
    boxButton->setNormalImage(prize->image->str());
    boxButton->setPressedImage(prize->image->str());
    boxButton->setScale(0.2f);

    prizeBubble =
        showMessageBubble(areaWidthExact / 2, areaHeightExact / 2,
                          eng::format("+%d", prize->amount), bonusLayout::textSize(3), 100);
    prizeBubble->setScale(0.2f);
    prizeBubble->runAction(eng::ScaleTo::create(look.bubbleSeconds, look.bubbleScale));
    boxButton->runAction(eng::ScaleTo::create(look.growSeconds, look.grownScale));

    // Paid and stored at once, with the opened gift counted in the same transaction: the
    // prize must survive the app ending before the next hand.
    gameData* data = gameData::getData();
    eng::RefPtr<target> unlocked;
    {
        eng::SettingsStore::Batch batch(eng::SettingsStore::shared());
        data->payCredits(prize->amount, gameData::Save::Later);
        unlocked = achievementTargets::advanceAndPay(kGiftOpenedTarget, *data);
        data->save();
        batch.commit();
    }
    if (scoreCallBack) scoreCallBack->notificationScore(3, eng::format("%.0f", data->score));
    // The unlock opens when the gift has gone: over the opened box it would be half hidden, and
    // the touch meant for it would send the gift away instead.
    if (unlocked) unlockedPopup = AchievementLayer::createUnlocked(unlocked.get(), landscape);
}

void GiftScene::onTouchesBegan(const std::vector<eng::Touch>& /*touches*/) {
    if (boxState != kOpened) return;
    swallowSendAway = true;
    disapearBox();
}

void GiftScene::disapearBox() {
    if (boxState != kOpened) return;
    observers.stop(notificationNames::kGiftOpen);
    // With an unlock to follow, the table stays inert until that opens.
    if (!unlockedPopup) releaseParent();
    openBox->setVisible(false);
    boxState = kLeaving;
    boxButton->runAction(eng::Sequence::create(
        {eng::MoveTo::create(
             kSlideSeconds,
             {origin.x + areaWidthExact + static_cast<float>(boxWidth), boxButton->getPositionY()}),
         eng::CallFunc::create([this] { spriteMoveFinished(boxButton.get()); })}));
}
