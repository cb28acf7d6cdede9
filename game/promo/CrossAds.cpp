// The cross-promotion screen: building, the glide-in and the pulse, the advert taps.
#include "game/promo/CrossAds.h"

#include <string>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Random.h"
#include "game/core/gameData.h"
#include "game/host/javaInvoke.h"
#include "game/promo/promoOpeners.h"
#include "game/ui/screenMaker.h"

namespace {

constexpr const char* kAdPictures[CrossAds::kSlots] = {"crossad1.png", "crossad2.png",
                                                       "crossad3.png", "crossad4.png"};
constexpr float kAdTurn = 90;
constexpr float kAdScale = 0.98f;
constexpr float kGlideAside = 400, kGlideBelow = 300;
constexpr float kPulseScale = 1.08f, kPulseSeconds = 1.0f;
constexpr float kCloseScale = 0.6f;

// The two-by-two block in the lower half: centres of slots 1..4, in menu units from the top.
constexpr float kAdColumnX[2] = {215, 585};
// Low enough that the bar above them stands clear of "TAP TO PLAY".
constexpr float kAdRowY[2] = {835, 1125};
// The bar lies across the middle, its top a little below it: under the main picture's card fan
// and "TAP TO PLAY" (which end at 49 % of the picture's height), leaving the picture's centre,
// where a player taps it, in sight.
constexpr float kBarBelowMiddle = 6;

float textSize(float factor) {
    return eng::Director::shared().getFrameSize().width / 480 * 21 * factor;
}

}  // namespace

eng::RefPtr<eng::Scene> CrossAds::scene() {
    return screenMaker::scene<CrossAds>();
}

eng::RefPtr<CrossAds> CrossAds::create() {
    return screenMaker::create<CrossAds>();
}

bool CrossAds::isAdready() {
    for (const char* picture : kAdPictures)
        if (!eng::FileUtils::shared().isFileExist(picture)) return false;
    return true;
}

bool CrossAds::init() {
    if (!initBase()) return false;
    const unsigned r = eng::random().next() & 3u;

    mainButton =
        addButton(0, 0, "crossadmain1.png", "", "", [this](eng::Ref* s) { gotoGameScreen(s); });
    closeButton =
        addButton(0, 0, "adclose1.png", "", "", [this](eng::Ref* s) { gotoGameScreen(s); });
    const eng::Size close = closeButton->getContentSize();
    closeButton->setScale(kCloseScale);
    closeButton->setPosition(cornerToEngine(areaWidthExact - close.width * kCloseScale - 10, 10,
                                            close.width * kCloseScale, close.height * kCloseScale));

    auto bar = addGraphics(0, 0, "adbar1.png");
    const eng::Size barSize = bar->getContentSize();
    const float barTop = areaHeightExact / 2 + kBarBelowMiddle;
    bar->setPosition(cornerToEngine(0, barTop, barSize.width, barSize.height));
    titleLabel = addLabel(areaWidthExact / 2, barTop + barSize.height / 2 - 12, "More Games",
                          "Arial Bold", textSize(0.55f));

    for (int i = 0; i < kSlots; ++i) {
        const int slot = i + 1;
        auto ad = addButton(0, 0, kAdPictures[i], "", "", [this](eng::Ref* s) { showad(s); });
        ad->setTag(slot);
        ad->setRotation(kAdTurn);
        const bool right = i % 2 == 1, lower = i >= 2;
        adPlaces[i] = pointToEngine(kAdColumnX[right ? 1 : 0], kAdRowY[lower ? 1 : 0]);
        ad->setScale(kAdScale);
        ad->setPosition({adPlaces[i].x + (right ? kGlideAside : -kGlideAside),
                         adPlaces[i].y - (lower ? kGlideBelow : 0)});
        ad->runAction(eng::MoveTo::create(kGlideSeconds, adPlaces[i]));
        adButtons[i] = ad;
    }

    pulsingAd = adButtons[r].get();
    scheduleOnce([this](float dt) { showBackImage(dt); }, "showBackImage", kPulseDelay);
    return true;
}

void CrossAds::showBackImage(float /*delta*/) {
    if (!pulsingAd) return;
    pulsingAd->runAction(eng::RepeatForever::create(
        eng::Sequence::create({eng::ScaleBy::create(kPulseSeconds, kPulseScale),
                               eng::ScaleBy::create(kPulseSeconds, 1 / kPulseScale)})));
}

void CrossAds::showad(eng::Ref* sender) {
    auto* button = dynamic_cast<eng::Node*>(sender);
    if (!button) return;
    // Through the bridge's one call path: only game/host/ touches JNI.
    javaInvoke::showCrossAd(button->getTag(), gameData::DownloadMarket);
}

void CrossAds::gotoGameScreen(eng::Ref* /*sender*/) {
    if (gameData::getData()->bAppOpenAd)
        promoOpeners::openMenuScreen();
    else
        promoOpeners::openLoadingScreen();
}

void CrossAds::onKeyBackClicked() {
    promoOpeners::openLoadingScreen();
}
