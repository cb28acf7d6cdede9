// The options screen and its dialogs over a fresh settings store and the content pack, stepped
// headless at 60 frames a second with the wall clock set by hand, tapped through the touch
// dispatch, beside a recording Java host (optionshost::) whose video answer each test sets.
#pragma once

#include <string>
#include <vector>

#include "engine/Notification.h"
#include "engine/Random.h"
#include "game/core/gameConfig.h"
#include "game/menus/OptionsScene.h"
#include "gamescene/TableFixture.h"

namespace optionshost {
// Why no JVM could be started; empty when it runs.
const std::string& unavailable();
// Whether the host has a rewarded video from now on; clears the recorded calls.
void setVideo(bool available);
// The host calls recorded since the last take, as name(arg,...).
std::vector<std::string> takeCalls();
// Calls the game's entry point (ApiInAppAdResponse, ApiInAppResponse) as the host would.
void answer(const std::string& entry, const std::string& text);
}  // namespace optionshost

using Calls = std::vector<std::string>;

class OptionsTest : public TableTest {
  protected:
    // 2023-11-14 22:13:20 UTC.
    static constexpr double kNow = 1700000000;
    static constexpr double kDay = 86400;

    void SetUp() override;
    void TearDown() override;

    // Sets the wall clock (it then moves with stepped time).
    static void setClock(double now);

    // Opens the options screen as the menu's Play does (bFirst set), or as the table's back
    // key does, and lets it settle.
    OptionsScene& openOptions(bool fromMenu = true) {
        OptionsScene::bFirst = fromMenu;
        optionsScene = OptionsScene::scene();
        eng::Director::shared().runWithScene(optionsScene);
        frames(1);
        options = dynamic_cast<OptionsScene*>(optionsScene->getChildren().at(0).get());
        return *options;
    }

    // The screen of the running scene (the incoming one during a transition) as T, or nullptr.
    template <class T>
    static T* running() {
        eng::Scene* s = eng::Director::shared().getRunningScene();
        if (!s || s->getChildren().empty()) return nullptr;
        return dynamic_cast<T*>(s->getChildren().at(0).get());
    }

    // The dialog of type T standing over the screen, or nullptr.
    template <class T>
    static T* dialogOver(const eng::Node& screen) {
        T* found = nullptr;
        for (const auto& child : screen.getChildren())
            if (auto* d = dynamic_cast<T*>(child.get())) found = d;
        return found;
    }

    // The side-game help dialog over the options screen (not its side-game list), or nullptr.
    static sideGameLayer* helpOver(const OptionsScene& o) {
        sideGameLayer* found = nullptr;
        for (const auto& child : o.getChildren())
            if (auto* d = dynamic_cast<sideGameLayer*>(child.get()); d && d != o.sideGameList.get())
                found = d;
        return found;
    }

    static void tapRow(ChoiceList& list, std::size_t row) { tap(list.tableView->cellAtIndex(row)); }
    static void back() {
        eng::Director::shared().getTouchDispatcher().keyBack();
        frames(1);
    }
    static void post(const char* name, const char* text) {
        eng::NotificationCenter::shared().post(name, eng::makeString(text));
    }

    eng::RefPtr<eng::Scene> optionsScene;
    OptionsScene* options = nullptr;
    std::string savedShareHost;
};
