// The game program: the program entry runs it for everything but --help, --version and the
// analyses.
#include "desktop/App.h"

int main(int argc, char** argv) {
    return desktop::runApp(argc, argv);
}
