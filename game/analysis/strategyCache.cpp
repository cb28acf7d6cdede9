// The charts of the content pack, read once and kept for the process.
#include "game/analysis/strategyCache.h"

#include <map>
#include <optional>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace analysis {

std::string chartFileOf(const machines::Machine& m) {
    return std::string("strategy/") + m.id + ".json";
}

const StrategyChart* chartOf(const machines::Machine& m) {
    const eng::FileUtils& files = eng::FileUtils::shared();
    const std::string name = chartFileOf(m);
    const std::string path = files.fullPathForFilename(name);
    if (path.empty()) return nullptr;
    // By the file found: another pack (a new resource root) is read anew, a file once.
    static std::map<std::string, std::optional<StrategyChart>> charts;
    auto [at, fresh] = charts.try_emplace(path);
    if (fresh) {
        StrategyChart chart;
        std::string error = "it cannot be read";
        const std::optional<std::string> text = files.readFile(name);
        if (text && readStrategyJson(*text, chart, error)) {
            // The game plays every machine on its own paytable only.
            if (chart.machine == &m &&
                chart.paytable == machines::Paytable::defaultOf(m).multipliers)
                at->second = std::move(chart);
            else
                error = std::string("it is not the chart of ") + m.id + "'s own paytable";
        }
        if (!at->second) eng::log("strategy chart %s: %s", path.c_str(), error.c_str());
    }
    return at->second ? &*at->second : nullptr;
}

}  // namespace analysis
