// The desktop program as a library, so tests can drive it.
#pragma once

#include <string>

namespace desktop {

struct Options {
    bool headless = false;
    bool noHost = false;
    bool stdinCommands = false;
    bool rankAll = false;
    bool analyze = false;
    bool help = false, version = false;  // answered by the command line alone
    std::string paytable;                // --analyze: multipliers from royal flush down
    int gametype = 0;
    float zoom = 0;
    std::string dataDir, script, start, resDir;
};

int runApp(int argc, char** argv);

}  // namespace desktop
