// Charts made in the background, kept for the process.
#include "game/analysis/strategyCache.h"

#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace analysis {

namespace {
// Two threads: the chart is ready in well under a second and the frames keep their cores.
constexpr int kChartThreads = 2;

struct Made {
    std::shared_future<std::shared_ptr<const StrategyChart>> chart;
    std::shared_ptr<const StrategyChart> ready;
};
}  // namespace

const StrategyChart* chartOf(const machines::Paytable& paytable) {
    if (!paytable.machine) return nullptr;
    // Never destroyed: the process may end while a chart is still being made, and must not
    // wait for it or pull what it reads away from under it.
    static std::mutex& mutex = *new std::mutex;
    static auto& charts = *new std::map<std::pair<int, std::vector<int>>, Made>;
    const std::lock_guard lock(mutex);
    Made& made = charts[{paytable.machine->gametype, paytable.multipliers}];
    if (made.ready) return made.ready.get();
    if (!made.chart.valid()) {
        made.chart =
            std::async(std::launch::async, [paytable] {
                const MachineScale scale(paytable);
                return std::make_shared<const StrategyChart>(makeStrategy(scale, kChartThreads));
            }).share();
    }
    // A look, not a wait.
    if (made.chart.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return nullptr;
    made.ready = made.chart.get();
    return made.ready.get();
}

}  // namespace analysis
