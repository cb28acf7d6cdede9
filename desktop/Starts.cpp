#include "desktop/Starts.h"

#include <map>

#include "desktop/DemoScene.h"
#include "engine/Director.h"

namespace desktop {

namespace {
std::map<std::string, std::function<void(const Options&)>>& starts() {
    static std::map<std::string, std::function<void(const Options&)>> s = {
        {"demo", [](const Options&) { eng::Director::shared().runWithScene(createDemoScene()); }},
    };
    return s;
}
}  // namespace

void registerStart(const std::string& name, std::function<void(const Options&)> run) { starts()[name] = std::move(run); }

bool startScene(const std::string& name, const Options& o) {
    auto it = starts().find(name);
    if (it == starts().end()) return false;
    it->second(o);
    return true;
}

std::string defaultStart() { return "demo"; }

std::string startNames() {
    std::string out;
    for (const auto& [name, fn] : starts()) out += (out.empty() ? "" : ", ") + name;
    return out;
}

}  // namespace desktop
