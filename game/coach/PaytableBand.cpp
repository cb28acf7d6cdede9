// The paytable band's layout and its lit row.
#include "game/coach/PaytableBand.h"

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
}  // namespace

std::string returnText(int gameType) {
    return eng::format("Return with perfect play %.2f%%", analysis::ownReturn(gameType) * 100);
}

PaytableBand::PaytableBand(GraphicsBase& layer, float x, float y, float width, int gameType,
                           int bet, int z)
    : node(eng::Node::create()), gameType_(gameType) {
    node->setName("coachPaytable");
    layer.addChild(node, z);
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
    const float returnY = y + kRowHeight * (names.size() / kColumns) + kRowHeight / 2;
    returnLabel =
        layer.addBMLabel(x + width / 2, returnY, returnText(gameType), kTextSize, node.get());
    returnLabel->setColor(kLit);
    setBet(bet);
    light(0);
}

void PaytableBand::setBet(int bet) {
    for (std::size_t i = 0; i < pays.size(); ++i) {
        const PayRow* row = rowOf(handStatus::RoyalFlush - static_cast<Status>(i), gameType_);
        pays[i]->setString(eng::format("%d", row ? row->multiplier * bet : 0));
    }
}

void PaytableBand::light(Status status) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        const bool lit = handStatus::RoyalFlush - static_cast<Status>(i) == status;
        names[i]->setColor(lit ? kLit : kPlain);
        pays[i]->setColor(lit ? kLit : kPlain);
    }
}

}  // namespace coach
