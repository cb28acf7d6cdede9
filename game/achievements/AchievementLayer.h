// The two achievement dialogs (the list of every target, the popup of an unlocked one), with
// the target operations forwarded to the model, achievementTargets. A list dialog holds its
// array of targets for its lifetime. Main thread only.
#pragma once

#include <cstddef>
#include <string>

#include "engine/Widgets.h"
#include "game/achievements/target.h"
#include "game/ui/GraphicsBase.h"

class AchievementLayer : public GraphicsBase,
                         public eng::TableViewDataSource,
                         public eng::TableViewDelegate {
  public:
    const char* typeName() const override { return "AchievementLayer"; }

    // ---- targets: forwarded to achievementTargets, which holds the rules -------------------
    static eng::RefPtr<eng::Array> getDefaultTargets();
    static eng::RefPtr<target> getDefaultTarget(int id);
    static eng::RefPtr<eng::String> encodeTarget(const target* t);
    static eng::RefPtr<target> decodeTarget(const std::string& text);
    static eng::RefPtr<eng::Array> getTargets();
    static eng::RefPtr<target> advanceTarget(int id, bool& unlocked);

    // ---- dialogs (opened by the caller with GraphicsBase::openDialog) ------------------------
    static eng::RefPtr<AchievementLayer> createList();
    // small: the landscape table's popup. nullptr without a target.
    static eng::RefPtr<AchievementLayer> createUnlocked(const target* t, bool small);

    // The list of every target (the argument is not used).
    bool getPopupScreenLayer(int unused);
    bool getAchievementUnlockedLayer(const target* t, bool small);
    // Closes either dialog and tells the main menu to enable its buttons again.
    void menuCloseCallback(eng::Ref* sender);

    // ---- the list's table view --------------------------------------------------------------
    eng::Size tableCellSizeForIndex(eng::TableView* table, std::size_t idx) override;
    eng::RefPtr<eng::TableViewCell> tableCellAtIndex(eng::TableView* table,
                                                     std::size_t idx) override;
    std::size_t numberOfCellsInTableView(eng::TableView* table) override;
    // Touching a row does nothing.
    void tableCellTouched(eng::TableView* table, eng::TableViewCell* cell) override;

    static constexpr float kRowWidth = 640, kRowHeight = 159;

    // Widgets the tests and the opener look at.
    eng::RefPtr<eng::Array> targets;  // the list's rows
    eng::RefPtr<eng::TableView> tableView;
    eng::RefPtr<eng::MenuItemImage> closeButton;
    eng::RefPtr<eng::Sprite> background, title;
    eng::RefPtr<eng::Label> headingLabel, messageLabel, bonusLabel;

  private:
    // Scales an item built at (x, y) and puts its scaled top-left corner back there.
    void placeScaled(eng::Node* item, float x, float y, float scale);
    void addFrame(const std::string& picture, float closeScale, float titleScale, float margin);
};
