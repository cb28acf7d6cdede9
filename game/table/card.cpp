// Building deck cards from their index.
#include "game/table/card.h"

#include <utility>

#include "engine/Log.h"

// Makes the card records: fromDeckIndex derives value, names and picture from a deck index, and
// joker fills in fixed ones.
card::card(int value, eng::RefPtr<eng::String> rankName, eng::RefPtr<eng::String> suitName,
           eng::RefPtr<eng::String> image)
    : value(value),
      rankName(std::move(rankName)),
      suitName(std::move(suitName)),
      image(std::move(image)) {}

eng::RefPtr<card> card::fromDeckIndex(int index) {
    // The joker's index, 52, gives null here as well.
    if (index < 0 || index >= kDeckSize) return nullptr;
    // Index 14 gives rank 1 and suit 1: value 2, "Three" of "Hearts", picture "c23.png".
    const int rank = index % 13;
    const int suit = deckSuit(index);
    return eng::make<card>(deckValue(index), eng::makeString(kRankNames[rank]),
                           eng::makeString(kSuitNames[suit]),
                           eng::makeString(eng::format("c%d%d.png", suit + 1, rank + 2)));
}

eng::RefPtr<card> card::joker() {
    return eng::make<card>(0, eng::makeString("Joker"), eng::makeString(""),
                           eng::makeString("joker.png"));
}
