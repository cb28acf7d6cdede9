// Where a run starts (--start NAME).
#pragma once

#include <string>

#include "desktop/App.h"

namespace desktop {

// Runs the first scene of the named start; false when no such start exists.
bool startScene(const std::string& name, const Options& o);
std::string defaultStart();
// The known starts, comma separated, for messages.
std::string startNames();

}  // namespace desktop
