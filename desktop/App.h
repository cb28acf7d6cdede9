// The desktop program as a library, so tests can drive it.
#pragma once

#include "desktop/Options.h"

namespace desktop {

int runApp(int argc, char** argv);

}  // namespace desktop
