// The screens the cross-promotion leaves to, which live in another part of the game. The
// promotion calls only these, so it depends on no other screen directly. The scene flow
// installs the one implementation at start (game/flow/installOpeners.h).
#pragma once

#include "engine/Installed.h"

namespace promoOpeners {

class Openers {
  public:
    static constexpr const char* kInstalledName = "the cross-promotion's openers";
    virtual ~Openers() = default;

    // Each replaces the running scene, without a transition.
    virtual void openMenuScreen() = 0;
    virtual void openLoadingScreen() = 0;
};

using installed = eng::Installed<Openers>;

inline void openMenuScreen() {
    installed::get().openMenuScreen();
}
inline void openLoadingScreen() {
    installed::get().openLoadingScreen();
}

}  // namespace promoOpeners
