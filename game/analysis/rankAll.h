// Ranks every five-card hand of the deck once with the fast ranking (which agrees with the
// table's determineWin) and reports how many hands each rank holds and what they pay.
#pragma once

#include <array>
#include <cstdint>
#include <string>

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
