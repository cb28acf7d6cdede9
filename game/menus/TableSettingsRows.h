// The table settings on the options screen: hands dealt at once, card speed and double-up,
// each a tile like the lists' rows, with a heading over a value, that a tap moves to the next
// choice (stored at once). The tiles stand in the free column right of the lists, inside the
// strips. Double-up is offered only while one hand is dealt: its tile is greyed and a tap does
// nothing otherwise. The options screen's scene graph owns the tiles and texts. Main thread only.
#pragma once

#include <string>

#include "engine/Label.h"
#include "engine/Menu.h"
#include "game/core/gameData.h"
#include "game/ui/GraphicsBase.h"

class TableSettingsRows {
  public:
    // Adds the three tiles to the screen: hands and speed in the strip whose top is firstTop,
    // double-up in the strip whose top is doubleUpTop (screen units from the top).
    TableSettingsRows(GraphicsBase& screen, float firstTop, float doubleUpTop);

    void nextHands();
    void nextSpeed();
    void switchDoubleUp();

    // The texts a player reads for a value.
    static std::string handsText(int hands);
    static std::string speedText(int speed);
    static std::string doubleUpText(bool on);
    // Double-up can be played with the current hands.
    static bool doubleUpOffered();

    eng::RefPtr<eng::BMFontLabel> handsHeading, speedHeading, doubleUpHeading;
    eng::RefPtr<eng::BMFontLabel> handsValue, speedValue, doubleUpValue;
    eng::RefPtr<eng::MenuItemImage> handsTile, speedTile, doubleUpTile;

  private:
    void show();
    template <std::size_t N>
    void step(int gameData::*setting, const int (&choices)[N]);
};
