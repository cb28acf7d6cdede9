// The program's command line, and the commands that need neither the game nor the platform
// (--rank-all, --analyze), so the program entry that runs them maps no library of the game's.
#pragma once

#include <optional>
#include <string>

#include "desktop/Options.h"

namespace desktop {

// Parses the command line into o and runs what needs no game: --help, a bad command line,
// --rank-all, --analyze. Their exit status; nullopt when the game is to run.
std::optional<int> runCommandLine(int argc, char** argv, Options& o);

}  // namespace desktop
