// The double-up dialog: its widgets, the rounds as the player plays them, and closing.
#include "game/tablescreen/DoubleUpLayer.h"

#include <algorithm>

#include "engine/Log.h"
#include "game/core/gameSound.h"
#include "game/table/card.h"

namespace {
constexpr float kWidth = 700, kHeight = 900;
constexpr float kSmall = 0.8f;  // the landscape table is 800 units high
constexpr float kCardPitch = 150, kCardsY = 565, kDealerY = 295;
constexpr float kButtonsY = 800, kDoubleX = 215, kTakeX = 485;
// No text is drawn smaller than this, in the small dialog either.
constexpr float kSmallestText = 28;
// Black on the dialog's green face.
const eng::Color3B kInk = eng::Color3B::black();

struct ButtonPictures {
    const char* normal;
    const char* pressed;
};
constexpr ButtonPictures kDouble{"dudouble.png", "dudoublepress.png"};
constexpr ButtonPictures kTake{"dutake.png", "dutakepress.png"};
constexpr ButtonPictures kClose{"duclose.png", "duclosepress.png"};

struct OutcomeText {
    DoubleUp::Outcome outcome;
    const char* text;
};
// Outcome::None has no row, so outcomeText gives an empty text for it.
constexpr OutcomeText kOutcomeTexts[] = {
    {DoubleUp::Outcome::Higher, "HIGHER - DOUBLED"},
    {DoubleUp::Outcome::Equal, "EQUAL - KEPT"},
    {DoubleUp::Outcome::Lower, "LOWER - LOST"},
};

std::string faceOf(int deckIndex) {
    // Returned as a string of its own, so the picture name stays valid after the temporary card is
    // gone.
    return card::fromDeckIndex(deckIndex)->image->str();
}
}  // namespace

eng::RefPtr<DoubleUpLayer> DoubleUpLayer::create(double stake, const std::string& cardBack,
                                                 bool small) {
    auto layer = eng::make<DoubleUpLayer>(stake);
    // A layer whose build fails is dropped here, so callers must check for nullptr.
    if (!layer->build(cardBack, small)) return nullptr;
    return layer;
}

eng::RefPtr<DoubleUpLayer> DoubleUpLayer::create(const StoredRound& round,
                                                 const std::string& cardBack, bool small) {
    auto layer = eng::make<DoubleUpLayer>(round);
    if (!layer->build(cardBack, small)) return nullptr;
    return layer;
}

const char* DoubleUpLayer::outcomeText(DoubleUp::Outcome outcome) {
    for (const OutcomeText& o : kOutcomeTexts)
        if (o.outcome == outcome) return o.text;
    return "";
}

eng::RefPtr<eng::BMFontLabel> DoubleUpLayer::addText(float x, float y, const std::string& s,
                                                     float size) {
    auto label = addBMLabel(0, 0, s, std::max(size * scale_, kSmallestText));
    label->setAnchorPoint({0.5f, 0.5f});
    label->setPosition(at(x, y));
    return label;
}

bool DoubleUpLayer::build(const std::string& cardBack, bool small) {
    scale_ = small ? kSmall : 1;
    cardBack_ = cardBack;
    if (!initBase(kWidth * scale_, kHeight * scale_)) return false;
    setKeypadEnabled(true);
    auto background = addGraphics(0, 0, "dlgbg.png");
    background->setScale(scale_);
    background->setPosition(at(kWidth / 2, kHeight / 2));

    titleLabel = addText(kWidth / 2, 62, "Double Up", 44);
    stakeLabel = addText(kWidth / 2, 122, "", 38);
    dealerLabel = addText(kWidth / 2, 178, "DEALER", 28);
    dealerCard = eng::Sprite::create(cardBack_);
    dealerCard->setScale(scale_);
    dealerCard->setPosition(at(kWidth / 2, kDealerY));
    addChild(dealerCard, zCounter++);
    promptLabel = addText(kWidth / 2, 425, "", 30);

    for (int i = 0; i < DoubleUp::kFaceDown; ++i) {
        cards[i] = addButton(0, 0, cardBack_, cardBack_, cardBack_,
                             [this, i](eng::Ref*) { pickCallback(i); });
        cards[i]->setTag(i + 1);
        cards[i]->setName(eng::format("doubleUpCard%d", i + 1));
        cards[i]->setScale(scale_);
        cards[i]->setPosition(at(kWidth / 2 + (i - 1.5f) * kCardPitch, kCardsY));
    }
    doublesLabel = addText(kWidth / 2, 705, "", 30);
    for (auto* label : {titleLabel.get(), stakeLabel.get(), dealerLabel.get(), promptLabel.get(),
                        doublesLabel.get()})
        label->setColor(kInk);

    auto button = [this](const ButtonPictures& p, const char* name, void (DoubleUpLayer::*tap)()) {
        auto b = addButton(0, 0, p.normal, p.pressed, p.pressed,
                           [this, tap](eng::Ref*) { (this->*tap)(); });
        b->setName(name);
        b->setScale(scale_);
        return b;
    };
    doubleButton = button(kDouble, "doubleUpAgain", &DoubleUpLayer::doubleCallback);
    takeButton = button(kTake, "doubleUpTake", &DoubleUpLayer::takeCallback);

    if (!play.roundOpen()) play.deal();
    showRound();
    return true;
}

void DoubleUpLayer::showCard(int index, const std::string& picture) {
    // All three states get the same picture, since showResult disables the cards and their faces
    // must still show.
    cards[index]->setNormalImage(picture);
    cards[index]->setPressedImage(picture);
    cards[index]->setDisabledImage(picture);
}

void DoubleUpLayer::showRound() {
    stakeLabel->setString(eng::format("AT STAKE %.0f", play.stake()));
    dealerCard->setTexture(faceOf(play.dealerCard()));
    promptLabel->setString("PICK A HIGHER CARD");
    for (int i = 0; i < DoubleUp::kFaceDown; ++i) {
        showCard(i, cardBack_);
        cards[i]->setEnabled(true);
    }
    doublesLabel->setString(eng::format("DOUBLES LEFT %d", play.doublesLeft()));
    showButtons(false, true);
}

// TAKE (or CLOSE) stands alone in the middle when DOUBLE is not offered.
void DoubleUpLayer::showButtons(bool canDouble, bool somethingToTake) {
    doubleButton->setVisible(canDouble);
    doubleButton->setPosition(at(kDoubleX, kButtonsY));
    const ButtonPictures& p = somethingToTake ? kTake : kClose;
    takeButton->setNormalImage(p.normal);
    takeButton->setPressedImage(p.pressed);
    takeButton->setDisabledImage(p.pressed);
    takeButton->setPosition(at(canDouble ? kTakeX : kWidth / 2, kButtonsY));
}

void DoubleUpLayer::showResult() {
    for (int i = 0; i < DoubleUp::kFaceDown; ++i) {
        showCard(i, faceOf(play.faceDown()[i]));
        cards[i]->setEnabled(false);
        // The other three turn over too, set back so the pick stands out.
        cards[i]->setOpacity(i == play.picked() ? 255 : 130);
    }
    promptLabel->setString(outcomeText(play.lastOutcome()));
    const bool lost = play.stake() <= 0;
    stakeLabel->setString(lost ? std::string("LOST") : eng::format("AT STAKE %.0f", play.stake()));
    doublesLabel->setString(eng::format("DOUBLES LEFT %d", play.doublesLeft()));
    showButtons(play.canDeal(), !lost);
}

void DoubleUpLayer::pickCallback(int index) {
    // Keys reach this method even when the card buttons are disabled, so the open round is checked
    // here and not left to the buttons.
    if (closing_ || !play.roundOpen()) return;
    const DoubleUp::Outcome outcome = play.pick(index);
    if (outcome == DoubleUp::Outcome::None) return;
    eng::log("double up: %s, %.0f at stake", outcomeText(outcome), play.stake());
    // An equal card and a lower one share the "hold" sound; only a doubled stake plays "bonus".
    gameSound::playEffect(outcome == DoubleUp::Outcome::Higher ? "bonus" : "hold");
    showResult();
}

void DoubleUpLayer::doubleCallback() {
    // closing_ is tested first so that no new round is dealt once the stake has been taken. A
    // refused deal leaves the result on show.
    if (closing_ || !play.deal()) return;
    gameSound::playEffect("menu");
    // showRound doesn't touch opacity, so the cards dimmed by showResult are restored here.
    for (auto& c : cards) c->setOpacity(255);
    showRound();
}

void DoubleUpLayer::takeCallback() {
    if (closing_) return;
    // Set before the take and never cleared here, so a second press or key while the dialog is
    // closing can't take the stake twice.
    closing_ = true;
    play.take();
    gameSound::playEffect("menu");
    // With a parent the dialog is closed through it, zooming out; without one it just removes
    // itself.
    if (parent)
        parent->removeDialogZoomed(this);
    else
        removeFromParent();
}

void DoubleUpLayer::onKeyPressed(int key) {
    if (key >= '1' && key < '1' + DoubleUp::kFaceDown) {
        // Key '1' becomes index 0, matching the order of the cards from left to right.
        pickCallback(key - '1');
    } else if (key == 'd') {
        // doubleCallback doesn't look at the button, so the key has to follow its visibility.
        if (doubleButton->isVisible()) doubleCallback();
    } else if (key == 't') {
        takeCallback();
    }
}
