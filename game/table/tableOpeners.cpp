// The table's openers. Each later screen replaces its body here, in one place.
#include "game/table/tableOpeners.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "game/menus/HelpScene.h"
#include "game/menus/OptionsScene.h"
#include "game/menus/SettingsScene.h"
#include "game/menus/SideGameLayer.h"
#include "game/table/gameScene.h"

namespace tableOpeners {

namespace {
// Stands in for a screen by writing a log line only; the table and the current scene stay as they
// are.
void notYet(const char* what) {
    eng::log("%s: not in this build yet", what);
}
}  // namespace

void openSettingsDialog(gameScene& table) {
    auto dialog = eng::make<SettingsScene>();
    // The dialog is handed to the table only once its layer has been built; otherwise nothing
    // opens.
    if (dialog->getBackGroundLayer()) table.openDialog(dialog.get());
}

void openHelpDialog(gameScene& table) {
    auto dialog = eng::make<HelpScene>();
    if (dialog->getBackGroundLayer()) table.openDialog(dialog.get());
}

void openBuySideGamesDialog(gameScene& table, bool small) {
    auto dialog = sideGameLayer::create();
    // `small` goes to the layer's own build step, and a false result leaves the table without a
    // dialog.
    if (dialog->buySideGamesLayer(small)) table.openDialog(dialog.get());
}

void openBonusChooser(gameScene&, const std::string&) {
    notYet("bonus chooser");
}

void openGiftBoxIfDue(gameScene&, bool) {
    notYet("gift box");
}

void openLeaderboardScreen() {
    notYet("leaderboard screen");
}

void openSupportScreen() {
    notYet("support screen");
}

void requestFirstRank() {
    notYet("first rank request");
}

void openOptionsScreen() {
    // Replaces the whole scene instead of opening a dialog over the table, so it needs no
    // gameScene.
    eng::Director::shared().replaceScene(OptionsScene::scene(), eng::TransitionKind::SlideInLeft,
                                         0.5f);
}

bool hasOptionsScreen() {
    return true;
}

// Must agree with openLeaderboardScreen, which only logs; change both together. The same goes for
// hasSupportScreen and openSupportScreen.
bool hasLeaderboardScreen() {
    return false;
}

bool hasSupportScreen() {
    return false;
}

}  // namespace tableOpeners
