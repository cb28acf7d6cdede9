// The rows of the other hands and the portrait table's layout for several hands.
#include "game/tablescreen/ExtraHands.h"

#include "game/coach/TableCoach.h"
#include "game/tablescreen/gameScene.h"

namespace {

// The card pictures are 130 x 190; the dealt hand's slots stay 140 apart, over the hold buttons.
constexpr float kCardWidth = 130, kCardHeight = 190;
constexpr float kDealtFirstCentreX = 120, kDealtGap = 140;
// The dealt hand rests this much of a card's height above where it stands down.
constexpr float kDealtShiftOfHeight = 50.0f / kCardHeight;

// Inside the screen picture, below the banner.
constexpr float kRowsTop = 164;
constexpr float kScreenLeft = 10, kScreenWidth = 780;
constexpr float kRowCardGap = 4;
// Rows in one column start well in, leaving their names room on the right; two columns nearly
// at their edge.
constexpr float kOneColumnIndent = 110, kTwoColumnIndent = 20;

// Below the dealt hand at rest; the status and side-game texts in the hold buttons' row.
constexpr float kDealtNameBelow = 22;
constexpr float kTextsRowY = 565;
constexpr float kStatusX = 200, kSideGameX = 580;

constexpr eng::Color3B kNameColour{255, 170, 0};

// Ten hands need two columns for the rows' cards to stay readable (about 40 units high).
// Between the last row and the dealt hand stands the coach's "HOLD" over a card.
constexpr ExtraHands::Layout kLayouts[] = {
    {3, 1, 80, 88, 0.60f, 356, 28},
    {5, 1, 50, 55, 0.50f, 402, 24},
    {10, 2, 42, 44, 0.48f, 406, 20},
};
// The coach's marks over the shrunk dealt cards: this high as drawn, their middle this far above
// the card.
constexpr float kMarkDrawnSize = 18;
constexpr float kMarkAbove = 11;
constexpr float kFontSize = 35;

}  // namespace

const ExtraHands::Layout* ExtraHands::layoutOf(int hands) {
    for (const Layout& l : kLayouts)
        if (l.hands == hands) return &l;
    return nullptr;
}

ExtraHands::ExtraHands(gameScene& table, int hands) : table_(table), layout_(*layoutOf(hands)) {
    const Layout& l = layout_;
    const float dealtHeight = kCardHeight * l.dealtScale;
    for (int slot = 0; slot < kHandSize; ++slot)
        table.placeCard(slot, kDealtFirstCentreX + kDealtGap * slot, l.dealtTop + dealtHeight / 2,
                        l.dealtScale, dealtHeight * kDealtShiftOfHeight);
    table.handNameLabel->setPosition(
        table.pointToEngine(400, l.dealtTop + dealtHeight + kDealtNameBelow));
    table.statusLabel->setPosition(table.pointToEngine(kStatusX, kTextsRowY));
    table.sideGameLabel->setPosition(table.pointToEngine(kSideGameX, kTextsRowY));

    const float scale = l.cardHeight / kCardHeight;
    const float width = kCardWidth * scale;
    const float columnWidth = kScreenWidth / static_cast<float>(l.columns);
    const float indent = l.columns == 1 ? kOneColumnIndent : kTwoColumnIndent;
    const int others = hands - 1;
    cards.resize(static_cast<std::size_t>(others));
    for (int h = 0; h < others; ++h) {
        const int row = h / l.columns, column = h % l.columns;
        const float left = kScreenLeft + columnWidth * static_cast<float>(column) + indent;
        const float centreY = kRowsTop + l.rowPitch * static_cast<float>(row) + l.cardHeight / 2;
        for (int slot = 0; slot < kHandSize; ++slot) {
            auto sprite = table.addGraphics(0, 0, table.play.cardBackImage);
            sprite->setScale(scale);
            sprite->setPosition(table.pointToEngine(
                left + (width + kRowCardGap) * static_cast<float>(slot) + width / 2, centreY));
            cards[static_cast<std::size_t>(h)][slot] = sprite;
        }
        const float cardsRight = left + (width + kRowCardGap) * kHandSize;
        const float columnRight = kScreenLeft + columnWidth * static_cast<float>(column + 1);
        auto name = table.addBMLabel((cardsRight + columnRight) / 2, centreY, "", l.nameSize);
        name->setColor(kNameColour);
        name->setVisible(false);
        names.push_back(name);
    }
}

void ExtraHands::fitCoachMarks(coach::TableCoach& coach) {
    const float scale = layout_.dealtScale;
    auto fit = [scale](eng::BMFontLabel* mark) {
        if (!mark) return;
        mark->setScale(kMarkDrawnSize / kFontSize / scale);
        mark->setPositionY(kCardHeight + kMarkAbove / scale);
    };
    for (auto& mark : coach.marks) fit(mark.get());
    fit(coach.drawFiveMark.get());
}

void ExtraHands::showCard(int row, int slot, int deckIndex) {
    const HandPlay& play = table_.play;
    const bool face = deckIndex >= 0 && deckIndex < static_cast<int>(play.deck.size());
    cards[static_cast<std::size_t>(row)][slot]->setTexture(face ? play.deck[deckIndex]->image->str()
                                                                : play.cardBackImage);
}

void ExtraHands::dealt() {
    for (int row = 0; row < rows(); ++row) {
        for (int slot = 0; slot < kHandSize; ++slot) showCard(row, slot, -1);
        names[static_cast<std::size_t>(row)]->setVisible(false);
    }
}

void ExtraHands::refresh() {
    const HandPlay& play = table_.play;
    for (int slot = 0; slot < kHandSize; ++slot) {
        const cardDetails& dealt = *play.hand[slot];
        const int shown = dealt.held && dealt.shown ? dealt.deckIndex : -1;
        for (int row = 0; row < rows(); ++row) showCard(row, slot, shown);
    }
}

void ExtraHands::shown(const HandResult& result) {
    // The side game's win of every hand together.
    if (result.sideGameWin > 0) {
        table_.sideGameLabel->setString(result.sideGameText);
        table_.sideGameLabel->setVisible(true);
    }
    for (int row = 0; row < rows() && row < static_cast<int>(result.others.size()); ++row) {
        const OtherHand& other = result.others[static_cast<std::size_t>(row)];
        for (int slot = 0; slot < kHandSize; ++slot) showCard(row, slot, other.cards[slot]);
        auto& name = names[static_cast<std::size_t>(row)];
        name->setString(other.handName);
        name->setVisible(true);
    }
}
