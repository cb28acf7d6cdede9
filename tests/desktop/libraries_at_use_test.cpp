// SDL_image, SDL_ttf and SDL_mixer are opened when first used: the launch's first frame, drawn
// from loading forms with no text, maps none of them; the options screen's TTF text opens SDL_ttf;
// and a run whose SDL_ttf cannot be opened names it and still draws.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "support/TestSupport.h"

namespace {

using testing_support::Ran;

// The game, headless without the host, steps once, draws and quits; env goes before it.
Ran drawOnce(const std::string& env, const std::string& start, const std::string& data) {
    const std::string command = "printf 'step 0.1\\ndraw\\nquit\\n' | " + env + " " +
                                ZENDREL_BIN_DIR + "/zendrel --headless --no-host --data " + data +
                                (start.empty() ? "" : " --start " + start) + " 2>&1";
    return testing_support::runCommand(command);
}

bool mentions(const std::string& out, const char* text) {
    return out.find(text) != std::string::npos;
}

}  // namespace

TEST(LibrariesAtUse, TheLaunchMapsNoneAndTheOptionsTextOpensSdlTtf) {
    testing_support::TempDir data;
    // The dynamic linker names every library it starts, linked or opened later.
    const Ran launch = drawOnce("LD_DEBUG=libs", "", data.path());
    ASSERT_TRUE(WIFEXITED(launch.status) && WEXITSTATUS(launch.status) == 0) << launch.out;
    ASSERT_TRUE(mentions(launch.out, "calling init:")) << launch.out;
    ASSERT_TRUE(mentions(launch.out, "libSDL2-2.0.so.0")) << launch.out;
    for (const char* library : {"libSDL2_image", "libSDL2_ttf", "libSDL2_mixer"})
        EXPECT_FALSE(mentions(launch.out, library)) << library << " mapped by the launch";

    const Ran options = drawOnce("LD_DEBUG=libs", "options", data.path());
    ASSERT_TRUE(WIFEXITED(options.status) && WEXITSTATUS(options.status) == 0) << options.out;
    EXPECT_TRUE(mentions(options.out, "libSDL2_ttf-2.0.so.0")) << options.out;
    EXPECT_FALSE(mentions(options.out, "libSDL2_mixer")) << "a headless run has no sound";
}

TEST(LibrariesAtUse, AMissingSdlTtfIsNamedAndTheOptionsStillDraw) {
    testing_support::TempDir data, libs;
    std::ofstream(libs.file("libSDL2_ttf-2.0.so.0"));  // empty: not a library the loader opens
    const Ran options = drawOnce("LD_LIBRARY_PATH=" + libs.path(), "options", data.path());
    ASSERT_TRUE(WIFEXITED(options.status)) << options.out;
    EXPECT_EQ(WEXITSTATUS(options.status), 0) << options.out;
    EXPECT_TRUE(mentions(options.out, "sdl: cannot open SDL_ttf (libSDL2_ttf-2.0.so.0): "))
        << options.out;
    EXPECT_TRUE(mentions(options.out, "font: without SDL_ttf no text is drawn")) << options.out;
    EXPECT_TRUE(mentions(options.out, "\"frames\":")) << options.out;
}
