// The rows of the other hands and the portrait table's layout for several hands.
#include "game/tablescreen/ExtraHands.h"

#include <string>

#include "engine/Log.h"
#include "game/coach/TableCoach.h"
#include "game/tablescreen/gameScene.h"

namespace {

// The card pictures are 130 x 190; the dealt hand's slots stay 140 apart, over the hold buttons.
constexpr float kCardWidth = 130, kCardHeight = 190;
constexpr float kDealtFirstCentreX = 120, kDealtGap = 140;
// A held card rises 50 units at full size, in proportion while the hand is shrunk.
constexpr float kLiftOfHeight = 50.0f / kCardHeight;
// The rows' faces: the card's own picture name under this folder of the pack.
constexpr const char* kSmallFaces = "small/";

// The rows' block is centred across the screen picture's inside.
constexpr float kScreenCentreX = 400;
constexpr float kColumnGap = 24;
constexpr float kRowCardGapOfHeight = 0.03f;
// A row's name and pay stand just under its cards.
constexpr float kNameBelow = 2, kNameHeight = 28;

// After the hand, in the hold buttons' row (hidden then): the status at the left, the dealt
// hand's name in the middle, the side game's win at the right; each narrowed to its slot.
struct TextSlot {
    float centreX, width;
};
constexpr TextSlot kStatusSlot{110, 170}, kHandNameSlot{335, 270}, kSideGameSlot{630, 300};
constexpr float kHoldHeight = 58;
constexpr eng::Color4B kTextsBacking{0, 0, 0, 200};

constexpr eng::Color3B kNameColour{255, 170, 0};

// Three hands: the two rows side by side and the dealt hand large under them; five: two rows
// of two; ten: three rows of three, the dealt hand below the screen picture with its hold
// buttons, the band in the room left under them. Every one clears the screen's frame and
// leaves the dealt hand its lift.
constexpr ExtraHands::Layout kLayouts[] = {
    {3, 2, 100, 136, 136, 318, 525, 588},
    {5, 2, 75, 105, 74, 398, 525, 588},
    {10, 3, 64, 98, 92, 508, 626, 688},
};
// Clear of the screen picture's dark inner edge.
constexpr float kRowsTop = 184;
constexpr float kBandLeft = 16, kBandWidth = 768, kBandBottom = 828;

// The coach's marks over the shrunk dealt cards: on the card's middle, on a dark backing,
// as high as the rows' names.
constexpr float kMarkSize = ExtraHands::kNameSize;
constexpr float kFontSize = 35;
constexpr float kMarkPad = 4;

// Narrows a label to at most width, keeping its height.
void fitWidth(eng::BMFontLabel& label, float width) {
    const float scale = label.getScaleY();
    label.setScaleX(scale);
    const float w = label.getContentSize().width * scale;
    if (w > width && w > 0) label.setScaleX(scale * width / w);
}

}  // namespace

const ExtraHands::Layout* ExtraHands::layoutOf(int hands) {
    for (const Layout& l : kLayouts)
        if (l.hands == hands) return &l;
    return nullptr;
}

ExtraHands::ExtraHands(gameScene& table, int hands) : table_(table), layout_(*layoutOf(hands)) {
    const Layout& l = layout_;
    const float dealtScale = l.dealtHeight / kCardHeight;
    for (int slot = 0; slot < kHandSize; ++slot)
        table.placeCard(slot, kDealtFirstCentreX + kDealtGap * slot, l.dealtTop + l.dealtHeight / 2,
                        dealtScale, l.dealtHeight * kLiftOfHeight);
    const float textsY = l.holdTop + kHoldHeight / 2;
    for (auto& hold : table.holdButtons)
        hold->setPosition(hold->getPositionX(), table.pointToEngine(0, textsY).y);
    table.statusLabel->setPosition(table.pointToEngine(kStatusSlot.centreX, textsY));
    table.handNameLabel->setPosition(table.pointToEngine(kHandNameSlot.centreX, textsY));
    table.sideGameLabel->setPosition(table.pointToEngine(kSideGameSlot.centreX, textsY));
    table.bandArea = eng::Rect(kBandLeft, l.bandTop, kBandWidth, kBandBottom - l.bandTop);
    // Under the row's texts, which stand on the table's felt: the hand name's orange reads on
    // dark, not on green.
    textsBacking = eng::LayerColor::create(kTextsBacking);
    textsBacking->setName("handTextsBacking");
    textsBacking->setContentSize({table.areaWidthExact, kHoldHeight});
    textsBacking->setPosition(table.pointToEngine(0, l.holdTop + kHoldHeight));
    textsBacking->setVisible(false);
    table.addChild(textsBacking, table.statusLabel->getLocalZOrder() - 1);

    const float scale = l.cardHeight / kCardHeight;
    const float width = kCardWidth * scale;
    const float gap = l.cardHeight * kRowCardGapOfHeight;
    rowWidth_ = width * kHandSize + gap * (kHandSize - 1);
    const float block =
        rowWidth_ * static_cast<float>(l.columns) + kColumnGap * static_cast<float>(l.columns - 1);
    const float blockLeft = kScreenCentreX - block / 2;
    const int others = hands - 1;
    cards.resize(static_cast<std::size_t>(others));
    for (int h = 0; h < others; ++h) {
        const int row = h / l.columns, column = h % l.columns;
        const float left = blockLeft + (rowWidth_ + kColumnGap) * static_cast<float>(column);
        const float top = kRowsTop + l.rowPitch * static_cast<float>(row);
        for (int slot = 0; slot < kHandSize; ++slot) {
            auto sprite = table.addGraphics(0, 0, table.play.cardBackImage);
            sprite->setScale(scale);
            sprite->setPosition(
                table.pointToEngine(left + (width + gap) * static_cast<float>(slot) + width / 2,
                                    top + l.cardHeight / 2));
            cards[static_cast<std::size_t>(h)][slot] = sprite;
        }
        auto name = table.addBMLabel(
            left + rowWidth_ / 2, top + l.cardHeight + kNameBelow + kNameHeight / 2, "", kNameSize);
        name->setColor(kNameColour);
        name->setVisible(false);
        names.push_back(name);
    }
}

void ExtraHands::fitCoachMarks(coach::TableCoach& coach) {
    const float scale = layout_.dealtHeight / kCardHeight;
    auto fit = [scale](eng::BMFontLabel* mark) {
        if (!mark) return;
        mark->setScale(kMarkSize / kFontSize / scale);
        mark->setPosition(kCardWidth / 2, kCardHeight / 2);
        const eng::Size text = mark->getContentSize();
        auto backing = eng::LayerColor::create({0, 0, 0, 220});
        backing->setContentSize({text.width + 2 * kMarkPad, text.height + 2 * kMarkPad});
        backing->setPosition(-kMarkPad, -kMarkPad);
        mark->addChild(backing, -1);
    };
    for (auto& mark : coach.marks) fit(mark.get());
    fit(coach.drawFiveMark.get());
}

void ExtraHands::showCard(int row, int slot, int deckIndex) {
    const HandPlay& play = table_.play;
    const bool face = deckIndex >= 0 && deckIndex < static_cast<int>(play.deck.size());
    // A face shows its small picture, drawn for the rows' size; the back stays the full one.
    // Either is scaled to the row's height.
    auto& sprite = cards[static_cast<std::size_t>(row)][slot];
    sprite->setTexture(face ? kSmallFaces + play.deck[deckIndex]->image->str()
                            : play.cardBackImage);
    const float height = sprite->getContentSize().height;
    if (height > 0) sprite->setScale(layout_.cardHeight / height);
}

void ExtraHands::dealt() {
    textsBacking->setVisible(false);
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
    // The side game's win of every hand together; the texts of the row narrowed to their slots.
    if (result.sideGameWin > 0) {
        table_.sideGameLabel->setString(result.sideGameText);
        table_.sideGameLabel->setVisible(true);
    }
    textsBacking->setVisible(true);
    fitWidth(*table_.statusLabel, kStatusSlot.width);
    fitWidth(*table_.handNameLabel, kHandNameSlot.width);
    fitWidth(*table_.sideGameLabel, kSideGameSlot.width);
    for (int row = 0; row < rows() && row < static_cast<int>(result.others.size()); ++row) {
        const OtherHand& other = result.others[static_cast<std::size_t>(row)];
        for (int slot = 0; slot < kHandSize; ++slot) showCard(row, slot, other.cards[slot]);
        auto& name = names[static_cast<std::size_t>(row)];
        const std::string read = coach::readingName(table_.play.gameType(), other.handName);
        name->setString(other.win > 0 ? eng::format("%s  %d", read.c_str(), other.win) : read);
        fitWidth(*name, rowWidth_);
        name->setVisible(true);
    }
}
