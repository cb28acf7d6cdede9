// Where a run starts (--start NAME).
#pragma once

#include <span>
#include <string>

#include "desktop/Options.h"

namespace desktop {

// Runs the first scene of the named start; false when no such start exists.
bool startScene(const std::string& name, const Options& o);
std::string defaultStart();
// The packaged pictures the named start's first frame draws, in drawing order; empty for a
// start that has none listed (its pictures are decoded as it draws them).
std::span<const char* const> firstPictures(const std::string& start);
// The known starts, comma separated, for messages.
std::string startNames();
bool knownStart(const std::string& name);

}  // namespace desktop
