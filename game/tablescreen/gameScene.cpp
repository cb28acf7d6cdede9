// The table's side of hand play: what each tap asks of the play and how its answers are drawn,
// the table's notifications, its back key and its other buttons.
#include "game/tablescreen/gameScene.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "game/achievements/AchievementLayer.h"
#include "game/coach/TableCoach.h"
#include "game/core/gameData.h"
#include "game/core/gameSound.h"
#include "game/host/javaInvoke.h"
#include "game/names/notificationNames.h"
#include "game/tablescreen/DoubleUpLayer.h"
#include "game/tablescreen/HistoryDialog.h"
#include "game/tablescreen/tableOpeners.h"
#include "game/ui/screenMaker.h"
#include "game/ui/textBacking.h"

// Turns each tap into a request to the play and draws the answer; stakes, cards and payouts are
// decided there. A hand runs dealCards, startReveal, flipCard until no card is left, enterHolding,
// then drawCards, a second reveal and endOfHand, with the play's state choosing the branch at each
// shared step. Dialogs that follow a hand pass through openInTurn, and the double-up offer waits
// until those have closed. Credits, rank and achievement events arrive as notifications observed
// from init until the table is left. Main buttons are switched off before a reveal begins, because
// its end switches them on again.
int gameScene::gameType = kAnyPairGame;
bool gameScene::portrait = true;
bool gameScene::isFirst = true;
std::string gameScene::strRank;

void gameScene::resetClassValues() {
    gameType = kAnyPairGame;
    portrait = true;
    isFirst = true;
    strRank.clear();
}

namespace {
// Timer keys: schedule and unschedule must be given the same one, and separate keys let the
// reveal, the dialog queue and the double-up offer run and stop independently.
const char* const kFlipTimer = "flipCard";
const char* const kDialogTurn = "dialogTurn";
const char* const kDoubleUpOffer = "doubleUpOffer";
constexpr int kFullScreenAd = 1;
const char* const kShareTitle = "Zendrel";
}  // namespace

eng::RefPtr<eng::Scene> gameScene::scene() {
    // Set before the table is made, since init picks the layout from it.
    portrait = gameData::getData()->theme == 0;
    return screenMaker::scene<gameScene>();
}

eng::RefPtr<gameScene> gameScene::create() {
    return screenMaker::create<gameScene>();
}

bool gameScene::init() {
    if (!initBase()) return false;
    gameType = gameData::getData()->gametype + 1;
    const bool betReset = play.open();
    play.onUnlocked = [this](const target& t) { showUnlocked(t); };
    scoreCallBack = this;

    if (portrait) {
        initGame1();
        setHoldButtonsVisible(false);
    } else {
        initGame2();
    }
    play.layout = portrait ? 0 : 1;
    // Several hands at once in portrait only: the landscape table has no room for their rows.
    play.setHands(portrait ? gameData::getData()->hands : 1);
    if (ExtraHands::layoutOf(play.hands())) {
        extraHands = std::make_unique<ExtraHands>(*this, play.hands());
        if (betHeading) betHeading->setString(eng::format("BET x %d HANDS", play.hands()));
    }
    addHistoryButton();
    setBackCard();
    setMainButtonsEnabled(true);
    setHoldButtonsEnabled(false);
    coachView = std::make_shared<coach::TableCoach>(coach::CoachedTable{
        *this, play, portrait, cardButtons, dealButton, betButton, betMaxButton, bandArea});
    if (extraHands) extraHands->fitCoachMarks(*coachView);

    if (betReset) showBet();
    javaInvoke::showAds(1);

    observers.observe(notificationNames::kRankUpdate, [this](eng::Ref* o) { rankUpdate(o); });
    observers.observe(notificationNames::kScoreUpdate, [this](eng::Ref* o) { onScoreUpdate(o); });
    if (isFirst) {
        tableOpeners::requestFirstRank();
        isFirst = false;
    } else if (!strRank.empty()) {
        rankLabel->setString(strRank);
    }
    observers.observe(notificationNames::kAchievement,
                      [this](eng::Ref* o) { achievementNotification(o); });
    showResumed(play.resume());
    return true;
}

// A hand cut off by a kill: on the table as it stood, or finished and told.
void gameScene::showResumed(HandPlay::Resumed resumed) {
    if (resumed == HandPlay::Resumed::None) {
        reopenDoubleUp();
        return;
    }
    showCredits();
    showBet();
    if (resumed == HandPlay::Resumed::Finished) {
        const HandResult& r = play.lastResult();
        showNotice(r.win > 0 ? eng::format("Unfinished game paid %d", r.win)
                             : std::string("Unfinished game ended: no win"));
        return;
    }
    for (int slot = 0; slot < kHandSize; ++slot) {
        showFace(slot);
        shiftCardUp(slot, hand[slot]->held);
    }
    if (extraHands) extraHands->dealt();
    setMainButtonsEnabled(false);
    enterHoldingView(play.betMaxMode() == HandPlay::BetMaxMode::DoubleBetOffered);
    for (int slot = 0; slot < kHandSize; ++slot) setLocked(hand[slot]->held, slot);
    if (play.betMaxMode() == HandPlay::BetMaxMode::DoubleBetTaken) {
        betMaxButton->setTag(kDoubleBetTaken);
        setBetMaxPictures(true);
    }
    if (resumed == HandPlay::Resumed::Drawing) drawCards();
}

// Tags count from 1 and slots from 0: tag 3 gives slot 2, while tags 0 and 6 both give -1, as does
// a sender that is not a node.
int gameScene::slotOf(eng::Ref* sender) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node || node->getTag() < 1 || node->getTag() > kHandSize) return -1;
    return node->getTag() - 1;
}

// ---- what the view shows --------------------------------------------------------------

void gameScene::showBet() {
    betLabel->setString(eng::format("%d", gameData::getData()->bet));
    if (coachView) coachView->betChanged();
}

void gameScene::showCredits() {
    showCreditsText(eng::format("%.0f", gameData::getData()->score));
}

// A count still running would overwrite the new text on its next frame.
void gameScene::showCreditsText(const std::string& text) {
    if (countingLabel == creditsLabel) countingLabel.reset();
    creditsLabel->setString(text);
}

void gameScene::countCreditsUp() {
    updateLabelText(creditsLabel.get(), gameData::getData()->score, timing_->creditSteps);
}

void gameScene::showGames() {
    gamesLabel->setString(eng::format("%.0f", gameData::getData()->games));
}

// Fills in the hand name without making it visible; displayWin does that at the end of the hand.
// The side-game label is only ever switched on here, and dealCards hides it for the next hand.
void gameScene::showRanking() {
    handNameLabel->setString(play.handName);
    if (play.sideGameWin > 0) {
        sideGameLabel->setString(play.sideGameText);
        sideGameLabel->setVisible(true);
    }
}

// Returns whether the hand pays, which is separate from whether it has a rank: a ranked hand that
// pays nothing still gets its name shown.
bool gameScene::determineWin() {
    HandInputs in = play.inputs();
    in.gameType = gameType;
    const bool pays = play.determineWin(in);
    if (play.lastRanking.ranked) showRanking();
    return pays;
}

void gameScene::determineSideGame(const CardHand& cards) {
    play.determineSideGame(cards, gameData::getData()->bet);
    if (play.sideGameWin > 0) {
        sideGameLabel->setString(play.sideGameText);
        sideGameLabel->setVisible(true);
    }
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

// All three pictures change together, so the face stays the same while the card button is pressed
// or disabled. The slot must already hold a dealt card, as its deckIndex is used directly.
void gameScene::showFace(int slot) {
    const std::string& face = deck[hand[slot]->deckIndex]->image->str();
    cardButtons[slot]->setNormalImage(face);
    cardButtons[slot]->setPressedImage(face);
    cardButtons[slot]->setDisabledImage(face);
}

// ---- the four main buttons ------------------------------------------------------------

void gameScene::betCallback(eng::Ref*) {
    if (state() != HandState::Ready) return;
    gameSound::playEffect("menu");
    play.raiseBet();
    showBet();
}

void gameScene::betMaxCallback(eng::Ref*) {
    // The button has two uses: bet max before a deal, and doubling the bet while cards are held.
    // Both conditions are worked out before play.betMax() is called, since that call may change
    // the mode they read.
    const bool betMax =
        play.betMaxMode() == HandPlay::BetMaxMode::BetMax && state() == HandState::Ready;
    const bool doubleBet = play.betMaxMode() == HandPlay::BetMaxMode::DoubleBetOffered &&
                           state() == HandState::Holding;
    if (!betMax && !doubleBet) return;
    gameSound::playEffect("menu");
    if (play.betMax() == HandPlay::BetMaxAction::DoubleBet) {
        betMaxButton->setTag(kDoubleBetTaken);
        betMaxButton->setEnabled(false);
    }
    showBet();
}

void gameScene::dealCallback(eng::Ref*) {
    if (state() == HandState::Ready) {
        dealCards();
    } else if (state() == HandState::Holding) {
        // Practice mode may ask first; it draws on "Draw anyway".
        if (coachView && coachView->askBeforeDraw([this] { drawCards(); })) return;
        drawCards();
    } else if (state() == HandState::Dealing || state() == HandState::Drawing) {
        if (timing_->dealShowsTheRest) revealTheRest();
    }
}

void gameScene::cashOutCallback(eng::Ref*) {
    showNotice("This feature is coming soon...");
}

// The message rises from the screen's centre across the paytable band: a dark veil over the
// whole table while it shows keeps it readable and leaves no text half under a backing.
void gameScene::showNotice(const std::string& message) {
    constexpr float kRise = 100;
    if (cashOutBubble) cashOutBubble->removeFromParent(true);
    cashOutBubble = showMessageBubble(areaWidth / 2.0f, areaHeight / 2.0f, message, 35, kRise);
    textBacking::addVeil(*cashOutBubble, areaWidthExact, areaHeightExact, kRise);
}

// ---- the hand -------------------------------------------------------------------------------

void gameScene::dealCards() {
    bool offerSideGames = false;
    unschedule(kDoubleUpOffer);  // the player plays on
    if (coachView) coachView->dealing();
    if (!play.deal(&offerSideGames)) return;
    sideGameLabel->setVisible(false);
    statusLabel->setVisible(false);
    handNameLabel->setVisible(false);
    winPaidLabel->setString("0");
    // The deal goes on underneath the offer.
    if (offerSideGames) tableOpeners::openBuySideGamesDialog(*this, !portrait);
    // A raised card means held, so every card starts the hand down. toggleHold raises the held
    // ones and endOfHand raises the rest.
    for (int i = 0; i < kHandSize; ++i) shiftCardUp(i, false);

    setBackCard();
    if (extraHands) extraHands->dealt();
    setMainButtonsEnabled(false);
    setHoldButtonsEnabled(false);
    // Must stay last: at an instant speed the whole reveal runs inside this call and ends in
    // enterHolding, so disabling buttons after it would leave the player unable to hold or draw.
    startReveal();
}

// Runs for the deal and again for the draw, so a speed changed while holding applies to the draw.
// A speedForRun of 0 or more wins over the stored setting. timing_ then stays in force for the
// deal button and the credits count until the next reveal.
void gameScene::startReveal() {
    timing_ = &tableSpeed::of(speedForRun >= 0 ? speedForRun : gameData::getData()->speed);
    if (timing_->flipInterval <= 0) {
        revealTheRest();
        return;
    }
    // The caller has just switched the deal button off; it comes back early so that a tap can skip
    // the wait.
    if (timing_->dealShowsTheRest) dealButton->setEnabled(true);
    schedule([this](float dt) { flipCard(dt); }, kFlipTimer, timing_->flipInterval);
}

void gameScene::revealTheRest() {
    for (int slot = play.revealNext(); slot >= 0; slot = play.revealNext()) showFace(slot);
    flipCard(0);  // nothing left to reveal: ends the deal or the draw
}

// One tick shows one card, and the tick after the last card ends the reveal: with three cards
// left, three ticks show them and the fourth stops the timer and moves on. The play's state tells
// whether a deal or a draw has ended.
void gameScene::flipCard(float) {
    if (const int slot = play.revealNext(); slot >= 0) {
        showFace(slot);
        return;
    }
    unschedule(kFlipTimer);
    if (state() == HandState::Dealing) {
        enterHolding();
    } else {
        endOfHand();
    }
}

void gameScene::enterHolding() {
    enterHoldingView(play.enterHolding());
}

void gameScene::enterHoldingView(bool doubleOffered) {
    dealButton->setEnabled(true);
    if (portrait) setHoldButtonsVisible(true);
    for (int i = 0; i < kHandSize; ++i) setLocked(false, i);
    setHoldButtonsEnabled(true);
    if (extraHands) extraHands->refresh();
    if (doubleOffered) {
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

void gameScene::toggleHold(int slot) {
    // Phase 1 also covers the deal's reveal, so the play has the final word: when it refuses, the
    // card, lock picture, sound and other rows all stay as they were.
    if (!play.toggleHold(slot)) return;
    gameSound::playEffect("hold");
    const bool held = hand[slot]->held;
    shiftCardUp(slot, held);
    setLocked(held, slot);
    if (extraHands) extraHands->refresh();
}

void gameScene::drawCards() {
    if (coachView) coachView->drawing();
    const bool allHeld = play.draw();
    showGames();
    setBackCard();
    setMainButtonsEnabled(false);
    setHoldButtonsEnabled(false);
    // With all five held there is no card to reveal, so the hand ends at once without a timer, and
    // timing_ keeps the speed read at the deal.
    if (allHeld) {
        endOfHand();
    } else {
        startReveal();
    }
}

void gameScene::endOfHand() {
    if (portrait) setHoldButtonsVisible(false);
    setHoldButtonsEnabled(false);
    setMainButtonsEnabled(true);
    for (int i = 0; i < kHandSize; ++i) {
        if (!hand[i]->held) shiftCardUp(i, true);
    }

    // The play restores a doubled bet inside the hand; the button follows.
    const HandPlay::BetMaxMode mode = play.betMaxMode();
    displayWin();

    if (mode != HandPlay::BetMaxMode::BetMax) {
        // The label only: the band keeps the pays of the hand just paid until the next deal.
        if (mode == HandPlay::BetMaxMode::DoubleBetTaken)
            betLabel->setString(eng::format("%d", gameData::getData()->bet));
        betMaxButton->setTag(kBetMaxTag);
        setBetMaxPictures(false);
    }
}

void gameScene::displayWin() {
    gameData* data = gameData::getData();
    // The hand's own achievement is counted (and shown) inside, through "achievement".
    const HandResult& r = play.endHand();
    if (r.ranked) showRanking();
    statusLabel->setString(r.statusText);
    if (extraHands) extraHands->shown(r);
    if (r.win > 0) {
        winPaidLabel->setString(eng::format("%d", r.win));
        if (r.pays) gameSound::playEffect(r.multiplier < 6 ? "bonus" : "coinfall");
    }
    statusLabel->setVisible(true);
    handNameLabel->setVisible(true);

    const AfterHand& after = play.afterHand();
    if (after.askRating)
        javaInvoke::showAppRating(kShareTitle, gameData::packageID, gameData::DownloadMarket);
    if (after.offerBonus) {
        if (portrait) tableOpeners::openBonusChooser(*this, eng::format("%.0f", data->score));
        javaInvoke::showAd(kFullScreenAd);
    }
    if (after.checkGift) tableOpeners::openGiftBoxIfDue(*this, !portrait);
    // One hand by the setting and at this table: a start may deal several for its run alone.
    if (r.win > 0 && data->doubleup && data->hands == 1 && play.hands() == 1) offerDoubleUp(r.win);
}

// A double-up round a kill cut off stands over the table again, awaiting its pick.
void gameScene::reopenDoubleUp() {
    gameData* data = gameData::getData();
    if (data->doubleupround.empty()) return;
    if (const auto round = StoredRound::fromText(data->doubleupround)) {
        if (auto layer = DoubleUpLayer::create(*round, cardBackImage, !portrait))
            openDialog(layer.get());
        return;
    }
    eng::log("the stored double-up round cannot be read; it is dropped");
    data->doubleupround.clear();
    eng::SettingsStore::shared().setString("doubleupround", "");
}

void gameScene::offerDoubleUp(double stake) {
    schedule(
        [this, stake](float) {
            // The check repeats until no dialog is open and none is queued. Testing the queue as
            // well matters, since between two queued dialogs there can be a moment with none on
            // screen.
            if (isDialogOpen() || !waitingDialogs.empty()) return;
            unschedule(kDoubleUpOffer);
            if (auto layer = DoubleUpLayer::create(stake, cardBackImage, !portrait))
                openDialog(layer.get());
        },
        kDoubleUpOffer, 0);
}

bool gameScene::doubleUpShown() const {
    for (const auto& child : getChildren())
        if (dynamic_cast<DoubleUpLayer*>(child.get())) return true;
    return false;
}

// ---- achievements and notifications ---------------------------------------------------------

void gameScene::updateAchievement(int id) {
    play.updateAchievement(id);
}

// The play has paid and stored the bonus.
void gameScene::showUnlocked(const target& t) {
    if (auto popup = AchievementLayer::createUnlocked(&t, !portrait)) openInTurn(popup);
}

void gameScene::openInTurn(const eng::RefPtr<GraphicsBase>& dialog) {
    if (!dialog) return;
    const bool oneShown = dialogInTurn && dialogInTurn->getParent() == this;
    // A dialog opens directly only if none is shown and none is waiting; otherwise it could
    // overtake the queue. Asked for A, B and C in a row, A opens now, B starts the timer and C
    // just joins behind it.
    if (!oneShown && waitingDialogs.empty()) {
        dialogInTurn = dialog;
        openDialog(dialog.get());
        return;
    }
    waitingDialogs.push_back(dialog);
    flagSetByHand = true;  // inert between one closing and the next opening
    if (waitingDialogs.size() == 1) schedule([this](float) { openNextInTurn(); }, kDialogTurn, 0);
}

void gameScene::openNextInTurn() {
    // A closed dialog has lost its parent though dialogInTurn still holds it, so the parent tells
    // when the next may open.
    if (dialogInTurn && dialogInTurn->getParent() == this) return;
    dialogInTurn = waitingDialogs.front();
    waitingDialogs.pop_front();
    // Taking the last dialog stops the timer and lifts the inert flag; with others still waiting
    // both stay on, ready for the next closing.
    if (waitingDialogs.empty()) {
        unschedule(kDialogTurn);
        flagSetByHand = false;
    }
    openDialog(dialogInTurn.get());
}

void gameScene::notificationScore(int code, const std::string& text) {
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
    // An object that is not a string becomes an empty text, which notificationScore ignores, so
    // the last known rank remains.
    notificationScore(1, text ? text->str() : std::string());
}

// Every change of the credits arrives here; the hand's own win counts up.
void gameScene::onScoreUpdate(eng::Ref*) {
    if (gameData::getData()->creditsChange() == gameData::CreditsChange::HandWin)
        countCreditsUp();
    else
        showCredits();
}

void gameScene::achievementNotification(eng::Ref* object) {
    auto* text = dynamic_cast<eng::String*>(object);
    if (text) updateAchievement(text->intValue());
}

// ---- the other buttons and the back key -----------------------------------------------------

void gameScene::leaderCallback(eng::Ref*) {
    gameSound::playEffect("menu");
    javaInvoke::showAds(0);
    tableOpeners::openLeaderboardScreen();
}

// Settings and help open over this table and leave the ads as they are; leaderboard and support go
// to screens of their own and call showAds(0) first.
void gameScene::settingsCallback(eng::Ref*) {
    gameSound::playEffect("menu");
    tableOpeners::openSettingsDialog(*this);
}

void gameScene::helpCallback(eng::Ref*) {
    gameSound::playEffect("menu");
    tableOpeners::openHelpDialog(*this);
}

void gameScene::supportCallback(eng::Ref*) {
    gameSound::playEffect("menu");
    javaInvoke::showAds(0);
    tableOpeners::openSupportScreen();
}

void gameScene::FaceBook(eng::Ref*) {
    javaInvoke::showAppSharing(kShareTitle, gameData::packageID, gameData::DownloadMarket);
}

void gameScene::historyCallback() {
    if (isDialogOpen()) return;
    gameSound::playEffect("menu");
    HistoryDialog::openOver(*this);
}

void gameScene::onKeyPressed(int key) {
    if (key == 'r') {
        historyCallback();
        return;
    }
    if (coachView) coachView->keyPressed(key);
}

void gameScene::onKeyBackClicked() {
    // The key goes to whatever stands on top: the double-up dialog handles it itself, then open
    // statistics are closed, and only otherwise does the player leave the table.
    if (doubleUpShown()) return;
    if (coachView && coachView->statisticsShown()) {
        coachView->closeStatistics();
        return;
    }
    keyBackClicked1();
}

void gameScene::keyBackClicked1() {
    // Cleared only while it still points here, so a callback another screen has since registered
    // is left alone.
    if (scoreCallBack == this) scoreCallBack = nullptr;
    setKeypadEnabled(false);
    if (!portrait) eng::Director::shared().end();
    javaInvoke::showAds(0);
    // From here the table no longer reacts to rank, credits or achievement events, even if it
    // exists a little longer while the options screen opens.
    observers.stop(notificationNames::kRankUpdate);
    observers.stop(notificationNames::kScoreUpdate);
    observers.stop(notificationNames::kAchievement);
    tableOpeners::openOptionsScreen();
}
