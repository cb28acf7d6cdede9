// Ranks as indexed counts. Every posted score is also counted in a tree of buckets: level l
// holds the number of scores whose ordered 64-bit key starts with the same l + 1 bytes. The
// number of scores above (or below) a key is then the sum of at most 255 sibling buckets on
// each of the eight levels: a few hundred index rows at most, whatever the number of players.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Store.h"

namespace svc::ranks {

// Which list a count belongs to; `period` is 0 for AllTime, else the day or week number.
enum Kind : int64_t { AllTime = 0, Day = 1, Week = 2 };

// Order-preserving map of a finite double to a signed 64-bit key (-0 and 0 are one key).
int64_t scoreKey(double score);

int64_t dayOf(int64_t epochSeconds);   // UTC day number
int64_t weekOf(int64_t epochSeconds);  // weeks starting on Monday, UTC

// One score entering (+1) or leaving (-1) a list.
struct Change {
    Kind kind;
    int64_t period;
    int64_t key;
    int64_t delta;
};

// Applies the changes to the buckets in one statement. Buckets that two changes move both
// ways (a new score sharing its first bytes with the old one) are not touched at all, and the
// rest are written in one fixed order, so concurrent writers never deadlock.
void apply(Connection& c, const std::string& game, const std::vector<Change>& changes);

// How many counted keys are strictly above `key` (or strictly below, when `ascending`).
int64_t better(Connection& c, const std::string& game, Kind kind, int64_t period, int64_t key,
               bool ascending);

// Recomputes every bucket of `game` from the scores table (bulk loads and repairs).
void rebuild(Connection& c, const std::string& game);

}  // namespace svc::ranks
