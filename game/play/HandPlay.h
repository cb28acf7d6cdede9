// Hand play without a screen: the state machine from the bet to the payout, the stake (bet,
// double bet, "Super Six" fee), the deck and hand slots of the rules, the payouts, the
// achievement progress of each hand and the after-hand schedule. A view (the table) asks it to
// act and draws what it answers; a trainer plays through the same calls.
// It changes the game state (the one gameData of the run, or the one it is given, which it
// keeps alive) and stores it: the stake when it is taken, with the hand in flight, and the end
// of a hand as one transaction, with the history. Main thread only.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Notification.h"
#include "game/achievements/target.h"
#include "game/core/gameData.h"
#include "game/play/GameRecord.h"
#include "game/table/pokerRules.h"

// One of the other hands of a multi-hand deal: its cards after the draw and what it paid.
struct OtherHand {
    std::array<int, kHandSize> cards{};  // deck indexes, slot order
    const PayRow* row = nullptr;         // on the first two machines
    int line = -1;  // the paying hand's row of the machine's lines; -1 pays nothing
    bool pays = false;
    int multiplier = 0;
    int win = 0;  // its own pay, its "Super Six" win included
    int sideGameWin = 0;
    std::string handName;
};

// What one deal came to. The ranking fields are the dealt hand's; with several hands the win
// is every hand's together, pays and the status say whether any hand paid, and the multiplier is
// the best paying one's.
struct HandResult {
    const PayRow* row = nullptr;  // the paytable row; nullptr when no hand was ranked
    // A later machine's paying hand (row stays nullptr there); nullptr when it pays nothing.
    const machines::MachineHand* machineHand = nullptr;
    bool ranked = false;
    int line = -1;        // the paying hand's row of paytableLines(gameType()); -1 pays nothing
    bool pays = false;    // the main hand pays
    int multiplier = 0;   // the row's, when it pays
    int win = 0;          // credits paid, the side game's included
    int sideGameWin = 0;  // "Super Six"
    int achievement = 0;  // the code the rank posted; 0 none
    int bet = 0;          // the bet the hand was paid on (doubled by a double bet)
    std::string handName;
    std::string statusText;    // "You Win", "Side Game Win" or "Try Again"
    std::string sideGameText;  // "Side game Win +%d" when "Super Six" paid; empty otherwise
    int hands = 1;             // hands dealt; the others follow
    std::vector<OtherHand> others;
};

// What the table does after a hand (a deal of several hands counts once), by the hand
// counter and the countdown.
struct AfterHand {
    bool askRating = false;   // the app-rating prompt
    bool offerBonus = false;  // the bonus chooser (portrait) and a full-screen advert
    bool checkGift = false;   // the gift box, when it is due
};

class HandPlay : public pokerRules {
  public:
    // Phase 1 (Dealing, Holding) runs from the deal until the draw.
    enum class State { Ready, Dealing, Holding, Drawing };
    // The bet-max button's mode.
    enum class BetMaxMode { BetMax = 0, DoubleBetOffered = 1, DoubleBetTaken = 2 };
    enum class BetMaxAction { None, BetMax, DoubleBet };

    static constexpr int kMaxBet = 100;
    static constexpr int kMaxHands = 10;
    static constexpr int kBetStep = 20;

    // observeAchievements: count the codes posted with "achievement" itself. A view that
    // observes them on its own (and forwards to updateAchievement) passes false.
    explicit HandPlay(gameData& data, bool observeAchievements = true);
    // Plays on whatever gameData::getData() is at each step.
    explicit HandPlay(bool observeAchievements = true);

    // A fresh table: game type from the stored one, counters reset, the deck built, the slots
    // empty. True when
    // a stored bet above the maximum was set back to the step.
    bool open();

    // Hands dealt at once from the next deal on: 1, 3, 5 or 10; any other count plays one.
    // Ready only. Every hand holds the dealt hand's holds and draws its own replacements from
    // its own copy of the unseen cards; each is staked, paid and counted as a hand of its own.
    bool setHands(int count);
    int hands() const { return hands_; }

    // The view's layout, stored with each hand: 0 portrait, 1 landscape.
    int layout = 0;
    // After open() and setHands(): a hand cut off by a kill comes back. Holding: its dealt
    // cards, holds, bet and stake as they stood, every card face up; Drawing: the same, and the
    // draw had begun (the view draws again: the draw's source was fixed at the deal). A hand
    // of another machine, number of hands or layout is Finished: drawn as it stood, paid and
    // kept in the history (lastResult() holds it), and the table opens fresh.
    enum class Resumed { None, Holding, Drawing, Finished };
    Resumed resume();
    // The credits before the stake of the hand in flight; the credits now between hands.
    double creditsBeforeDeal() const;

    // What the coach could tell of the hold played, for the history: the best hold's slots
    // (-1 unknown) and the credits of value the chosen hold gave up.
    struct CoachNote {
        int bestHold = -1;
        double givenUp = 0;
    };
    CoachNote coachNote;

    // ---- the player's actions; each does nothing (false, None) where the state forbids it ---
    bool raiseBet();
    BetMaxAction betMax();
    // Takes the stake and deals five new cards, not yet shown. offerSideGames: the inventory
    // is empty and the edition sells them.
    bool deal(bool* offerSideGames = nullptr);
    // Shows the next card; its slot, or -1 when every slot shows its face.
    int revealNext();
    // After the last reveal of a deal: Holding. True when the double bet is offered.
    bool enterHolding();
    bool toggleHold(int slot);
    // Dealing or Holding: sets every hold flag.
    bool setHolds(const std::array<bool, kHandSize>& held);
    // Holding: replaces the cards not held. True when every card was held (the hand is then
    // to be ended at once with endHand()).
    bool draw();
    // Ranks and pays the hand, counts its achievements, restores a doubled bet and stores it
    // all in one transaction; then the after-hand schedule.
    const HandResult& endHand();

    // Whole steps for a player without a screen: deal and reveal (to Holding); draw, reveal
    // and end the hand.
    bool dealAndReveal();
    const HandResult& drawAndEnd();

    // Counts one event for the target; an unlocked target pays its bonus and is stored with
    // it, in one transaction. The unlocked target, or nullptr.
    eng::RefPtr<target> updateAchievement(int id);
    // Called for each target unlocked, after its bonus is paid.
    std::function<void(const target&)> onUnlocked;
    // Called when the dealt cards can be held, and when a hand has ended and been stored.
    std::function<void()> onHolding;
    std::function<void(const HandResult&)> onHandEnded;
    // Called at the end of each hand inside its transaction: what it writes is stored with
    // the hand, or not at all.
    std::function<void(const HandResult&)> storeWithHand;

    // ---- what a view or a trainer reads ----------------------------------------------------
    State state() const { return state_; }
    int phase() const;
    BetMaxMode betMaxMode() const { return betMaxMode_; }
    int gameType() const { return gameType_; }
    // The later machine played; nullptr for the two machines of kPaytable.
    const machines::Machine* machine() const { return machine_; }
    int currentBet() const;
    // "Super Six" is chosen and on (charged at the deal when the inventory allows).
    bool superSixOn() const;
    std::array<int, kHandSize> dealtCards() const;
    // Hand 0 is the dealt hand, 1 to hands() - 1 the others (their cards once drawn).
    std::array<int, kHandSize> cardsOf(int handIndex) const;
    std::array<bool, kHandSize> holds() const;
    HandInputs inputs() const;
    const HandResult& lastResult() const { return result_; }
    const AfterHand& afterHand() const { return after_; }
    gameData& data() const;

    int handCounter = 0;
    int countdown = 20;
    bool ratingAsked = false;

  private:
    void openAs(int gametype);
    void restore(const StoredHand& stored);
    bool doubleBetAvailable() const;
    // The hand in flight's text in the game state, and alone in the store (no credits move).
    void keepInFlight();
    std::string historyRecord(bool doubled) const;
    void scheduleAfterHand();
    void drawOthers();
    OtherHand rankOther(pokerRules& rules, const HandInputs& in);
    void observeTheAchievements();

    eng::RefPtr<gameData> fixed_;
    State state_ = State::Ready;
    BetMaxMode betMaxMode_ = BetMaxMode::BetMax;
    int gameType_ = kAnyPairGame;
    const machines::Machine* machine_ = nullptr;
    HandResult result_;
    AfterHand after_;
    int hands_ = 1;
    int gametype_ = 0;  // the machine played: the stored one, or a finished game's
    std::optional<StoredHand> inFlight_;
    bool finishing_ = false;
    // The other hands' rules: their own deck copies, slots and discards.
    std::vector<std::unique_ptr<pokerRules>> others_;
    eng::ObserverScope observers_{this};
};
