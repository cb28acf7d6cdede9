// The hand tests the table runs on its dealt hand. Each test reads hand number i of an array
// of hands sorted by sortHands, and leaves its count and deciding card in the class-wide
// cardtally and tempcard (tempcard keeps a reference to a card of the tested hand).
#pragma once

#include "game/table/cardRanking.h"

class cardOperations {
  public:
    using Hand = CardHand;

    static int cardtally;
    static eng::RefPtr<card> tempcard;

    // Puts the class-wide values above back at what a new process starts with (for tests).
    static void resetClassValues();

    // Sorts each of the first count hands by value, ascending, keeping equal values in order.
    static void sortHands(HandList& hands, int count);

    // Each is false when hand i does not exist or is not five cards.
    static bool determineStraight(const HandList& hands, int i);
    static bool determineFlush(const HandList& hands, int i);
    static bool determineFourOfAKind(const HandList& hands, int i);
    static bool determineFullHouse(const HandList& hands, int i);
    static bool determineThreeOfAKind(const HandList& hands, int i);
    static bool determineTwoPair(const HandList& hands, int i);
};
