// Whether the content pack is there before the game starts: a missing or half-built pack
// would otherwise show a black screen and report nothing.
#pragma once

#include <string>

namespace desktop {

// Empty when every file the pack's manifest lists exists under root; otherwise one line that
// names the folder, what is wrong and the command that builds the pack.
std::string checkContentPack(const std::string& root);

}  // namespace desktop
