// The side-game choice list, and the two dialogs built around side games: the help text of
// the chosen side game (opened by the options screen) and the purchase offer the table opens
// when side games are on and none are left. As a dialog, the layer stands over its parent
// screen, which owns it; its observer ends with it. Main thread only.
#pragma once

#include "engine/Menu.h"
#include "game/menus/ChoiceLists.h"

class sideGameLayer : public ChoiceList {
  public:
    static eng::RefPtr<sideGameLayer> create() { return eng::make<sideGameLayer>(); }
    const char* typeName() const override { return "sideGameLayer"; }

    // The help dialog of side game `index` (0 Super Six, anything else Double).
    GraphicsBase* getSideGamesHelpLayer(int index);
    // The purchase dialog; small is the form of the landscape table.
    GraphicsBase* buySideGamesLayer(bool small);

    // Help dialog: clears the parent's dialog-open flag and zooms out.
    void closeDialog(eng::Ref* sender);
    // Purchase dialog: the buy button, the close button and the purchase that arrived.
    void BuySideGames(eng::Ref* sender);
    void doNotBuy(eng::Ref* sender);
    void inAppNotification(eng::Ref* object);

    eng::RefPtr<eng::MenuItemImage> buyButton;
    // The floating message showing now, if any.
    eng::RefPtr<eng::Node> message;
    eng::RefPtr<eng::MenuItemImage> closeButton;

  protected:
    Shape shape() const override { return {500, 250}; }
    void addRows(eng::Array& rows) const override;
    int& chosen(gameData& data) const override { return data.selectedsidegames; }
    void fillRow(eng::Node& cell, const std::string& content) const override;
    // Saves at once and asks the options screen for the help text.
    void afterTouch(int index) override;

  private:
    void addTitleAndClose(float titleSize, float closeScale,
                          void (sideGameLayer::*handler)(eng::Ref*));
};
