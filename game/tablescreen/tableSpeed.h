// How fast the table shows a hand, by the stored `speed`: the time between two card reveals,
// the frames the credits take to count a win up, and whether Deal during a reveal shows the
// remaining cards at once. One table, read by the table at each deal and each win.
#pragma once

#include "game/core/gameData.h"

namespace tableSpeed {

struct Timing {
    int speed;
    float flipInterval;     // seconds between reveals; 0 shows every card at once
    int creditSteps;        // frames of the count-up (1: the new credits at once)
    bool dealShowsTheRest;  // Deal stays live during a reveal and ends it
};

// Normal is the machine's own pace; fast takes a third of its time; instant none.
inline constexpr float kNormalFlip = 0.25f;
inline constexpr int kNormalCreditSteps = 10;
inline constexpr Timing kTimings[] = {
    {gameData::kSpeedNormal, kNormalFlip, kNormalCreditSteps, false},
    {gameData::kSpeedFast, kNormalFlip / 3, kNormalCreditSteps / 3, true},
    {gameData::kSpeedInstant, 0, 1, true},
};

// The timing of a speed; normal for any other value.
constexpr const Timing& of(int speed) {
    for (const Timing& t : kTimings)
        if (t.speed == speed) return t;
    return kTimings[0];
}

}  // namespace tableSpeed
