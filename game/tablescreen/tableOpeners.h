// Everything the poker table opens that lives in another part of the game: dialogs over the
// table, pushed screens, the screen it leaves to and the first rank request. The table calls
// only these, so the table depends on no other screen directly. The scene flow installs the
// one implementation at start (game/flow/installOpeners.h); a test may install stand-ins.
#pragma once

#include <string>

#include "engine/Installed.h"

class gameScene;

namespace tableOpeners {

class Openers {
  public:
    static constexpr const char* kInstalledName = "the table's openers";
    virtual ~Openers() = default;

    // Dialogs opened over the table (the opener sets its dialog-open flag).
    virtual void openSettingsDialog(gameScene& table) = 0;
    virtual void openHelpDialog(gameScene& table) = 0;
    // small: the dialog of the landscape table.
    virtual void openBuySideGamesDialog(gameScene& table, bool small) = 0;
    // credits: the player's credits as "%.0f" text.
    virtual void openBonusChooser(gameScene& table, const std::string& credits) = 0;
    // Opens the gift box when its three hours have passed since the last one.
    virtual void openGiftBoxIfDue(gameScene& table, bool landscape) = 0;

    // Screens pushed over the table; they pop themselves.
    virtual void openLeaderboardScreen() = 0;
    virtual void openSupportScreen() = 0;

    // Asks the leaderboard service for the player's rank; the answer arrives as "rankupdate".
    virtual void requestFirstRank() = 0;

    // Replaces the table with the options screen, sliding in from the left.
    virtual void openOptionsScreen() = 0;
};

using installed = eng::Installed<Openers>;

inline void openSettingsDialog(gameScene& table) {
    installed::get().openSettingsDialog(table);
}
inline void openHelpDialog(gameScene& table) {
    installed::get().openHelpDialog(table);
}
inline void openBuySideGamesDialog(gameScene& table, bool small) {
    installed::get().openBuySideGamesDialog(table, small);
}
inline void openBonusChooser(gameScene& table, const std::string& credits) {
    installed::get().openBonusChooser(table, credits);
}
inline void openGiftBoxIfDue(gameScene& table, bool landscape) {
    installed::get().openGiftBoxIfDue(table, landscape);
}
inline void openLeaderboardScreen() {
    installed::get().openLeaderboardScreen();
}
inline void openSupportScreen() {
    installed::get().openSupportScreen();
}
inline void requestFirstRank() {
    installed::get().requestFirstRank();
}
inline void openOptionsScreen() {
    installed::get().openOptionsScreen();
}

}  // namespace tableOpeners
