// Building the value walk, and the classes' rows found through the paytable's own conditions.
#include "game/analysis/fastRank.h"

#include <algorithm>
#include <map>

namespace analysis {

namespace {

using Counts = std::array<uint8_t, 13>;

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
    bool threeOfAKind() const { return is(PayClass::ThreeOfAKind) || fullHouse() || fourOfAKind(); }
    bool twoPair() const { return is(PayClass::TwoPair) || fullHouse(); }
    int straightTopValue() const { return is(PayClass::RoyalFlush) ? cardValue::Ace : 0; }
    int pairValue() const {
        if (is(PayClass::HighPair)) return cardValue::Jack;
        if (is(PayClass::LowPair)) return cardValue::Deuce;
        return 0;
    }
};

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
    // Breadth first from the empty multiset; a value may appear at most four times.
    std::map<Counts, uint16_t> ids;
    std::vector<Counts> states{Counts{}};
    std::vector<int> sizes{0};
    ids[Counts{}] = 0;
    for (std::size_t i = 0; i < states.size(); ++i) {
        next_.resize(states.size() * 13, 0);
        if (sizes[i] == 5) continue;
        for (int v = 0; v < 13; ++v) {
            if (states[i][v] == 4) continue;
            Counts c = states[i];
            ++c[v];
            auto [it, added] = ids.try_emplace(c, static_cast<uint16_t>(states.size()));
            if (added) {
                states.push_back(c);
                sizes.push_back(sizes[i] + 1);
            }
            next_[i * 13 + v] = it->second;
        }
    }
    next_.resize(states.size() * 13, 0);
    shape_.resize(states.size(), ValueShape::Distinct);
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (sizes[i] == 5) shape_[i] = shapeOf(states[i]);
    }
}

const PayRow& payRowOf(PayClass cls, int gameType) {
    static const RowTable table;
    if (gameType == kAnyPairGame || gameType == kJacksOrBetterGame)
        return *table.rows[gameType - 1][static_cast<int>(cls)];
    ClassTests t{cls};
    return rankHand(t, gameType);
}

Status statusOf(PayClass cls, int gameType) {
    return payRowOf(cls, gameType).status;
}

}  // namespace analysis
