// The help dialog's STRATEGY page: the chart of the machine's paytable as a list that scrolls,
// each rule numbered and broken into lines that fit, and under it the chart's return beside
// perfect play's. The chart is made in the background (analysis::chartOf); until it is there
// the page says so, and refresh() fills it in once it is. The dialog's scene graph owns the
// page; the page is its list's data source. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/Label.h"
#include "engine/Widgets.h"
#include "game/table/machines.h"
#include "game/ui/GraphicsBase.h"

namespace coach {

class StrategyPage : public eng::Node, public eng::TableViewDataSource {
  public:
    // area: the page's box from the dialog's top left.
    StrategyPage(GraphicsBase& dialog, eng::Rect area, const machines::Machine& m);
    const char* typeName() const override { return "StrategyPage"; }

    // Shows the chart once it is made; true when it shows.
    bool refresh();
    bool shown() const { return !rows_.empty(); }

    eng::Size tableCellSizeForIndex(eng::TableView* table, std::size_t idx) override;
    eng::RefPtr<eng::TableViewCell> tableCellAtIndex(eng::TableView* table,
                                                     std::size_t idx) override;
    std::size_t numberOfCellsInTableView(eng::TableView* table) override;

    static constexpr const char* kWaitText = "Working out the chart...";
    // The list's node name; it shows once the chart is there.
    static constexpr const char* kListName = "strategyChart";
    static constexpr float kTextSize = 24;  // 27 units high

    eng::RefPtr<eng::TableView> list;
    eng::RefPtr<eng::BMFontLabel> waitLabel, returnLabel;

  private:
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
