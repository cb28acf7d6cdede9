// Where the program's files live. Needs no store: files that only want a path include this.
#pragma once

#include <string>

namespace eng {

// --data DIR if set, else $XDG_DATA_HOME/zendrel, else ~/.local/share/zendrel.
// Created (mkdir -p, mode 0700) on every call that finds it missing.
std::string dataDirectory();
// Empty text goes back to the default. Stores already open keep their files.
void setDataDirectory(const std::string& dir);

// The packaged content: ZENDREL_RES_DIR in the environment, else the build's content pack.
std::string contentDirectory();

}  // namespace eng
