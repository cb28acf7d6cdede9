// The coach at a hand: plays through the same HandPlay as the table, values all 32 holds of
// each deal, tells a worse hold from the best, and keeps the statistics, stored in the same
// transaction as the hand. Screen-free; the table's view calls the steps below.
// It holds a reference to the play (the owner keeps both alive, the play longer) and sets the
// play's storeWithHand hook while it lives. Main thread only.
#pragma once

#include <optional>
#include <string>

#include "game/analysis/coachStats.h"
#include "game/analysis/holdValues.h"
#include "game/analysis/machineCounts.h"
#include "game/play/HandPlay.h"
#include "game/play/machineStats.h"

namespace analysis {

class Coach {
  public:
    explicit Coach(HandPlay& play);
    ~Coach();
    Coach(const Coach&) = delete;
    Coach& operator=(const Coach&) = delete;

    // Before the play deals: forgets the last deal's values.
    void dealing();
    // Once the dealt cards are showing (Holding): values every hold.
    void dealt();
    // Before the play draws: the stake so far and the hold chosen. A text naming the better
    // hold and both values when the chosen one is worth less than the best; empty otherwise.
    std::string drawing();

    // Practice mode. What the hold now gives up against the best, in credits for the bet and
    // every hand; 0 when it is the best or before the values are there.
    double creditsGivenUp() const;
    // The best hold in words ("the ten, jack, queen and king of spades").
    std::string bestInWords() const;
    // A question asked before the draw; the player drew anyway with the hold it asked about.
    // Both are counted in the machine's statistics, stored with the hand.
    void askedBeforeDraw() { stats_.asked += 1; }
    void drewAnyway() { stats_.givenUp += creditsGivenUp(); }
    const std::array<int, 5>& deal() const { return deal_; }

    // The deal's values, once dealt() has run for this hand.
    bool hasValues() const { return values_.has_value(); }
    const HoldValues& values() const { return *values_; }
    const HoldValue& best() const { return bestHold(*values_); }
    const PayScale& scale() const { return scale_; }

    // The totals of the machine played; its final hands are in machineStats().
    const CoachStats& stats() const { return stats_.totals; }
    const MachineStats& machineStats() const { return stats_; }

  private:
    void handEnded(const HandResult& result);
    // The counting of the machine the play is on.
    void followMachine();
    int heldMask() const;
    machines::Wild wild() const;

    HandPlay& play_;
    PayScale scale_;
    // A later machine's paytable with its counting tables; none on the first two.
    std::optional<MachineScale> machineScale_;
    MachineStats stats_;
    std::optional<HoldValues> values_;
    std::array<int, 5> deal_{};
    double staked_ = 0;
    int chosenMask_ = -1;
};

}  // namespace analysis
