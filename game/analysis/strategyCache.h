// The strategy chart of a paytable, made once per process and away from the caller's thread:
// a chart takes most of a second, too long for a frame. The first ask starts it on two threads
// of its own; later asks answer at once, nullptr until it is there. The chart depends only on
// the paytable, so when it is made changes nothing a player sees beyond when it shows.
#pragma once

#include "game/analysis/strategy.h"
#include "game/table/machines.h"

namespace analysis {

// The chart of the paytable, or nullptr while it is still being made (the ask starts it).
const StrategyChart* chartOf(const machines::Paytable& paytable);

// The machine's own paytable's chart, the same way.
inline const StrategyChart* chartOf(const machines::Machine& m) {
    return chartOf(machines::Paytable::defaultOf(m));
}

}  // namespace analysis
