// What the help dialog shows of the coach: the keys of keyboard play and, for the landscape
// table (which has no room for the band), the paytable with the machine's true return. The
// help dialog calls addCoachHelp on itself; its scene graph owns what is added.
#pragma once

#include <array>
#include <memory>

#include "game/coach/PaytableBand.h"

namespace coach {

struct KeyHelp {
    const char* keys;
    const char* action;
};
inline constexpr std::array<KeyHelp, 9> kKeyboardHelp = {{
    {"1 - 5", "hold or release a card"},
    {"Space, Enter", "deal and draw"},
    {"B", "bet"},
    {"M", "bet max"},
    {"H", "hold advice on or off"},
    {"S", "statistics"},
    {"R", "history of the last games"},
    {"Escape", "back"},
    {"1 - 4, D, T", "Double Up: pick, double, take"},
}};

// The key lines from the top-left (x, y) across width, and with the paytable of the game
// type below them when withPaytable (returned so the caller may light or rebet it). Everything
// goes on page, a node at the dialog's origin, so the dialog can show or hide it whole.
std::unique_ptr<PaytableBand> addCoachHelp(GraphicsBase& dialog, eng::Node& page, float x, float y,
                                           float width, int gameType, int bet, bool withPaytable);

}  // namespace coach
