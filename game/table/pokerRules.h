// The rules of the poker machine without any screen: the deck, the five hand slots, picking
// cards for a deal and a draw, ranking and paying the hand, and the "Super Six" side game.
// The table screen derives from it, fills the game-state inputs below before each call that
// reads them and overrides the label hooks. It owns its deck, hand and discard list.
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "game/table/card.h"
#include "game/table/cardOperations.h"
#include "game/table/paytable.h"

class pokerRules {
  public:
    // 1 any pair pays, 2 jacks or better; the table sets it to gametype + 1 when it opens.
    static int gameType;

    pokerRules();
    virtual ~pokerRules() = default;
    pokerRules(const pokerRules&) = delete;
    pokerRules& operator=(const pokerRules&) = delete;

    // Builds the 52 deck cards in index order and the card-back picture name.
    void initDeck();
    // true: five new cards, none of the previous hand; false: replaces every slot not held.
    void selectCards(bool firstDeal);
    bool isHoldCardSame(int index) const;
    bool isDiscardedCardSame(int index) const;
    // Ranks the hand, sets status, multiplier, hand name and side-game win; true when it pays.
    bool determineWin();
    // "Super Six": each Six of the hand wins bet credits.
    void determineSideGame(const CardHand& hand);
    // Name of status 1 to 10; empty for any other value.
    static std::string getHandString(Status status);

    // Inputs copied from the game state by the owner.
    int bet = 0;
    bool sidegame = false;
    int selectedsidegames = 0;  // 0 "Super Six", 1 "Double"
    int cardBackIndex = 0;      // the chosen card back, read by initDeck

    // The deck, built once; the hand, five slots left to right.
    std::vector<eng::RefPtr<card>> deck;
    std::vector<eng::RefPtr<cardDetails>> hand;
    // Deck indexes ("%d") the next selection must avoid.
    std::vector<std::string> discardList;
    std::string cardBackImage;

    // The last evaluation.
    Status status = 0;
    int multiplier = 0;
    int sideGameWin = 0;
    std::string handName;
    std::string sideGameText;

  protected:
    // The table shows these on its labels; the rules only keep the text.
    virtual void showHandName(const std::string& /*text*/) {}
    // The side-game label: filled with the text and made visible.
    virtual void showSideGameWin(const std::string& /*text*/) {}

  private:
    int pickAvoiding(int slot, bool firstDeal, const int* picks) const;
};
