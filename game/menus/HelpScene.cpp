// The help dialog: the rules picture, closing, and the privacy page.
#include "game/menus/HelpScene.h"

#include "engine/Node.h"
#include "game/coach/StrategyPage.h"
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

// The page of each machine after the first two, by its stored game type, in the list's order.
struct MachinePage {
    int gametype;
    const char* picture;
    const char* title;  // what the page button reads when it leads there
};
constexpr MachinePage kMachinePages[] = {
    {2, "rulesbonus.png", "BONUS POKER"},
    {3, "rulesdoublebonus.png", "DOUBLE DOUBLE"},
    {4, "rulesdeuces.png", "DEUCES WILD"},
    {5, "rulesjoker.png", "JOKER POKER"},
};
constexpr const char* kRulesTitle = "RULES";
constexpr const char* kKeysTitle = "KEYS";
constexpr const char* kStrategyTitle = "STRATEGY";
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

    // The rules first; then the chosen machine's own page when it has one, the keys, and the
    // other machines' pages.
    pages.push_back({nullptr, kRulesTitle});
    std::vector<Page> others;
    for (const MachinePage& m : kMachinePages) {
        auto sprite = addGraphics(kPageX, kPageY, m.picture);
        sprite->setVisible(false);
        Page page{sprite, m.title};
        if (m.gametype == data->gametype)
            pages.push_back(page);
        else
            others.push_back(page);
    }
    pages.push_back({coachPage, kKeysTitle});
    if (const machines::Machine* m = machines::machineOf(data->gametype)) {
        strategyPage =
            eng::make<coach::StrategyPage>(*this, eng::Rect(kPageX, kPageY, kPageW, kPageH), *m);
        addChild(strategyPage, zCounter++);
        strategyPage->setVisible(false);
        pages.push_back({strategyPage, kStrategyTitle});
    }
    pages.insert(pages.end(), others.begin(), others.end());
    pageButton = coach::addTextButton(*this, areaWidthExact - 150, areaHeightExact - 45, "", 28,
                                      [this] { showPage((shownPage + 1) % pages.size()); });
    showPage(0);
}

void HelpScene::showPage(std::size_t index) {
    shownPage = index;
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (pages[i].node) pages[i].node->setVisible(i == index);
    pageButton->setString(pages[(index + 1) % pages.size()].title);
}

void HelpScene::showCoachPage(bool shown) {
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (shown ? pages[i].node == coachPage : !pages[i].node) showPage(i);
}

std::string HelpScene::shownPicture() const {
    const eng::Node* node = pages[shownPage].node.get();
    return node ? node->picture() : std::string();
}

void HelpScene::menuCloseCallback(eng::Ref*) {
    gameSound::playEffect("menu");
    removeDialogZoomed(this);
}

void HelpScene::privacyCallback(eng::Ref*) {
    gameSound::playEffect("menu");
    javaInvoke::showPrivacy();
}
