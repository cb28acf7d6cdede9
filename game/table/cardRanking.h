// The one ranking core: the sort and the hand tests, written once so that the table (card
// records) and the rank-all tool (plain values) rank hands the same way. The tests read the
// five values of a hand sorted ascending; the flush test reads suits through a view that
// offers sameSuit(i, j).
#pragma once

#include <array>
#include <utility>
#include <vector>

#include "game/table/card.h"
#include "game/table/paytable.h"

using CardHand = std::vector<eng::RefPtr<card>>;
using HandList = std::vector<CardHand>;

namespace ranking {

// The outcome of one test: whether it holds, the count it reached and the slot of the
// deciding card (-1 when the test names none).
struct TestResult {
    bool holds = false;
    int tally = 0;
    int decider = -1;
};

// Four passes over neighbouring pairs; equal values keep their order. swapOthers(i) exchanges
// whatever travels with values i and i + 1.
template <class SwapOthers>
void sortFive(int* v, SwapOthers&& swapOthers) {
    for (int pass = 0; pass < 4; ++pass) {
        for (int i = 0; i < 4; ++i) {
            if (v[i] > v[i + 1]) {
                const int left = v[i];
                v[i] = v[i + 1];
                v[i + 1] = left;
                swapOthers(i);
            }
        }
    }
}

// Counts on from tally while each next value is the last one plus step, from slot first
// up to slot last.
inline int runFrom(const int* v, int first, int last, int tally, int step) {
    for (int i = first; i < last && v[i + 1] == v[i] + step; ++i) ++tally;
    return tally;
}

inline TestResult straight(const int* v) {
    int tally = 1;
    if (v[0] <= cardValue::Ten) tally = runFrom(v, 0, 4, 1, 1);
    if (tally == 5) return {true, 5, 4};
    // Ace low: Deuce, Three, Four, Five and the Ace; the Five decides.
    if (v[4] == cardValue::Ace && v[0] == cardValue::Deuce) {
        tally = runFrom(v, 0, 4, 2, 1);
        if (tally == 5) return {true, 5, 3};
    }
    return {false, tally, -1};
}

template <class Suits>
TestResult flush(const Suits& s) {
    int tally = 1;
    for (int i = 1; i < 5 && s.sameSuit(0, i); ++i) ++tally;
    return {tally == 5, tally, -1};
}

inline TestResult fourOfAKind(const int* v) {
    int tally = runFrom(v, 0, 3, 1, 0);
    if (tally == 4) return {true, 4, 0};
    tally = runFrom(v, 1, 4, 1, 0);
    if (tally == 4) return {true, 4, 1};
    return {false, tally, -1};
}

inline TestResult fullHouse(const int* v) {
    if (v[0] == v[1]) {
        if (v[0] == v[2] && v[3] == v[4]) return {true, 5, 0};
        if (v[2] == v[3] && v[3] == v[4]) return {true, 5, 3};
    }
    return {false, 0, -1};
}

inline TestResult threeOfAKind(const int* v) {
    for (int first = 0; first < 3; ++first) {
        if (v[first] == v[first + 1] && v[first + 1] == v[first + 2]) return {true, 3, first};
    }
    return {false, 0, -1};
}

inline TestResult twoPair(const int* v) {
    if (v[0] == v[1] && v[2] == v[3]) return {true, 4, 2};
    if (v[1] == v[2] && v[3] == v[4]) return {true, 4, 3};
    if (v[0] == v[1] && v[3] == v[4]) return {true, 4, 3};
    return {false, 0, -1};
}

// The first neighbouring pair; after the stronger tests only one pair can be left.
inline TestResult pair(const int* v) {
    for (int i = 0; i < 4; ++i) {
        if (v[i] == v[i + 1]) return {true, 2, i};
    }
    return {false, 0, -1};
}

// Card records: values copied out, suits compared by name.
struct RecordHand {
    const CardHand& cards;
    int values[5];

    explicit RecordHand(const CardHand& hand) : cards(hand) {
        for (int i = 0; i < 5; ++i) values[i] = hand[i]->value;
    }
    bool sameSuit(int i, int j) const {
        return cards[i]->suitName->str() == cards[j]->suitName->str();
    }
};

inline void sortRecords(CardHand& hand) {
    int values[5];
    for (int i = 0; i < 5; ++i) values[i] = hand[i]->value;
    sortFive(values, [&hand](int i) { std::swap(hand[i], hand[i + 1]); });
}

// A hand as plain values and suit numbers: ranking it allocates nothing.
struct PlainHand {
    int values[5];
    int suits[5];

    static PlainHand fromDeckIndexes(const std::array<int, 5>& indexes) {
        PlainHand h;
        for (int i = 0; i < 5; ++i) {
            h.values[i] = kDeckTables.value[indexes[i]];
            h.suits[i] = kDeckTables.suit[indexes[i]];
        }
        return h;
    }
    bool sameSuit(int i, int j) const { return suits[i] == suits[j]; }
    void sort() {
        sortFive(values, [this](int i) {
            const int left = suits[i];
            suits[i] = suits[i + 1];
            suits[i + 1] = left;
        });
    }
};

// The paytable's tests over a sorted plain hand. Straight and flush are asked for by up to
// three rows, so their answers are kept once known.
class PlainHandTests {
  public:
    explicit PlainHandTests(const PlainHand& h) : h_(h) {}

    bool straight() {
        if (straight_ < 0) {
            TestResult r = ranking::straight(h_.values);
            straight_ = r.holds;
            straightTop_ = r.holds ? h_.values[r.decider] : 0;
        }
        return straight_ == 1;
    }
    bool flush() {
        if (flush_ < 0) flush_ = ranking::flush(h_).holds;
        return flush_ == 1;
    }
    bool fourOfAKind() const { return ranking::fourOfAKind(h_.values).holds; }
    bool fullHouse() const { return ranking::fullHouse(h_.values).holds; }
    bool threeOfAKind() const { return ranking::threeOfAKind(h_.values).holds; }
    bool twoPair() const { return ranking::twoPair(h_.values).holds; }
    int straightTopValue() const { return straightTop_; }
    int pairValue() const {
        TestResult r = ranking::pair(h_.values);
        return r.holds ? h_.values[r.decider] : 0;
    }

  private:
    const PlainHand& h_;
    int straight_ = -1;
    int flush_ = -1;
    int straightTop_ = 0;
};

// Sorts and ranks a plain hand, as the table ranks its dealt hand.
inline const PayRow& rankPlainHand(PlainHand h, int gameType) {
    h.sort();
    PlainHandTests tests(h);
    return rankHand(tests, gameType);
}

}  // namespace ranking
