// Hand play without a screen: stake, deal, holds, draw, payout, achievements and the
// after-hand schedule, stored as the hand goes.
#include "game/play/HandPlay.h"

#include <algorithm>
#include <utility>

#include "common/RapidJson.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Settings.h"
#include "game/achievements/achievementTargets.h"
#include "game/core/gameData.h"
#include "game/names/notificationNames.h"
#include "game/table/machines.h"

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
    openAs(data().gametype);
    if (data().bet <= kMaxBet) return false;
    data().bet = kBetStep;
    return true;
}

void HandPlay::openAs(int gametype) {
    gametype_ = gametype;
    gameType_ = gametype + 1;
    machine_ = laterMachine(gametype);
    inFlight_.reset();
    coachNote = {};
    state_ = State::Ready;
    betMaxMode_ = BetMaxMode::BetMax;
    countdown = kStartCountdown;
    ratingAsked = false;
    handCounter = 0;
    result_ = HandResult{};
    after_ = AfterHand{};
    initDeck(data().card, deckCardsOf(gametype));
    for (auto& slot : hand) {
        slot->deckIndex = -1;
        slot->held = slot->shown = false;
    }
}

bool HandPlay::setHands(int count) {
    if (state_ != State::Ready) return false;
    const auto& choices = gameData::kHandChoices;
    hands_ = std::find(std::begin(choices), std::end(choices), count) != std::end(choices) &&
                     count <= kMaxHands
                 ? count
                 : 1;
    others_.clear();
    for (int h = 1; h < hands_; ++h) {
        others_.push_back(std::make_unique<pokerRules>());
        others_.back()->initDeck(data().card, deckCardsOf(gametype_));
    }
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

std::array<int, kHandSize> HandPlay::cardsOf(int handIndex) const {
    if (handIndex <= 0 || handIndex >= hands_) return dealtCards();
    std::array<int, kHandSize> out{};
    const pokerRules& other = *others_[static_cast<std::size_t>(handIndex - 1)];
    for (int i = 0; i < kHandSize; ++i) out[i] = other.hand[i]->deckIndex;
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
    // Every hand's bet is doubled, each with a side game of its own.
    data().nosidegames -= hands_;
    const int base = std::min(data().bet, kMaxBet);
    data().takeCredits(static_cast<double>(base) * hands_, gameData::Save::Later);
    // The stake is stored now; the stored bet stays the player's own until the hand ends.
    data().bet = base;
    betMaxMode_ = BetMaxMode::DoubleBetTaken;
    if (inFlight_) {
        inFlight_->bet = base * 2;
        inFlight_->betMaxMode = static_cast<int>(betMaxMode_);
        data().handinplay = inFlight_->toText();
    }
    data().save();
    data().bet = base * 2;
    return BetMaxAction::DoubleBet;
}

// ---- the hand -----------------------------------------------------------------------------

bool HandPlay::deal(bool* offerSideGames) {
    if (offerSideGames) *offerSideGames = false;
    if (state_ != State::Ready) return false;
    state_ = State::Dealing;
    coachNote = {};
    for (auto& slot : hand) slot->held = false;
    const double before = data().score;

    // The bets of every hand and the side game's fees are one stake, announced once. Each
    // hand takes a "Super Six" of the inventory and its fee while the inventory lasts.
    double stake = static_cast<double>(data().bet) * hands_;
    if (data().sidegame) {
        if (data().nosidegames >= 1 && data().selectedsidegames == kSuperSix) {
            const int charged = std::min(hands_, data().nosidegames);
            stake += static_cast<double>(data().bet / kSuperSixFeeDivisor) * charged;
            data().nosidegames -= charged;
        } else if (data().nosidegames < 1 && gameData::bAdSupported && offerSideGames) {
            *offerSideGames = true;
        }
    }
    selectCards(true);
    for (auto& slot : hand) slot->shown = false;

    // The draw's source is fixed now: the values fed for it, then a seed drawn once they are
    // out of the queue (so the seed takes none of them).
    StoredHand h;
    h.gametype = gametype_;
    h.hands = hands_;
    h.layout = layout;
    h.bet = data().bet;
    h.cards = dealtCards();
    if (eng::QueuedRandom* queue = eng::queuedRandom()) {
        const std::deque<uint32_t> fed = queue->takeAll();
        h.fed.assign(fed.begin(), fed.end());
    }
    h.seed = static_cast<uint64_t>(eng::random().next()) << 32 | eng::random().next();
    h.creditsBefore = before;
    h.gamesBefore = data().games;
    h.time = eng::wallClock().now();
    inFlight_ = h;
    data().handinplay = h.toText();
    // The stake is stored when it is taken, with the hand it pays for.
    data().takeCredits(stake, gameData::Save::Now);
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

bool HandPlay::doubleBetAvailable() const {
    return data().sidegame && data().nosidegames >= std::max(1, hands_) &&
           data().selectedsidegames == kDoubleBet;
}

bool HandPlay::enterHolding() {
    if (state_ != State::Dealing) return false;
    state_ = State::Holding;
    const bool offered = doubleBetAvailable();
    if (offered) betMaxMode_ = BetMaxMode::DoubleBetOffered;
    if (onHolding) onHolding();
    return offered;
}

bool HandPlay::toggleHold(int slot) {
    if (phase() != 1 || slot < 0 || slot >= kHandSize) return false;
    hand[slot]->held = !hand[slot]->held;
    keepInFlight();
    return true;
}

bool HandPlay::setHolds(const std::array<bool, kHandSize>& held) {
    if (phase() != 1) return false;
    for (int i = 0; i < kHandSize; ++i) hand[i]->held = held[i];
    keepInFlight();
    return true;
}

bool HandPlay::draw() {
    if (state_ != State::Holding) return false;
    state_ = State::Drawing;
    data().games += hands_;
    // From here a kill draws again from the same source when the hand comes back.
    if (inFlight_ && !inFlight_->drawing) {
        inFlight_->drawing = true;
        keepInFlight();
    }
    if (eng::QueuedRandom* queue = eng::queuedRandom(); queue && inFlight_)
        queue->pushFront({inFlight_->fed.begin(), inFlight_->fed.end()});
    FixedDraw source(inFlight_ ? inFlight_->seed : 0);
    pickSource = &source;
    for (auto& other : others_) other->pickSource = &source;
    // The other hands start from the dealt cards and holds; the dealt hand draws first.
    for (auto& other : others_) {
        for (int i = 0; i < kHandSize; ++i) {
            other->hand[i]->deckIndex = hand[i]->deckIndex;
            other->hand[i]->held = hand[i]->held;
        }
    }
    selectCards(false);
    drawOthers();
    pickSource = nullptr;
    for (auto& other : others_) other->pickSource = nullptr;
    for (auto& slot : hand) {
        if (!slot->held) slot->shown = false;
    }
    return std::all_of(hand.begin(), hand.end(), [](const auto& slot) { return slot->held; });
}

// Each from its own copy of the 47 cards not dealt, in hand order.
void HandPlay::drawOthers() {
    for (auto& other : others_) other->selectCards(false);
}

// Posts the hand's "achievement" like the dealt hand's, so each hand counts its own rank.
OtherHand HandPlay::rankOther(pokerRules& rules, const HandInputs& in) {
    OtherHand out;
    for (int i = 0; i < kHandSize; ++i) out.cards[i] = rules.hand[i]->deckIndex;
    out.pays = rules.determineWin(in);
    out.row = rules.lastRanking.row;
    out.line = rules.lastRanking.line;
    out.handName = rules.handName;
    out.sideGameWin = rules.sideGameWin;
    if (out.pays) out.multiplier = rules.multiplier;
    out.win = (out.pays ? in.bet * out.multiplier : 0) + out.sideGameWin;
    return out;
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
    if (pays) result_.multiplier = multiplier;
    result_.win = (pays ? data().bet * multiplier : 0) + sideGameWin;
    result_.hands = hands_;
    const HandInputs in = inputs();
    for (int h = 1; h < hands_; ++h) {
        OtherHand other = rankOther(*others_[static_cast<std::size_t>(h - 1)], in);
        result_.win += other.win;
        result_.sideGameWin += other.sideGameWin;
        if (other.pays) {
            result_.pays = true;
            result_.multiplier = std::max(result_.multiplier, other.multiplier);
        }
        result_.others.push_back(std::move(other));
    }
    if (result_.sideGameWin > 0)
        result_.sideGameText = eng::format("Side game Win +%d", result_.sideGameWin);
    if (result_.pays) {
        result_.statusText = "You Win";
    } else if (result_.sideGameWin >= 1) {
        result_.statusText = "Side Game Win";
    } else {
        result_.statusText = "Try Again";
    }
    if (result_.win > 0)
        data().payCredits(result_.win, gameData::Save::Later, gameData::CreditsChange::HandWin);

    // Every hand is a hand played: ten hands count ten towards "500 Hands Played", as ten
    // one-hand games would, and each counts its own rank's target.
    for (int h = 0; h < hands_; ++h) updateAchievement(kHandsPlayedTarget);
    const bool doubled = betMaxMode_ == BetMaxMode::DoubleBetTaken;
    if (doubled) data().bet /= 2;
    betMaxMode_ = BetMaxMode::BetMax;
    gameHistory::add(historyRecord(doubled));
    inFlight_.reset();
    data().handinplay.clear();
    data().save();
    if (storeWithHand) storeWithHand(result_);
    batch.commit();

    scheduleAfterHand();
    if (onHandEnded) onHandEnded(result_);
    return result_;
}

// A deal is one game for the schedule, however many hands it deals: the bonus chooser, the
// rating prompt and the gift box come after as many deals as hands of one-hand play.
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

// ---- a hand cut off by a kill ---------------------------------------------------------------

double HandPlay::creditsBeforeDeal() const {
    return inFlight_ ? inFlight_->creditsBefore : data().score;
}

void HandPlay::keepInFlight() {
    if (!inFlight_) return;
    inFlight_->holds = holds();
    data().handinplay = inFlight_->toText();
    eng::SettingsStore::shared().setString("handinplay", data().handinplay);
}

void HandPlay::restore(const StoredHand& stored) {
    for (int i = 0; i < kHandSize; ++i) {
        hand[i]->deckIndex = stored.cards[i];
        hand[i]->held = stored.holds[i];
        hand[i]->shown = true;
    }
    inFlight_ = stored;
    data().bet = stored.bet;
    // The draw counts the hand again.
    if (stored.gamesBefore >= 0) data().games = stored.gamesBefore;
    state_ = State::Holding;
    betMaxMode_ = static_cast<BetMaxMode>(stored.betMaxMode);
    if (betMaxMode_ != BetMaxMode::DoubleBetTaken)
        betMaxMode_ = doubleBetAvailable() ? BetMaxMode::DoubleBetOffered : BetMaxMode::BetMax;
}

HandPlay::Resumed HandPlay::resume() {
    if (state_ != State::Ready || data().handinplay.empty()) return Resumed::None;
    const std::optional<StoredHand> stored = StoredHand::fromText(data().handinplay);
    if (!stored || !machines::machineOf(stored->gametype) ||
        !stored->cardsFit(deckCardsOf(stored->gametype))) {
        eng::log("the stored hand in flight cannot be read; it is dropped");
        data().handinplay.clear();
        eng::SettingsStore::shared().setString("handinplay", "");
        return Resumed::None;
    }
    if (stored->gametype == gametype_ && stored->hands == hands_ && stored->layout == layout) {
        restore(*stored);
        if (onHolding) onHolding();
        return stored->drawing ? Resumed::Drawing : Resumed::Holding;
    }
    // Finished on the machine and hands it was dealt with; then the table as chosen, afresh.
    const int hands = hands_;
    const int playerBet = data().bet;
    openAs(stored->gametype);
    setHands(stored->hands);
    restore(*stored);
    // The coach counts the machine at this table: the finished hand is not its.
    const auto hook = std::exchange(storeWithHand, nullptr);
    const auto shown = std::exchange(onHandEnded, nullptr);
    finishing_ = true;
    drawAndEnd();
    finishing_ = false;
    storeWithHand = hook;
    onHandEnded = shown;
    const HandResult finished = result_;
    data().bet = playerBet;
    openAs(data().gametype);
    setHands(hands);
    result_ = finished;
    return Resumed::Finished;
}

// One game of the history, as GameRecord.cpp lists its members.
std::string HandPlay::historyRecord(bool doubled) const {
    rapidjson::StringBuffer b;
    rapidjson::Writer<rapidjson::StringBuffer> w(b);
    auto ints = [&w](const char* name, const auto& values) {
        if (name) w.Key(name);
        w.StartArray();
        for (auto v : values) w.Int(static_cast<int>(v));
        w.EndArray();
    };
    const machines::Machine* m = machines::machineOf(gametype_);
    w.StartObject();
    w.Key("time");
    w.Double(inFlight_ ? inFlight_->time : eng::wallClock().now());
    w.Key("machine");
    w.Int(gametype_);
    w.Key("title");
    w.String(m ? m->title : "");
    w.Key("hands");
    w.Int(hands_);
    w.Key("bet");
    w.Int(result_.bet);
    w.Key("doubleBet");
    w.Bool(doubled);
    w.Key("sideGame");
    w.Int(data().sidegame ? data().selectedsidegames + 1 : 0);
    ints("dealt", inFlight_ ? inFlight_->cards : dealtCards());
    ints("held", holds());
    w.Key("final");
    w.StartArray();
    for (int h = 0; h < hands_; ++h) ints(nullptr, cardsOf(h));
    w.EndArray();
    w.Key("names");
    w.StartArray();
    w.String(result_.handName.c_str());
    for (const OtherHand& o : result_.others) w.String(o.handName.c_str());
    w.EndArray();
    int othersWin = 0;
    for (const OtherHand& o : result_.others) othersWin += o.win;
    w.Key("pays");
    w.StartArray();
    w.Int(result_.win - othersWin);
    for (const OtherHand& o : result_.others) w.Int(o.win);
    w.EndArray();
    w.Key("win");
    w.Int(result_.win);
    w.Key("sideGameWin");
    w.Int(result_.sideGameWin);
    w.Key("before");
    w.Double(creditsBeforeDeal());
    w.Key("after");
    w.Double(data().score);
    w.Key("bestHold");
    w.Int(coachNote.bestHold);
    w.Key("givenUp");
    w.Double(coachNote.givenUp);
    w.Key("finishedAtOpen");
    w.Bool(finishing_);
    w.EndObject();
    return std::string(b.GetString(), b.GetSize());
}
