#include "desktop/Starts.h"

#include <map>

#include "desktop/DemoScene.h"
#include "engine/Director.h"
#include "game/bonus/FortuneWheelScene.h"
#include "game/bonus/MatakaScene.h"
#include "game/core/gameData.h"
#include "game/table/gameScene.h"

namespace desktop {

namespace {
// The poker table directly: portrait is theme 0, any other theme plays it in landscape.
void startTable(int theme) {
    gameData::getData()->theme = theme;
    eng::Director::shared().runWithScene(gameScene::scene());
}

// A bonus game pushed over the portrait table, as the bonus chooser pushes it; it pops back there.
void startOverTable(const std::function<eng::RefPtr<eng::Scene>()>& game) {
    startTable(0);
    eng::Director::shared().pushScene(game());
}

std::map<std::string, std::function<void(const Options&)>>& starts() {
    static std::map<std::string, std::function<void(const Options&)>> s = {
        {"demo", [](const Options&) { eng::Director::shared().runWithScene(createDemoScene()); }},
        {"table", [](const Options&) { startTable(0); }},
        {"table-landscape", [](const Options&) { startTable(1); }},
        {"wheel", [](const Options&) { startOverTable(FortuneWheelScene::scene); }},
        {"bigbet", [](const Options&) { startOverTable(MatakaScene::scene); }},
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
