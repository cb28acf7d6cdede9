// The chart as the player reads it at the table.
#include "game/coach/StrategyPage.h"

#include <algorithm>

#include "engine/Log.h"
#include "game/analysis/strategyCache.h"
#include "game/coach/wrapText.h"

namespace coach {

namespace {
constexpr eng::Color4B kBackdrop{18, 28, 72, 255};
constexpr eng::Color3B kHeading{255, 220, 0};
constexpr float kTitleY = 42, kListTop = 78, kFooter = 46, kPadX = 20;
constexpr float kLinePitch = 30, kRowGap = 8;
}  // namespace

StrategyPage::StrategyPage(GraphicsBase& dialog, eng::Rect area, const machines::Machine& m)
    : machine_(m), width_(area.size.width - 2 * kPadX) {
    auto backdrop = eng::LayerColor::create(kBackdrop);
    backdrop->setContentSize(area.size);
    // A layer sits by its bottom-left corner.
    backdrop->setPosition(dialog.pointToEngine(area.origin.x, area.origin.y + area.size.height));
    addChild(backdrop);
    const float centreX = area.origin.x + area.size.width / 2;
    dialog.addBMLabel(centreX, area.origin.y + kTitleY, "STRATEGY", 30, this);
    absentLabel = dialog.addBMLabel(centreX, area.origin.y + area.size.height / 2, kAbsentText,
                                    kTextSize, this);
    returnLabel = dialog.addBMLabel(centreX, area.origin.y + area.size.height - kFooter / 2, "",
                                    kTextSize, this);
    returnLabel->setColor(kHeading);
    returnLabel->setVisible(false);

    const eng::Size listSize{area.size.width - kPadX, area.size.height - kListTop - kFooter};
    list = eng::TableView::create(this, listSize);
    list->setDirection(eng::ScrollDirection::Vertical);
    list->setVerticalFillOrder(eng::VerticalFillOrder::TopDown);
    list->setPosition(
        dialog.pointToEngine(area.origin.x + kPadX, area.origin.y + kListTop + listSize.height));
    list->setVisible(false);
    list->setName(kListName);
    addChild(list);
    if (const analysis::StrategyChart* chart = analysis::chartOf(m)) fill(*chart);
}

void StrategyPage::fill(const analysis::StrategyChart& chart) {
    auto add = [&](const std::string& text, bool heading) {
        const std::string lines = wrapText(text, kTextSize, width_ - kPadX);
        rows_.push_back(
            {lines, static_cast<int>(std::count(lines.begin(), lines.end(), '\n')) + 1, heading});
    };
    add(std::string(machine_.title) +
            ": hold the first of these the dealt hand has. No rule: draw five.",
        true);
    for (std::size_t i = 0; i < chart.rules.size(); ++i)
        add(eng::format("%d. %s", static_cast<int>(i) + 1, chart.rules[i].words.c_str()), false);
    absentLabel->setVisible(false);
    returnLabel->setString(eng::format("Chart %.2f%%, perfect play %.2f%%", chart.chartReturn * 100,
                                       chart.perfectReturn * 100));
    returnLabel->setVisible(true);
    list->setVisible(true);
    list->reloadData();
}

eng::Size StrategyPage::tableCellSizeForIndex(eng::TableView*, std::size_t idx) {
    const int lines = idx < rows_.size() ? rows_[idx].lines : 1;
    return {width_, static_cast<float>(lines) * kLinePitch + kRowGap};
}

std::size_t StrategyPage::numberOfCellsInTableView(eng::TableView*) {
    return rows_.size();
}

eng::RefPtr<eng::TableViewCell> StrategyPage::tableCellAtIndex(eng::TableView* table,
                                                               std::size_t idx) {
    auto cell = eng::TableViewCell::create();
    if (idx >= rows_.size()) return cell;
    const Row& row = rows_[idx];
    const eng::Size size = tableCellSizeForIndex(table, idx);
    auto label = eng::BMFontLabel::create(row.text, GraphicsBase::fontName);
    label->setScale(kTextSize / 35);
    label->setAnchorPoint({0, 0.5f});
    label->setPosition(0, size.height / 2);
    if (row.heading) label->setColor(kHeading);
    cell->addChild(label);
    return cell;
}

}  // namespace coach
