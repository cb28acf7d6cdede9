// A fresh settings store in a temp data directory, the content pack's search paths, and a
// running screen to open the achievement dialogs over, stepped headless at 60 frames a second.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ScreenFixture.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Notification.h"
#include "game/achievements/AchievementLayer.h"
#include "support/Stepping.h"

struct TestScreen : GraphicsBase {
    TestScreen() { initBase(); }
};

class AchievementTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        auto& d = eng::Director::shared();
        scene = eng::Scene::create();
        screen = eng::make<TestScreen>();
        scene->addChild(screen);
        d.runWithScene(scene);
        frames(1);
    }
    void TearDown() override {
        eng::Director::shared().reset();
        screen.reset();
        scene.reset();
        ScreenTest::TearDown();
    }

    static void store(int id, const std::string& text) {
        gameData::getData()->setTargetString(text, id);
    }
    static std::string stored(int id) {
        return CoreTest::store().getString("target" + std::to_string(id), "none");
    }

    // Opens a dialog as its openers do and lets it zoom in.
    void open(const eng::RefPtr<AchievementLayer>& dialog) {
        screen->openDialog(dialog.get());
        seconds(0.35);
    }

    eng::RefPtr<eng::Scene> scene;
    eng::RefPtr<TestScreen> screen;
};

// The texts a list of targets shows, one line per target: "id msg scr/target bonus tick".
inline std::vector<std::string> describe(const eng::Array& targets) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < targets.count(); ++i) {
        const target* t = targets.get<target>(i);
        out.push_back(std::to_string(t->id) + " " + t->msg->str() + " " + std::to_string(t->scr) +
                      "/" + std::to_string(t->target) + " " + std::to_string(t->bonus) +
                      (t->isachieved ? " tick" : ""));
    }
    return out;
}
