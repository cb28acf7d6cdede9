// The bonus chooser: the panel, its message, the game icons in rows, and pushing the chosen game.
#include "game/bonus/BonusScene.h"

#include <algorithm>

#include "engine/Director.h"
#include "game/bonus/FortuneWheelScene.h"
#include "game/bonus/MatakaScene.h"
#include "game/bonus/bonusLayout.h"

namespace {
constexpr float kPanelWidth = 700, kPanelHeight = 760;
constexpr float kCloseScale = 1.5f, kIconScale = 2.0f;
constexpr float kIconGap = 260;  // between icon centres in a row
constexpr float kRowHeight = 300;
const char* const kMessage = "You got bonus games, tap on icon to play";
}  // namespace

BonusScene::BonusScene() : items(eng::make<eng::Array>()) {}

eng::RefPtr<BonusScene> BonusScene::create(const std::string& credits) {
    auto chooser = eng::make<BonusScene>();
    if (!chooser->init() || !chooser->getBackGroundLayer(credits)) return nullptr;
    return chooser;
}

bool BonusScene::init() {
    if (!initBase()) return false;
    prefix = "bonus/";
    return true;
}

std::string BonusScene::pictureName(const char* pattern) const {
    return bonusLayout::withPrefix(prefix, pattern);
}

bool BonusScene::getBackGroundLayer(const std::string& /*credits*/) {
    if (!initBase(800, 1280)) return false;
    items->clear();
    for (const Offer& offer : kOffers)
        items->add(bonusItem::create(pictureName(offer.icon), offer.title, offer.type));

    addGraphics(0, 0, pictureName("%sbonusbg.png"));
    const float panelX = (areaWidthExact - kPanelWidth) / 2;
    const float panelY = (areaHeightExact - kPanelHeight) / 2;
    addGraphics(panelX, panelY, pictureName("%spop-bg.png"));

    closeButton = addButton(0, 0, pictureName("%sclose-nor.png"), pictureName("%sclose-focus.png"),
                            pictureName("%sclose-focus.png"),
                            [this](eng::Ref* sender) { closeCallback(sender); });
    const float closeWidth = closeButton->getContentSize().width * kCloseScale;
    bonusLayout::placeScaled(*this, *closeButton, panelX + kPanelWidth - closeWidth - 12,
                             panelY + 12, kCloseScale);

    messageLabel =
        bonusLayout::addTextBox(*this, areaWidthExact / 2, panelY + 60 + 125, kMessage,
                                bonusLayout::textSize(0.9f), {650, 250}, eng::Color3B::black());

    // Rows of up to three, each row centred on the panel.
    icons.clear();
    const std::size_t count = items->count();
    for (std::size_t i = 0; i < count; ++i) {
        const bonusItem* item = items->get<bonusItem>(i);
        const std::size_t row = i / kPerRow, col = i % kPerRow;
        const std::size_t inRow = std::min<std::size_t>(kPerRow, count - row * kPerRow);
        const float centreX =
            areaWidthExact / 2 +
            (static_cast<float>(col) - (static_cast<float>(inRow) - 1) / 2) * kIconGap;
        // Below the middle of the screen, where a gift box opened after the same hand stands.
        const float top = panelY + 490 + static_cast<float>(row) * kRowHeight;

        auto icon = addButton(0, 0, item->icon, item->icon, item->icon,
                              [this](eng::Ref* sender) { plaBonusCallback(sender); });
        icon->setTag(static_cast<int>(i));
        const float iconWidth = icon->getContentSize().width * kIconScale;
        const float iconHeight = icon->getContentSize().height * kIconScale;
        bonusLayout::placeScaled(*this, *icon, centreX - iconWidth / 2, top, kIconScale);
        icons.push_back(icon);

        bonusLayout::addTextBox(*this, centreX, top + iconHeight + 30, item->title,
                                bonusLayout::textSize(0.7f), {200, 200}, eng::Color3B::black());
    }
    return true;
}

void BonusScene::plaBonusCallback(eng::Ref* sender) {
    auto* icon = dynamic_cast<eng::Node*>(sender);
    if (closing || !icon || icon->getTag() < 0 ||
        static_cast<std::size_t>(icon->getTag()) >= items->count())
        return;
    const bonusItem* item = items->get<bonusItem>(static_cast<std::size_t>(icon->getTag()));
    if (item->type == bonusItem::kBigBet) {
        eng::Director::shared().pushScene(MatakaScene::scene());
    } else if (item->type == bonusItem::kWheel) {
        auto scene = eng::Scene::create();
        if (auto wheel = FortuneWheelScene::create()) scene->addChild(wheel);
        eng::Director::shared().pushScene(scene);
    }
    // No zoom-out: it would run only when the table runs again, over the table. The chooser
    // stays as it is (taking a second tap) until the game's scene is shown, and is gone on the
    // first frame the table runs again, before it is drawn.
    closing = true;
    releaseParent();
    stopAllActions();
    scheduleOnce(
        [this](float) {
            eng::RefPtr<BonusScene> keep(this);
            removeFromParent(true);
        },
        "leave", 0);
}

void BonusScene::closeCallback(eng::Ref* /*sender*/) {
    if (closing) return;
    closing = true;
    removeDialogZoomed(this);  // releases the table at once
}
