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
#include "game/analysis/machineCounts.h"

namespace analysis {

// One deal up to a change of suits, and how many of the 2,598,960 deals it stands for.
struct FoldedDeal {
    std::array<int, 5> cards;
    int weight;
};

// The 134,459 classes of deals (suits renamed), in a fixed order; weights sum to 2,598,960.
// Folded once per process, over `threads` threads on the first call; the same on any count.
const std::vector<FoldedDeal>& foldedDeals(int threads = 1);

// A deck of `suits` × `values` cards (deck index suit × values + value) and `jokers` cards of
// no suit (indexes from suits × values on), dealt five at a time.
struct DeckShape {
    int values = 13;
    int suits = 4;
    int jokers = 0;
};
// Every five-card deal of the deck up to a renaming of its suits and of its jokers, in a fixed
// order whatever the thread count; the weights sum to C(cards, 5).
std::vector<FoldedDeal> foldDeals(const DeckShape& deck, int threads);

struct MachineReturn {
    PayScale scale;
    // Expected credits back per credit bet: an exact sum of whole numbers over every deal,
    // divided once, so the same on every run and thread count.
    double returnRate = 0;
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
// analyzeMachine prints it (a test holds the two equal); 0 for any other game type.
constexpr double ownReturn(int gameType) {
    return gameType == kAnyPairGame         ? 2.524162052573887
           : gameType == kJacksOrBetterGame ? 1.926337065153338
                                            : 0.0;
}

// The return with perfect play of each machine's own paytable, by gametype, as analyzeMachine
// prints it (a test holds them equal); 0 for a gametype no machine has.
constexpr double ownReturn(const machines::Machine& m) {
    constexpr double kReturns[] = {2.524162052573887,  1.926337065153338,  0.9916597318723351,
                                   0.9898078348694812, 1.0076196120393502, 1.0064629663458813};
    return m.gametype >= 0 && m.gametype < static_cast<int>(std::size(kReturns))
               ? kReturns[m.gametype]
               : 0.0;
}

MachineReturn analyzeMachine(const PayScale& scale, int threads,
                             const AnalysisProgress& progress = {});

// The return with perfect play of any machine's paytable, with the chance of each of its final
// hands: the same exact sums over the machine's own deck (the joker's included).
struct MachineAnalysis {
    const machines::Machine* machine = nullptr;
    std::vector<int> paytable;
    double returnRate = 0;
    // Chance of each class under perfect play: the machine's hand rows, then nothing.
    std::vector<double> chance;
    int64_t deals = 0;
    int64_t classes = 0;
    int threads = 1;
    double seconds = 0;
};

// Every deal of the machine's deck folded by suits (and the joker), kept for the process.
const std::vector<FoldedDeal>& foldedDeals(const machines::Machine& m, int threads = 1);

MachineAnalysis analyzeMachine(const MachineScale& scale, int threads,
                               const AnalysisProgress& progress = {});

// What the class that pays nothing is called in the reports: "High Card" on the two stored
// machines, as their paytable names it; "Nothing" on the others, where it takes pairs too.
const char* nothingName(const machines::Machine& m);

// {"game":"deuces-wild","gametype":4,"paytable":[...],"return":R,"returnPercent":P,
//  "frequencies":{"Natural Royal Flush":F,...,"Nothing":F},"deals":N,"classes":N,"threads":N,
//  "seconds":S}
std::string machineAnalysisJson(const MachineAnalysis& result);

// {"gametype":0,"paytable":[...],"return":R,"returnPercent":P,"frequencies":{"Royal Flush":F,
//  ...,"High Card":F},"deals":2598960,"classes":134459,"threads":N,"seconds":S}
std::string machineReturnJson(const MachineReturn& result);

}  // namespace analysis
