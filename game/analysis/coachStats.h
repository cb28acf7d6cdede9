// The player's statistics kept by the coach, and the coach's own switches, in the settings
// store under keys of their own. Plain values; the owner loads and saves them.
#pragma once

#include <array>

namespace eng {
class SettingsStore;
}

namespace analysis {

struct CoachStats {
    double hands = 0;
    double staked = 0;  // credits staked: bets, double bets and side-game fees
    double won = 0;     // credits paid by the hands, side games included
    // Final hands by status (1 to 10), and how many perfect play would have expected from
    // the same deals.
    std::array<double, 11> count{};
    std::array<double, 11> expected{};
    // The values (per credit bet) of the holds drawn, and of the best holds of the same deals.
    double chosenValue = 0;
    double bestValue = 0;

    // Won over staked; 0 before the first stake.
    double returnSoFar() const { return staked > 0 ? won / staked : 0; }
    // The chosen holds' value over the best's; 1 before the first hand.
    double accuracy() const { return bestValue > 0 ? chosenValue / bestValue : 1; }

    void load(const eng::SettingsStore& store);
    // Every key; inside a batch of the caller's when it has one.
    void save(eng::SettingsStore& store) const;
};

// "coach": the hold advice (off until the player turns it on).
bool adviceOn(const eng::SettingsStore& store);
void setAdviceOn(eng::SettingsStore& store, bool on);
// "coachpaytable": the paytable band of the portrait table (shown unless turned off).
bool paytableShown(const eng::SettingsStore& store);
void setPaytableShown(eng::SettingsStore& store, bool shown);
// "coachpractice": practice mode, a question before a draw with a hold worth less than the
// best (off until the player turns it on).
bool practiceOn(const eng::SettingsStore& store);
void setPracticeOn(eng::SettingsStore& store, bool on);

}  // namespace analysis
