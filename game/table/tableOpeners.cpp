// The table's openers. Each later screen replaces its body here, in one place.
#include "game/table/tableOpeners.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "game/bonus/BonusScene.h"
#include "game/bonus/GiftScene.h"
#include "game/online/LeaderboardScene.h"
#include "game/online/SupportScene.h"
#include "game/online/leaderboardWorker.h"
#include "game/table/gameScene.h"

namespace tableOpeners {

namespace {
void notYet(const char* what) {
    eng::log("%s: not in this build yet", what);
}
}  // namespace

void openSettingsDialog(gameScene&) {
    notYet("settings dialog");
}

void openHelpDialog(gameScene&) {
    notYet("help dialog");
}

void openBuySideGamesDialog(gameScene&, bool) {
    notYet("side-game purchase dialog");
}

void openBonusChooser(gameScene& table, const std::string& credits) {
    eng::log("bonus chooser: opened after hand %d", table.handCounter);
    if (auto chooser = BonusScene::create(credits)) table.openDialog(chooser.get());
}

void openGiftBoxIfDue(gameScene& table, bool landscape) {
    const bool due = GiftScene::isTimeToShow();
    eng::log("gift box: %s", due ? "opened" : "not due");
    if (!due) return;
    if (auto gift = GiftScene::create(landscape)) table.openDialog(gift.get());
}

void openLeaderboardScreen() {
    eng::Director::shared().pushScene(LeaderboardScene::scene());
}

void openSupportScreen() {
    eng::Director::shared().pushScene(SupportScene::scene());
}

void requestFirstRank() {
    leaderboardWorker::requestRank();
}

void openOptionsScreen() {
    notYet("options screen");
}

bool hasOptionsScreen() {
    return false;
}

bool hasLeaderboardScreen() {
    return true;
}

bool hasSupportScreen() {
    return true;
}

}  // namespace tableOpeners
