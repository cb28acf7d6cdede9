// Driving the engine as a player would: frames of 1/60 s and taps through the real dispatch.
#pragma once

#include "engine/Director.h"

namespace testing_support {

inline void stepFrames(int n) {
    for (int i = 0; i < n; ++i) eng::Director::shared().step(1.0 / 60);
}

inline void stepSeconds(double s) {
    stepFrames(static_cast<int>(s * 60 + 0.5));
}

// A finger down and up at a design point (origin bottom left).
inline void tapAt(eng::Vec2 p, int id = 1) {
    auto& t = eng::Director::shared().getTouchDispatcher();
    t.touchBegan(id, p);
    t.touchEnded(id, p);
}

// A finger down and up on the middle of the node.
inline void tapNode(const eng::Node* node) {
    const eng::Rect box = node->worldBoundingBox();
    tapAt({box.midX(), box.midY()});
}

}  // namespace testing_support
