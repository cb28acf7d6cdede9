// The help dialog's STRATEGY page: the chart of the machine's paytable as a list that scrolls,
// each rule numbered and broken into lines that fit, and under it the chart's return beside
// perfect play's. The chart comes from the content pack (analysis::chartOf); a pack without it
// leaves the page saying so. The dialog's scene graph owns the page; the page is its list's
// data source. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/Label.h"
#include "engine/Widgets.h"
#include "game/analysis/strategy.h"
#include "game/table/machines.h"
#include "game/ui/GraphicsBase.h"

namespace coach {

class StrategyPage : public eng::Node, public eng::TableViewDataSource {
  public:
    // area: the page's box from the dialog's top left.
    StrategyPage(GraphicsBase& dialog, eng::Rect area, const machines::Machine& m);
    const char* typeName() const override { return "StrategyPage"; }

    // Whether the chart shows (the pack has it).
    bool shown() const { return !rows_.empty(); }

    eng::Size tableCellSizeForIndex(eng::TableView* table, std::size_t idx) override;
    eng::RefPtr<eng::TableViewCell> tableCellAtIndex(eng::TableView* table,
                                                     std::size_t idx) override;
    std::size_t numberOfCellsInTableView(eng::TableView* table) override;

    // In place of the list when the content pack has no chart for the machine.
    static constexpr const char* kAbsentText = "No chart in this content pack";
    // The list's node name; it shows when the chart does.
    static constexpr const char* kListName = "strategyChart";
    static constexpr float kTextSize = 24;  // 27 units high

    eng::RefPtr<eng::TableView> list;
    eng::RefPtr<eng::BMFontLabel> absentLabel, returnLabel;

  private:
    void fill(const analysis::StrategyChart& chart);
    struct Row {
        std::string text;  // broken into lines
        int lines;
        bool heading;
    };
    const machines::Machine& machine_;
    float width_;
    std::vector<Row> rows_;
};

}  // namespace coach
