// The launch and menu screens over a fresh settings store and the content pack, stepped
// headless at 60 frames a second and tapped through the touch dispatch. MenuHostTest adds
// the recording Java host of menuhost::, whose answers each test sets.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ScreenFixture.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Notification.h"
#include "engine/Random.h"
#include "game/flow/AppDelegate.h"
#include "game/menus/MenuScene.h"
#include "game/promo/GamesLayer.h"
#include "support/Stepping.h"

class MenuTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        GamesLayer::bExitAd = false;
        gameData::bAdSupported = true;
        AppDelegate::hostLayer = false;
    }
    void TearDown() override {
        gameData::bAdSupported = true;
        AppDelegate::hostLayer = true;
        ScreenTest::TearDown();
    }

    static eng::Director& director() { return eng::Director::shared(); }

    // The screen of the running scene, as the given type; nullptr when it is another.
    template <class T>
    static T* running() {
        eng::Scene* s = director().getRunningScene();
        if (!s || s->getChildren().empty()) return nullptr;
        return dynamic_cast<T*>(s->getChildren().at(0).get());
    }
    static std::string runningType() {
        eng::Scene* s = director().getRunningScene();
        if (!s || s->getChildren().empty()) return "none";
        return s->getChildren().at(0)->typeName();
    }

    static void run(const eng::RefPtr<eng::Scene>& scene) {
        director().runWithScene(scene);
        frames(1);
    }

    static void back() {
        director().getTouchDispatcher().keyBack();
        frames(1);
    }

    std::vector<std::string> effectsPlayed() {
        std::vector<std::string> out;
        for (const auto& e : recorder().effects) out.push_back(e.file);
        return out;
    }
};

namespace menuhost {
// Why no JVM could be started; empty when it runs.
const std::string& unavailable();
// The answers of the host from now on (see the test host); clears the recorded calls.
void setAnswers(int appOpenEnabled, const std::string& adStates, const std::string& consent,
                const std::string& fileDir = "");
// The host calls recorded since the last take, as name(arg,...) with strings quoted.
std::vector<std::string> takeCalls();
}  // namespace menuhost

class MenuHostTest : public MenuTest {
  protected:
    void SetUp() override;
    void TearDown() override;
};
