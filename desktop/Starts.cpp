#include "desktop/Starts.h"

#include <map>

#include "desktop/DemoScene.h"
#include "engine/Director.h"
#include "game/coach/StatisticsDialog.h"
#include "game/core/gameData.h"
#include "game/table/gameScene.h"

namespace desktop {

namespace {
// The poker table directly: portrait is theme 0, any other theme plays it in landscape.
void startTable(int theme) {
    gameData::getData()->theme = theme;
    eng::Director::shared().runWithScene(gameScene::scene());
}

// The coach's statistics dialog over the portrait table.
void startStatistics() {
    gameData::getData()->theme = 0;
    auto scene = gameScene::scene();
    for (const auto& child : scene->getChildren())
        if (auto* table = dynamic_cast<gameScene*>(child.get()))
            coach::StatisticsDialog::openOver(*table);
    eng::Director::shared().runWithScene(scene);
}

std::map<std::string, std::function<void(const Options&)>>& starts() {
    static std::map<std::string, std::function<void(const Options&)>> s = {
        {"demo", [](const Options&) { eng::Director::shared().runWithScene(createDemoScene()); }},
        {"table", [](const Options&) { startTable(0); }},
        {"table-landscape", [](const Options&) { startTable(1); }},
        {"statistics", [](const Options&) { startStatistics(); }},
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
