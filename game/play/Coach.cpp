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
    stats_.load(eng::SettingsStore::shared());
    play_.storeWithHand = [this](const HandResult& r) { handEnded(r); };
}

Coach::~Coach() {
    play_.storeWithHand = nullptr;
}

void Coach::dealing() {
    creditsBeforeDeal_ = play_.data().score;
    values_.reset();
    chosenMask_ = -1;
    staked_ = 0;
}

void Coach::dealt() {
    scale_ = PayScale::ofGame(play_.gameType());
    deal_ = play_.dealtCards();
    values_ = holdValues(deal_, scale_, play_.superSixOn());
}

std::string Coach::drawing() {
    // Every stake of the hand (bet, side-game fee, double bet) is taken by now.
    staked_ = creditsBeforeDeal_ - play_.data().score;
    if (!values_) return {};
    const auto held = play_.holds();
    chosenMask_ = 0;
    for (int slot = 0; slot < kHandSize; ++slot)
        if (held[slot]) chosenMask_ |= 1 << slot;
    const HoldValue& chosen = (*values_)[chosenMask_];
    const HoldValue& top = best();
    if (!worthMore(top, chosen)) return {};
    // Every hand holds the same cards, so the values are of all hands together.
    const int bet = play_.currentBet();
    const int hands = play_.hands();
    return eng::format("Hold %s: %.2f - yours, %s: %.2f", holdInWords(deal_, top.holdMask).c_str(),
                       top.credits(bet) * hands, holdInWords(deal_, chosenMask_).c_str(),
                       chosen.credits(bet) * hands);
}

void Coach::handEnded(const HandResult& result) {
    // Each hand of a deal counts as a hand of its own; they share the deal and the hold.
    const double hands = result.hands;
    stats_.hands += hands;
    stats_.staked += staked_;
    stats_.won += result.win;
    if (result.row) stats_.count[result.row->status] += 1;
    for (const OtherHand& other : result.others)
        if (other.row) stats_.count[other.row->status] += 1;
    if (values_ && chosenMask_ >= 0) {
        const HoldValue& top = best();
        stats_.chosenValue += (*values_)[chosenMask_].value() * hands;
        stats_.bestValue += top.value() * hands;
        const auto finals = finalHandCounts(deal_, top.holdMask);
        for (int cls = 0; cls < kPayClassCount; ++cls)
            stats_.expected[statusOf(static_cast<PayClass>(cls), scale_.gameType)] +=
                hands * static_cast<double>(finals[cls]) / static_cast<double>(top.draws);
    }
    // Inside the hand's own transaction.
    stats_.save(eng::SettingsStore::shared());
    values_.reset();
    chosenMask_ = -1;
}

}  // namespace analysis
