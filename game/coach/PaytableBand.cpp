// The paytable band's layout and its lit row.
#include "game/coach/PaytableBand.h"

#include <algorithm>

#include "engine/Input.h"
#include "engine/Log.h"
#include "game/analysis/machineReturn.h"

namespace coach {

namespace {
// Lays out a machine's paying hands as name and pay pairs in three columns, with one line below
// that shows either the return or a word of advice. The constructor builds the labels once under a
// single node and records their starting scales; later calls only change text, colour, scale and
// visibility. A new bet rewrites the pays and refits each name beside its pay. A touch area over
// the same rectangle passes taps to a callback once one is set.
constexpr int kColumns = 3;
constexpr float kInset = 12;
// Room between a hand's name and its pay.
constexpr float kNameGap = 8;

// Game types count from 1 and machines from 0, hence the - 1. A type without a machine yields 0,
// shown as 0.00%.
double returnOf(int gameType) {
    const machines::Machine* m = machines::machineOf(gameType - 1);
    return m ? analysis::ownReturn(*m) : 0.0;
}

// The band's area, claiming the touches that begin inside it.
class BandArea : public eng::Node {
  public:
    const char* typeName() const override { return "PaytableBand"; }
    eng::Rect area;  // in the layer's engine units
    std::function<void()> tap;
    // Without a callback, or while hidden, the band does not claim the touch.
    bool onTouchBegan(const eng::Touch& t) override {
        return tap && isVisible() && area.contains(convertToNodeSpace(t.location));
    }
    void onTouchEnded(const eng::Touch& t) override {
        if (area.contains(convertToNodeSpace(t.location)) && tap) tap();
    }
};

}  // namespace

std::string returnText(int gameType) {
    return eng::format("Return with perfect play %.2f%%", returnOf(gameType) * 100);
}

PaytableBand::PaytableBand(GraphicsBase& layer, float x, float y, float width, int gameType,
                           int bet, int z, eng::Node* parent)
    : node(eng::make<BandArea>()), gameType_(gameType), lines_(paytableLines(gameType)) {
    node->setName("coachPaytable");
    (parent ? parent : &layer)->addChild(node, z);
    const float column = width / kColumns;
    // Rounds up to whole rows, with one more row reserved for the return line. Nine hands give 3
    // rows and 104 / 4 = 26 each; twelve give 4 rows and 104 / 5 = 20.8, so the text shrinks from
    // 20 to 16.
    const std::size_t rows = (lines_.size() + kColumns - 1) / kColumns;
    rowHeight_ = std::min(kRowHeight, kBandHeight / static_cast<float>(rows + 1));
    const float textSize = kTextSize * rowHeight_ / kRowHeight;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const float left = x + column * static_cast<float>(i % kColumns);
        const float rowY = y + rowHeight_ * static_cast<float>(i / kColumns) + rowHeight_ / 2;
        names.push_back(
            layer.addBMLabel(left + kInset, rowY, lines_[i].name, textSize, node.get()));
        names[i]->setAnchorPoint({0, 0.5f});
        pays.push_back(
            layer.addBMDigitLabel(left + column - kInset, rowY, "", textSize, node.get()));
        pays[i]->setAnchorPoint({1, 0.5f});
    }
    // Taken before any name is narrowed, as fitName measures every name from this scale.
    if (!names.empty()) nameScale_ = names[0]->getScale();
    litBar = eng::LayerColor::create({200, 30, 30, 230});
    litBar->setContentSize({column - 4, rowHeight_ - 2});
    litBar->setVisible(false);
    node->addChild(litBar, -1);
    x_ = x;
    width_ = width;
    const float returnY = y + rowHeight_ * static_cast<float>(rows) + rowHeight_ / 2;
    returnLabel =
        layer.addBMLabel(x + width / 2, returnY, returnText(gameType), textSize, node.get());
    returnLabel->setColor(kLit);
    returnScale_ = returnLabel->getScale();
    const float bottom = returnY + rowHeight_ / 2;
    // Layer coordinates run down from the top while the engine's run up, so the rectangle starts
    // at the band's bottom left corner.
    const eng::Vec2 corner = layer.pointToEngine(x, bottom);
    static_cast<BandArea&>(*node).area = {corner.x, corner.y, width, bottom - y};
    // Comes last because fitting the names needs the labels, nameScale_ and width_ set above.
    setBet(bet);
    lightLine(-1);
}

void PaytableBand::onTap(std::function<void()> tap) {
    auto& area = static_cast<BandArea&>(*node);
    area.tap = std::move(tap);
    // Tests the stored callback, since the parameter has been moved from. An empty callback turns
    // touches off again.
    area.setTouchEnabled(static_cast<bool>(area.tap));
}

// A long name is narrowed to leave its pay clear, rather than run into it.
void PaytableBand::fitName(std::size_t line) {
    eng::BMFontLabel& name = *names[line];
    // Starts from full scale so that a name narrowed for a long pay widens again when the pay gets
    // shorter. In a 720 wide band a column is 240; a pay 48 wide leaves 240 - 24 - 8 - 48 = 160,
    // so a name 200 wide is scaled by 0.8.
    name.setScale(nameScale_);
    const float room = width_ / kColumns - 2 * kInset - kNameGap -
                       pays[line]->getContentSize().width * pays[line]->getScale();
    const float w = name.getContentSize().width * nameScale_;
    if (w > room && room > 0) name.setScale(nameScale_ * room / w);
}

void PaytableBand::setBet(int bet) {
    for (std::size_t i = 0; i < pays.size(); ++i) {
        pays[i]->setString(eng::format("%d", lines_[i].multiplier * bet));
        fitName(i);
    }
}

void PaytableBand::light(Status status) {
    lightLine(status >= handStatus::Pair && status <= handStatus::RoyalFlush
                  ? handStatus::RoyalFlush - status
                  : -1);
}

void PaytableBand::lightLine(int line) {
    litBar->setVisible(false);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const bool lit = static_cast<int>(i) == line;
        names[i]->setColor(lit ? kLit : kPlain);
        pays[i]->setColor(lit ? kLit : kPlain);
        if (!lit) continue;
        // From the name's left inset to the pay's right edge, one row high.
        const float left = names[i]->getPositionX() - kInset + 2;
        // Names are anchored at mid-height, so half the bar's height is taken off to centre the
        // bar on the row.
        litBar->setPosition(left, names[i]->getPositionY() - (rowHeight_ - 2) / 2);
        litBar->setVisible(true);
    }
}

void PaytableBand::showAdvice(const std::string& text) {
    returnLabel->setString(text);
    returnLabel->setColor(kAdvice);
    returnLabel->setScale(returnScale_);
    // A long hold is shrunk to the band's width rather than run past it.
    const float w = returnLabel->getContentSize().width * returnScale_;
    if (w > width_ - 2 * kInset) returnLabel->setScale(returnScale_ * (width_ - 2 * kInset) / w);
}

void PaytableBand::showReturn() {
    returnLabel->setString(returnText(gameType_));
    returnLabel->setColor(kLit);
    // Advice may have shrunk this label, so its scale is restored along with the text.
    returnLabel->setScale(returnScale_);
}

}  // namespace coach
