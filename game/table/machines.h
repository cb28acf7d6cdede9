// The machines the table offers, as data: each one's deck, its wild cards, its hands in paying
// order with their multipliers and achievement codes, and the classifier that finds the hand
// five cards make on it. The two machines stored as gametype 0 and 1 are kPaytable's rows.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/table/card.h"

namespace machines {

// Deck indexes are card.h's (suit * 13 + value index, 0 the Deuce to 12 the Ace); a 53-card
// deck adds the joker as index 52.
inline constexpr int kJoker = kDeckSize;
inline constexpr int kJokerDeckSize = kDeckSize + 1;

enum class Wild { None, Deuces, Joker };

// What five cards must make for a hand row; wild cards stand for whatever makes it.
enum class Shape : uint8_t {
    RoyalFlush,      // Ten to Ace of one suit, no wild card in it
    WildRoyalFlush,  // Ten to Ace of one suit with at least one wild card
    FourWilds,       // the four deuces of Deuces Wild
    FiveOfAKind,
    StraightFlush,
    FourOfAKind,  // of a value in `quads`, the fifth card's value in `kickers`
    FullHouse,
    Flush,
    Straight,
    ThreeOfAKind,
    TwoPair,
    Pair,  // a pair of a value index at least `lowest`
};

// Sets of value indexes, bit v for value index v.
inline constexpr uint16_t kAllValues = 0x1fff;
constexpr uint16_t valuesFrom(int first, int last) {
    return static_cast<uint16_t>(((1u << (last + 1)) - 1) & ~((1u << first) - 1));
}
inline constexpr int kAceIndex = 12;
inline constexpr int kJackIndex = 9;
inline constexpr int kKingIndex = 11;

struct HandRule {
    Shape shape;
    uint16_t quads = kAllValues;
    uint16_t kickers = kAllValues;
    int lowest = 0;
};

// One paying hand of a machine. name is what the table's hand-name label shows; achievement is
// the code posted with "achievement" when the hand is made.
struct MachineHand {
    const char* name;
    int multiplier;  // per coin of the bet, the default paytable
    int achievement;
    HandRule rule;
};

struct Machine {
    int gametype;  // the stored gametype value
    const char* id;
    const char* title;
    int deckCards;  // 52, or 53 with the joker
    Wild wild;
    std::span<const MachineHand> hands;  // paying order, best first; the last the lowest paying
};

// Every machine, by gametype 0, 1, 2 ...
std::span<const Machine> allMachines();
// nullptr when unknown.
const Machine* machineOf(int gametype);
const Machine* machineNamed(std::string_view id);

// Whether the deck index is a wild card on the machine.
constexpr bool isWild(const Machine& m, int deckIndex) {
    switch (m.wild) {
        case Wild::None:
            return false;
        case Wild::Deuces:
            return deckIndex < kDeckSize && deckIndex % 13 == 0;
        case Wild::Joker:
            return deckIndex == kJoker;
    }
    return false;
}

// The row of m.hands the five cards make (wild cards making the first row they can), or -1
// when they pay nothing. Cards in any order.
int classifyHand(const Machine& m, const std::array<int, 5>& deckIndexes);

// Largest multiplier a paytable may name; keeps every exact sum of the analysis in 64 bits.
inline constexpr int kMaxMultiplier = 1000000;

// What each hand of one machine pays, per coin of the bet, one entry per row of its hands.
struct Paytable {
    const Machine* machine = nullptr;
    std::vector<int> multipliers;

    // The machine's own multipliers.
    static Paytable defaultOf(const Machine& m);
    // One multiplier per hand row, best first; false with a one-line message when the count
    // differs from the machine's rows or a multiplier is outside 0 to kMaxMultiplier.
    static bool fromList(const Machine& m, const std::vector<int>& pays, Paytable& out,
                         std::string& error);
    // "800,50,25,9,6,4,3,2,1" into numbers; false with a message for a malformed list.
    static bool parseList(const std::string& text, std::vector<int>& pays, std::string& error);

    // Pay of a classifyHand result; 0 for -1.
    int multiplierOf(int hand) const { return hand < 0 ? 0 : multipliers[hand]; }
};

}  // namespace machines
