// The return of a machine with perfect play: every deal, folded by suit symmetry into its
// distinct classes, played with its best hold, with the chance of each final hand. An offline
// tool: it may use every core (the game itself never calls it).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/analysis/holdValues.h"

namespace analysis {

// One deal up to a change of suits, and how many of the 2,598,960 deals it stands for.
struct FoldedDeal {
    std::array<int, 5> cards;
    int weight;
};

// The 134,459 classes of deals (suits renamed), in a fixed order; weights sum to 2,598,960.
const std::vector<FoldedDeal>& foldedDeals();

struct MachineReturn {
    PayScale scale;
    double returnRate = 0;  // expected credits back per credit bet
    // Chance of each final hand by status (1 to 10) under perfect play.
    std::array<double, 11> chance{};
    int64_t deals = 0;
    int64_t classes = 0;
    int threads = 1;
    double seconds = 0;
};

// fraction 0..1 done and the seconds so far; called now and then on the caller's thread.
using AnalysisProgress = std::function<void(double fraction, double seconds)>;

// The return with perfect play of the game's own paytable on game type 1 or 2, as
// analyzeMachine finds it (a test holds the two together); 0 for any other game type.
constexpr double ownReturn(int gameType) {
    return gameType == kAnyPairGame         ? 2.5241620525738845
           : gameType == kJacksOrBetterGame ? 1.926337065153343
                                            : 0.0;
}

MachineReturn analyzeMachine(const PayScale& scale, int threads,
                             const AnalysisProgress& progress = {});

// {"gametype":0,"paytable":[...],"return":R,"returnPercent":P,"frequencies":{"Royal Flush":F,
//  ...,"High Card":F},"deals":2598960,"classes":134459,"threads":N,"seconds":S}
std::string machineReturnJson(const MachineReturn& result);

}  // namespace analysis
