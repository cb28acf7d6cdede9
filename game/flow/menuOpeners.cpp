// The menu's openers: the dialogs and screens the menu opens that live elsewhere.
#include "game/menus/menuOpeners.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "game/coach/StatisticsDialog.h"
#include "game/menus/HelpScene.h"
#include "game/menus/OptionsScene.h"
#include "game/menus/SettingsScene.h"
#include "game/online/LeaderboardScene.h"
#include "game/online/SupportScene.h"

namespace menuOpeners {

void openSettingsDialog(GraphicsBase& menu) {
    auto dialog = eng::make<SettingsScene>();
    // Nothing opens when getBackGroundLayer() reports failure; the local reference then ends with
    // this function.
    if (dialog->getBackGroundLayer()) menu.openDialog(dialog.get());
}

void openHelpDialog(GraphicsBase& menu) {
    auto dialog = eng::make<HelpScene>();
    if (dialog->getBackGroundLayer()) menu.openDialog(dialog.get());
}

void openStatisticsDialog(GraphicsBase& menu) {
    coach::StatisticsDialog::openOver(menu);
}

void openOptionsScreen() {
    // Set before OptionsScene::scene() runs, so the flag already holds while the screen is built.
    // The table's opener for the same screen leaves it untouched.
    OptionsScene::bFirst = true;
    eng::Director::shared().replaceScene(OptionsScene::scene(), eng::TransitionKind::PageTurn,
                                         0.7f);
}

void openLeaderboardScreen() {
    // Pushed, not replaced: the menu stays on the scene stack and comes back when this screen is
    // popped, unlike with the options screen above.
    eng::Director::shared().pushScene(LeaderboardScene::scene());
}

void openSupportScreen() {
    eng::Director::shared().pushScene(SupportScene::scene());
}

}  // namespace menuOpeners
