// The help dialog: the rules picture, closing, and the privacy page.
#include "game/menus/HelpScene.h"

#include "game/core/gameSound.h"
#include "game/host/javaInvoke.h"

namespace {
constexpr float kPrivacyScale = 0.85f;
}  // namespace

GraphicsBase* HelpScene::getBackGroundLayer() {
    if (!initBase(700, 765)) return nullptr;
    addGraphics(0, 0, "rules.png");
    addSections();
    closeButton = addButton(areaWidthExact - 90, 10, "closebutton.png", "closebutton.png",
                            "closebutton.png", [this](eng::Ref* s) { menuCloseCallback(s); });
    privacyButton =
        addButton(0, 0, "leaderboard/btprivacy.png", "leaderboard/btprivacy.png",
                  "leaderboard/btprivacy.png", [this](eng::Ref* s) { privacyCallback(s); });
    privacyButton->setScale(kPrivacyScale);
    const eng::Size p = privacyButton->getContentSize();
    privacyButton->setPosition(pointToEngine(p.width * kPrivacyScale / 2,
                                             areaHeightExact - 20 - p.height * kPrivacyScale / 2));
    return this;
}

void HelpScene::addSections() {}

void HelpScene::menuCloseCallback(eng::Ref*) {
    gameSound::playEffect("menu");
    removeDialogZoomed(this);
}

void HelpScene::privacyCallback(eng::Ref*) {
    gameSound::playEffect("menu");
    javaInvoke::showPrivacy();
}
