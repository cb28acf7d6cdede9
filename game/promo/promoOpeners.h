// The screens the cross-promotion leaves to, which live in another part of the game. The
// promotion calls only these, so it depends on no other screen directly.
#pragma once

namespace promoOpeners {

// Each replaces the running scene, without a transition.
void openMenuScreen();
void openLoadingScreen();

}  // namespace promoOpeners
