// Hand play without a screen: stake, deal, holds, draw, payout, achievements and the
// after-hand schedule, stored as the hand goes.
#include "game/play/HandPlay.h"

#include <algorithm>

#include "engine/Settings.h"
#include "game/achievements/achievementTargets.h"
#include "game/core/gameData.h"
#include "game/names/notificationNames.h"

namespace {
constexpr int kSuperSixFeeDivisor = 4;
// Every hand counter multiple of this offers the bonus games and a full-screen advert.
constexpr int kBonusEvery = 10;
constexpr int kRatingAtCounter = 12;
constexpr int kGiftEvery = 5;
constexpr int kStartCountdown = 20;
constexpr int kHandsPlayedTarget = 1;
constexpr int kSuperSix = 0;
constexpr int kDoubleBet = 1;
}  // namespace

HandPlay::HandPlay(gameData& data, bool observeAchievements) : fixed_(&data) {
    if (observeAchievements) observeTheAchievements();
}

HandPlay::HandPlay(bool observeAchievements) {
    if (observeAchievements) observeTheAchievements();
}

gameData& HandPlay::data() const {
    return fixed_ ? *fixed_ : *gameData::getData();
}

void HandPlay::observeTheAchievements() {
    observers_.observe(notificationNames::kAchievement, [this](eng::Ref* object) {
        if (auto* text = dynamic_cast<eng::String*>(object)) updateAchievement(text->intValue());
    });
}

bool HandPlay::open() {
    gameType_ = data().gametype + 1;
    machine_ = laterMachine(data().gametype);
    state_ = State::Ready;
    betMaxMode_ = BetMaxMode::BetMax;
    countdown = kStartCountdown;
    ratingAsked = false;
    handCounter = 0;
    result_ = HandResult{};
    after_ = AfterHand{};
    initDeck(data().card, deckCardsOf(data().gametype));
    for (auto& slot : hand) {
        slot->deckIndex = -1;
        slot->held = slot->shown = false;
    }
    if (data().bet <= kMaxBet) return false;
    data().bet = kBetStep;
    return true;
}

int HandPlay::phase() const {
    return state_ == State::Dealing || state_ == State::Holding ? 1 : 0;
}

int HandPlay::currentBet() const {
    return data().bet;
}

bool HandPlay::superSixOn() const {
    return data().sidegame && data().selectedsidegames == kSuperSix;
}

HandInputs HandPlay::inputs() const {
    return {gameType_, data().bet, data().sidegame, data().selectedsidegames, machine_};
}

std::array<int, kHandSize> HandPlay::dealtCards() const {
    std::array<int, kHandSize> out{};
    for (int i = 0; i < kHandSize; ++i) out[i] = hand[i]->deckIndex;
    return out;
}

std::array<bool, kHandSize> HandPlay::holds() const {
    std::array<bool, kHandSize> out{};
    for (int i = 0; i < kHandSize; ++i) out[i] = hand[i]->held;
    return out;
}

// ---- betting ----------------------------------------------------------------------------

bool HandPlay::raiseBet() {
    if (state_ != State::Ready) return false;
    data().bet = data().bet < kMaxBet ? data().bet + kBetStep : kBetStep;
    return true;
}

HandPlay::BetMaxAction HandPlay::betMax() {
    if (betMaxMode_ == BetMaxMode::BetMax && state_ == State::Ready) {
        data().bet = kMaxBet;
        return BetMaxAction::BetMax;
    }
    if (betMaxMode_ != BetMaxMode::DoubleBetOffered || state_ != State::Holding)
        return BetMaxAction::None;
    data().nosidegames -= 1;
    const int base = std::min(data().bet, kMaxBet);
    data().takeCredits(base, gameData::Save::Later);
    // The stake is stored now; the stored bet stays the player's own until the hand ends.
    data().bet = base;
    data().save();
    data().bet = base * 2;
    betMaxMode_ = BetMaxMode::DoubleBetTaken;
    return BetMaxAction::DoubleBet;
}

// ---- the hand -----------------------------------------------------------------------------

bool HandPlay::deal(bool* offerSideGames) {
    if (offerSideGames) *offerSideGames = false;
    if (state_ != State::Ready) return false;
    state_ = State::Dealing;
    for (auto& slot : hand) slot->held = false;

    // The bet and the side game's fee are one stake, announced once.
    double stake = data().bet;
    if (data().sidegame) {
        if (data().nosidegames >= 1 && data().selectedsidegames == kSuperSix) {
            stake += data().bet / kSuperSixFeeDivisor;
            data().nosidegames -= 1;
        } else if (data().nosidegames < 1 && gameData::bAdSupported && offerSideGames) {
            *offerSideGames = true;
        }
    }
    // The stake is stored when it is taken, with or without a side game.
    data().takeCredits(stake, gameData::Save::Now);

    selectCards(true);
    for (auto& slot : hand) slot->shown = false;
    return true;
}

int HandPlay::revealNext() {
    for (int i = 0; i < kHandSize; ++i) {
        if (!hand[i]->shown) {
            hand[i]->shown = true;
            return i;
        }
    }
    return -1;
}

bool HandPlay::enterHolding() {
    if (state_ != State::Dealing) return false;
    state_ = State::Holding;
    const bool offered =
        data().sidegame && data().nosidegames >= 1 && data().selectedsidegames == kDoubleBet;
    if (offered) betMaxMode_ = BetMaxMode::DoubleBetOffered;
    if (onHolding) onHolding();
    return offered;
}

bool HandPlay::toggleHold(int slot) {
    if (phase() != 1 || slot < 0 || slot >= kHandSize) return false;
    hand[slot]->held = !hand[slot]->held;
    return true;
}

bool HandPlay::setHolds(const std::array<bool, kHandSize>& held) {
    if (phase() != 1) return false;
    for (int i = 0; i < kHandSize; ++i) hand[i]->held = held[i];
    return true;
}

bool HandPlay::draw() {
    if (state_ != State::Holding) return false;
    state_ = State::Drawing;
    data().games += 1;
    selectCards(false);
    for (auto& slot : hand) {
        if (!slot->held) slot->shown = false;
    }
    return std::all_of(hand.begin(), hand.end(), [](const auto& slot) { return slot->held; });
}

const HandResult& HandPlay::endHand() {
    state_ = State::Ready;
    result_ = HandResult{};
    eng::SettingsStore::Batch batch(eng::SettingsStore::shared());

    // The rank's own achievement is counted (and paid) inside, through "achievement".
    const bool pays = determineWin(inputs());
    result_.row = lastRanking.row;
    result_.machineHand = lastRanking.machineHand;
    result_.ranked = lastRanking.ranked;
    result_.line = lastRanking.line;
    result_.achievement = lastRanking.achievement();
    result_.pays = pays;
    result_.bet = data().bet;
    result_.handName = handName;
    result_.sideGameWin = sideGameWin;
    if (sideGameWin > 0) result_.sideGameText = sideGameText;
    if (pays) {
        result_.multiplier = multiplier;
        result_.win = data().bet * multiplier + sideGameWin;
        result_.statusText = "You Win";
    } else if (sideGameWin >= 1) {
        result_.win = sideGameWin;
        result_.statusText = "Side Game Win";
    } else {
        result_.statusText = "Try Again";
    }
    if (result_.win > 0)
        data().payCredits(result_.win, gameData::Save::Later, gameData::CreditsChange::HandWin);

    updateAchievement(kHandsPlayedTarget);
    if (betMaxMode_ == BetMaxMode::DoubleBetTaken) data().bet /= 2;
    betMaxMode_ = BetMaxMode::BetMax;
    data().save();
    if (storeWithHand) storeWithHand(result_);
    batch.commit();

    scheduleAfterHand();
    if (onHandEnded) onHandEnded(result_);
    return result_;
}

void HandPlay::scheduleAfterHand() {
    after_ = AfterHand{};
    if (!(countdown == 0 && data().bonus)) {
        if (!ratingAsked && handCounter == kRatingAtCounter) {
            ratingAsked = true;
            after_.askRating = true;
        } else {
            ++handCounter;
        }
    }
    after_.offerBonus = handCounter % kBonusEvery == 0;
    --countdown;
    after_.checkGift = countdown % kGiftEvery == 0;
}

bool HandPlay::dealAndReveal() {
    if (!deal()) return false;
    while (revealNext() >= 0) {
    }
    enterHolding();
    return true;
}

const HandResult& HandPlay::drawAndEnd() {
    if (state_ != State::Holding) return result_;
    draw();
    while (revealNext() >= 0) {
    }
    return endHand();
}

// ---- achievements ---------------------------------------------------------------------------

eng::RefPtr<target> HandPlay::updateAchievement(int id) {
    eng::RefPtr<target> t = achievementTargets::advanceAndPay(id, data());
    if (t && onUnlocked) onUnlocked(*t);
    return t;
}
