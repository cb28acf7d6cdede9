// Exact expected value of each of the 32 holds of a dealt hand, counted over every possible
// draw. Each hold's final hands are counted from precomputed tables (how many five-card hands
// of each class contain a given set of up to four cards) by inclusion and exclusion over the
// 47 unseen cards, so no draw is ever dealt out.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/analysis/fastRank.h"
#include "game/table/machines.h"

namespace analysis {

// What each class of final hand pays on one machine, in multiples of the bet.
struct PayScale {
    int gameType = kAnyPairGame;  // 1 any pair pays, 2 jacks or better
    std::array<int, kPayClassCount> multiplier{};

    // The game's own paytable.
    static PayScale ofGame(int gameType);
    // Multipliers from royal flush down: royal flush, straight flush, four of a kind, full
    // house, flush, straight, three of a kind, two pair, pair; hands after the last given pay
    // nothing. False with a message for anything else.
    static bool fromMultipliers(int gameType, const std::vector<int>& pays, PayScale& out,
                                std::string& error);
    // "800,50,25,9,6,4,3,2,1" into numbers; false with a message for a malformed list.
    static bool parseList(const std::string& text, std::vector<int>& pays, std::string& error);
    // The nine multipliers from royal flush down to the pair.
    std::vector<int> list() const;
};

// Largest multiplier a paytable may name; keeps every exact sum inside 64 bits.
inline constexpr int kMaxMultiplier = machines::kMaxMultiplier;

// For every set of zero to four cards, how many five-card hands of each class contain it. The
// answer depends only on the set's values and on whether its cards share one suit, so it is
// kept per state of the value walk (about 200 KB, built once in about a millisecond) and
// read-only afterwards: any thread may read it.
class HandCounts {
  public:
    static const HandCounts& shared();

    // Hands of each class containing the n (0 to 5) given deck indexes, in any order.
    void countsOf(const int* cards, int n, std::array<int64_t, kPayClassCount>& out) const;

    // The 32 subsets of a deal as walk states and suit masks, each subset one step from the
    // subset without its lowest slot.
    struct Subsets {
        uint16_t state[32];
        uint8_t suits[32];
    };
    Subsets subsetsOf(const std::array<int, 5>& deal) const;
    // Hands of each class containing the subset (fewer than five cards) of that state and suits.
    const std::array<uint32_t, kPayClassCount>& rowOf(uint16_t state, unsigned suits) const {
        return rows_[index(state, (suits & (suits - 1)) == 0)];
    }
    const ValueWalk& walk() const { return walk_; }
    // The same rows by number, for sums kept per row and multiplied out once.
    std::size_t rowNumber(uint16_t state, unsigned suits) const {
        return index(state, (suits & (suits - 1)) == 0);
    }
    std::size_t rowCount() const { return rows_.size(); }
    const std::array<uint32_t, kPayClassCount>& row(std::size_t number) const {
        return rows_[number];
    }

    // A new set of tables of its own over the shared walk, or over a walk of its own (for
    // measuring the build, warm or cold).
    static std::unique_ptr<HandCounts> build(const ValueWalk& walk = ValueWalk::shared()) {
        return std::unique_ptr<HandCounts>(new HandCounts(walk));
    }

  private:
    explicit HandCounts(const ValueWalk& walk);
    using Row = std::array<uint32_t, kPayClassCount>;
    static std::size_t index(uint16_t state, bool oneSuit) { return state * 2u + oneSuit; }
    void fill(uint16_t state, int* counts, int k, bool oneSuit);

    const ValueWalk& walk_;
    std::vector<Row> rows_;  // per walk state, and whether the set is of one suit
    std::vector<bool> done_;
};

// One hold of a dealt hand. Values are per credit of the bet.
struct HoldValue {
    int holdMask = 0;      // bit i set: slot i is held
    int64_t draws = 1;     // the possible draws, C(unseen, cards drawn)
    int64_t payTotal = 0;  // the multipliers summed over every draw
    int sixTotal = 0;      // "Super Six": expected Sixes in the final hand, times unseen
    int unseen = 47;       // cards the draw comes from (48 on a deck with a joker)

    double value() const {
        return static_cast<double>(payTotal) / static_cast<double>(draws) +
               sixTotal / static_cast<double>(unseen);
    }
    double credits(int bet) const { return value() * bet; }
    int heldCount() const { return __builtin_popcount(static_cast<unsigned>(holdMask)); }
};

// Exact comparison (no rounding): a is worth more than b.
bool worthMore(const HoldValue& a, const HoldValue& b);

using HoldValues = std::array<HoldValue, 32>;

// All 32 holds of the five dealt deck indexes (slot order), indexed by hold mask. With
// superSix each Six of the final hand adds one bet, as the side game pays it.
HoldValues holdValues(const std::array<int, 5>& deal, const PayScale& scale, bool superSix = false,
                      const HandCounts& counts = HandCounts::shared());

// The best hold; among holds worth exactly the same, the lowest mask.
const HoldValue& bestHold(const HoldValues& values);

// Final hands of each class over every draw of the hold (they sum to C(47, cards drawn)).
std::array<int64_t, kPayClassCount> finalHandCounts(
    const std::array<int, 5>& deal, int holdMask, const HandCounts& counts = HandCounts::shared());

// The held cards as short text in slot order ("Jh As"), or "nothing" for a draw of five.
std::string describeHold(const std::array<int, 5>& deal, int holdMask);
// The same hold as a player says it: "the two fives", "the ace", "the ten, jack, queen and
// king of spades", "the two fives and the ace", "all five", "nothing: draw five". Wild cards
// (the joker, and the deuces when wild is Deuces) are named last, after the natural cards,
// whose one suit is named without them: "the jack, queen and king of spades and the deuce".
std::string holdInWords(const std::array<int, 5>& deal, int holdMask,
                        machines::Wild wild = machines::Wild::None);
// A deck index as short text: rank 2-9, T, J, Q, K, A and suit c, h, s, d ("Jh").
std::string cardText(int deckIndex);

}  // namespace analysis
