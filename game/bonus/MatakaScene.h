// Big Bet: a screen, alone in a scene pushed over the table, where two cards are dealt face up
// and the bet pays three times over when the third card ranks strictly between them. A visit
// allows eight games. The screen holds its deck and card back; the scene graph owns its
// widgets. Main thread only.
#pragma once

#include <string>

#include "engine/Ref.h"
#include "game/table/card.h"
#include "game/ui/GraphicsBase.h"

class MatakaScene : public GraphicsBase {
  public:
    enum Phase { kReady = 0, kTwoCards = 1, kThirdCard = 2 };

    static constexpr int kGamesPerVisit = 8;
    static constexpr int kFirstStake = 1000;
    // The bet doubles while it is at most this, so it ends at 128000.
    static constexpr int kLastDoublingStake = 99999;
    static constexpr int kWinTimes = 3;
    // The Queen between a King and a Jack pays this on top of the win; the rules label says so.
    static constexpr int kJackpot = 100000;
    static constexpr int kJackpotThird = 11;  // Queen
    static constexpr int kJackpotLow = 10;    // Jack
    static constexpr int kJackpotHigh = 12;   // King

    const char* typeName() const override { return "MatakaScene"; }

    // A new scene holding a new, initialised Big Bet screen.
    static eng::RefPtr<eng::Scene> scene();
    static eng::RefPtr<MatakaScene> create();

    bool init() override;
    void initDeck();
    void betCallback(eng::Ref* sender);
    void dealCallback(eng::Ref* sender);
    void updateControl();
    void onKeyBackClicked() override;
    void closeCallback(eng::Ref* sender);

    std::string prefix;
    int gamesLeft = kGamesPerVisit;
    int jackpot = kJackpot;
    int phase = kReady;
    int stake = kFirstStake;
    int win = 0;
    int firstIndex = 0, secondIndex = 0, thirdIndex = 0;
    eng::RefPtr<eng::Array> deck;  // of card
    eng::RefPtr<eng::String> cardBack;
    eng::RefPtr<eng::Sprite> firstCard, secondCard, thirdCard, deckCard;
    eng::RefPtr<eng::Label> rulesLabel, jackpotLabel;
    eng::RefPtr<eng::Label> instructionLabel, resultLabel, creditsLabel, betLabel, winLabel;
    // "Game 3 of 8": the game of the visit being played, or the next one between games.
    eng::RefPtr<eng::Label> gameLabel;
    eng::RefPtr<eng::MenuItemImage> betButton, dealButton;
    // Leaves as the back key does; shown only between games, so it never forfeits a stake.
    eng::RefPtr<eng::MenuItemImage> closeButton;
    // The credits cannot cover the first stake: Bet and Deal are off, the close button stays.
    bool cannotPlay = false;

  private:
    int valueAt(int index) const;
    std::string faceAt(int index) const;
    void dealTwoCards();
    void showThirdCard();
    void clearTable();
    void flyIn(eng::Sprite& card, int index, eng::Vec2 place);
    void showNotSufficient();
    // Brings a stake the credits no longer cover down to the largest step they do; below the
    // first step it says so once and leaves the close button as the way out.
    void fitStake();
    // The close button, the game count and the two play buttons for the phase.
    void showPhase();
    void leave();
    eng::RefPtr<eng::Label> notSufficientBubble;  // the last refusal; a new one replaces it
    eng::Vec2 firstPlace, secondPlace, thirdPlace;
    bool leaving = false;  // the pop is on its way; nothing more starts
};
