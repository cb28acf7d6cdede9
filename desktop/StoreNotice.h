// Tells the player on screen, once, when the settings store cannot save (or cannot be read):
// a strip over the top of every screen with the store's own line.
#pragma once

namespace desktop {

// Shows the store's newest problem if it has not been shown yet; cheap when there is none.
void showStoreProblems();

}  // namespace desktop
