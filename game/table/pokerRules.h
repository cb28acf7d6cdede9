// The rules of the poker machine without any screen: the deck, the five hand slots, picking
// cards for a deal and a draw, ranking and paying the hand, and the "Super Six" side game.
// Every input a ranking needs (game type, bet, side game) is passed in; nothing is read from
// class-wide state. It owns its deck, hand and discard list. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/Random.h"
#include "game/table/card.h"
#include "game/table/cardOperations.h"
#include "game/table/machinePaytable.h"
#include "game/table/paytable.h"

// What a ranking depends on besides the cards.
struct HandInputs {
    int gameType = kAnyPairGame;  // 1 any pair pays, 2 jacks or better
    int bet = 0;
    bool sidegame = false;
    int selectedsidegames = 0;  // 0 "Super Six", 1 "Double"
    // A later machine ranks by its own hands; nullptr ranks by kPaytable on gameType.
    const machines::Machine* machine = nullptr;
};

// The ranking of one hand, computed before anything is shown or posted.
struct HandRanking {
    const PayRow* row = nullptr;  // the paytable row; nullptr when a slot holds no card
    // On a later machine (row stays nullptr): its hand, nullptr when the hand pays nothing.
    const machines::MachineHand* machineHand = nullptr;
    bool ranked = false;  // every slot held a card
    int line = -1;        // the paying hand's row of paytableLines; -1 when it pays nothing
    int sideGameWin = 0;  // "Super Six": bet per Six, when that side game is on
    bool pays() const { return line >= 0; }
    int achievement() const {
        return machineHand ? machineHand->achievement : row ? row->achievement : 0;
    }
};

class pokerRules {
  public:
    pokerRules();
    virtual ~pokerRules() = default;
    pokerRules(const pokerRules&) = delete;
    pokerRules& operator=(const pokerRules&) = delete;

    // Builds the deck cards in index order (the 52, then the joker of a 53-card deck) and the
    // card-back picture name.
    void initDeck(int cardBackIndex = 0, int deckCards = kDeckSize);
    // true: five new cards, none of the previous hand; false: replaces every slot not held.
    void selectCards(bool firstDeal);
    bool isHoldCardSame(int index) const;
    bool isDiscardedCardSame(int index) const;
    // Ranks the current hand without changing anything.
    HandRanking rankCurrentHand(const HandInputs& in) const;
    // Ranks the hand, sets status, multiplier, hand name and side-game win, and posts
    // "achievement" with the row's code; true when it pays. The code is in lastRanking.
    bool determineWin(const HandInputs& in = {});
    // "Super Six": each Six of the hand wins bet credits.
    void determineSideGame(const CardHand& hand, int bet);
    // Name of status 1 to 10; empty for any other value.
    static std::string getHandString(Status status);
    // The sorted card records of the five slots; empty when a slot holds no card.
    CardHand sortedHand() const;

    // The deck, built once; the hand, five slots left to right.
    std::vector<eng::RefPtr<card>> deck;
    std::vector<eng::RefPtr<cardDetails>> hand;
    // Deck indexes ("%d") the next selection must avoid.
    std::vector<std::string> discardList;
    std::string cardBackImage;
    // Where the picks come from; nullptr draws from the engine's random source.
    eng::RandomSource* pickSource = nullptr;

    // The last evaluation.
    Status status = 0;
    int multiplier = 0;
    int sideGameWin = 0;
    std::string handName;
    std::string sideGameText;
    HandRanking lastRanking;

  protected:
    // Views show these on their labels; the rules only keep the text.
    virtual void showHandName(const std::string& /*text*/) {}
    // The side-game label: filled with the text and made visible.
    virtual void showSideGameWin(const std::string& /*text*/) {}

  private:
    bool determineMachineWin(const HandInputs& in);
    int pickAvoiding(int slot, bool firstDeal, const int* picks) const;
};
