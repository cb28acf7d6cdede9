// Fast ranking of five cards by deck index: a walk through a table of value multisets plus a
// flush test, with no sort and no card records. It ranks exactly as the table's determineWin
// (an exhaustive test holds the two together) and is what the coach's counting is built on.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/table/card.h"
#include "game/table/paytable.h"

namespace analysis {

// What a final hand is, fine enough to price it on either machine: pairs are split at Jacks.
enum class PayClass : uint8_t {
    Nothing,
    LowPair,  // a pair below Jacks
    HighPair,
    TwoPair,
    ThreeOfAKind,
    Straight,
    Flush,
    FullHouse,
    FourOfAKind,
    StraightFlush,
    RoyalFlush,
};
inline constexpr int kPayClassCount = 11;

// The status determineWin gives a hand of this class on game type 1 or 2 (any other game type
// pays no pair, as at the table).
Status statusOf(PayClass cls, int gameType);

// Shapes of the five values alone, before the suits are looked at.
enum class ValueShape : uint8_t {
    Distinct,
    Straight,       // five in a row, not Ten to Ace
    RoyalStraight,  // Ten, Jack, Queen, King, Ace
    LowPair,
    HighPair,
    TwoPair,
    ThreeOfAKind,
    FullHouse,
    FourOfAKind,
};
inline constexpr int kValueShapeCount = 9;

// A state per multiset of up to five card values; adding a card's value moves to the next state.
// States of five values carry their shape. Built once, read-only afterwards (shared by threads).
class ValueWalk {
  public:
    static const ValueWalk& shared();
    // A walk of its own (for measuring the build from cold).
    static std::unique_ptr<ValueWalk> build() { return std::unique_ptr<ValueWalk>(new ValueWalk); }

    static constexpr uint16_t kStart = 0;
    uint16_t next(uint16_t state, int valueIndex) const { return next_[state * 13 + valueIndex]; }
    ValueShape shape(uint16_t state) const { return shape_[state]; }
    std::size_t stateCount() const { return shape_.size(); }

  private:
    ValueWalk();
    std::vector<uint16_t> next_;  // 13 successors per state
    std::vector<ValueShape> shape_;
};

// Value index 0 (Deuce) to 12 (Ace) and suit 0 to 3 of each deck index.
struct DeckIndexTables {
    uint8_t valueIndex[kDeckSize];
    uint8_t suit[kDeckSize];
};
inline constexpr DeckIndexTables kDeckIndex = [] {
    DeckIndexTables t{};
    for (int i = 0; i < kDeckSize; ++i) {
        t.valueIndex[i] = static_cast<uint8_t>(deckValue(i) - 1);
        t.suit[i] = static_cast<uint8_t>(deckSuit(i));
    }
    return t;
}();

inline constexpr PayClass payClassOf(ValueShape shape, bool flush) {
    constexpr std::array<PayClass, kValueShapeCount> plain = {
        PayClass::Nothing,      PayClass::Straight,  PayClass::Straight,
        PayClass::LowPair,      PayClass::HighPair,  PayClass::TwoPair,
        PayClass::ThreeOfAKind, PayClass::FullHouse, PayClass::FourOfAKind};
    if (!flush) return plain[static_cast<int>(shape)];
    // Five of one suit are five different values.
    switch (shape) {
        case ValueShape::Straight:
            return PayClass::StraightFlush;
        case ValueShape::RoyalStraight:
            return PayClass::RoyalFlush;
        default:
            return PayClass::Flush;
    }
}

// Five deck indexes in any order.
inline PayClass rankFive(const ValueWalk& walk, const int* cards) {
    uint16_t s = ValueWalk::kStart;
    unsigned suits = 0;
    for (int i = 0; i < 5; ++i) {
        s = walk.next(s, kDeckIndex.valueIndex[cards[i]]);
        suits |= 1u << kDeckIndex.suit[cards[i]];
    }
    return payClassOf(walk.shape(s), (suits & (suits - 1)) == 0);
}

inline PayClass rankFive(const std::array<int, 5>& cards) {
    return rankFive(ValueWalk::shared(), cards.data());
}

// The paytable row of the class on the game type, as determineWin would take it.
const PayRow& payRowOf(PayClass cls, int gameType);

}  // namespace analysis
