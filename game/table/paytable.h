// The paytable: what each rank of hand is called, what it pays and which achievement it
// advances, for both game types. One row per rank; the first row whose condition holds wins.
#pragma once

#include <array>

#include "game/table/card.h"

using Status = int;

namespace handStatus {
inline constexpr Status HighCard = 1;
inline constexpr Status Pair = 2;
inline constexpr Status TwoPair = 3;
inline constexpr Status ThreeOfAKind = 4;
inline constexpr Status Straight = 5;
inline constexpr Status Flush = 6;
inline constexpr Status FullHouse = 7;
inline constexpr Status FourOfAKind = 8;
inline constexpr Status StraightFlush = 9;
inline constexpr Status RoyalFlush = 10;
// What the status becomes once the hand name has been taken.
inline constexpr Status Paid = 11;
inline constexpr Status NotPaid = 12;
}  // namespace handStatus

// Game types: 1 any pair pays, 2 jacks or better.
inline constexpr int kAnyPairGame = 1;
inline constexpr int kJacksOrBetterGame = 2;

enum class PayCondition {
    RoyalFlush,     // straight and flush, the straight's top card an Ace
    StraightFlush,  // straight and flush
    FourOfAKind,
    FullHouse,
    Flush,
    Straight,  // Ace high or Ace low
    ThreeOfAKind,
    TwoPair,
    AnyPair,
    HighPair,  // a pair of Jacks or better
    Always,
};

struct PayRow {
    Status status;
    const char* name;
    PayCondition condition;
    int gameType;     // 0: every game type
    int multiplier;   // times the bet; 0 pays nothing
    int achievement;  // code posted with "achievement"; 0 posts nothing
};

inline constexpr std::array<PayRow, 11> kPaytable = {{
    {handStatus::RoyalFlush, "Royal Flush", PayCondition::RoyalFlush, 0, 250, 10},
    {handStatus::StraightFlush, "Straight Flush", PayCondition::StraightFlush, 0, 50, 9},
    {handStatus::FourOfAKind, "4 of A Kind", PayCondition::FourOfAKind, 0, 20, 5},
    {handStatus::FullHouse, "Full House", PayCondition::FullHouse, 0, 15, 12},
    {handStatus::Flush, "Flush", PayCondition::Flush, 0, 8, 7},
    {handStatus::Straight, "Straight", PayCondition::Straight, 0, 7, 8},
    {handStatus::ThreeOfAKind, "3 of A Kind", PayCondition::ThreeOfAKind, 0, 6, 6},
    {handStatus::TwoPair, "Two PAIR", PayCondition::TwoPair, 0, 5, 13},
    {handStatus::Pair, "PAIR", PayCondition::AnyPair, kAnyPairGame, 2, 4},
    {handStatus::Pair, "PAIR", PayCondition::HighPair, kJacksOrBetterGame, 2, 14},
    {handStatus::HighCard, "High Card", PayCondition::Always, 0, 0, 0},
}};

static_assert(kPaytable.back().condition == PayCondition::Always,
              "the last row must catch every hand");

// The name of status 1 to 10; an empty text for any other value.
const char* statusName(Status status);

// Tests must offer straight(), flush(), fourOfAKind(), fullHouse(), threeOfAKind(),
// twoPair() as bools, straightTopValue() (value of the deciding card of the last straight
// test) and pairValue() (value of the first pair, 0 when none). Tests run lazily, in row order.
template <class Tests>
bool conditionHolds(PayCondition condition, Tests& t) {
    switch (condition) {
        case PayCondition::RoyalFlush:
            return t.straight() && t.flush() && t.straightTopValue() == cardValue::Ace;
        case PayCondition::StraightFlush:
            return t.straight() && t.flush();
        case PayCondition::FourOfAKind:
            return t.fourOfAKind();
        case PayCondition::FullHouse:
            return t.fullHouse();
        case PayCondition::Flush:
            return t.flush();
        case PayCondition::Straight:
            return t.straight();
        case PayCondition::ThreeOfAKind:
            return t.threeOfAKind();
        case PayCondition::TwoPair:
            return t.twoPair();
        case PayCondition::AnyPair:
            return t.pairValue() > 0;
        case PayCondition::HighPair:
            return t.pairValue() >= cardValue::Jack;
        case PayCondition::Always:
            return true;
    }
    return false;
}

// The first row of the paytable that holds for a sorted hand in the given game type.
template <class Tests>
const PayRow& rankHand(Tests& tests, int gameType) {
    for (const PayRow& row : kPaytable) {
        if ((row.gameType == 0 || row.gameType == gameType) && conditionHolds(row.condition, tests))
            return row;
    }
    return kPaytable.back();
}
