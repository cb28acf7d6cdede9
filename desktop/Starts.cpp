#include "desktop/Starts.h"

#include <map>

#include "desktop/DemoScene.h"
#include "engine/Director.h"
#include "game/core/gameData.h"
#include "game/online/LeaderboardScene.h"
#include "game/online/LoginDialog.h"
#include "game/online/SupportScene.h"
#include "game/online/leaderboardWorker.h"
#include "game/table/gameScene.h"
#include "game/ui/GraphicsBase.h"

namespace desktop {

namespace {
// The poker table directly: portrait is theme 0, any other theme plays it in landscape.
// A run that starts here skips the launch screens, so it registers the device as they would.
void startTable(int theme) {
    leaderboardWorker::startAndRequestDeviceKey();
    gameData::getData()->theme = theme;
    eng::Director::shared().runWithScene(gameScene::scene());
}

// The login form over a plain screen (the menu's place until the menu exists).
void startLogin() {
    auto scene = eng::Scene::create();
    auto screen = eng::make<GraphicsBase>();
    screen->initBase();
    screen->addGraphics(0, 0, "leaderboard/bg.png");
    scene->addChild(screen);
    eng::Director::shared().runWithScene(scene);
    if (auto dialog = LoginDialog::create()) {
        dialog->getLoginLayer(true);
        screen->openDialog(dialog.get());
    }
}

std::map<std::string, std::function<void(const Options&)>>& starts() {
    static std::map<std::string, std::function<void(const Options&)>> s = {
        {"demo", [](const Options&) { eng::Director::shared().runWithScene(createDemoScene()); }},
        {"table", [](const Options&) { startTable(0); }},
        {"table-landscape", [](const Options&) { startTable(1); }},
        {"login", [](const Options&) { startLogin(); }},
        {"leaderboard",
         [](const Options&) { eng::Director::shared().runWithScene(LeaderboardScene::scene()); }},
        {"support",
         [](const Options&) {
             SupportScene::ScreenView = 0;
             eng::Director::shared().runWithScene(SupportScene::scene());
         }},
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

// Until the game has its launch screens, a run starts at the poker table.
std::string defaultStart() {
    return "table";
}

std::string startNames() {
    std::string out;
    for (const auto& [name, fn] : starts()) out += (out.empty() ? "" : ", ") + name;
    return out;
}

}  // namespace desktop
