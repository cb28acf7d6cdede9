// What the command line asks of a run: read by the command line (Commands.h), used by the
// host's start, the start table and the frame loop. It stands below all of them.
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

}  // namespace desktop
