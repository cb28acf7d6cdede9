// The paytable band's layout and its lit row.
#include "game/coach/PaytableBand.h"

#include <algorithm>

#include "engine/Input.h"
#include "engine/Log.h"
#include "game/analysis/machineReturn.h"

namespace coach {

namespace {
constexpr float kInset = 10;
// Room between a hand's name and its pay.
constexpr float kNameGap = 10;
constexpr float kFrameWidth = 3;
// Dark enough behind the rows that white and yellow read over the table's picture.
constexpr eng::Color4B kBacking{0, 0, 0, 215};
constexpr eng::Color4B kBar{255, 220, 0, 255};
constexpr eng::Color4B kFrame{255, 255, 255, 255};

// The two first machines name their hands in the table's own words; the band reads them out.
struct Reading {
    const char* own;
    const char* read;
};
constexpr Reading kReadings[] = {
    {"4 of A Kind", "Four of a Kind"},
    {"3 of A Kind", "Three of a Kind"},
    {"Two PAIR", "Two Pair"},
};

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
    std::function<void()> tap;
    bool inside(const eng::Touch& t) const {
        const eng::Vec2 p = convertToNodeSpace(t.location);
        const eng::Size s = getContentSize();
        return p.x >= 0 && p.y >= 0 && p.x < s.width && p.y < s.height;
    }
    bool onTouchBegan(const eng::Touch& t) override { return tap && isVisible() && inside(t); }
    void onTouchEnded(const eng::Touch& t) override {
        if (inside(t) && tap) tap();
    }
};

}  // namespace

std::string returnText(int gameType) {
    return eng::format("Return with perfect play %.2f%%", returnOf(gameType) * 100);
}

std::string readingName(int gameType, const std::string& name) {
    if (name == "PAIR") return gameType == kJacksOrBetterGame ? "Jacks or Better" : "Any Pair";
    for (const Reading& r : kReadings)
        if (name == r.own) return r.read;
    return name;
}

PaytableBand::PaytableBand(GraphicsBase& layer, const eng::Rect& area, int gameType, int bet, int z,
                           eng::Node* parent)
    : node(eng::make<BandArea>()), gameType_(gameType), lines_(paytableLines(gameType)) {
    node->setName("coachPaytable");
    if (parent) {
        parent->addChild(node, z);
    } else {
        layer.place(node, nullptr);  // over what the layer holds so far
    }
    const float x = area.origin.x, y = area.origin.y;
    width_ = area.size.width;
    // Two columns, or three where two would lower the rows; the return line only where the
    // rows keep their height with it.
    const std::size_t n = lines_.size();
    columns_ = area.size.height / static_cast<float>((n + 1) / 2) >= kMinPitch ? 2 : 3;
    rowsPerColumn_ = (n + columns_ - 1) / columns_;
    const float rows = static_cast<float>(rowsPerColumn_);
    const bool lastLine = area.size.height / (rows + 1) >= kMinPitch;
    pitch_ = std::min(kMaxPitch, area.size.height / (lastLine ? rows + 1 : rows));
    const float used = pitch_ * (lastLine ? rows + 1 : rows);

    auto backing = eng::LayerColor::create(kBacking);
    backing->setName("coachPaytableBacking");
    backing->setContentSize({width_, used});
    backing->setPosition(layer.pointToEngine(x, y + used));
    node->addChild(backing, -3);
    litBar = eng::LayerColor::create(kBar);
    litBar->setContentSize({columnWidth() - 2 * kFrameWidth, pitch_ - 2 * kFrameWidth});
    litBar->setVisible(false);
    node->addChild(litBar, -2);
    for (auto& edge : litFrame) {
        edge = eng::LayerColor::create(kFrame);
        edge->setVisible(false);
        node->addChild(edge, -1);
    }

    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const float left = x + columnLeft(i);
        const float rowY = y + pitch_ * static_cast<float>(i % rowsPerColumn_) + pitch_ / 2;
        names.push_back(layer.addBMLabel(left + kInset + 14, rowY,
                                         readingName(gameType, lines_[i].name), kTextSize,
                                         node.get()));
        names[i]->setAnchorPoint({0, 0.5f});
        pays.push_back(
            layer.addBMLabel(left + columnWidth() - kInset, rowY, "", kTextSize, node.get()));
        pays[i]->setAnchorPoint({1, 0.5f});
    }
    if (!names.empty()) textScale_ = names[0]->getScale();
    litMarker = layer.addBMLabel(0, 0, ">", kTextSize, node.get());
    litMarker->setColor(kLit);
    litMarker->setAnchorPoint({0, 0.5f});
    litMarker->setVisible(false);

    returnLabel = layer.addBMLabel(x + width_ / 2, y + pitch_ * rows + pitch_ / 2,
                                   returnText(gameType), kTextSize, node.get());
    returnLabel->setColor(kReturn);
    returnLabel->setVisible(lastLine);

    // The node stands at the area's bottom left, its box the area: the children keep where
    // they were placed on the layer.
    const eng::Vec2 corner = layer.pointToEngine(x, y + used);
    for (const auto& child : node->getChildren())
        child->setPosition(child->getPositionX() - corner.x, child->getPositionY() - corner.y);
    node->setPosition(corner.x, corner.y);
    node->setContentSize({width_, used});
    setBet(bet);
    lightLine(-1);
}

float PaytableBand::columnLeft(std::size_t line) const {
    return columnWidth() * static_cast<float>(line / rowsPerColumn_);
}

void PaytableBand::onTap(std::function<void()> tap) {
    auto& area = static_cast<BandArea&>(*node);
    area.tap = std::move(tap);
    // Tests the stored callback, since the parameter has been moved from. An empty callback turns
    // touches off again.
    area.setTouchEnabled(static_cast<bool>(area.tap));
}

// A long name is narrowed, never lowered, to leave its pay clear rather than run into it.
void PaytableBand::fitName(std::size_t line) {
    eng::BMFontLabel& name = *names[line];
    name.setScale(textScale_);
    const float room = columnWidth() - 2 * kInset - 14 - kNameGap -
                       pays[line]->getContentSize().width * pays[line]->getScale();
    const float w = name.getContentSize().width * textScale_;
    if (w > room && room > 0) name.setScaleX(textScale_ * room / w);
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
    litLine_ = line >= 0 && line < static_cast<int>(names.size()) ? line : -1;
    litBar->setVisible(litLine_ >= 0);
    litMarker->setVisible(litLine_ >= 0);
    for (auto& edge : litFrame) edge->setVisible(litLine_ >= 0);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const bool lit = static_cast<int>(i) == litLine_;
        names[i]->setColor(lit ? kLit : kPlain);
        pays[i]->setColor(lit ? kLit : kPlain);
    }
    if (litLine_ < 0) return;
    // The row's cell, in the node's space: the frame on its edge, the bar inside it.
    const auto i = static_cast<std::size_t>(litLine_);
    const float w = columnWidth(), h = pitch_;
    const float left = columnLeft(i);
    const float bottom = names[i]->getPositionY() - h / 2;
    litBar->setPosition(left + kFrameWidth, bottom + kFrameWidth);
    litFrame[0]->setContentSize({w, kFrameWidth});
    litFrame[0]->setPosition(left, bottom);
    litFrame[1]->setContentSize({w, kFrameWidth});
    litFrame[1]->setPosition(left, bottom + h - kFrameWidth);
    litFrame[2]->setContentSize({kFrameWidth, h});
    litFrame[2]->setPosition(left, bottom);
    litFrame[3]->setContentSize({kFrameWidth, h});
    litFrame[3]->setPosition(left + w - kFrameWidth, bottom);
    litMarker->setPosition(left + kFrameWidth + 2, names[i]->getPositionY());
}

void PaytableBand::showAdvice(const std::string& text) {
    returnLabel->setString(text);
    returnLabel->setColor(kAdvice);
    returnLabel->setScale(textScale_);
    // A long hold is narrowed to the band's width rather than run past it.
    const float w = returnLabel->getContentSize().width * textScale_;
    if (w > width_ - 2 * kInset) returnLabel->setScaleX(textScale_ * (width_ - 2 * kInset) / w);
}

void PaytableBand::showReturn() {
    returnLabel->setString(returnText(gameType_));
    returnLabel->setColor(kReturn);
    returnLabel->setScale(textScale_);
}

}  // namespace coach
