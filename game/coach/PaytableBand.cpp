// The paytable band's layout and its lit row.
#include "game/coach/PaytableBand.h"

#include "engine/Input.h"
#include "engine/Log.h"
#include "game/analysis/machineReturn.h"

namespace coach {

namespace {
constexpr int kColumns = 3;
constexpr float kInset = 12;

// The paytable row of a status on the game type; nullptr for one that never pays there.
const PayRow* rowOf(Status status, int gameType) {
    for (const PayRow& row : kPaytable)
        if (row.status == status && (row.gameType == 0 || row.gameType == gameType)) return &row;
    return nullptr;
}
// The band's area, claiming the touches that begin inside it.
class BandArea : public eng::Node {
  public:
    const char* typeName() const override { return "PaytableBand"; }
    eng::Rect area;  // in the layer's engine units
    std::function<void()> tap;
    bool onTouchBegan(const eng::Touch& t) override {
        return tap && isVisible() && area.contains(convertToNodeSpace(t.location));
    }
    void onTouchEnded(const eng::Touch& t) override {
        if (area.contains(convertToNodeSpace(t.location)) && tap) tap();
    }
};

}  // namespace

std::string returnText(int gameType) {
    return eng::format("Return with perfect play %.2f%%", analysis::ownReturn(gameType) * 100);
}

PaytableBand::PaytableBand(GraphicsBase& layer, float x, float y, float width, int gameType,
                           int bet, int z, eng::Node* parent)
    : node(eng::make<BandArea>()), gameType_(gameType) {
    node->setName("coachPaytable");
    (parent ? parent : &layer)->addChild(node, z);
    const float column = width / kColumns;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const Status status = handStatus::RoyalFlush - static_cast<Status>(i);
        const PayRow* row = rowOf(status, gameType);
        const float left = x + column * static_cast<float>(i % kColumns);
        const float rowY = y + kRowHeight * static_cast<float>(i / kColumns) + kRowHeight / 2;
        names[i] =
            layer.addBMLabel(left + kInset, rowY, row ? row->name : "", kTextSize, node.get());
        names[i]->setAnchorPoint({0, 0.5f});
        pays[i] = layer.addBMDigitLabel(left + column - kInset, rowY, "", kTextSize, node.get());
        pays[i]->setAnchorPoint({1, 0.5f});
    }
    litBar = eng::LayerColor::create({200, 30, 30, 230});
    litBar->setContentSize({column - 4, kRowHeight - 2});
    litBar->setVisible(false);
    node->addChild(litBar, -1);
    x_ = x;
    width_ = width;
    const float returnY = y + kRowHeight * (names.size() / kColumns) + kRowHeight / 2;
    returnLabel =
        layer.addBMLabel(x + width / 2, returnY, returnText(gameType), kTextSize, node.get());
    returnLabel->setColor(kLit);
    returnScale_ = returnLabel->getScale();
    const float bottom = returnY + kRowHeight / 2;
    const eng::Vec2 corner = layer.pointToEngine(x, bottom);
    static_cast<BandArea&>(*node).area = {corner.x, corner.y, width, bottom - y};
    setBet(bet);
    light(0);
}

void PaytableBand::onTap(std::function<void()> tap) {
    auto& area = static_cast<BandArea&>(*node);
    area.tap = std::move(tap);
    area.setTouchEnabled(static_cast<bool>(area.tap));
}

void PaytableBand::setBet(int bet) {
    for (std::size_t i = 0; i < pays.size(); ++i) {
        const PayRow* row = rowOf(handStatus::RoyalFlush - static_cast<Status>(i), gameType_);
        pays[i]->setString(eng::format("%d", row ? row->multiplier * bet : 0));
    }
}

void PaytableBand::light(Status status) {
    litBar->setVisible(false);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const bool lit = handStatus::RoyalFlush - static_cast<Status>(i) == status;
        names[i]->setColor(lit ? kLit : kPlain);
        pays[i]->setColor(lit ? kLit : kPlain);
        if (!lit) continue;
        // From the name's left inset to the pay's right edge, one row high.
        const float left = names[i]->getPositionX() - kInset + 2;
        litBar->setPosition(left, names[i]->getPositionY() - (kRowHeight - 2) / 2);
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
    returnLabel->setScale(returnScale_);
}

}  // namespace coach
