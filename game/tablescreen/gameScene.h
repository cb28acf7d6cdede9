// The poker table: the view of hand play in its two layouts, portrait and landscape. The play
// itself (stake, cards, payouts, what follows each hand) is the HandPlay it owns; the table
// passes it the player's taps and draws what it answers.
// The scene graph owns the widgets; the table keeps a handle to each one it changes. Its
// observers and its flip timer end with it. Main thread only.
#pragma once

#include <array>
#include <deque>
#include <memory>
#include <string>

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Node.h"
#include "game/core/gameData.h"
#include "game/play/HandPlay.h"
#include "game/tablescreen/ExtraHands.h"
#include "game/tablescreen/tableSpeed.h"
#include "game/ui/GraphicsBase.h"

namespace coach {
class TableCoach;
}

class gameScene : public GraphicsBase {
  public:
    // Where the hand stands. Phase 1 (Dealing, Holding) runs from the deal until the draw.
    using HandState = HandPlay::State;

    // The bet-max button's tag shows the play's bet-max mode.
    static constexpr int kBetMaxTag = 0;
    static constexpr int kDoubleBetOffered = 1;
    static constexpr int kDoubleBetTaken = 2;

    // A new scene holding a new table; portrait for `theme` 0, landscape otherwise.
    static eng::RefPtr<eng::Scene> scene();
    // A new table in the layout `portrait` names; nullptr when it cannot be built.
    static eng::RefPtr<gameScene> create();

    const char* typeName() const override { return "gameScene"; }

    // Class-wide values shared with the options screen and the leaderboard service.
    static int gameType;  // gametype + 1 at the opening: 1 any pair pays, 2 jacks or better, ...
    static bool portrait;
    static bool isFirst;         // the first table of the run still has to ask for the rank
    static std::string strRank;  // the last rank text; empty until one arrives

    // Puts the class-wide values above back at what a new process starts with (for tests).
    static void resetClassValues();

    // ---- the layouts ----------------------------------------------------------------
    void initGame1();
    void initGame2();
    // The card back on every slot not held; clears their shown flags.
    void setBackCard();
    // Slot 0..4 moves up to its resting height or down below it, in 0.1 s.
    void shiftCardUp(int slot, bool up);
    // Portrait only: the slot's hold button shows the held or the not-held picture.
    void setLocked(bool held, int slot);
    // The layouts of several hands: the slot's card rests, scaled, with its centre at (x, y)
    // from the top left; a card down stands `shift` below.
    void placeCard(int slot, float x, float y, float scale, float shift);

    // ---- inputs -----------------------------------------------------------------------
    void betCallback(eng::Ref* sender);
    void betMaxCallback(eng::Ref* sender);
    void dealCallback(eng::Ref* sender);
    void cashOutCallback(eng::Ref* sender);
    void cardTapCallback(eng::Ref* sender);
    void lockCallback(eng::Ref* sender);
    void leaderCallback(eng::Ref* sender);
    void settingsCallback(eng::Ref* sender);
    void helpCallback(eng::Ref* sender);
    void supportCallback(eng::Ref* sender);
    void FaceBook(eng::Ref* sender);
    void historyCallback();
    void keyBackClicked1();
    // The statistics dialog is the coach's own: the back key closes it before it leaves.
    void onKeyBackClicked() override;
    // The keys of keyboard play, handed to the coach's view.
    void onKeyPressed(int key) override;
    // Reveals the next card; after the last one it ends the deal or the draw.
    void flipCard(float dt);

    // ---- hand play ----------------------------------------------------------------------
    void dealCards();
    void drawCards();
    void endOfHand();
    // Ranks and pays the hand, then the after-hand steps.
    void displayWin();
    // Counts one event for the target; an unlocked target pays and shows its popup.
    void updateAchievement(int id);
    // 1 and 2: a rank text; 3: the credits to show.
    void notificationScore(int code, const std::string& text) override;
    void rankUpdate(eng::Ref* object);
    void onScoreUpdate(eng::Ref* object);
    void achievementNotification(eng::Ref* object);

    // Opens the dialogs that follow a hand (an unlock, the bonus chooser, the gift box) one at
    // a time in the order asked: each opens when the one before has gone. The table stays
    // inert while any is waiting.
    void openInTurn(const eng::RefPtr<GraphicsBase>& dialog);
    std::size_t dialogsWaiting() const { return waitingDialogs.size(); }

    // Double-up of a one-hand win, when the setting is on: it opens once the dialogs the hand
    // opened have closed, unless the player deals first.
    void offerDoubleUp(double stake);
    // The double-up dialog stands over the table (its back key is its own).
    bool doubleUpShown() const;

    // ---- the card rules, through the play ----------------------------------------------
    void initDeck() { play.initDeck(gameData::getData()->card); }
    void selectCards(bool firstDeal) { play.selectCards(firstDeal); }
    bool isHoldCardSame(int index) const { return play.isHoldCardSame(index); }
    bool isDiscardedCardSame(int index) const { return play.isDiscardedCardSame(index); }
    // Ranks the hand with the table's game type and shows its name (and a side-game win).
    bool determineWin();
    void determineSideGame(const CardHand& cards);
    static std::string getHandString(Status status) { return pokerRules::getHandString(status); }

    // ---- state, read by the views and tests ---------------------------------------------
    // The play this table shows: it takes the taps and answers what to draw.
    HandPlay play{false};
    HandState state() const { return play.state(); }
    int phase() const { return play.phase(); }
    int& handCounter = play.handCounter;
    int& countdown = play.countdown;
    bool& ratingAsked = play.ratingAsked;
    std::vector<eng::RefPtr<card>>& deck = play.deck;
    std::vector<eng::RefPtr<cardDetails>>& hand = play.hand;
    std::vector<std::string>& discardList = play.discardList;
    std::string& cardBackImage = play.cardBackImage;
    Status& status = play.status;
    int& multiplier = play.multiplier;
    int& sideGameWin = play.sideGameWin;
    std::string& handName = play.handName;

    // Widgets by role.
    eng::RefPtr<eng::MenuItemImage> cashOutButton, betButton, betMaxButton, dealButton;
    std::array<eng::RefPtr<eng::MenuItemImage>, kHandSize> cardButtons;
    std::array<eng::RefPtr<eng::MenuItemImage>, kHandSize> holdButtons;
    eng::RefPtr<eng::BMFontLabel> statusLabel, handNameLabel, sideGameLabel, rankLabel;
    eng::RefPtr<eng::BMFontLabel> winPaidLabel, betLabel, creditsLabel, gamesLabel;
    // "BET", or "BET x 10 HANDS" while several hands are dealt: the bet is each hand's.
    eng::RefPtr<eng::BMFontLabel> betHeading;
    eng::RefPtr<eng::MenuItemImage> leaderButton, settingsButton, helpButton, supportButton;
    eng::RefPtr<eng::MenuItemImage> shareButton;  // landscape only
    // Opens the last games (the key R too); placed by addHistoryButton.
    eng::RefPtr<eng::MenuItemImage> historyButton;

    // Where the portrait layout leaves the paytable band room (design units from the top
    // left); several hands lay it out anew.
    eng::Rect bandArea;

    // The coach's view of this table (band, advice, statistics, keys); the table's alone.
    std::shared_ptr<coach::TableCoach> coachView;
    // The rows of the other hands when the portrait table deals several; none for one hand.
    std::unique_ptr<ExtraHands> extraHands;

    // A start's speed for this run only (gameData::kSpeedNormal..kSpeedInstant); -1 shows
    // each hand at the stored setting.
    int speedForRun = -1;

  protected:
    bool init() override;

  private:
    // The card button of slot 0..4, placed with its top-left corner at (x, y) before it
    // moves up to rest.
    void addCardButton(int slot, float x, float y, float scale);
    void addHistoryButton();
    void addHoldButton(int slot, float x, float y, const std::string& normal,
                       const std::string& pressed, const std::string& disabled);
    void showFace(int slot);
    // The reveal of a deal or a draw at the stored speed; the rest at once ends it.
    void startReveal();
    void revealTheRest();
    void toggleHold(int slot);
    void enterHolding();
    void enterHoldingView(bool doubleOffered);
    void showResumed(HandPlay::Resumed resumed);
    void reopenDoubleUp();
    // A message rising at the centre over a dark backing; a new one replaces the last.
    void showNotice(const std::string& message);
    void showRanking();
    void showUnlocked(const target& t);
    void setMainButtonsEnabled(bool enabled);
    void setHoldButtonsEnabled(bool enabled);
    void setHoldButtonsVisible(bool visible);
    void setBetMaxPictures(bool doubleBet);
    void showBet();
    void showCredits();
    void showCreditsText(const std::string& text);
    void showGames();
    void countCreditsUp();
    float cardShift() const { return placedShift_ > 0 ? placedShift_ : portrait ? 50.0f : 25.0f; }
    // Slot of a card or hold button (tags 1..5); -1 for anything else.
    static int slotOf(eng::Ref* sender);

    void openNextInTurn();
    eng::RefPtr<eng::Label> cashOutBubble;  // the last message; a new one replaces it
    std::deque<eng::RefPtr<GraphicsBase>> waitingDialogs;
    eng::RefPtr<GraphicsBase> dialogInTurn;  // the one shown; the next waits until it has gone

    // The speed of the hand being shown, read when its reveal starts.
    const tableSpeed::Timing* timing_ = &tableSpeed::of(gameData::kSpeedNormal);

    // Engine y of each card at rest (up); a card down sits cardShift() below it.
    std::array<float, kHandSize> cardRestY{};
    float placedShift_ = 0;  // set by placeCard; 0 keeps the layout's own
};
