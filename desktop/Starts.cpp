#include "desktop/Starts.h"

#include <functional>
#include <map>

#include "desktop/DemoScene.h"
#include "engine/Director.h"
#include "game/core/gameData.h"
#include "game/table/gameScene.h"

namespace desktop {

namespace {
// The poker table directly: portrait is theme 0, any other theme plays it in landscape.
void startTable(int theme) {
    gameData::getData()->theme = theme;
    eng::Director::shared().runWithScene(gameScene::scene());
}

const std::map<std::string, std::function<void(const Options&)>>& starts() {
    static const std::map<std::string, std::function<void(const Options&)>> s = {
        {"demo", [](const Options&) { eng::Director::shared().runWithScene(createDemoScene()); }},
        {"table", [](const Options&) { startTable(0); }},
        {"table-landscape", [](const Options&) { startTable(1); }},
    };
    return s;
}
}  // namespace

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
