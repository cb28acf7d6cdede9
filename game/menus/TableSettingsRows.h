// The table settings on the options screen: hands dealt at once, card speed and double-up,
// each a heading over a value that a tap moves to the next choice (stored at once). They
// stand in the free column right of the lists. Double-up is offered only
// while one hand is dealt: its value is dimmed and a tap does nothing otherwise.
// The options screen's scene graph owns the texts. Main thread only.
#pragma once

#include <string>

#include "game/coach/TextButton.h"
#include "game/core/gameData.h"
#include "game/ui/GraphicsBase.h"

class TableSettingsRows {
  public:
    // Adds the three rows to the screen: hands and speed from the top firstTop, double-up from
    // doubleUpTop (screen units from the top).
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
    eng::RefPtr<coach::TextButton> handsValue, speedValue, doubleUpValue;

  private:
    void show();
    template <std::size_t N>
    void step(int gameData::*setting, const int (&choices)[N]);
};
