// What the cross-promotion opens: the main menu or the loading screen.
#include "game/promo/promoOpeners.h"

#include <memory>

#include "engine/Director.h"
#include "game/flow/installOpeners.h"
#include "game/menus/MenuScene.h"
#include "game/menus/SplashScene.h"

namespace {

class FlowOpeners final : public promoOpeners::Openers {
  public:
    void openMenuScreen() override { eng::Director::shared().replaceScene(MenuScene::scene()); }

    void openLoadingScreen() override {
        eng::Director::shared().replaceScene(SplashScene::scene());
    }
};

}  // namespace

namespace flow {

void installPromoOpeners() {
    promoOpeners::installed::install(std::make_unique<FlowOpeners>());
}

}  // namespace flow
