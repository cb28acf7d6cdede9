// Whether the content pack is there before the game starts: a missing or half-built pack
// would otherwise show a black screen and report nothing.
#pragma once

#include <string>

namespace desktop {

// Where the pack came from, which says how to mend it: the build makes it, a package brings it.
enum class PackSource { Build, Installed };

// Empty when every file the pack's manifest lists exists under root; otherwise one line that
// names the folder, what is wrong and how to get the pack: the command that builds it, or
// reinstalling the package.
std::string checkContentPack(const std::string& root, PackSource source = PackSource::Build);

}  // namespace desktop
