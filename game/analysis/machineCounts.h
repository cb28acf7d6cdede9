// Exact hold values on any machine of game/table/machines.h. The counting of holdValues.h,
// widened: the walk's alphabet takes the wild card as a value of its own (the deuce on Deuces
// Wild, a 14th value of one copy for the joker), wild cards carry no suit, and each multiset of
// five values with its one-suit flag is classified by the machine's own classifier, so the
// four-of-a-kind splits by rank and kicker come from the multiset.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/analysis/holdValues.h"
#include "game/table/machines.h"

namespace analysis {

// Hand rows of the largest machine, and one class more for "pays nothing".
inline constexpr int kMaxHandClasses = 16;
using ClassCounts = std::array<int64_t, kMaxHandClasses>;

// For every set of zero to five cards of one machine's deck, how many five-card hands of each
// of its classes (its hand rows, then nothing) contain it, kept per multiset of values and
// one-suit flag. Built once per machine; read-only afterwards, so any thread may read it.
class MachineCounts {
  public:
    // The machine's tables, built on first use (thread-safe).
    static const MachineCounts& of(const machines::Machine& m);
    // A set of its own (for measuring the build).
    static std::unique_ptr<MachineCounts> build(const machines::Machine& m);

    const machines::Machine& machine() const { return machine_; }
    // Its hand rows, and the last class: pays nothing.
    int classCount() const { return classes_; }
    int nothingClass() const { return classes_ - 1; }
    // Cards a draw comes from: the deck less the five dealt.
    int unseen() const { return machine_.deckCards - 5; }

    struct Subsets {
        uint16_t state[32];
        uint8_t suits[32];
    };
    // The 32 subsets of a deal, each one step from the subset without its lowest slot.
    Subsets subsetsOf(const std::array<int, 5>& deal) const;
    // The row index of a subset's state and suits (a wild card has no suit).
    uint32_t rowIndex(uint16_t state, unsigned suits) const {
        return state * 2u + ((suits & (suits - 1)) == 0);
    }
    std::size_t rowCount() const { return rows_.size(); }
    // Hands of each class containing the subset of that row.
    const std::array<uint32_t, kMaxHandClasses>& row(uint32_t index) const { return rows_[index]; }
    // One card more: the state and suits of a set grown by the deck index.
    uint16_t add(uint16_t state, int deckIndex) const { return next(state, symbol_[deckIndex]); }
    unsigned suitOf(int deckIndex) const { return suitBit_[deckIndex]; }
    // The class of five cards of that state and suits.
    int classOfRow(uint32_t index) const { return classOf_[index]; }
    // Hands of each class containing the n (0 to 5) given deck indexes, in any order.
    ClassCounts countsOf(const int* cards, int n) const;

  private:
    explicit MachineCounts(const machines::Machine& m);
    uint16_t next(uint16_t state, int symbol) const { return next_[state * symbols_ + symbol]; }
    void buildWalk();
    int classOfFive(const uint8_t* counts, bool oneSuit) const;
    void fill(uint16_t state, uint8_t* counts, int k, int naturals, bool oneSuit);

    const machines::Machine& machine_;
    int classes_;
    int symbols_;     // 13 values, and the joker as a 14th
    int wildSymbol_;  // -1 when none
    static constexpr int kMaxSymbols = 14;
    std::array<uint8_t, kMaxSymbols> copies_{};
    std::array<uint8_t, machines::kJokerDeckSize> symbol_{};
    std::array<uint8_t, machines::kJokerDeckSize> suitBit_{};  // 0 for a wild card
    std::vector<uint16_t> next_;
    std::vector<uint8_t> size_;
    std::vector<std::array<uint32_t, kMaxHandClasses>> rows_;  // per state and one-suit flag
    std::vector<bool> done_;
    std::vector<uint8_t> classOf_;  // per row of five cards
};

// One machine's paytable with its counting tables: the pays of every row of the tables summed
// once, so a hold is 32 lookups. Cheap to copy the handle; build it once per paytable.
class MachineScale {
  public:
    explicit MachineScale(const machines::Paytable& paytable);
    static MachineScale ofMachine(const machines::Machine& m) {
        return MachineScale(machines::Paytable::defaultOf(m));
    }

    const machines::Machine& machine() const { return *paytable_.machine; }
    const machines::Paytable& paytable() const { return paytable_; }
    const MachineCounts& counts() const { return *counts_; }
    // Pays of the class per coin; 0 for nothing.
    int multiplierOfClass(int cls) const;
    // The pays summed over the hands containing the subset of a row.
    int64_t paySum(uint32_t row) const { return (*paySums_)[row]; }

  private:
    machines::Paytable paytable_;
    const MachineCounts* counts_;
    std::shared_ptr<const std::vector<int64_t>> paySums_;
};

// All 32 holds of the five dealt deck indexes (slot order) on the scale's machine, exactly as
// the holdValues of holdValues.h (which it equals on the two stored machines); draws come from
// the machine's unseen cards. With superSix each real Six of the final hand adds one bet (a wild
// card is no Six).
HoldValues holdValues(const std::array<int, 5>& deal, const MachineScale& scale,
                      bool superSix = false);

// Final hands of each class over every draw of the hold (they sum to the hold's draws).
ClassCounts finalHandCounts(const std::array<int, 5>& deal, int holdMask,
                            const MachineCounts& counts);

}  // namespace analysis
