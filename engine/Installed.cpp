#include "engine/Installed.h"

#include <cstdio>
#include <cstdlib>

namespace eng {

void notInstalled(const char* what) {
    std::fprintf(stderr, "zendrel: %s used before it was installed at start\n", what);
    std::abort();
}

}  // namespace eng
