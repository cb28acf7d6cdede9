// The menu's openers: the dialogs and screens the menu opens that live elsewhere.
#include "game/menus/menuOpeners.h"

#include <memory>

#include "engine/Director.h"
#include "engine/Log.h"
#include "game/coach/StatisticsDialog.h"
#include "game/flow/installOpeners.h"
#include "game/menus/HelpScene.h"
#include "game/menus/OptionsScene.h"
#include "game/menus/SettingsScene.h"
#include "game/online/LeaderboardScene.h"
#include "game/online/SupportScene.h"

namespace {

class FlowOpeners final : public menuOpeners::Openers {
  public:
    void openSettingsDialog(GraphicsBase& menu) override {
        auto dialog = eng::make<SettingsScene>();
        if (dialog->getBackGroundLayer()) menu.openDialog(dialog.get());
    }

    void openHelpDialog(GraphicsBase& menu) override {
        auto dialog = eng::make<HelpScene>();
        if (dialog->getBackGroundLayer()) menu.openDialog(dialog.get());
    }

    void openStatisticsDialog(GraphicsBase& menu) override {
        coach::StatisticsDialog::openOver(menu);
    }

    void openOptionsScreen() override {
        OptionsScene::bFirst = true;
        eng::Director::shared().replaceScene(OptionsScene::scene(), eng::TransitionKind::PageTurn,
                                             0.7f);
    }

    void openLeaderboardScreen() override {
        eng::Director::shared().pushScene(LeaderboardScene::scene());
    }

    void openSupportScreen() override { eng::Director::shared().pushScene(SupportScene::scene()); }
};

}  // namespace

namespace flow {

void installMenuOpeners() {
    menuOpeners::installed::install(std::make_unique<FlowOpeners>());
}

}  // namespace flow
