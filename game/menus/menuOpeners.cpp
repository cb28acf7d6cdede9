// The menu's openers. Each later screen replaces its body here, in one place.
#include "game/menus/menuOpeners.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "game/online/LeaderboardScene.h"
#include "game/online/SupportScene.h"

namespace menuOpeners {

namespace {
void notYet(const char* what) {
    eng::log("%s: not in this build yet", what);
}
}  // namespace

void openSettingsDialog(GraphicsBase&) {
    notYet("settings dialog");
}

void openHelpDialog(GraphicsBase&) {
    notYet("help dialog");
}

void openOptionsScreen() {
    notYet("options screen");
}

void openLeaderboardScreen() {
    eng::Director::shared().pushScene(LeaderboardScene::scene());
}

void openSupportScreen() {
    eng::Director::shared().pushScene(SupportScene::scene());
}

}  // namespace menuOpeners
