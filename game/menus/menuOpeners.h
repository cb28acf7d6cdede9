// Everything the main menu opens that lives in another part of the game. The menu calls only
// these, so the menu depends on no other screen directly. The scene flow installs the one
// implementation at start (game/flow/installOpeners.h); a test may install stand-ins.
#pragma once

#include "engine/Installed.h"

class GraphicsBase;

namespace menuOpeners {

class Openers {
  public:
    static constexpr const char* kInstalledName = "the menu's openers";
    virtual ~Openers() = default;

    // Dialogs opened over the menu (the opener sets the menu's dialog-open flag).
    virtual void openSettingsDialog(GraphicsBase& menu) = 0;
    virtual void openHelpDialog(GraphicsBase& menu) = 0;
    // The coach's statistics, as stored.
    virtual void openStatisticsDialog(GraphicsBase& menu) = 0;

    // Replaces the menu with the options screen through a forward page turn of 0.7 s.
    virtual void openOptionsScreen() = 0;

    // Screens pushed over the menu; they pop themselves.
    virtual void openLeaderboardScreen() = 0;
    virtual void openSupportScreen() = 0;
};

using installed = eng::Installed<Openers>;

inline void openSettingsDialog(GraphicsBase& menu) {
    installed::get().openSettingsDialog(menu);
}
inline void openHelpDialog(GraphicsBase& menu) {
    installed::get().openHelpDialog(menu);
}
inline void openStatisticsDialog(GraphicsBase& menu) {
    installed::get().openStatisticsDialog(menu);
}
inline void openOptionsScreen() {
    installed::get().openOptionsScreen();
}
inline void openLeaderboardScreen() {
    installed::get().openLeaderboardScreen();
}
inline void openSupportScreen() {
    installed::get().openSupportScreen();
}

}  // namespace menuOpeners
