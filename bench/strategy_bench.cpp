// The strategy chart of each machine's own paytable, found on two threads (the argument is the
// gametype): the holds of every folded deal read as patterns, the order searched, both returns
// summed; and the rule of one dealt hand. The whole process is `zendrel --strategy --game NAME`
// (docs/strategy.md).
#include <benchmark/benchmark.h>

#include "game/analysis/machineReturn.h"
#include "game/analysis/strategy.h"

namespace {

void BM_StrategyChartTwoThreads(benchmark::State& state) {
    const machines::Machine& m = *machines::machineOf(static_cast<int>(state.range(0)));
    state.SetLabel(m.id);
    const analysis::MachineScale scale = analysis::MachineScale::ofMachine(m);
    for (auto _ : state) benchmark::DoNotOptimize(analysis::makeStrategy(scale, 2).chartReturn);
}
BENCHMARK(BM_StrategyChartTwoThreads)
    ->DenseRange(0, 5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What a table asks at a deal: the rule a dealt hand takes, over the values it already has.
void BM_StrategyMatchOneDeal(benchmark::State& state) {
    const machines::Machine& m = *machines::machineOf(static_cast<int>(state.range(0)));
    state.SetLabel(m.id);
    const analysis::MachineScale scale = analysis::MachineScale::ofMachine(m);
    const analysis::StrategyChart chart = analysis::makeStrategy(scale, 2);
    const std::vector<analysis::FoldedDeal>& deals = analysis::foldedDeals(m);
    std::vector<analysis::HoldValues> values;
    for (std::size_t i = 0; i < 4096; ++i)
        values.push_back(analysis::holdValues(deals[i * 31 % deals.size()].cards, scale));
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t k = i++ & 4095;
        benchmark::DoNotOptimize(chart.match(deals[k * 31 % deals.size()].cards, values[k]).rule);
    }
}
BENCHMARK(BM_StrategyMatchOneDeal)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

}  // namespace
