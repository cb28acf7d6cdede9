// The program entry: --version, --help and the analyses (--rank-all, --analyze) run here, in a
// binary that maps none of the game's libraries (SDL and the codecs behind it would take most of
// an analysis's whole run); everything else replaces this process with the game program, with
// the same arguments.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "desktop/Commands.h"

namespace {

// The game program: beside this one in the build folder, else where the package installs it.
std::string gameProgram() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return ZENDREL_BUILD_DIR "/zendrel-game";
    const std::filesystem::path bin = exe.parent_path();
    if (std::filesystem::equivalent(bin, ZENDREL_BUILD_DIR, ec))
        return (bin / "zendrel-game").string();
    return (bin / ZENDREL_GAME_FROM_BIN).lexically_normal().string();
}

}  // namespace

int main(int argc, char** argv) {
    desktop::Options o;
    if (std::optional<int> rc = desktop::runCommandLine(argc, argv, o)) return *rc;
    std::fflush(stdout);
    const std::string game = gameProgram();
    ::execv(game.c_str(), argv);
    std::fprintf(stderr, "zendrel: cannot run the game program %s: %s\n", game.c_str(),
                 std::strerror(errno));
    return 1;
}
