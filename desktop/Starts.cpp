#include "desktop/Starts.h"

#include <functional>
#include <map>

#include "desktop/DemoScene.h"
#include "engine/Director.h"
#include "game/bonus/FortuneWheelScene.h"
#include "game/bonus/MatakaScene.h"
#include "game/coach/StatisticsDialog.h"
#include "game/core/gameData.h"
#include "game/flow/AppDelegate.h"
#include "game/menus/MenuScene.h"
#include "game/menus/OptionsScene.h"
#include "game/menus/SplashScene.h"
#include "game/online/LeaderboardScene.h"
#include "game/online/LoginDialog.h"
#include "game/online/SupportScene.h"
#include "game/online/leaderboardWorker.h"
#include "game/promo/CrossAds.h"
#include "game/promo/GamesLayer.h"
#include "game/tablescreen/HistoryDialog.h"
#include "game/tablescreen/gameScene.h"
#include "game/ui/GraphicsBase.h"

namespace desktop {

namespace {
// The poker table directly: portrait is theme 0, any other theme plays it in landscape.
// The theme only picks the layout of this run: the stored one stays, so the options screen
// of a later run still offers what it did.
// A run that starts here skips the launch screens, so it registers the device as they would.
// hands: dealt at once at this table (0 keeps the stored setting), and speed: how fast it shows
// a hand (-1 keeps the stored setting), for this run only as well.
void startTable(int theme, int hands = 0, int speed = -1) {
    leaderboardWorker::startAndRequestDeviceKey();
    gameData* data = gameData::getData();
    const int stored = data->theme;
    const int storedHands = data->hands;
    data->theme = theme;
    if (hands > 0) data->hands = hands;
    auto table = gameScene::scene();
    data->theme = stored;
    data->hands = storedHands;
    for (const auto& child : table->getChildren())
        if (auto* t = dynamic_cast<gameScene*>(child.get())) t->speedForRun = speed;
    eng::Director::shared().runWithScene(table);
}

// The coach's statistics dialog over the portrait table.
void startStatistics() {
    leaderboardWorker::startAndRequestDeviceKey();
    gameData::getData()->theme = 0;
    auto scene = gameScene::scene();
    for (const auto& child : scene->getChildren())
        if (auto* table = dynamic_cast<gameScene*>(child.get()))
            coach::StatisticsDialog::openOver(*table);
    eng::Director::shared().runWithScene(scene);
}

// The last games over the portrait table.
void startHistory() {
    startTable(0);
    auto* scene = eng::Director::shared().getRunningScene();
    for (const auto& child : scene->getChildren())
        if (auto* table = dynamic_cast<gameScene*>(child.get())) HistoryDialog::openOver(*table);
}

// The portrait table with a win of kDoubleUpStake at stake in double-up, as after a hand that
// paid it (the credits are left as stored: the win is taken to have been paid). A round a kill
// cut off comes back instead.
constexpr double kDoubleUpStake = 100;
void startDoubleUp() {
    startTable(0);
    auto* scene = eng::Director::shared().getRunningScene();
    for (const auto& child : scene->getChildren())
        if (auto* table = dynamic_cast<gameScene*>(child.get());
            table && !table->doubleUpShown() && table->state() == gameScene::HandState::Ready)
            table->offerDoubleUp(kDoubleUpStake);
}

// A bonus game pushed over the portrait table, as the bonus chooser pushes it; it pops back there.
void startOverTable(const std::function<eng::RefPtr<eng::Scene>()>& game) {
    startTable(0);
    eng::Director::shared().pushScene(game());
}

void run(const eng::RefPtr<eng::Scene>& scene) {
    eng::Director::shared().runWithScene(scene);
}

// The more-games list over the menu, as the menu pushes it.
void startGamesList(bool exitScreen) {
    run(MenuScene::scene());
    GamesLayer::bExitAd = exitScreen;
    eng::Director::shared().pushScene(GamesLayer::scene());
}

// The login form over the menu, opened as the leaderboard screen's login button opens it.
void startLogin() {
    auto scene = MenuScene::scene();
    run(scene);
    auto* menu = scene->getChildrenCount() > 0
                     ? dynamic_cast<GraphicsBase*>(scene->getChildren().at(0).get())
                     : nullptr;
    if (!menu) return;
    if (auto dialog = LoginDialog::create()) {
        dialog->getLoginLayer(true);
        menu->openDialog(dialog.get());
    }
}

const std::map<std::string, std::function<void(const Options&)>>& starts() {
    static const std::map<std::string, std::function<void(const Options&)>> s = {
        {"launch", [](const Options&) { run(AppDelegate::firstScene()); }},
        {"loading", [](const Options&) { run(SplashScene::scene()); }},
        {"menu", [](const Options&) { run(MenuScene::scene()); }},
        // As the menu's Play opens it.
        {"options",
         [](const Options&) {
             OptionsScene::bFirst = true;
             run(OptionsScene::scene());
         }},
        {"crossads", [](const Options&) { run(CrossAds::scene()); }},
        {"games", [](const Options&) { startGamesList(false); }},
        {"exit", [](const Options&) { startGamesList(true); }},
        {"table", [](const Options&) { startTable(0); }},
        {"table-landscape", [](const Options&) { startTable(1); }},
        {"table-hands", [](const Options&) { startTable(0, 10); }},
        {"table-hands5", [](const Options&) { startTable(0, 5); }},
        {"table-hands3", [](const Options&) { startTable(0, 3); }},
        {"table-fast", [](const Options&) { startTable(0, 0, gameData::kSpeedFast); }},
        {"table-instant", [](const Options&) { startTable(0, 0, gameData::kSpeedInstant); }},
        {"statistics", [](const Options&) { startStatistics(); }},
        {"history", [](const Options&) { startHistory(); }},
        {"double-up", [](const Options&) { startDoubleUp(); }},
        {"login", [](const Options&) { startLogin(); }},
        {"leaderboard", [](const Options&) { run(LeaderboardScene::scene()); }},
        {"support",
         [](const Options&) {
             SupportScene::ScreenView = 0;
             run(SupportScene::scene());
         }},
        {"wheel", [](const Options&) { startOverTable(FortuneWheelScene::scene); }},
        {"bigbet", [](const Options&) { startOverTable(MatakaScene::scene); }},
        {"demo", [](const Options&) { run(createDemoScene()); }},
    };
    return s;
}
}  // namespace

bool knownStart(const std::string& name) {
    return starts().count(name) > 0;
}

bool startScene(const std::string& name, const Options& o) {
    auto it = starts().find(name);
    if (it == starts().end()) return false;
    it->second(o);
    return true;
}

namespace {
// What the loading screen and the portrait table show first. A picture missing here is only
// decoded later, as it is drawn; one no longer drawn is decoded for nothing and dropped.
constexpr const char* kLoadingPictures[] = {"loadingbg.png", "loading1.png"};
constexpr const char* kTablePictures[] = {
    "gamebg.png",        "banner.png",   "zendreltext.png", "screen.png",      "cardback1.png",
    "screenshine.png",   "font.png",     "font1.png",       "bottompanel.png", "gamedisplay.png",
    "star.png",          "setting4.png", "help4.png",       "chat4.png",       "cashout.png",
    "bet.png",           "betmax.png",   "deal.png",        "paiddisplay.png", "betdisplay.png",
    "creditdisplay.png", "history4.png"};
constexpr struct {
    const char* start;
    std::span<const char* const> pictures;
} kFirstPictures[] = {
    {"launch", kLoadingPictures},
    {"loading", kLoadingPictures},
    {"table", kTablePictures},
};
}  // namespace

std::span<const char* const> firstPictures(const std::string& start) {
    for (const auto& entry : kFirstPictures)
        if (start == entry.start) return entry.pictures;
    return {};
}

// A plain run starts as the game does on the device: with the launch.
std::string defaultStart() {
    return "launch";
}

std::string startNames() {
    std::string out;
    for (const auto& [name, fn] : starts()) out += (out.empty() ? "" : ", ") + name;
    return out;
}

}  // namespace desktop
