// The version of the build and the git commit it was made from, for the programs' --version.
// The values are written by the build (cmake/BuildVersion.cmake) into the target zversion.
#pragma once

#include <string>

namespace buildinfo {

extern const char* const kVersion;  // project(VERSION), e.g. "1.0.0"
extern const char* const kCommit;   // the short commit; empty outside a git checkout

// "PROGRAM VERSION", and " (git COMMIT)" when the build knows its commit.
std::string versionLine(const std::string& program);

}  // namespace buildinfo
