// Ranks every five-card hand of the deck once with the fast ranking (which agrees with the
// table's determineWin) and reports how many hands each rank holds and what they pay.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/table/machines.h"

struct RankAllTally {
    int gametype = 0;  // 0 any pair pays, 1 jacks or better
    int64_t hands = 0;
    std::array<int64_t, 11> byStatus{};  // indexed by status 1 to 10
    int64_t paying = 0;
    int64_t totalMultiplier = 0;  // sum of the multipliers of the paying hands
    double seconds = 0;
};

RankAllTally rankAllHands(int gametype);

// {"gametype":0,"hands":2598960,"counts":{"Royal Flush":4,...,"High Card":N},"paying":N,
//  "totalMultiplier":N,"seconds":S}, ranks from the best down.
std::string rankAllJson(int gametype);

// The same count on any machine's deck, by the machine's hands (the last class pays nothing).
struct MachineRankTally {
    const machines::Machine* machine = nullptr;
    int64_t hands = 0;
    std::vector<int64_t> byClass;
    int64_t paying = 0;
    int64_t totalMultiplier = 0;
    double seconds = 0;
};

MachineRankTally rankAllHands(const machines::Machine& m);

// {"game":"joker-poker","gametype":5,"hands":2869685,"counts":{"Natural Royal Flush":4,...,
//  "Nothing":N},"paying":N,"totalMultiplier":N,"seconds":S}
std::string rankAllJson(const machines::Machine& m);
