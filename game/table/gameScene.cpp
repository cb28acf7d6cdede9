// Hand play at the table: the state machine from the bet to the payout, the counters kept per
// hand, the table's notifications, its back key and its other buttons.
#include "game/table/gameScene.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/Log.h"
#include "game/achievements/AchievementLayer.h"
#include "game/core/gameData.h"
#include "game/core/gameSound.h"
#include "game/host/javaInvoke.h"
#include "game/table/tableOpeners.h"

// Moves one hand at a time through handState: Ready, Dealing, Holding, Drawing and back to Ready.
// The deal button starts both the deal and the draw; a repeating timer then turns the cards, and
// the tick that finds none left to turn moves the state on. Credits and bet live in the shared
// gameData record: the bet is taken at the deal, a win is added once the hand ends, and the labels
// are written from that record. The observers set up in init bring in rank, score and achievement
// news until the back key stops them.
bool gameScene::portrait = true;
bool gameScene::isFirst = true;
std::string gameScene::strRank;

namespace {
const char* const kFlipTimer = "flipCard";
// Seconds between ticks. Five hidden cards need six ticks: five that turn a card and one that
// finds nothing left and moves the hand on.
constexpr float kFlipInterval = 0.25f;
constexpr int kMaxBet = 100;
constexpr int kBetStep = 20;
constexpr int kCreditSteps = 10;
// Every hand counter multiple of this offers the bonus games and a full-screen advert.
constexpr int kBonusEvery = 10;
// Compared with handCounter, which is still 12 when the thirteenth hand is settled, so the rating
// request comes then.
constexpr int kRatingAtCounter = 12;
constexpr int kGiftEvery = 5;
constexpr int kHandsPlayedTarget = 1;
constexpr int kFullScreenAd = 1;
const char* const kShareTitle = "Zendrel";
}  // namespace

eng::RefPtr<eng::Scene> gameScene::scene() {
    // Read before create(), because init() chooses the portrait or landscape layout from this
    // flag.
    portrait = gameData::getData()->theme == 0;
    auto s = eng::Scene::create();
    if (auto table = create()) s->addChild(table);
    return s;
}

eng::RefPtr<gameScene> gameScene::create() {
    auto table = eng::make<gameScene>();
    if (!table->init()) return nullptr;
    return table;
}

// Builds the table in dependency order: game type and deck first, then the layout, then the calls
// that write to its labels and buttons. Returns false only when initBase fails, and create() then
// hands back a null table.
bool gameScene::init() {
    if (!initBase()) return false;
    gameData* data = gameData::getData();
    // The stored value counts from 0 and the table's game type from 1, so a stored 0 plays as game
    // type 1.
    gameType = data->gametype + 1;
    handState = HandState::Ready;
    countdown = 20;
    ratingAsked = false;
    handCounter = 0;

    cardBackIndex = data->card;
    initDeck();
    scoreCallBack = this;

    if (portrait) {
        initGame1();
        setHoldButtonsVisible(false);
    } else {
        initGame2();
    }
    setBackCard();
    setMainButtonsEnabled(true);
    setHoldButtonsEnabled(false);

    // A stored bet over 100, such as 160, falls back to 20. The label exists by now, so the
    // correction can be shown at once.
    if (data->bet > kMaxBet) {
        data->bet = kBetStep;
        showBet();
    }
    javaInvoke::showAds(1);

    observers.observe("rankupdate", [this](eng::Ref* o) { rankUpdate(o); });
    observers.observe("scoreupdate", [this](eng::Ref* o) { onScoreUpdate(o); });
    // The first table of the run asks for the rank; later ones show the text kept in the static
    // strRank. The rank observer is registered above, so an answer posted as "rankupdate" finds a
    // listener.
    if (isFirst) {
        tableOpeners::requestFirstRank();
        isFirst = false;
    } else if (!strRank.empty()) {
        rankLabel->setString(strRank);
    }
    observers.observe("achievement", [this](eng::Ref* o) { achievementNotification(o); });
    return true;
}

// Folds the four states into two: 1 from the deal until the draw starts, 0 otherwise. The card and
// lock handlers ignore input outside phase 1.
int gameScene::phase() const {
    return handState == HandState::Dealing || handState == HandState::Holding ? 1 : 0;
}

// Card and lock buttons carry tags from 1 to kHandSize, so tag 3 means slot 2. A null sender, one
// that is not a node, or a tag outside that range gives -1, which the callers drop.
int gameScene::slotOf(eng::Ref* sender) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node || node->getTag() < 1 || node->getTag() > kHandSize) return -1;
    return node->getTag() - 1;
}

// ---- what the view shows --------------------------------------------------------------

void gameScene::showBet() {
    betLabel->setString(eng::format("%d", gameData::getData()->bet));
}

void gameScene::showCredits() {
    showCreditsText(eng::format("%.0f", gameData::getData()->score));
}

// A count still running would overwrite the new text on its next frame.
void gameScene::showCreditsText(const std::string& text) {
    if (countingLabel == creditsLabel) countingLabel.reset();
    creditsLabel->setString(text);
}

// Reads the score at the moment of the call, so the win must already be added to it.
void gameScene::countCreditsUp() {
    updateLabelText(creditsLabel.get(), gameData::getData()->score, kCreditSteps);
}

void gameScene::showGames() {
    gamesLabel->setString(eng::format("%.0f", gameData::getData()->games));
}

void gameScene::showHandName(const std::string& text) {
    handNameLabel->setString(text);
}

void gameScene::showSideGameWin(const std::string& text) {
    sideGameLabel->setString(text);
    sideGameLabel->setVisible(true);
}

void gameScene::setMainButtonsEnabled(bool enabled) {
    for (auto* b : {cashOutButton.get(), betButton.get(), betMaxButton.get(), dealButton.get()})
        b->setEnabled(enabled);
}

void gameScene::setHoldButtonsEnabled(bool enabled) {
    for (auto& b : holdButtons) b->setEnabled(enabled);
}

void gameScene::setHoldButtonsVisible(bool visible) {
    for (auto& b : holdButtons) b->setVisible(visible);
}

void gameScene::showFace(int slot) {
    // The same picture goes to the normal, pressed and disabled states, so the card looks alike
    // whether or not its button is enabled.
    const std::string& face = deck[hand[slot]->deckIndex]->image->str();
    cardButtons[slot]->setNormalImage(face);
    cardButtons[slot]->setPressedImage(face);
    cardButtons[slot]->setDisabledImage(face);
}

// ---- the four main buttons ------------------------------------------------------------

void gameScene::betCallback(eng::Ref*) {
    // Outside Ready the stake of the running hand is already taken, so the bet must not move.
    // Steps go 20, 40 and on to 100, then wrap to 20.
    if (handState != HandState::Ready) return;
    gameSound::playEffect("menu");
    gameData* data = gameData::getData();
    data->bet = data->bet < kMaxBet ? data->bet + kBetStep : kBetStep;
    showBet();
}

void gameScene::betMaxCallback(eng::Ref*) {
    // One button has two jobs, told apart by its tag. Before a deal it sets the largest bet; while
    // holding, if enterHolding offered it, it doubles the stake. Tag and state must both agree,
    // otherwise the press is ignored.
    const int tag = betMaxButton->getTag();
    const bool betMax = tag == kBetMaxTag && handState == HandState::Ready;
    const bool doubleBet = tag == kDoubleBetOffered && handState == HandState::Holding;
    if (!betMax && !doubleBet) return;
    gameSound::playEffect("menu");
    gameData* data = gameData::getData();
    if (betMax) {
        data->bet = kMaxBet;
    } else {
        // Doubling uses up one side game and charges the bet a second time. With a bet of 40,
        // another 40 leaves the score and the bet becomes 80 for this hand; endOfHand halves it
        // again.
        data->nosidegames -= 1;
        data->bet = std::min(data->bet, kMaxBet);
        data->score -= data->bet;
        data->bet *= 2;
        // The new tag refuses a second doubling and tells endOfHand that the bet has to be halved.
        betMaxButton->setTag(kDoubleBetTaken);
        betMaxButton->setEnabled(false);
        showCredits();
    }
    showBet();
}

void gameScene::dealCallback(eng::Ref*) {
    // Presses during Dealing and Drawing fall through both tests, so a running flip cannot be
    // restarted.
    if (handState == HandState::Ready) {
        dealCards();
    } else if (handState == HandState::Holding) {
        drawCards();
    }
}

void gameScene::cashOutCallback(eng::Ref*) {
    showMessageBubble(areaWidth / 2.0f, areaHeight / 2.0f, "This feature is coming soon...", 35,
                      100);
}

// ---- the hand -------------------------------------------------------------------------------

void gameScene::dealCards() {
    gameData* data = gameData::getData();
    // Set first, so that further presses of the deal or bet buttons are refused while the rest is
    // prepared.
    handState = HandState::Dealing;
    sideGameLabel->setVisible(false);
    statusLabel->setVisible(false);
    handNameLabel->setVisible(false);
    winPaidLabel->setString("0");
    for (auto& slot : hand) slot->held = false;

    data->score -= data->bet;
    // Side game 0 is paid for here: a quarter of the bet, 5 on a bet of 20, and one side game from
    // the stock. Side game 1 is charged later, when the player accepts the doubled bet.
    if (data->sidegame) {
        if (data->nosidegames >= 1 && data->selectedsidegames == 0) {
            data->score -= data->bet / 4;
            data->nosidegames -= 1;
            data->save();
        } else if (data->nosidegames < 1 && gameData::bAdSupported) {
            // The deal goes on underneath the offer.
            tableOpeners::openBuySideGamesDialog(*this, !portrait);
        }
    }
    showCredits();
    for (int i = 0; i < kHandSize; ++i) shiftCardUp(i, false);

    selectCards(true);
    setBackCard();
    setMainButtonsEnabled(false);
    setHoldButtonsEnabled(false);
    schedule([this](float dt) { flipCard(dt); }, kFlipTimer, kFlipInterval);
}

// Turns the first hidden card from the left and returns, so one card appears per tick. If slots 1,
// 2 and 4 are hidden, three ticks turn them and the fourth stops the timer. The state then tells
// whether this was the deal or the draw.
void gameScene::flipCard(float) {
    for (int i = 0; i < kHandSize; ++i) {
        if (!hand[i]->shown) {
            showFace(i);
            hand[i]->shown = true;
            return;
        }
    }
    unschedule(kFlipTimer);
    if (handState == HandState::Dealing) {
        enterHolding();
    } else {
        endOfHand();
    }
}

void gameScene::enterHolding() {
    handState = HandState::Holding;
    // The bet and cash-out buttons stay disabled from the deal; the player can now only hold cards
    // and draw, or double the bet when that is offered below.
    dealButton->setEnabled(true);
    if (portrait) setHoldButtonsVisible(true);
    for (int i = 0; i < kHandSize; ++i) setLocked(false, i);
    setHoldButtonsEnabled(true);
    const gameData* data = gameData::getData();
    // The offer needs side game 1 selected and at least one side game in stock, since accepting it
    // spends one.
    if (data->sidegame && data->nosidegames >= 1 && data->selectedsidegames == 1) {
        betMaxButton->setTag(kDoubleBetOffered);
        setBetMaxPictures(true);
        betMaxButton->setEnabled(true);
    }
}

void gameScene::cardTapCallback(eng::Ref* sender) {
    if (phase() != 1) return;
    if (int slot = slotOf(sender); slot >= 0) toggleHold(slot);
}

void gameScene::lockCallback(eng::Ref* sender) {
    if (phase() != 1) return;
    if (int slot = slotOf(sender); slot >= 0) toggleHold(slot);
}

// Keeps the held flag, the card's position and its lock mark in step; the flag is what drawCards
// and endOfHand read later.
void gameScene::toggleHold(int slot) {
    gameSound::playEffect("hold");
    const bool held = !hand[slot]->held;
    hand[slot]->held = held;
    shiftCardUp(slot, held);
    setLocked(held, slot);
}

void gameScene::drawCards() {
    gameData* data = gameData::getData();
    handState = HandState::Drawing;
    // A hand counts as played at the draw, so one left while holding is not counted.
    data->games += 1;
    showGames();

    selectCards(false);
    setBackCard();
    setMainButtonsEnabled(false);
    setHoldButtonsEnabled(false);
    const bool allHeld =
        std::all_of(hand.begin(), hand.end(), [](const auto& slot) { return slot->held; });
    // With five cards held there is nothing to turn, so the hand is settled at once without
    // starting the timer.
    if (allHeld) {
        endOfHand();
    } else {
        schedule([this](float dt) { flipCard(dt); }, kFlipTimer, kFlipInterval);
    }
}

void gameScene::endOfHand() {
    handState = HandState::Ready;
    if (portrait) setHoldButtonsVisible(false);
    setHoldButtonsEnabled(false);
    setMainButtonsEnabled(true);
    // Held cards were shifted when they were taken, so shifting the others brings the five level.
    // The next deal shifts them back.
    for (int i = 0; i < kHandSize; ++i) {
        if (!hand[i]->held) shiftCardUp(i, true);
    }

    // Must come before the bet is halved below, because a doubled bet pays on the doubled amount:
    // 40 doubled to 80 is paid on 80, then returns to 40.
    displayWin();

    const int tag = betMaxButton->getTag();
    // Relies on both double-bet tags being greater than kBetMaxTag. An offer that was not taken
    // just gets its normal tag and pictures back.
    if (tag > kBetMaxTag) {
        if (tag == kDoubleBetTaken) {
            gameData* data = gameData::getData();
            data->bet /= 2;
            data->save();
            showBet();
        }
        betMaxButton->setTag(kBetMaxTag);
        setBetMaxPictures(false);
    }
}

void gameScene::displayWin() {
    gameData* data = gameData::getData();
    bet = data->bet;
    sidegame = data->sidegame;
    selectedsidegames = data->selectedsidegames;

    // The hand's own achievement is counted (and paid) inside, through "achievement".
    const bool pays = determineWin();
    if (pays) {
        // With a bet of 40, a multiplier of 3 and a side game win of 10, the player gets 130. Both
        // figures are read after determineWin has run.
        const int win = data->bet * multiplier + sideGameWin;
        statusLabel->setString("You Win");
        data->score += win;
        countCreditsUp();
        winPaidLabel->setString(eng::format("%d", win));
        gameSound::playEffect(multiplier < 6 ? "bonus" : "coinfall");
    } else if (sideGameWin >= 1) {
        statusLabel->setString("Side Game Win");
        data->score += sideGameWin;
        countCreditsUp();
        winPaidLabel->setString(eng::format("%d", sideGameWin));
    } else {
        statusLabel->setString("Try Again");
    }
    statusLabel->setVisible(true);
    handNameLabel->setVisible(true);

    // Runs after the win is added. If this unlocks an achievement, its bonus goes on top and the
    // credits label jumps to the new total, ending the count started above.
    updateAchievement(kHandsPlayedTarget);
    data->save();

    // The counter stands still on a hand that meets countdown 0 with data->bonus set, and on the
    // one that asks for a rating. Hand 13 finds the counter at 12 and leaves it there, so hand 14
    // makes it 13.
    if (!(countdown == 0 && data->bonus)) {
        if (!ratingAsked && handCounter == kRatingAtCounter) {
            ratingAsked = true;
            javaInvoke::showAppRating(kShareTitle, gameData::packageID, gameData::DownloadMarket);
        } else {
            ++handCounter;
        }
    }
    if (handCounter % kBonusEvery == 0) {
        if (portrait) tableOpeners::openBonusChooser(*this, eng::format("%.0f", data->score));
        javaInvoke::showAd(kFullScreenAd);
    }
    // Starts at 20 and drops by one per finished hand, so the gift box is considered after hands
    // 5, 10 and so on. The test still works below zero, since -5 % 5 is 0.
    --countdown;
    if (countdown % kGiftEvery == 0) tableOpeners::openGiftBoxIfDue(*this, !portrait);
}

// ---- achievements and notifications ---------------------------------------------------------

void gameScene::updateAchievement(int id) {
    // Progress is advanced in any case; the bonus, the save and the popup follow only when this
    // call reports the target unlocked. An id without a target ends here.
    bool unlocked = false;
    eng::RefPtr<target> t = AchievementLayer::advanceTarget(id, unlocked);
    if (!t || !unlocked) return;
    gameData* data = gameData::getData();
    data->score += t->bonus;
    data->save();
    notificationScore(3, eng::format("%.0f", data->score));
    if (auto popup = AchievementLayer::createUnlocked(t.get(), !portrait)) openDialog(popup.get());
}

void gameScene::notificationScore(int code, const std::string& text) {
    // Codes 1 and 2 carry a rank, code 3 a credits text, and other codes are ignored. An empty
    // rank is dropped so the last known one stays, both on the label and in strRank for the next
    // table.
    if (code == 1 || code == 2) {
        if (text.empty()) return;
        strRank = text;
        rankLabel->setString(text);
    } else if (code == 3) {
        showCreditsText(text);
    }
}

void gameScene::rankUpdate(eng::Ref* object) {
    auto* text = dynamic_cast<eng::String*>(object);
    // A payload that is not a string becomes an empty text, which notificationScore ignores.
    notificationScore(1, text ? text->str() : std::string());
}

void gameScene::onScoreUpdate(eng::Ref*) {
    showCredits();
}

void gameScene::achievementNotification(eng::Ref* object) {
    auto* text = dynamic_cast<eng::String*>(object);
    if (text) updateAchievement(text->intValue());
}

// ---- the other buttons and the back key -----------------------------------------------------

void gameScene::leaderCallback(eng::Ref*) {
    // Checked before the sound and the showAds call, so nothing changes when there is no screen to
    // open.
    if (!tableOpeners::hasLeaderboardScreen()) return;
    gameSound::playEffect("menu");
    javaInvoke::showAds(0);
    tableOpeners::openLeaderboardScreen();
}

void gameScene::settingsCallback(eng::Ref*) {
    gameSound::playEffect("menu");
    tableOpeners::openSettingsDialog(*this);
}

void gameScene::helpCallback(eng::Ref*) {
    gameSound::playEffect("menu");
    tableOpeners::openHelpDialog(*this);
}

void gameScene::supportCallback(eng::Ref*) {
    if (!tableOpeners::hasSupportScreen()) return;
    gameSound::playEffect("menu");
    javaInvoke::showAds(0);
    tableOpeners::openSupportScreen();
}

void gameScene::FaceBook(eng::Ref*) {
    javaInvoke::showAppSharing(kShareTitle, gameData::packageID, gameData::DownloadMarket);
}

void gameScene::keyBackClicked1() {
    // The landscape table ends the run; the portrait one must have somewhere to go.
    if (portrait && !tableOpeners::hasOptionsScreen()) return;
    // Cleared only while it still points here; another object may have registered itself since,
    // and its registration must survive.
    if (scoreCallBack == this) scoreCallBack = nullptr;
    setKeypadEnabled(false);
    if (!portrait) eng::Director::shared().end();
    javaInvoke::showAds(0);
    observers.stop("rankupdate");
    observers.stop("scoreupdate");
    observers.stop("achievement");
    tableOpeners::openOptionsScreen();
}
