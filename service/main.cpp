// zendrel-service: the game's web service (see the README's "Web service" section).
#include <string>
#include <vector>

#include "Program.h"

int main(int argc, char** argv) {
    return svc::runProgram(std::vector<std::string>(argv + 1, argv + argc));
}
