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
    eng::RefPtr<eng::MenuItemImage> betButton, dealButton;

  private:
    int valueAt(int index) const;
    std::string faceAt(int index) const;
    void dealTwoCards();
    void showThirdCard();
    void clearTable();
    void flyIn(eng::Sprite& card, int index, eng::Vec2 place);
    void showNotSufficient();
    void leave();
    eng::Vec2 firstPlace, secondPlace, thirdPlace;
    bool leaving = false;  // the pop is on its way; nothing more starts
};
