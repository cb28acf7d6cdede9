// The "Double Up" dialog over the table after a one-hand win: the amount at stake, the dealer's
// card face up and four cards face down; a pick settles the round, DOUBLE deals the next one
// (up to five doubles) and TAKE keeps the amount and closes; after a loss CLOSE, alone in the
// middle, ends it. Keys in a window (listed on the help dialog's KEYS page, not here): 1 to 4
// pick, D double, T or the back key take. The play is DoubleUp's; this draws it.
// Opened with the table's openDialog; the table's scene graph owns it. Main thread only.
#pragma once

#include <array>
#include <string>

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "game/play/DoubleUp.h"
#include "game/ui/GraphicsBase.h"

class DoubleUpLayer : public GraphicsBase {
  public:
    // A dialog with the first round dealt; small for the landscape table. cardBack is the
    // picture of the face-down cards.
    static eng::RefPtr<DoubleUpLayer> create(double stake, const std::string& cardBack, bool small);
    // The dialog of a round a kill cut off, awaiting its pick.
    static eng::RefPtr<DoubleUpLayer> create(const StoredRound& round, const std::string& cardBack,
                                             bool small);
    const char* typeName() const override { return "DoubleUpLayer"; }

    void pickCallback(int index);
    void doubleCallback();
    void takeCallback();
    void onKeyPressed(int key) override;
    void onKeyBackClicked() override { takeCallback(); }

    // The texts a round ends with.
    static const char* outcomeText(DoubleUp::Outcome outcome);

    DoubleUp play;
    // The stake reads "AT STAKE n", or "LOST" once a round has lost it.
    eng::RefPtr<eng::BMFontLabel> titleLabel, stakeLabel, dealerLabel, promptLabel, doublesLabel;
    eng::RefPtr<eng::Sprite> dealerCard;
    std::array<eng::RefPtr<eng::MenuItemImage>, DoubleUp::kFaceDown> cards;
    // DOUBLE, and TAKE, which shows CLOSE once nothing is left to take.
    eng::RefPtr<eng::MenuItemImage> doubleButton, takeButton;

    explicit DoubleUpLayer(double stake) : play(stake) {}
    explicit DoubleUpLayer(const StoredRound& round) : play(round) {}

  private:
    bool build(const std::string& cardBack, bool small);
    void showRound();
    void showResult();
    void showCard(int index, const std::string& picture);
    // (x, y) from the top left of the full-size dialog, shrunk with it.
    eng::Vec2 at(float x, float y) const { return pointToEngine(x * scale_, y * scale_); }
    eng::RefPtr<eng::BMFontLabel> addText(float x, float y, const std::string& s, float size);
    void showButtons(bool canDouble, bool somethingToTake);

    std::string cardBack_;
    float scale_ = 1;
    bool closing_ = false;
};
