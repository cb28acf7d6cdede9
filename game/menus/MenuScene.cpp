// The main menu's widgets, its handlers and its back key.
#include "game/menus/MenuScene.h"

#include <cmath>
#include <vector>

#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Notification.h"
#include "game/achievements/AchievementLayer.h"
#include "game/core/gameData.h"
#include "game/core/gameSound.h"
#include "game/host/javaInvoke.h"
#include "game/menus/menuOpeners.h"
#include "game/names/notificationNames.h"
#include "game/promo/GamesLayer.h"
#include "game/ui/screenMaker.h"

namespace {
constexpr float kVolume = 0.5f;

// Where the buttons of `buttons` stand: top-left corners in menu units.
constexpr float kColumnX = 220, kPlayY = 400, kRowGap = 125, kBottomRowY = 900;
constexpr float kBottomLeftX = 90, kBottomRightX = 410, kHelpAloneX = 250;
constexpr float kIconRowY = 1070;
// The coach's statistics, below the icon row: not one of `buttons`, so it neither flies in nor
// follows "enableDisable".
constexpr float kStatisticsY = 1196;

// Disables ("0") or enables the menu's buttons.
void postEnableDisable(const char* s) {
    // The post comes back to the menu through its own observer, and EnableDisableCallback ignores
    // it while a dialog is open. A handler that disables the buttons therefore posts "0" before it
    // opens its dialog.
    eng::NotificationCenter::shared().post(notificationNames::kEnableDisable, eng::makeString(s));
}
}  // namespace

eng::RefPtr<eng::Scene> MenuScene::scene() {
    return screenMaker::scene<MenuScene>();
}

eng::RefPtr<MenuScene> MenuScene::create() {
    return screenMaker::create<MenuScene>();
}

bool MenuScene::init() {
    if (!initBase()) return false;
    addGraphics(0, 0, "menuback.jpg");
    addGraphics(30, 30, "logoicon.png");
    auto title = addGraphics(0, 0, "zendrel.png");
    title->setContentSize({406, 190});
    title->setPosition(cornerToEngine((areaWidthExact - 406) / 2, 170, 406, 190));

    addButtons();
    addAchievementsCounter();
    statisticsButton =
        addButton(0, kStatisticsY, "statistics3.png", "statisticspress3.png",
                  "statisticspress3.png", [this](eng::Ref* sender) { statisticsCallback(sender); });
    const eng::Size s = statisticsButton->getContentSize();
    statisticsButton->setPosition(
        cornerToEngine((areaWidthExact - s.width) / 2, kStatisticsY, s.width, s.height));

    gameSound::newDict();
    eng::audio().setEffectsVolume(kVolume);
    eng::audio().setBackgroundMusicVolume(kVolume);

    std::vector<eng::Node*> flying;
    for (const auto& b : *buttons) flying.push_back(static_cast<eng::Node*>(b.get()));
    buttonElasticEffect(flying);

    observers.observe(notificationNames::kEnableDisable,
                      [this](eng::Ref* o) { EnableDisableCallback(o); });
    return true;
}

void MenuScene::addButtons() {
    buttons = eng::make<eng::Array>();
    auto add = [this](float x, float y, const char* normal, const char* pressed,
                      void (MenuScene::*handler)(eng::Ref*)) {
        // The disabled picture is the pressed one.
        return addButton(x, y, normal, pressed, pressed,
                         [this, handler](eng::Ref* sender) { (this->*handler)(sender); });
    };
    // The column steps down by kRowGap from kPlayY, so the four tops are 400, 525, 650 and 775.
    playButton = add(kColumnX, kPlayY, "play3.png", "playpress3.png", &MenuScene::playCallback);
    leaderButton = add(kColumnX, kPlayY + kRowGap, "leaderboard3.png", "leaderboardpress3.png",
                       &MenuScene::LeaderCallback);
    settingsButton = add(kColumnX, kPlayY + 2 * kRowGap, "setting.png", "settingpressed.png",
                         &MenuScene::settingsCallback);
    supportButton = add(kColumnX, kPlayY + 3 * kRowGap, "support3.png", "supportpress3.png",
                        &MenuScene::supportCallback);
    const bool moreGames = gameData::bAdSupported;
    helpButton = add(moreGames ? kBottomLeftX : kHelpAloneX, kBottomRowY, "help3.png",
                     "helppress3.png", &MenuScene::helpCallback);
    if (moreGames)
        moreGamesButton = add(kBottomRightX, kBottomRowY, "moregame3.png", "moregamepress3.png",
                              &MenuScene::moreGamesCallback);
    // moreGamesButton is null without adverts and is skipped, so code that walks `buttons` can use
    // each entry without a test.
    for (const auto& b :
         {playButton, leaderButton, settingsButton, supportButton, helpButton, moreGamesButton})
        if (b) buttons->add(b);

    // The two icon buttons stay out of `buttons`, so a posted "0" does not disable them; the
    // isDialogOpen test in their handlers is what stops them under a dialog.
    achievementsButton = add(kBottomLeftX, kIconRowY, "achivmentnew.png", "achivmentnew.png",
                             &MenuScene::acheivementCallback);
    // Mirrors the achievements icon: for a picture 120 wide, the margin on the right equals
    // kBottomLeftX on the left. On an area 720 wide the left edge is 720 - 90 - 120 = 510.
    likeButton = add(areaWidthExact - kBottomLeftX - 120, kIconRowY, "fblike.png", "fblike.png",
                     &MenuScene::faceBookCallback);
}

void MenuScene::addAchievementsCounter() {
    auto targets = AchievementLayer::getTargets();
    int unlocked = 0;
    for (const auto& t : *targets) unlocked += static_cast<target*>(t.get())->isachieved ? 1 : 0;
    // The text grows with the real frame, not with menu units: 21 at a width of 480, 42 at 960,
    // with any fraction dropped.
    const float size = std::floor(eng::Director::shared().getFrameSize().width / 480 * 21);
    achievementsLabel =
        addBMLabel(kBottomLeftX + 140, kIconRowY + 60,
                   eng::format("[ %d / %d ]", unlocked, static_cast<int>(targets->count())), size);
    // Anchored at the middle of its left edge, the text keeps its distance from the icon and grows
    // to the right when the counts gain digits.
    achievementsLabel->setAnchorPoint({0, 0.5f});
}

void MenuScene::onKeyPressed(int key) {
    if (key == 's') menuOpeners::openStatisticsDialog(*this);
}

void MenuScene::EnableDisableCallback(eng::Ref* object) {
    if (isDialogOpen()) return;
    auto* s = dynamic_cast<eng::String*>(object);
    // A missing object, or one that is not a string, fails the cast and counts as "enable"; only
    // the exact text "0" disables.
    const bool enable = !(s && s->str() == "0");
    for (const auto& b : *buttons) static_cast<eng::MenuItemImage*>(b.get())->setEnabled(enable);
}

void MenuScene::playCallback(eng::Ref*) {
    if (isDialogOpen()) return;
    gameSound::playEffect("menu");
    javaInvoke::showAds(0);
    // From here on a posted "enableDisable" no longer reaches this menu, which is about to give
    // way to the options screen.
    observers.stop(notificationNames::kEnableDisable);
    menuOpeners::openOptionsScreen();
}

void MenuScene::LeaderCallback(eng::Ref*) {
    if (isDialogOpen()) return;
    gameSound::playEffect("menu");
    javaInvoke::showAds(0);
    menuOpeners::openLeaderboardScreen();
}

void MenuScene::acheivementCallback(eng::Ref*) {
    if (isDialogOpen()) return;
    gameSound::playEffect("menu");
    postEnableDisable("0");
    if (auto list = AchievementLayer::createList()) openDialog(list.get());
}

void MenuScene::faceBookCallback(eng::Ref*) {
    if (isDialogOpen()) return;
    javaInvoke::showFB();
}

void MenuScene::settingsCallback(eng::Ref*) {
    if (isDialogOpen()) return;
    gameSound::playEffect("menu");
    postEnableDisable("0");
    menuOpeners::openSettingsDialog(*this);
}

void MenuScene::supportCallback(eng::Ref*) {
    if (isDialogOpen()) return;
    gameSound::playEffect("menu");
    javaInvoke::showAds(0);
    menuOpeners::openSupportScreen();
}

void MenuScene::helpCallback(eng::Ref*) {
    if (isDialogOpen()) return;
    gameSound::playEffect("menu");
    menuOpeners::openHelpDialog(*this);
}

void MenuScene::statisticsCallback(eng::Ref*) {
    if (isDialogOpen()) return;
    gameSound::playEffect("menu");
    menuOpeners::openStatisticsDialog(*this);
}

void MenuScene::moreGamesCallback(eng::Ref*) {
    if (isDialogOpen()) return;
    gameSound::playEffect("menu");
    // The games screen serves both this button and the back key. The flag is static, so each path
    // sets it before the scene is made; otherwise the value from the last visit would still stand.
    GamesLayer::bExitAd = false;
    javaInvoke::showAds(0);
    eng::Director::shared().pushScene(GamesLayer::scene());
}

void MenuScene::onKeyBackClicked() {
    javaInvoke::showAds(0);
    // Without adverts the host's exit advert takes over and the menu stays as it is, still
    // observing and with its buttons unchanged.
    if (!gameData::bAdSupported) {
        javaInvoke::showExitAd();
        return;
    }
    observers.stop(notificationNames::kEnableDisable);
    // Nothing will enable the buttons again now, not even the close of a dialog open under the
    // exit screen; the dialog-open flag alone keeps them inert while it stands.
    for (const auto& b : *buttons) static_cast<eng::MenuItemImage*>(b.get())->setEnabled(true);
    GamesLayer::bExitAd = true;
    eng::Director::shared().pushScene(GamesLayer::scene());
}
