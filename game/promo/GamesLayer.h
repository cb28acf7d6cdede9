// The more-games list: the maker's games in a scrolling table view, shuffled at every
// opening; tapping an icon opens the game's store page through the host. Opened from the
// menu's back key it is the exit screen, whose exit button ends the program. The screen is
// the data source and delegate of its table view and holds `games`; the scene graph owns the
// widgets. Main thread only.
#pragma once

#include <cstddef>

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Widgets.h"
#include "game/promo/gameItem.h"
#include "game/ui/GraphicsBase.h"

class GamesLayer : public GraphicsBase,
                   public eng::TableViewDataSource,
                   public eng::TableViewDelegate {
  public:
    // A new scene holding a new list (empty when the list cannot be built).
    static eng::RefPtr<eng::Scene> scene();
    static eng::RefPtr<GamesLayer> create();
    const char* typeName() const override { return "GamesLayer"; }

    // True when the list is opened as the exit screen.
    static inline bool bExitAd = false;

    // Puts the class-wide values above back at what a new process starts with (for tests).
    static void resetClassValues() { bExitAd = false; }

    // The built-in list, in its fixed order.
    static eng::RefPtr<eng::Array> builtInGames();

    // Builds the list screen (called once by initialisation).
    bool getPopupLayer();

    std::size_t numberOfCellsInTableView(eng::TableView* table) override;
    eng::Size tableCellSizeForIndex(eng::TableView* table, std::size_t idx) override;
    eng::RefPtr<eng::TableViewCell> tableCellAtIndex(eng::TableView* table,
                                                     std::size_t idx) override;
    // Only marks that a touch happened; the icon button does the work.
    void tableCellTouched(eng::TableView* table, eng::TableViewCell* cell) override;

    // An icon (tag = the game's index in `games`): the host opens its store page.
    void gameClicked(eng::Ref* sender);
    // Exit mode: ends the program; list mode: back to the menu.
    void menuCloseCallback(eng::Ref* sender);
    // Exit mode only: back to the menu.
    void menuCancelCallback(eng::Ref* sender);
    // Back to the menu, as Cancel on the exit screen and Close on the list: never the exit.
    void onKeyBackClicked() override;

    eng::RefPtr<eng::Array> games;  // of gameItem
    int rowsPerCell = 1;
    int columnsPerCell = 3;
    int cellWidth = 800, cellHeight = 250;
    int columnWidth = 0, rowHeight = 0;
    bool exitMode = false;  // bExitAd when this list was built
    bool cellTouched = false;
    eng::RefPtr<eng::TableView> tableView;
    eng::RefPtr<eng::MenuItemImage> closeButton, cancelButton;
    eng::RefPtr<eng::Label> titleLabel, subtitleLabel;

  protected:
    bool init() override;

  private:
    void shuffleGames();
    void addTableView();
    eng::RefPtr<eng::MenuItemImage> addCornerButton(const char* picture, float scale, bool right,
                                                    ButtonCallback callback);
};
