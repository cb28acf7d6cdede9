// One whole run of the program on the real desktop host (and without it): loading screen, menu,
// exit screen, the end.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include "MenuFixture.h"

namespace {

struct ProgramRun {
    int status = -1;
    std::string output;  // answers and log lines together
};

// dataDir: the run's data folder, a fresh one that goes with the run when empty.
ProgramRun runProgram(const std::string& args, const std::string& script,
                      const std::string& dataDir = "") {
    testing_support::TempDir dir;
    testing_support::writeFile(dir.file("script.txt"), script);
    const std::string cmd = std::string(ZENDREL_BIN_DIR) + "/zendrel --headless --data " +
                            (dataDir.empty() ? dir.path() : dataDir) + " " + args + " --script " +
                            dir.file("script.txt") + " 2>&1";
    ProgramRun r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p)) r.output += buf;
    r.status = ::pclose(p);
    return r;
}

const char* const kWholeRun =
    "step 0.5\n"
    "find type=SplashScene\n"
    "step 2\n"
    "find type=MenuScene\n"
    // Each entry of the shuffle trades with the second: the first game shows in the first row.
    "random 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20\n"
    "back\n"
    "step 0.2\n"
    "find type=GamesLayer\n"
    "tap image=games/game1.png\n"
    "tap image=leaderboard/btexit.png\n"
    "step 0.1\n"
    "dump\n";

}  // namespace

TEST(WholeRun, LoadingScreenMenuExitScreenAndTheEndOnTheDesktopHostAndWithoutIt) {
    for (const char* args : {"", "--no-host"}) {
        SCOPED_TRACE(*args ? args : "desktop host");
        const ProgramRun r = runProgram(args, kWholeRun);
        ASSERT_TRUE(WIFEXITED(r.status)) << r.output;
        EXPECT_EQ(WEXITSTATUS(r.status), 0) << r.output;
        EXPECT_NE(r.output.find("{\"ok\":true,\"count\":1,\"nodes\":[{\"type\":\"SplashScene\""),
                  std::string::npos)
            << r.output;
        EXPECT_NE(r.output.find("{\"ok\":true,\"count\":1,\"nodes\":[{\"type\":\"MenuScene\""),
                  std::string::npos)
            << r.output;
        EXPECT_NE(r.output.find("{\"ok\":true,\"count\":1,\"nodes\":[{\"type\":\"GamesLayer\""),
                  std::string::npos)
            << r.output;
        EXPECT_EQ(r.output.find("\"ok\":false"), std::string::npos) << r.output;
        // The exit button ended the program before the last command.
        EXPECT_EQ(r.output.find("\"nodes\":[{\"type\":\"Scene\""), std::string::npos) << r.output;
    }
    // The desktop host only logs the store page it would open.
    const ProgramRun r = runProgram("", kWholeRun);
    EXPECT_NE(r.output.find("would open the store page of com.qv.zendrelapp (market 1)"),
              std::string::npos)
        << r.output;
}

// The JVM starts beside the platform, and the launch's set-up waits for it: its first host calls
// get the desktop host's answers (the host's files folder, which it makes, comes first in the
// search paths), and the lines the host logged while starting come out at the first frame.
TEST(WholeRun, TheLaunchsFirstFrameHasTheDesktopHostsAnswers) {
    for (const bool host : {true, false}) {
        SCOPED_TRACE(host ? "desktop host" : "--no-host");
        testing_support::TempDir data;
        const ProgramRun r =
            runProgram(host ? "" : "--no-host", "step 0.0167\nquit\n", data.path());
        ASSERT_TRUE(WIFEXITED(r.status)) << r.output;
        EXPECT_EQ(WEXITSTATUS(r.status), 0) << r.output;
        EXPECT_EQ(std::filesystem::is_directory(data.file("files")), host) << r.output;
        const auto running = r.output.find("host: desktop host running");
        const auto frame = r.output.find("{\"ok\":true,\"frames\":1");
        const auto started = r.output.find("D/FSAds: web service at http");
        ASSERT_NE(frame, std::string::npos) << r.output;
        if (host) {
            EXPECT_LT(running, frame) << r.output;
            EXPECT_LT(started, frame) << r.output;
        } else {
            EXPECT_EQ(running, std::string::npos) << r.output;
        }
    }
}
