// The loading screen and its app-open advert check.
#include "game/menus/SplashScene.h"

#include "engine/Action.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "game/core/gameData.h"
#include "game/core/gameSound.h"
#include "game/host/javaInvoke.h"
#include "game/menus/MenuScene.h"
#include "game/names/notificationNames.h"
#include "game/online/leaderboardWorker.h"
#include "game/promo/CrossAds.h"
#include "game/ui/screenMaker.h"

namespace {
// With four pictures, one round of the animation takes 1.3 seconds.
constexpr float kFrameDelay = 0.325f;
constexpr float kVolume = 0.5f;
// The two replies of the host that end the polling. Another value, such as the initial -1, leaves
// the timer running until the checks are used up.
constexpr int kNoAdvert = 0, kAdvertReady = 1;
constexpr int kAppOpenAdvert = 2;
}  // namespace

eng::RefPtr<eng::Scene> SplashScene::scene() {
    return screenMaker::scene<SplashScene>();
}

eng::RefPtr<SplashScene> SplashScene::create() {
    return screenMaker::create<SplashScene>();
}

// Returns false when the base cannot be set up, before any timer or observer is started.
bool SplashScene::init() {
    if (!initBase()) return false;
    addGraphics(0, 0, "loadingbg.png");

    auto animation = eng::Animation::create(
        {"loading1.png", "loading2.png", "loading3.png", "loading4.png"}, kFrameDelay, true);
    loadingSprite = eng::Sprite::create("loading1.png");
    loadingSprite->setPosition(pointToEngine(areaWidthExact / 2, areaHeightExact * 0.8f));
    addChild(loadingSprite, zCounter++);
    loadingSprite->runAction(eng::RepeatForever::create(eng::Animate::create(animation)));

    gameSound::newDict();
    eng::audio().setEffectsVolume(kVolume);
    eng::audio().setBackgroundMusicVolume(kVolume);

    adState = -1;
    checkCount = 0;
    leaderboardWorker::startAndRequestDeviceKey();

    // The observer stands before the first check can ask for an advert, so the host's closing
    // notice finds a listener.
    observers.observe(notificationNames::kGotoMenuScreen,
                      [this](eng::Ref* o) { gotoMenuScreen(o); });
    schedule([this](float dt) { checkAdAvailable(dt); }, kCheckTimer, kCheckInterval);
    return true;
}

// Reached from the host's notification and, with a null object, from checkAdAvailable when
// app-open adverts are off. Ending the observation first keeps a repeated notice from replacing
// the scene again.
void SplashScene::gotoMenuScreen(eng::Ref* /*object*/) {
    observers.stop(notificationNames::kGotoMenuScreen);
    eng::Director::shared().replaceScene(MenuScene::scene());
}

// Ends both ways to the menu, the timer and the notification, so a late notice from the host
// cannot replace the cross-promotion screen.
void SplashScene::stopWaiting() {
    unschedule(kCheckTimer);
    observers.stop(notificationNames::kGotoMenuScreen);
}

void SplashScene::checkAdAvailable(float /*delta*/) {
    if (!gameData::getData()->bAppOpenAd) {
        gotoMenuScreen(nullptr);
        return;
    }
    ++checkCount;
    adState = javaInvoke::isAppOpenAd();
    eng::log("checkAdAvailable count %d ret %d", checkCount, adState);
    if (adState == kNoAdvert || checkCount >= kMaxChecks) {
        stopWaiting();
        eng::Director::shared().replaceScene(CrossAds::scene());
    } else if (adState == kAdvertReady) {
        // Only the timer stops here. The observer must stay, since it is what leads on to the menu
        // once the advert has closed.
        unschedule(kCheckTimer);
        // The menu comes when the host reports the end of the advert ("gotoMenuScreen").
        javaInvoke::showAd(kAppOpenAdvert);
    }
}
