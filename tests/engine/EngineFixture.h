// A clean director for each test, stepped by hand at 60 frames a second.
#pragma once

#include <gtest/gtest.h>

#include "engine/Director.h"
#include "support/Stepping.h"

struct EngineTest : ::testing::Test {
    void SetUp() override {
        auto& d = eng::Director::shared();
        d.reset();
        d.setDesignResolutionSize(800, 1280, eng::ResolutionPolicy::ExactFit);
    }
    void TearDown() override { eng::Director::shared().reset(); }

    static void frames(int n) { testing_support::stepFrames(n); }
    static void seconds(double s) { testing_support::stepSeconds(s); }

    // A running scene to put nodes on.
    eng::RefPtr<eng::Scene> stage() {
        auto scene = eng::Scene::create();
        eng::Director::shared().runWithScene(scene);
        return scene;
    }
};
