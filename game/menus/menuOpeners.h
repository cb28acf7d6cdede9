// Everything the main menu opens that lives in another part of the game. The menu calls only
// these, so the menu depends on no other screen directly.
#pragma once

class GraphicsBase;

namespace menuOpeners {

// Dialogs opened over the menu (the opener sets the menu's dialog-open flag).
void openSettingsDialog(GraphicsBase& menu);
void openHelpDialog(GraphicsBase& menu);
// The coach's statistics, as stored.
void openStatisticsDialog(GraphicsBase& menu);

// Replaces the menu with the options screen through a forward page turn of 0.7 s.
void openOptionsScreen();

// Screens pushed over the menu; they pop themselves.
void openLeaderboardScreen();
void openSupportScreen();

}  // namespace menuOpeners
