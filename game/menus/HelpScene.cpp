// The help dialog: the rules picture, closing, and the privacy page.
#include "game/menus/HelpScene.h"

#include "engine/Node.h"
#include "game/coach/TextButton.h"
#include "game/coach/coachHelp.h"
#include "game/core/gameData.h"
#include "game/core/gameSound.h"
#include "game/host/javaInvoke.h"

namespace {
constexpr float kPrivacyScale = 0.85f;
// The coach's page covers the rules picture below its title.
// It starts right under the title, so no line of the rules shows above it.
constexpr float kPageX = 25, kPageY = 78, kPageW = 650, kPageH = 612;
// The dialog's gold frame is this wide: the privacy button sits at the left edge inside it.
constexpr float kFrameInset = 26;
}  // namespace

HelpScene::HelpScene() = default;
HelpScene::~HelpScene() = default;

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
    privacyButton->setPosition(pointToEngine(kFrameInset + p.width * kPrivacyScale / 2,
                                             areaHeightExact - 20 - p.height * kPrivacyScale / 2));
    return this;
}

void HelpScene::addSections() {
    coachPage = eng::Node::create();
    // Over the rules picture, under the buttons that follow.
    addChild(coachPage, zCounter++);
    auto backdrop = eng::LayerColor::create({18, 28, 72, 255});
    backdrop->setContentSize({kPageW, kPageH});
    backdrop->setPosition(pointToEngine(kPageX, kPageY + kPageH));  // a layer sits by its corner
    coachPage->addChild(backdrop);
    addBMLabel(areaWidthExact / 2, kPageY + 42, "KEYS AND PAYS", 30, coachPage.get());
    const gameData* data = gameData::getData();
    band = coach::addCoachHelp(*this, *coachPage, kPageX + 25, kPageY + 82, kPageW - 50,
                               data->gametype + 1, data->bet, true);
    coachPage->setVisible(false);
    pageButton = coach::addTextButton(*this, areaWidthExact - 130, areaHeightExact - 45, "KEYS", 28,
                                      [this] { showCoachPage(!coachPage->isVisible()); });
}

void HelpScene::showCoachPage(bool shown) {
    coachPage->setVisible(shown);
    pageButton->setString(shown ? "RULES" : "KEYS");
}

void HelpScene::menuCloseCallback(eng::Ref*) {
    gameSound::playEffect("menu");
    removeDialogZoomed(this);
}

void HelpScene::privacyCallback(eng::Ref*) {
    gameSound::playEffect("menu");
    javaInvoke::showPrivacy();
}
