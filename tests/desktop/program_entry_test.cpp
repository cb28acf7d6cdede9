// The program entry on its own: it answers the analyses without the game program, and names the
// game program it cannot run rather than failing quietly.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/TestSupport.h"

namespace {

using testing_support::Ran;

// Standard output and error together.
Ran run(const std::string& command) {
    return testing_support::runCommand(command + " 2>&1");
}

}  // namespace

TEST(ProgramEntry, RunsTheAnalysesWithoutTheGameProgramAndNamesItWhenItIsMissing) {
    // A copy of the entry in a folder of its own: no game program beside it or in ../libexec.
    testing_support::TempDir dir;
    const std::string entry = dir.file("zendrel");
    std::filesystem::copy_file(std::string(ZENDREL_BIN_DIR) + "/zendrel", entry);

    const Ran ranked = run(entry + " --rank-all");
    ASSERT_TRUE(WIFEXITED(ranked.status)) << ranked.out;
    EXPECT_EQ(WEXITSTATUS(ranked.status), 0) << ranked.out;
    EXPECT_NE(ranked.out.find("\"Royal Flush\""), std::string::npos) << ranked.out;

    const Ran bad = run(entry + " --gametype 7 --analyze");
    ASSERT_TRUE(WIFEXITED(bad.status)) << bad.out;
    EXPECT_EQ(WEXITSTATUS(bad.status), 2) << bad.out;
    EXPECT_NE(bad.out.find("zendrel: --gametype must be 0 or 1"), std::string::npos) << bad.out;

    const Ran game = run(entry + " --headless --no-host --stdin </dev/null");
    ASSERT_TRUE(WIFEXITED(game.status)) << game.out;
    EXPECT_EQ(WEXITSTATUS(game.status), 1) << game.out;
    EXPECT_NE(game.out.find("zendrel: cannot run the game program /"), std::string::npos)
        << game.out;
    EXPECT_NE(game.out.find("/zendrel-game: No such file or directory"), std::string::npos)
        << game.out;
}

// A mistyped start is a bad command line, told before the host's JVM is made: the log of a
// started host never appears.
TEST(ProgramEntry, AnUnknownStartIsABadCommandLineToldAtOnce) {
    const Ran r =
        run(std::string(ZENDREL_BIN_DIR) + "/zendrel --headless --start tabel </dev/null");
    ASSERT_TRUE(WIFEXITED(r.status)) << r.out;
    EXPECT_EQ(WEXITSTATUS(r.status), 2) << r.out;
    EXPECT_NE(r.out.find("zendrel: unknown start 'tabel' ("), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("table-hands"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("host:"), std::string::npos) << r.out;
}

// Output that never reached its reader is a failure, said in one line; an unknown option is a
// bad command line whatever command it goes with.
TEST(ProgramEntry, AFailedWriteIsAnErrorAndAnUnknownOptionIsABadCommandLine) {
    const std::string entry = std::string(ZENDREL_BIN_DIR) + "/zendrel";
    for (const char* command : {"--version", "--help", "--analyze --gametype 1", "--rank-all"}) {
        SCOPED_TRACE(command);
        // Standard output into a full device, standard error read.
        const Ran full = run("{ " + entry + " " + command + " >/dev/full; }");
        ASSERT_TRUE(WIFEXITED(full.status)) << full.out;
        EXPECT_EQ(WEXITSTATUS(full.status), 1) << full.out;
        EXPECT_EQ(full.out, "zendrel: cannot write the output: No space left on device\n");

        const Ran bogus = run(entry + " " + command + " --bogus </dev/null");
        ASSERT_TRUE(WIFEXITED(bogus.status)) << bogus.out;
        EXPECT_EQ(WEXITSTATUS(bogus.status), 2) << bogus.out;
        EXPECT_NE(bogus.out.find("zendrel: unknown option: --bogus\n"), std::string::npos)
            << bogus.out;
    }
    const Ran game = run(entry + " --headless --bogus </dev/null");
    ASSERT_TRUE(WIFEXITED(game.status)) << game.out;
    EXPECT_EQ(WEXITSTATUS(game.status), 2) << game.out;
}

// With no display the window is refused, not opened on a driver that shows nothing, and the
// program says to run headless.
TEST(ProgramEntry, NoDisplayIsToldAndExitsOne) {
    testing_support::TempDir data;
    const Ran r = run(
        "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy " +
        std::string(ZENDREL_BIN_DIR) + "/zendrel --no-host --data " + data.path() + " </dev/null");
    ASSERT_TRUE(WIFEXITED(r.status)) << r.out;
    EXPECT_EQ(WEXITSTATUS(r.status), 1) << r.out;
    EXPECT_NE(r.out.find("zendrel: no window could be opened; run with --headless"),
              std::string::npos)
        << r.out;
}
