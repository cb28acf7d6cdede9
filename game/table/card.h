// The deck's card record and the hand slot record, and how a deck index maps to a card.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/Ref.h"

// Card values: 1 = Deuce ... 9 = Ten, 10 = Jack, 11 = Queen, 12 = King, 13 = Ace (aces high).
namespace cardValue {
inline constexpr int Deuce = 1;
inline constexpr int Five = 4;
inline constexpr int Six = 5;
inline constexpr int Ten = 9;
inline constexpr int Jack = 10;
inline constexpr int Ace = 13;
}  // namespace cardValue

inline constexpr int kDeckSize = 52;
// The joker of a 53-card deck stands after the 52 suited cards.
inline constexpr int kJokerIndex = 52;
inline constexpr int kHandSize = 5;

inline constexpr std::array<const char*, 13> kRankNames = {"Deuce", "Three", "Four", "Five", "Six",
                                                           "Seven", "Eight", "Nine", "Ten",  "Jack",
                                                           "Queen", "King",  "Ace"};
inline constexpr std::array<const char*, 4> kSuitNames = {"Clubs", "Hearts", "Spades", "Diamonds"};

// Deck index 0..51: suits in the order of kSuitNames, Deuce to Ace within each suit.
constexpr int deckValue(int index) {
    return index % 13 + 1;
}
constexpr int deckSuit(int index) {
    return index / 13;
}

// Value, value index (0 the Deuce to 12 the Ace) and suit number of each deck index, looked up
// rather than computed per card: the one table of the ranking and of the analysis.
struct DeckTables {
    uint8_t value[kDeckSize];
    uint8_t valueIndex[kDeckSize];
    uint8_t suit[kDeckSize];
};
inline constexpr DeckTables kDeckTables = [] {
    DeckTables t{};
    for (int i = 0; i < kDeckSize; ++i) {
        t.value[i] = static_cast<uint8_t>(deckValue(i));
        t.valueIndex[i] = static_cast<uint8_t>(deckValue(i) - 1);
        t.suit[i] = static_cast<uint8_t>(deckSuit(i));
    }
    return t;
}();

// One card of the deck. Built once per table and never changed.
class card : public eng::Ref {
  public:
    card(int value, eng::RefPtr<eng::String> rankName, eng::RefPtr<eng::String> suitName,
         eng::RefPtr<eng::String> image);
    // The card at deck index 0..51 (value, names and face picture "c<suit><rank>.png").
    static eng::RefPtr<card> fromDeckIndex(int index);
    // The joker: value 0 (no rank, so never a Six), no suit, face picture "joker.png".
    static eng::RefPtr<card> joker();

    int value;
    eng::RefPtr<eng::String> rankName;
    eng::RefPtr<eng::String> suitName;
    eng::RefPtr<eng::String> image;
};

// One of the five hand slots, left to right.
class cardDetails : public eng::Ref {
  public:
    int deckIndex = -1;  // -1 until the first deal
    bool held = false;
    bool shown = false;
    // The slot's on-screen card button, set by the table screen; the rules never touch it.
    eng::RefPtr<eng::Ref> button;
};
