// How every screen is made: the create() and scene() pair each screen class offers, written
// once. A screen's own create() and scene() call these, after any step of their own.
#pragma once

#include "engine/Node.h"
#include "engine/Ref.h"

namespace screenMaker {

// A new screen after its init(); nullptr when init() fails.
template <class Screen>
eng::RefPtr<Screen> create() {
    auto screen = eng::make<Screen>();
    // Through the layer: a screen may keep its own init() protected.
    if (!static_cast<eng::Layer&>(*screen).init()) return nullptr;
    return screen;
}

// A new scene holding Screen::create(); the scene stays empty when that fails.
template <class Screen>
eng::RefPtr<eng::Scene> scene() {
    auto s = eng::Scene::create();
    if (auto screen = Screen::create()) s->addChild(screen);
    return s;
}

}  // namespace screenMaker
