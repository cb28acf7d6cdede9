// The coach's steps at a hand and its statistics.
#include "game/play/Coach.h"

#include "engine/Log.h"
#include "engine/Settings.h"
#include "game/core/gameData.h"

namespace analysis {

Coach::Coach(HandPlay& play) : play_(play), scale_(PayScale::ofGame(play.gameType())) {
    // The counting tables (a few milliseconds) are built as the table opens, so the first
    // deal's frame does not wait for them.
    HandCounts::shared();
    followMachine();
    stats_ = MachineStats::load(eng::SettingsStore::shared(), play.data().gametype);
    play_.storeWithHand = [this](const HandResult& r) { handEnded(r); };
}

Coach::~Coach() {
    play_.storeWithHand = nullptr;
}

// The play may have been opened on another machine since the last deal.
void Coach::followMachine() {
    const machines::Machine* m = play_.machine();
    if (!m) {
        machineScale_.reset();
        scale_ = PayScale::ofGame(play_.gameType());
    } else if (!machineScale_ || &machineScale_->machine() != m) {
        machineScale_.emplace(MachineScale::ofMachine(*m));
    }
}

void Coach::dealing() {
    values_.reset();
    chosenMask_ = -1;
    staked_ = 0;
}

void Coach::dealt() {
    deal_ = play_.dealtCards();
    followMachine();
    const bool superSix = play_.superSixOn();
    values_ = machineScale_ ? holdValues(deal_, *machineScale_, superSix)
                            : holdValues(deal_, scale_, superSix);
}

std::string Coach::drawing() {
    // Every stake of the hand (bet, side-game fee, double bet) is taken by now.
    // A hand brought back after a kill was staked before this table opened.
    staked_ = play_.creditsBeforeDeal() - play_.data().score;
    if (!values_) return {};
    chosenMask_ = heldMask();
    const HoldValue& chosen = (*values_)[chosenMask_];
    const HoldValue& top = best();
    // Every hand holds the same cards, so the values are of all hands together.
    const int bet = play_.currentBet();
    const int hands = play_.hands();
    const bool better = worthMore(top, chosen);
    play_.coachNote = {top.holdMask,
                       better ? (top.credits(bet) - chosen.credits(bet)) * hands : 0.0};
    if (!better) return {};
    return eng::format("Hold %s: %.2f - yours, %s: %.2f", bestInWords().c_str(),
                       top.credits(bet) * hands, holdInWords(deal_, chosenMask_, wild()).c_str(),
                       chosen.credits(bet) * hands);
}

int Coach::heldMask() const {
    const auto held = play_.holds();
    int mask = 0;
    for (int slot = 0; slot < kHandSize; ++slot)
        if (held[slot]) mask |= 1 << slot;
    return mask;
}

machines::Wild Coach::wild() const {
    return machineScale_ ? machineScale_->machine().wild : machines::Wild::None;
}

double Coach::creditsGivenUp() const {
    if (!values_) return 0;
    const HoldValue& chosen = (*values_)[heldMask()];
    const HoldValue& top = best();
    if (!worthMore(top, chosen)) return 0;
    return (top.credits(play_.currentBet()) - chosen.credits(play_.currentBet())) * play_.hands();
}

std::string Coach::bestInWords() const {
    return values_ ? holdInWords(deal_, best().holdMask, wild()) : std::string();
}

void Coach::handEnded(const HandResult& result) {
    // A table opened on another machine than the one the statistics were loaded for.
    if (stats_.gametype != play_.data().gametype)
        stats_ = MachineStats::load(eng::SettingsStore::shared(), play_.data().gametype);
    // Each hand of a deal counts as a hand of its own; they share the deal and the hold.
    const double hands = result.hands;
    CoachStats& totals = stats_.totals;
    totals.hands += hands;
    totals.staked += staked_;
    totals.won += result.win;
    if (result.ranked) stats_.countHand(result.line, result.row ? result.row->status : 0);
    for (const OtherHand& other : result.others)
        stats_.countHand(other.line, other.row ? other.row->status : 0);
    if (values_ && chosenMask_ >= 0) {
        const HoldValue& top = best();
        totals.chosenValue += (*values_)[chosenMask_].value() * hands;
        totals.bestValue += top.value() * hands;
        if (machineScale_) {
            const MachineCounts& counts = machineScale_->counts();
            const ClassCounts finals = finalHandCounts(deal_, top.holdMask, counts);
            for (int cls = 0; cls < counts.classCount(); ++cls)
                stats_.expect(
                    cls == counts.nothingClass() ? -1 : cls, 0,
                    hands * static_cast<double>(finals[cls]) / static_cast<double>(top.draws));
        } else {
            const auto finals = finalHandCounts(deal_, top.holdMask);
            for (int cls = 0; cls < kPayClassCount; ++cls)
                stats_.expect(
                    -1, statusOf(static_cast<PayClass>(cls), scale_.gameType),
                    hands * static_cast<double>(finals[cls]) / static_cast<double>(top.draws));
        }
    }
    // Inside the hand's own transaction.
    stats_.save(eng::SettingsStore::shared());
    values_.reset();
    chosenMask_ = -1;
}

}  // namespace analysis
