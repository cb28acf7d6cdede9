// The --version line of every program.
#include "common/BuildVersion.h"

namespace buildinfo {

std::string versionLine(const std::string& program) {
    std::string line = program + " " + kVersion;
    if (*kCommit) line += std::string(" (git ") + kCommit + ")";
    return line;
}

}  // namespace buildinfo
