// The game program: the program entry runs it for everything but the analyses.
#include <cstdio>
#include <cstring>

#include "common/BuildVersion.h"
#include "desktop/App.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s\n", buildinfo::versionLine("zendrel").c_str());
            return 0;
        }
    }
    return desktop::runApp(argc, argv);
}
