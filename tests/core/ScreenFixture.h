// The game's screens on the headless engine: a fresh game state and stores, the director
// emptied and set to the 800 x 1280 design, the content pack's search paths, the random source
// unfed, and no leaderboard worker left over from an earlier test.
#pragma once

#include "core/CoreFixture.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Random.h"
#include "game/online/leaderboardWorker.h"
#include "support/Stepping.h"

class ScreenTest : public CoreTest {
  protected:
    void SetUp() override {
        CoreTest::SetUp();
        auto& d = eng::Director::shared();
        d.reset();
        d.setFrameSize({800, 1280});
        d.setDesignResolutionSize(800, 1280, eng::ResolutionPolicy::ExactFit);
        eng::FileUtils::shared().setSearchPaths({"ads1", "gfx", "fonts"});
        eng::queuedRandom()->clear();
        leaderboardWorker::end();
    }
    void TearDown() override {
        eng::Director::shared().reset();
        leaderboardWorker::end();
        eng::FileUtils::shared().setSearchPaths({});
        eng::queuedRandom()->clear();
        CoreTest::TearDown();
    }

    static gameData& data() { return *gameData::getData(); }
    static void frames(int n) { testing_support::stepFrames(n); }
    static void seconds(double s) { testing_support::stepSeconds(s); }
    static void tap(eng::Node* node) { testing_support::tapNode(node); }
};
