// Double-up's rounds: the fresh deck, the comparison, and the round's one transaction.
#include "game/play/DoubleUp.h"

#include <vector>

#include "engine/Random.h"
#include "engine/Settings.h"
#include "game/play/GameRecord.h"
#include "game/table/card.h"

namespace {
// Pairs a settings key with the counter it stores, so load() and save() walk one table and can't
// disagree. Renaming a key makes its total restart from 0.
struct StatKey {
    const char* key;
    double DoubleUpStats::*member;
};
constexpr StatKey kStatKeys[] = {
    {"doubleuprounds", &DoubleUpStats::rounds},
    {"doubleupwon", &DoubleUpStats::won},
    {"doubleuplost", &DoubleUpStats::lost},
};
}  // namespace

DoubleUpStats DoubleUpStats::load() {
    DoubleUpStats s;
    const eng::SettingsStore& store = eng::SettingsStore::shared();
    for (const StatKey& k : kStatKeys) s.*k.member = store.getDouble(k.key, 0);
    return s;
}

void DoubleUpStats::save() const {
    eng::SettingsStore& store = eng::SettingsStore::shared();
    for (const StatKey& k : kStatKeys) store.setDouble(k.key, this->*k.member);
}

DoubleUp::DoubleUp(double stake) : stake_(stake) {}

DoubleUp::DoubleUp(const StoredRound& round)
    : stake_(round.stake),
      doubles_(round.doubles),
      roundOpen_(true),
      dealer_(round.dealer),
      faceDown_(round.faceDown) {}

namespace {
// No credits move: the key is written alone.
void storeRound(const std::string& text) {
    gameData::getData()->doubleupround = text;
    eng::SettingsStore::shared().setString("doubleupround", text);
}
}  // namespace

bool DoubleUp::canDeal() const {
    return !roundOpen_ && !finished() && doubles_ < kMaxDoubles;
}

bool DoubleUp::deal() {
    if (!canDeal()) return false;
    // A fresh deck each round, in deck order; each card is drawn uniformly from those left.
    std::vector<int> deck(kDeckSize);
    for (int i = 0; i < kDeckSize; ++i) deck[i] = i;
    auto draw = [&deck] {
        const auto at = static_cast<std::size_t>(eng::random().next() % deck.size());
        const int index = deck[at];
        deck.erase(deck.begin() + static_cast<std::ptrdiff_t>(at));
        return index;
    };
    dealer_ = draw();
    for (int& c : faceDown_) c = draw();
    picked_ = -1;
    last_ = Outcome::None;
    roundOpen_ = true;
    storeRound(StoredRound{stake_, doubles_, dealer_, faceDown_}.toText());
    return true;
}

DoubleUp::Outcome DoubleUp::pick(int index) {
    if (!roundOpen_ || index < 0 || index >= kFaceDown) return Outcome::None;
    roundOpen_ = false;
    picked_ = index;
    // Card values run from the deuce (1) to the ace (13): aces high.
    const int mine = deckValue(faceDown_[index]);
    const int theirs = deckValue(dealer_);
    last_ = mine > theirs ? Outcome::Higher : mine == theirs ? Outcome::Equal : Outcome::Lower;

    const double before = stake_;
    const double result = last_ == Outcome::Higher  ? 2 * before
                          : last_ == Outcome::Equal ? before
                                                    : 0;
    gameData& data = *gameData::getData();
    DoubleUpStats stats = DoubleUpStats::load();
    stats.rounds += 1;
    if (result > before) stats.won += result - before;
    if (result < before) stats.lost += before - result;

    eng::SettingsStore::Batch batch(eng::SettingsStore::shared());
    data.takeCredits(before, gameData::Save::Later);
    if (result > 0) data.payCredits(result, gameData::Save::Later);
    data.doubleupround.clear();
    data.save();
    stats.save();
    gameHistory::addRound(dealer_, faceDown_, index, before, result, data.score);
    batch.commit();

    stake_ = result;
    if (last_ == Outcome::Higher) ++doubles_;
    return last_;
}

void DoubleUp::take() {
    if (roundOpen_) storeRound("");
    roundOpen_ = false;
    taken_ = true;
}
