// The four choice lists of the options screen: game type, card back, theme and side game.
// Each is a horizontal strip of rows with a tick on the chosen one; touching a row writes its
// index into the game state. The list is the data source and delegate of its table view and
// holds `items`; the scene graph owns the widgets. Its parent screen (the options screen) owns
// the list. Main thread only.
#pragma once

#include <string>

#include "engine/Label.h"
#include "engine/Widgets.h"
#include "game/core/gameData.h"
#include "game/ui/GraphicsBase.h"

class ChoiceList : public GraphicsBase,
                   public eng::TableViewDataSource,
                   public eng::TableViewDelegate {
  public:
    // Builds the list (strip, rows, tick) and returns it for the screen to place.
    GraphicsBase* cardScreenLayer();
    // The screen whose dialog-open flag makes the list ignore touches; not owned.
    void setParentScreen(GraphicsBase* screen) { parent = screen; }
    // Closes the list when it is shown as a dialog.
    void closeScreenCallback(eng::Ref* sender);

    std::size_t numberOfCellsInTableView(eng::TableView* table) override;
    eng::Size tableCellSizeForIndex(eng::TableView* table, std::size_t idx) override;
    eng::RefPtr<eng::TableViewCell> tableCellAtIndex(eng::TableView* table,
                                                     std::size_t idx) override;
    void tableCellTouched(eng::TableView* table, eng::TableViewCell* cell) override;
    void tableScrolled(eng::TableView* table) override;

    eng::RefPtr<eng::Array> items;  // of String: picture names or display texts
    int selectedIndex = 0;
    eng::RefPtr<eng::TableView> tableView;
    // Beside a list with rows out of sight: "<" and ">", each shown while rows lie that way; a
    // tap scrolls one row. Null when every row fits.
    eng::RefPtr<eng::BMFontLabel> scrollBack, scrollOn;

  protected:
    // What each list is: its rows, sizes, content and the game-state field it writes.
    struct Shape {
        float stripWidth;
        float rowWidth;
    };
    virtual Shape shape() const = 0;
    virtual void addRows(eng::Array& rows) const = 0;
    virtual int& chosen(gameData& data) const = 0;
    // Puts row i's content into its cell (the tick is added by the base).
    virtual void fillRow(eng::Node& cell, const std::string& content) const = 0;
    // After the index is written.
    virtual void afterTouch(int /*index*/) {}

    // Scrolls by `rows` rows, within the list's ends.
    void scrollRows(int rows);

    // Rebuilds a row's content, with the tick when it is the chosen row.
    void rebuildRow(eng::TableViewCell* cell);
    // The row's background picture with a picture on it, or a black text, centred in the row.
    void itemBackground(eng::Node& cell) const;
    void itemPicture(eng::Node& cell, const std::string& picture, float scale) const;
    void itemText(eng::Node& cell, const std::string& text, float size, eng::Size box) const;
};

class gameTypeLayer : public ChoiceList {
  public:
    const char* typeName() const override { return "gameTypeLayer"; }

  protected:
    Shape shape() const override { return {500, 250}; }
    void addRows(eng::Array& rows) const override;
    int& chosen(gameData& data) const override { return data.gametype; }
    void fillRow(eng::Node& cell, const std::string& content) const override;
};

class CardSelectionLayer : public ChoiceList {
  public:
    const char* typeName() const override { return "CardSelectionLayer"; }

  protected:
    Shape shape() const override { return {600, 100}; }
    void addRows(eng::Array& rows) const override;
    int& chosen(gameData& data) const override { return data.card; }
    void fillRow(eng::Node& cell, const std::string& content) const override;
};

class themeLayer : public ChoiceList {
  public:
    const char* typeName() const override { return "themeLayer"; }
    // Whether the list offers the theme; one it does not is played, and shown, as theme 0.
    static bool offers(int theme);

  protected:
    Shape shape() const override { return {500, 250}; }
    void addRows(eng::Array& rows) const override;
    int& chosen(gameData& data) const override { return data.theme; }
    void fillRow(eng::Node& cell, const std::string& content) const override;
};
