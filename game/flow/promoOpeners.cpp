// What the cross-promotion opens: the main menu or the loading screen.
#include "game/promo/promoOpeners.h"

#include "engine/Director.h"
#include "game/menus/MenuScene.h"
#include "game/menus/SplashScene.h"

namespace promoOpeners {

void openMenuScreen() {
    eng::Director::shared().replaceScene(MenuScene::scene());
}

void openLoadingScreen() {
    eng::Director::shared().replaceScene(SplashScene::scene());
}

}  // namespace promoOpeners
