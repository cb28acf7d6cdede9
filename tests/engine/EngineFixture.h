// A clean director for each test, stepped by hand at 60 frames a second.
#pragma once

#include <gtest/gtest.h>

#include "engine/Director.h"

struct EngineTest : ::testing::Test {
    void SetUp() override {
        auto& d = eng::Director::shared();
        d.reset();
        d.setDesignResolutionSize(800, 1280, eng::ResolutionPolicy::ExactFit);
    }
    void TearDown() override { eng::Director::shared().reset(); }

    // Steps whole frames of 1/60 s.
    static void frames(int n) {
        for (int i = 0; i < n; ++i) eng::Director::shared().step(1.0 / 60);
    }
    static void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }

    // A running scene to put nodes on.
    eng::RefPtr<eng::Scene> stage() {
        auto scene = eng::Scene::create();
        eng::Director::shared().runWithScene(scene);
        return scene;
    }
};
