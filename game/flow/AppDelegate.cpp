// The launch sequence and the background / foreground switch.
#include "game/flow/AppDelegate.h"

#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "game/core/gameData.h"
#include "game/flow/installOpeners.h"
#include "game/host/javaInvoke.h"
#include "game/menus/SplashScene.h"
#include "game/promo/CrossAds.h"

namespace {
constexpr float kDesignWidth = 800, kDesignHeight = 1280;
constexpr double kFrameInterval = 1.0 / 60;
// The consent answer that always starts with the loading screen.
constexpr const char* kPlainStartConsent = "0";
}  // namespace

AppDelegate::AppDelegate() {
    flow::installAll();
}

AppDelegate::~AppDelegate() {
    eng::endAudio();
}

bool AppDelegate::applicationDidFinishLaunching() {
    configure();
    eng::Director::shared().runWithScene(firstScene());
    return true;
}

void AppDelegate::prepare() {
    gameData::getData();
}

void AppDelegate::configure() {
    auto& d = eng::Director::shared();
    d.setDesignResolutionSize(kDesignWidth, kDesignHeight, eng::ResolutionPolicy::ExactFit);
    // Files the host downloaded (cross-promotion pictures) are found before the packaged ones.
    std::vector<std::string> paths = {hostLayer ? javaInvoke::getFileDir() : std::string()};
    paths.insert(paths.end(), packagedFolders().begin(), packagedFolders().end());
    eng::FileUtils::shared().setSearchPaths(std::move(paths));
    d.setAnimationInterval(kFrameInterval);
    const int appOpen = hostLayer ? javaInvoke::isAppOpenAdEnabled() : 0;
    gameData::getData()->bAppOpenAd = appOpen != 0;
}

const std::vector<std::string>& AppDelegate::packagedFolders() {
    static const std::vector<std::string> folders = {"ads1", "gfx", "fonts"};
    return folders;
}

std::string AppDelegate::consent() {
    return hostLayer ? javaInvoke::QueryConsent() : kPlainStartConsent;
}

AppDelegate::FirstScreen AppDelegate::chooseFirstScreen() {
    if (!gameData::bAdSupported || !CrossAds::isAdready()) return FirstScreen::Loading;
    if (consent() == kPlainStartConsent) return FirstScreen::Loading;
    return gameData::getData()->bAppOpenAd ? FirstScreen::Loading : FirstScreen::CrossPromotion;
}

eng::RefPtr<eng::Scene> AppDelegate::firstScene() {
    return chooseFirstScreen() == FirstScreen::Loading ? SplashScene::scene() : CrossAds::scene();
}

void AppDelegate::applicationDidEnterBackground() {
    // Nothing is saved here: every screen saves when it changes persisted state.
    eng::Application::applicationDidEnterBackground();
    gameData::getData()->bForeground = false;
}

void AppDelegate::applicationWillEnterForeground() {
    // Effects paused on the way out stay silent; only the music comes back.
    eng::Application::applicationWillEnterForeground();
    gameData::getData()->bForeground = true;
}
