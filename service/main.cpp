// zendrel-service: the game's web service (see the README's "Web service" section).
#include <cstdio>
#include <string>
#include <vector>

#include "Program.h"
#include "common/BuildVersion.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& a : args) {
        if (a == "--version") {
            std::printf("%s\n", buildinfo::versionLine("zendrel-service").c_str());
            return 0;
        }
    }
    return svc::runProgram(args);
}
