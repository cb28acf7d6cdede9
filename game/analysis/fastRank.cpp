// Building the value walk, and the classes' rows found through the paytable's own conditions.
#include "game/analysis/fastRank.h"

#include <algorithm>

namespace analysis {

namespace {

using Counts = std::array<uint8_t, 13>;

// Expects counts that add up to five. The tests run from the largest groups down: a full house
// must be seen before three of a kind, and a straight is looked for only when no value repeats.
ValueShape shapeOf(const Counts& c) {
    int pairs = 0, highestPair = -1, three = 0, four = 0;
    for (int v = 0; v < 13; ++v) {
        if (c[v] == 2) {
            ++pairs;
            highestPair = v;
        }
        three += c[v] == 3;
        four += c[v] == 4;
    }
    if (four) return ValueShape::FourOfAKind;
    if (three && pairs) return ValueShape::FullHouse;
    if (three) return ValueShape::ThreeOfAKind;
    if (pairs == 2) return ValueShape::TwoPair;
    if (pairs == 1)
        return highestPair >= cardValue::Jack - 1 ? ValueShape::HighPair : ValueShape::LowPair;
    // Five different values remain here, so the lowest index is at most 8, and a run from 8 (Ten
    // to Ace) stops exactly at the end of the array.
    const auto first = std::find(c.begin(), c.end(), 1) - c.begin();
    const bool run = first <= 8 && std::all_of(c.begin() + first, c.begin() + first + 5,
                                               [](uint8_t n) { return n == 1; });
    if (run) return first == 8 ? ValueShape::RoyalStraight : ValueShape::Straight;
    // Ace low: Deuce to Five and the Ace.
    const bool wheel =
        c[12] == 1 && std::all_of(c.begin(), c.begin() + 4, [](uint8_t n) { return n == 1; });
    return wheel ? ValueShape::Straight : ValueShape::Distinct;
}

// The paytable's tests answered from a class, truthfully for every row that can come first.
struct ClassTests {
    PayClass cls;
    bool is(PayClass c) const { return cls == c; }
    bool straight() const {
        return is(PayClass::Straight) || is(PayClass::StraightFlush) || is(PayClass::RoyalFlush);
    }
    bool flush() const {
        return is(PayClass::Flush) || is(PayClass::StraightFlush) || is(PayClass::RoyalFlush);
    }
    bool fourOfAKind() const { return is(PayClass::FourOfAKind); }
    bool fullHouse() const { return is(PayClass::FullHouse); }
    // A full house and four of a kind contain three of a kind as well, so they answer yes here
    // too.
    bool threeOfAKind() const { return is(PayClass::ThreeOfAKind) || fullHouse() || fourOfAKind(); }
    bool twoPair() const { return is(PayClass::TwoPair) || fullHouse(); }
    int straightTopValue() const { return is(PayClass::RoyalFlush) ? cardValue::Ace : 0; }
    // The class has lost the exact value: Jack stands for every pair from Jacks up, Deuce for each
    // lower one.
    int pairValue() const {
        if (is(PayClass::HighPair)) return cardValue::Jack;
        if (is(PayClass::LowPair)) return cardValue::Deuce;
        return 0;
    }
};

// Keeps the addresses of the rows rankHand returns, so those rows must outlive this table.
struct RowTable {
    // Game types 1 and 2.
    std::array<std::array<const PayRow*, kPayClassCount>, 2> rows{};
    RowTable() {
        for (int g = 0; g < 2; ++g)
            for (int c = 0; c < kPayClassCount; ++c) {
                ClassTests t{static_cast<PayClass>(c)};
                rows[g][c] = &rankHand(t, g + 1);
            }
    }
};

}  // namespace

const ValueWalk& ValueWalk::shared() {
    static const ValueWalk walk;
    return walk;
}

ValueWalk::ValueWalk() {
    // Breadth first from the empty multiset; a value may appear at most four times. A
    // multiset's key packs its counts three bits a value; an open-addressed table finds its
    // state (about 8,600 of them) far faster than an ordered map.
    constexpr std::size_t kSlots = 1 << 15;
    // All ones marks a free slot; a real key uses only the low 39 bits.
    std::vector<uint64_t> slotKey(kSlots, ~uint64_t{0});
    std::vector<uint16_t> slotId(kSlots, 0);
    auto slotOf = [&](uint64_t key) {
        // The shift leaves 15 bits, one index into the 32768 slots, and has to change with kSlots.
        // Probing ends because about three quarters of the slots stay free.
        std::size_t i = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 49);
        while (slotKey[i] != key && slotKey[i] != ~uint64_t{0}) i = (i + 1) & (kSlots - 1);
        return i;
    };
    // Both the queue of the walk and the numbering of the states: a state's position here is its
    // id, and the empty multiset is kStart.
    std::vector<uint64_t> keys{0};
    std::vector<uint8_t> sizes{0};
    keys.reserve(9000);
    sizes.reserve(9000);
    next_.reserve(9000 * 13);
    slotKey[slotOf(0)] = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // Successors not set below stay 0: those of five-card states and of a fifth card of one
        // value. Callers must not follow them, as 0 is the empty state.
        next_.resize((i + 1) * 13, 0);
        if (sizes[i] == 5) continue;
        for (int v = 0; v < 13; ++v) {
            if ((keys[i] >> (3 * v) & 7) == 4) continue;
            // Adds one to the value's three-bit count; counts stop at 4, so nothing carries over.
            // A Deuce and a Four give 1 + 64 = 65.
            const uint64_t key = keys[i] + (uint64_t{1} << (3 * v));
            const std::size_t slot = slotOf(key);
            if (slotKey[slot] != key) {
                slotKey[slot] = key;
                slotId[slot] = static_cast<uint16_t>(keys.size());
                keys.push_back(key);
                sizes.push_back(static_cast<uint8_t>(sizes[i] + 1));
            }
            next_[i * 13 + v] = slotId[slot];
        }
    }
    next_.resize(keys.size() * 13, 0);
    shape_.resize(keys.size(), ValueShape::Distinct);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (sizes[i] != 5) continue;
        Counts c{};
        for (int v = 0; v < 13; ++v) c[v] = static_cast<uint8_t>(keys[i] >> (3 * v) & 7);
        shape_[i] = shapeOf(c);
    }
}

const PayRow& payRowOf(PayClass cls, int gameType) {
    static const RowTable table;
    // Other game types have no precomputed row and are ranked on each call.
    if (gameType == kAnyPairGame || gameType == kJacksOrBetterGame)
        return *table.rows[gameType - 1][static_cast<int>(cls)];
    ClassTests t{cls};
    return rankHand(t, gameType);
}

Status statusOf(PayClass cls, int gameType) {
    return payRowOf(cls, gameType).status;
}

}  // namespace analysis
