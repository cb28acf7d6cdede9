// The strategy charts the game shows: those of the machines' own paytables, made by the build
// into the content pack (strategy/<machine id>.json, written by `zendrel --strategy --json`)
// and read from it here, on the caller's thread, once per file for the process.
#pragma once

#include <string>

#include "game/analysis/strategy.h"
#include "game/table/machines.h"

namespace analysis {

// The pack's file of the machine's chart.
std::string chartFileOf(const machines::Machine& m);

// The chart of the machine's own paytable, or nullptr when the content pack has none for it
// (a pack made before the charts) or the file is not that chart.
const StrategyChart* chartOf(const machines::Machine& m);

}  // namespace analysis
