// The desktop program: command line, data directory, the frame loop.
#include "desktop/App.h"

int main(int argc, char** argv) {
    return desktop::runApp(argc, argv);
}
