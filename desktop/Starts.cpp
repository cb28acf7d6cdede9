#include "desktop/Starts.h"

#include <map>

#include "desktop/DemoScene.h"
#include "engine/Director.h"
#include "game/core/AppDelegate.h"
#include "game/core/gameData.h"
#include "game/menus/MenuScene.h"
#include "game/menus/OptionsScene.h"
#include "game/menus/SplashScene.h"
#include "game/promo/CrossAds.h"
#include "game/promo/GamesLayer.h"
#include "game/table/gameScene.h"

namespace desktop {

namespace {
// The poker table directly: portrait is theme 0, any other theme plays it in landscape.
void startTable(int theme) {
    gameData::getData()->theme = theme;
    eng::Director::shared().runWithScene(gameScene::scene());
}

void run(const eng::RefPtr<eng::Scene>& scene) {
    eng::Director::shared().runWithScene(scene);
}

// The more-games list over the menu, as the menu pushes it.
void startGamesList(bool exitScreen) {
    run(MenuScene::scene());
    GamesLayer::bExitAd = exitScreen;
    eng::Director::shared().pushScene(GamesLayer::scene());
}

std::map<std::string, std::function<void(const Options&)>>& starts() {
    static std::map<std::string, std::function<void(const Options&)>> s = {
        {"launch", [](const Options&) { run(AppDelegate::firstScene()); }},
        {"loading", [](const Options&) { run(SplashScene::scene()); }},
        {"menu", [](const Options&) { run(MenuScene::scene()); }},
        // As the menu's Play opens it.
        {"options",
         [](const Options&) {
             OptionsScene::bFirst = true;
             run(OptionsScene::scene());
         }},
        {"crossads", [](const Options&) { run(CrossAds::scene()); }},
        {"games", [](const Options&) { startGamesList(false); }},
        {"exit", [](const Options&) { startGamesList(true); }},
        {"table", [](const Options&) { startTable(0); }},
        {"table-landscape", [](const Options&) { startTable(1); }},
        {"demo", [](const Options&) { run(createDemoScene()); }},
    };
    return s;
}
}  // namespace

void registerStart(const std::string& name, std::function<void(const Options&)> run) {
    starts()[name] = std::move(run);
}

bool startScene(const std::string& name, const Options& o) {
    auto it = starts().find(name);
    if (it == starts().end()) return false;
    it->second(o);
    return true;
}

// A plain run starts as the game does on the device: with the launch.
std::string defaultStart() {
    return "launch";
}

std::string startNames() {
    std::string out;
    for (const auto& [name, fn] : starts()) out += (out.empty() ? "" : ", ") + name;
    return out;
}

}  // namespace desktop
