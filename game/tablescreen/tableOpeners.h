// Everything the poker table opens that lives in another part of the game: dialogs over the
// table, pushed screens, the screen it leaves to and the first rank request. The table calls
// only these, so the table depends on no other screen directly.
#pragma once

#include <string>

class gameScene;

namespace tableOpeners {

// Dialogs opened over the table (the opener sets its dialog-open flag).
void openSettingsDialog(gameScene& table);
void openHelpDialog(gameScene& table);
// small: the dialog of the landscape table.
void openBuySideGamesDialog(gameScene& table, bool small);
// credits: the player's credits as "%.0f" text.
void openBonusChooser(gameScene& table, const std::string& credits);
// Opens the gift box when its three hours have passed since the last one.
void openGiftBoxIfDue(gameScene& table, bool landscape);

// Screens pushed over the table; they pop themselves.
void openLeaderboardScreen();
void openSupportScreen();

// Asks the leaderboard service for the player's rank; the answer arrives as "rankupdate".
void requestFirstRank();

// Replaces the table with the options screen, sliding in from the left.
void openOptionsScreen();

}  // namespace tableOpeners
