// The menu's openers. Each later screen replaces its body here, in one place.
#include "game/menus/menuOpeners.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "game/menus/HelpScene.h"
#include "game/menus/OptionsScene.h"
#include "game/menus/SettingsScene.h"

namespace menuOpeners {

namespace {
// Stands in for a screen by writing a log line; the menu stays as it is.
void notYet(const char* what) {
    eng::log("%s: not in this build yet", what);
}
}  // namespace

// The contents are built before the menu sees the dialog, so a failed build opens nothing and
// leaves the menu usable. The local pointer lets go on return; from then on the menu holds the
// dialog.
void openSettingsDialog(GraphicsBase& menu) {
    auto dialog = eng::make<SettingsScene>();
    if (dialog->getBackGroundLayer()) menu.openDialog(dialog.get());
}

void openHelpDialog(GraphicsBase& menu) {
    auto dialog = eng::make<HelpScene>();
    if (dialog->getBackGroundLayer()) menu.openDialog(dialog.get());
}

void openOptionsScreen() {
    // Set before scene() is called, so the new screen finds it while it is being built.
    OptionsScene::bFirst = true;
    eng::Director::shared().replaceScene(OptionsScene::scene(), eng::TransitionKind::PageTurn,
                                         0.7f);
}

void openLeaderboardScreen() {
    notYet("leaderboard screen");
}

void openSupportScreen() {
    notYet("support screen");
}

}  // namespace menuOpeners
