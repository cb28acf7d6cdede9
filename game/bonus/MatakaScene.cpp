// Big Bet: the screen, its deck, the bet ladder, the three phases of a game and leaving.
#include "game/bonus/MatakaScene.h"

#include <algorithm>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "game/bonus/bonusLayout.h"
#include "game/core/gameData.h"
#include "game/names/notificationNames.h"
#include "game/ui/screenMaker.h"

namespace {
const char* const kFont = "Arial Bold";
// The payout is spelled out here as plain text, so a change to kWinTimes needs this wording
// changed with it.
const char* const kRules =
    "Two cards will be dealt, you bet on third card; if third card face value is between first "
    "two cards you win, on win 3 times of bet is paid. Ace has highest rank.";
const char* const kBetHint = "Tap Bet to increase bet";
const char* const kBetAmountHint = "Tap Bet to increase bet amount";
const char* const kDealHint = "Deal Cards";
const char* const kNotSufficient = "Credits are not sufficient";
constexpr float kFlySeconds = 0.3f;
constexpr float kBetScale = 1.25f;
constexpr eng::Color3B kGreen{0, 255, 0};
constexpr eng::Color3B kRed{255, 0, 0};
}  // namespace

eng::RefPtr<eng::Scene> MatakaScene::scene() {
    return screenMaker::scene<MatakaScene>();
}

eng::RefPtr<MatakaScene> MatakaScene::create() {
    return screenMaker::create<MatakaScene>();
}

// Builds the deck that the draws index, so its order must stay fixed once a game has drawn: the
// game keeps positions, not cards. Values and suits come from deckValue and deckSuit. The picture
// name joins suit + 1 and rank + 2, so suit 0 with rank 0 is c12.png and suit 0 with rank 12 is
// c114.png.
void MatakaScene::initDeck() {
    deck = eng::make<eng::Array>();
    for (int i = 0; i < kDeckSize; ++i) {
        const int rank = i % 13, suit = deckSuit(i);
        deck->add(eng::make<card>(
            deckValue(i), eng::makeString(kRankNames[rank]), eng::makeString(kSuitNames[suit]),
            eng::makeString(prefix + eng::format("c%d%d.png", suit + 1, rank + 2))));
    }
    cardBack = eng::makeString(prefix + eng::format("cardback%d.png", 1));
}

// The index must lie in 0 to kDeckSize - 1, which the modulo in dealTwoCards ensures; nothing is
// checked here.
int MatakaScene::valueAt(int index) const {
    return deck->get<card>(static_cast<std::size_t>(index))->value;
}

std::string MatakaScene::faceAt(int index) const {
    return deck->get<card>(static_cast<std::size_t>(index))->image->str();
}

bool MatakaScene::init() {
    if (!initBase()) return false;
    prefix.clear();
    gamesLeft = kGamesPerVisit;
    jackpot = kJackpot;
    addGraphics(0, 0, "gamebg.png");
    initDeck();

    // Top to bottom, each text in a band of its own: the pulsing result sits between the third
    // card and the credits at its full size, and the close button keeps clear of the rules.
    const float w = areaWidthExact, size = bonusLayout::textSize(1);
    gameLabel = addLabel(w / 2, 40, "", kFont, size);
    closeButton = addButton(w - 92, 8, "closebutton.png", "closebutton.png", "closebutton.png",
                            [this](eng::Ref* sender) { closeCallback(sender); });
    rulesLabel = bonusLayout::addTextBox(*this, w / 2, 190, kRules, size * 0.9f, {w - 120, 200},
                                         eng::Color3B::white());
    jackpotLabel =
        addLabel(w / 2, 312, eng::format("Jackpot: %d [3 drawn cards are face card]", jackpot),
                 kFont, size * 0.9f);
    instructionLabel = addLabel(w / 2, 360, kBetHint, kFont, size);

    constexpr float kCardW = 130, kCardH = 190, kTopRow = 395, kThirdRow = 600;
    // Landing places are kept in engine coordinates because flyIn hands them straight to MoveTo,
    // while addGraphics takes the layout's own corner coordinates.
    firstPlace = cornerToEngine(205, kTopRow, kCardW, kCardH);
    secondPlace = cornerToEngine(465, kTopRow, kCardW, kCardH);
    thirdPlace = cornerToEngine(335, kThirdRow, kCardW, kCardH);
    firstCard = addGraphics(205, kTopRow, cardBack->str());
    secondCard = addGraphics(465, kTopRow, cardBack->str());
    thirdCard = addGraphics(335, kThirdRow, cardBack->str());
    deckCard = addGraphics(610, kThirdRow, cardBack->str());

    // The number is only a placeholder: updateControl writes the real credits before init returns.
    creditsLabel = addLabel(w / 2, 955, "Credits: 100", kFont, size);
    resultLabel = addLabel(w / 2, 862, "", kFont, size * 3);
    resultLabel->setColor(kGreen);
    // The pulse between 0.7 and full size never stops, even while the text is empty, so showing or
    // hiding a result takes no more than setString.
    resultLabel->runAction(eng::RepeatForever::create(eng::Sequence::create(
        {eng::ScaleTo::create(1.2f, 0.7f), eng::ScaleTo::create(1.2f, 1.0f)})));
    betLabel = addLabel(220, 1015, "", kFont, size);
    winLabel = addLabel(580, 1015, "0", kFont, size);

    betButton =
        addButton(0, 0, prefix + "bet.png", prefix + "betpressed.png", prefix + "betpressed.png",
                  [this](eng::Ref* sender) { betCallback(sender); });
    bonusLayout::placeScaled(*this, *betButton, 105, 1080, kBetScale);
    dealButton =
        addButton(500, 1092, prefix + "deal.png", prefix + "dealpressed.png",
                  prefix + "dealpressed.png", [this](eng::Ref* sender) { dealCallback(sender); });

    phase = kReady;
    stake = kFirstStake;
    win = 0;
    // The deck card is left visible, since each dealt card starts its flight from it.
    for (auto* c : {firstCard.get(), secondCard.get(), thirdCard.get()}) c->setVisible(false);
    // fitStake must come first: updateControl prints the stake it settles, and showPhase switches
    // the buttons by the cannotPlay flag it sets.
    fitStake();
    updateControl();
    showPhase();
    // Every change of the credits, this game's own included, shows at once.
    observers.observe(notificationNames::kScoreUpdate, [this](eng::Ref*) {
        creditsLabel->setString(eng::format("Credits: %.00f", gameData::getData()->score));
    });
    return true;
}

// Only redraws the labels, so whoever changes stake or win has to call it afterwards.
void MatakaScene::updateControl() {
    creditsLabel->setString(eng::format("Credits: %.00f", gameData::getData()->score));
    betLabel->setString(eng::format("Bet: %d", stake));
    winLabel->setString(eng::format("Win: %d", win));
}

void MatakaScene::showNotSufficient() {
    if (notSufficientBubble) notSufficientBubble->removeFromParent(true);
    notSufficientBubble = showMessageBubble(areaWidthExact / 2, areaHeightExact / 2, kNotSufficient,
                                            bonusLayout::textSize(1), 100);
}

// Stakes are 1000 times a power of two, so halving is exact and, with at least 1000 credits, stops
// at 1000 at the latest. With 5000 credits a stake of 16000 goes to 8000, then to 4000.
void MatakaScene::fitStake() {
    const double credits = gameData::getData()->score;
    if (credits < kFirstStake) {
        stake = kFirstStake;
        if (!cannotPlay) instructionLabel->setString(kNotSufficient);
        cannotPlay = true;
        return;
    }
    cannotPlay = false;
    while (stake > credits) stake /= 2;
}

void MatakaScene::showPhase() {
    closeButton->setVisible(phase == kReady && !leaving);
    bonusLayout::setLive(*betButton, !cannotPlay);
    // Deal stays live during a game whatever the credits are, because the same button shows the
    // third card and clears the table.
    bonusLayout::setLive(*dealButton, !cannotPlay || phase != kReady);
    // gamesLeft drops at the deal, so during a game this count already includes it. After the
    // first deal 7 are left and the label says game 1; back in kReady with 7 left it says game 2.
    const int started = kGamesPerVisit - gamesLeft;
    if (phase == kReady && gamesLeft <= 0) {
        gameLabel->setString(eng::format("All %d games played", kGamesPerVisit));
    } else {
        const int game = phase == kReady ? started + 1 : started;
        gameLabel->setString(eng::format("Game %d of %d", game, kGamesPerVisit));
    }
}

// The bet doubles only while the credits cover the doubled stake.
void MatakaScene::betCallback(eng::Ref* /*sender*/) {
    const double credits = gameData::getData()->score;
    if (credits < stake) {
        showNotSufficient();
        return;
    }
    // The stake is frozen outside kReady because showThirdCard computes the win from it. From
    // 64000 one more doubling gives 128000, which is above the limit and ends the ladder.
    if (stake <= kLastDoublingStake && phase == kReady) {
        if (credits < 2.0 * stake) {
            showNotSufficient();
        } else {
            stake *= 2;
            updateControl();
        }
    }
    instructionLabel->setString(kDealHint);
}

// One button drives the whole game: the first press deals two cards, the second shows the third,
// the next clears the table. Once the visit's games are used up, a press in kReady leaves the
// screen instead, unless a dialog is open.
void MatakaScene::dealCallback(eng::Ref* /*sender*/) {
    if (leaving) return;
    switch (phase) {
        case kReady:
            if (gamesLeft <= 0) {
                if (!isDialogOpen()) leave();
                return;
            }
            dealTwoCards();
            break;
        case kTwoCards:
            showThirdCard();
            break;
        default:
            clearTable();
            break;
    }
}

void MatakaScene::flyIn(eng::Sprite& c, int index, eng::Vec2 place) {
    c.setTexture(faceAt(index));
    c.setVisible(true);
    // A flight still running from an earlier deal would otherwise go on moving the card towards
    // its old place.
    c.stopAllActions();
    c.setPosition(deckCard->getPosition());
    c.runAction(eng::MoveTo::create(kFlySeconds, place));
}

// Draws all three cards at once and keeps the third as an index until showThirdCard. The refusal
// comes before anything changes, so it costs neither a game nor credits.
void MatakaScene::dealTwoCards() {
    gameData* data = gameData::getData();
    // A stake the credits cannot cover is refused, as the Bet button refuses it.
    if (data->score < stake) {
        showNotSufficient();
        return;
    }
    gamesLeft -= 1;
    auto draw = [] { return static_cast<int>(eng::random().next() % kDeckSize); };
    // The second card is settled before the third, which is checked against both. Values 5 and 6
    // force a new second card, as does a pair; 5 and 7 stand, since a 6 fits between.
    firstIndex = draw();
    secondIndex = draw();
    thirdIndex = draw();
    // At least one value must lie strictly between the two shown cards.
    while (secondIndex == firstIndex || std::abs(valueAt(secondIndex) - valueAt(firstIndex)) <= 1)
        secondIndex = draw();
    while (thirdIndex == firstIndex || thirdIndex == secondIndex) thirdIndex = draw();

    flyIn(*firstCard, firstIndex, firstPlace);
    flyIn(*secondCard, secondIndex, secondPlace);
    phase = kTwoCards;
    // The stake is taken and saved at the deal, before the outcome is shown, so a win later pays
    // the full multiple without returning it: a stake of 1000 pays 3000, a net gain of 2000.
    data->takeCredits(stake, gameData::Save::Now);
    updateControl();
    instructionLabel->setString(kDealHint);
    showPhase();
}

void MatakaScene::showThirdCard() {
    instructionLabel->setString("");
    phase = kThirdCard;
    flyIn(*thirdCard, thirdIndex, thirdPlace);

    const int a = valueAt(firstIndex), b = valueAt(secondIndex), third = valueAt(thirdIndex);
    const int low = std::min(a, b), high = std::max(a, b);
    // These three values also pass the test below, so the jackpot adds to the normal win: with a
    // stake of 2000 the total is 100000 + 6000 = 106000.
    if (third == kJackpotThird && low == kJackpotLow && high == kJackpotHigh) win += jackpot;
    // Both bounds are strict, so a third card equal to either shown card loses: between 5 and 9
    // only 6, 7 and 8 win.
    if (low < third && third < high) {
        win += kWinTimes * stake;
    } else {
        resultLabel->setColor(kRed);
        resultLabel->setString("Try again!");
    }
    if (win >= 1) {
        gameData* data = gameData::getData();
        data->payCredits(win, gameData::Save::Now);
        updateControl();
        resultLabel->setColor(kGreen);
        resultLabel->setString("You Win");
    }
    showPhase();
}

// Win must return to zero here because showThirdCard adds to it. The stake carries over to the
// next game, cut by fitStake if the credits no longer cover it.
void MatakaScene::clearTable() {
    for (auto* c : {firstCard.get(), secondCard.get(), thirdCard.get()}) c->setVisible(false);
    win = 0;
    phase = kReady;
    resultLabel->setString("");
    // Set before fitStake, whose message about insufficient credits has to replace this hint.
    instructionLabel->setString(kBetAmountHint);
    fitStake();
    updateControl();
    showPhase();
}

void MatakaScene::closeCallback(eng::Ref* /*sender*/) {
    if (leaving || phase != kReady || isDialogOpen()) return;
    leave();
}

void MatakaScene::leave() {
    // Set before the pop, so that a further press of Deal, close or back cannot pop a second
    // scene.
    leaving = true;
    closeButton->setVisible(false);
    setKeypadEnabled(false);
    eng::Director::shared().popScene();
}

// Unlike the close button this works in every phase. The stake is already taken at the deal, so
// going back before the third card is shown gives it up.
void MatakaScene::onKeyBackClicked() {
    if (leaving || isDialogOpen()) return;
    leave();
}
