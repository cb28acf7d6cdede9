// The strategy chart of each machine's own paytable, found on two threads (the argument is the
// gametype): the holds of every folded deal read as patterns, the order searched, both returns
// summed. The whole process is `zendrel --strategy --game NAME` (docs/strategy.md).
#include <benchmark/benchmark.h>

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

}  // namespace
