// Double-up after a one-hand win, without a screen: the amount at stake (the hand's win, already
// paid), rounds of the dealer's card against the one the player picks of four face down, each
// from a fresh deck shuffled by the engine's random source, at most kMaxDoubles doubles, and
// the player's taking of the amount at any time. Aces are high.
// A round takes the amount at stake from the credits and pays its result back in one
// transaction, with its statistics: a round cut short leaves the credits as they were. A round
// dealt is stored (`doubleupround`) until its pick, which clears it in that transaction, or
// the take; the table brings it back when it next opens.
// Main thread only.
#pragma once

#include <array>

#include "game/core/gameData.h"
#include "game/play/GameRecord.h"

// What double-up has added and taken away, apart from the hands, in the settings store.
struct DoubleUpStats {
    double rounds = 0;
    double won = 0;   // credits added by doubles
    double lost = 0;  // credits lost by lower cards

    static DoubleUpStats load();
    // Inside the caller's batch when there is one.
    void save() const;
};

class DoubleUp {
  public:
    static constexpr int kMaxDoubles = 5;
    static constexpr int kFaceDown = 4;
    enum class Outcome { None, Higher, Equal, Lower };

    // The amount at stake, credits already paid to the player. A first round is not dealt yet.
    explicit DoubleUp(double stake);
    // A round a kill cut off, awaiting its pick as it stood.
    explicit DoubleUp(const StoredRound& round);

    // Deals the next round: the dealer's card face up and four face down. False while a round
    // waits for its pick, once the amount is lost or taken, or after the last double.
    bool deal();
    // The player's card 0..3 against the dealer's: settles the round and stores it.
    Outcome pick(int index);
    // The player keeps the amount; no round can follow.
    void take();

    // A pick is awaited.
    bool roundOpen() const { return roundOpen_; }
    // Another round may be dealt.
    bool canDeal() const;
    bool finished() const { return taken_ || stake_ <= 0; }
    double stake() const { return stake_; }
    int doubles() const { return doubles_; }
    int doublesLeft() const { return kMaxDoubles - doubles_; }
    // Deck indexes of the round: the dealer's card and the four face down.
    int dealerCard() const { return dealer_; }
    const std::array<int, kFaceDown>& faceDown() const { return faceDown_; }
    int picked() const { return picked_; }
    Outcome lastOutcome() const { return last_; }

  private:
    double stake_;
    int doubles_ = 0;
    bool roundOpen_ = false;
    bool taken_ = false;
    int dealer_ = -1;
    std::array<int, kFaceDown> faceDown_{-1, -1, -1, -1};
    int picked_ = -1;
    Outcome last_ = Outcome::None;
};
