// The table's openers: the dialogs and screens the table opens that live elsewhere.
#include "game/tablescreen/tableOpeners.h"

#include <memory>

#include "engine/Director.h"
#include "engine/Log.h"
#include "game/bonus/BonusScene.h"
#include "game/bonus/GiftScene.h"
#include "game/flow/installOpeners.h"
#include "game/menus/HelpScene.h"
#include "game/menus/OptionsScene.h"
#include "game/menus/SettingsScene.h"
#include "game/menus/SideGameLayer.h"
#include "game/online/LeaderboardScene.h"
#include "game/online/SupportScene.h"
#include "game/online/leaderboardWorker.h"
#include "game/tablescreen/gameScene.h"

namespace {

class FlowOpeners final : public tableOpeners::Openers {
  public:
    void openSettingsDialog(gameScene& table) override {
        auto dialog = eng::make<SettingsScene>();
        if (dialog->getBackGroundLayer()) table.openDialog(dialog.get());
    }

    void openHelpDialog(gameScene& table) override {
        auto dialog = eng::make<HelpScene>();
        if (dialog->getBackGroundLayer()) table.openDialog(dialog.get());
    }

    void openBuySideGamesDialog(gameScene& table, bool small) override {
        auto dialog = sideGameLayer::create();
        if (dialog->buySideGamesLayer(small)) table.openDialog(dialog.get());
    }

    void openBonusChooser(gameScene& table, const std::string& credits) override {
        eng::log("bonus chooser: opened after hand %d", table.handCounter);
        if (auto chooser = BonusScene::create(credits)) table.openInTurn(chooser);
    }

    void openGiftBoxIfDue(gameScene& table, bool landscape) override {
        const bool due = GiftScene::isTimeToShow();
        eng::log("gift box: %s", due ? "opened" : "not due");
        if (!due) return;
        auto gift = GiftScene::create(landscape);
        if (!gift) return;
        // The gift is the table's child: it calls this only while the table stands.
        gift->openAfterGift = [&table](const eng::RefPtr<GraphicsBase>& popup) {
            table.openInTurn(popup);
        };
        table.openInTurn(gift);
    }

    void openLeaderboardScreen() override {
        eng::Director::shared().pushScene(LeaderboardScene::scene());
    }

    void openSupportScreen() override { eng::Director::shared().pushScene(SupportScene::scene()); }

    void requestFirstRank() override { leaderboardWorker::requestRank(); }

    void openOptionsScreen() override {
        eng::Director::shared().replaceScene(OptionsScene::scene(),
                                             eng::TransitionKind::SlideInLeft, 0.5f);
    }
};

}  // namespace

namespace flow {

void installTableOpeners() {
    tableOpeners::installed::install(std::make_unique<FlowOpeners>());
}

}  // namespace flow
