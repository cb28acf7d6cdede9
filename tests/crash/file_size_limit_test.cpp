// A file-size limit (ulimit -f) must not kill the game: the kernel's SIGXFSZ is ignored, and a
// write it stops fails like a write to a full disk. The game runs as a child under the limit,
// with SIGXFSZ at its default (deadly) action, takes a screenshot and plays a hand that saves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Settings.h"
#include "support/TestSupport.h"

namespace {

struct ChildRun {
    int status = -1;
    std::string output;  // answers and log lines together
};

// The game with stdout and stderr on a pipe (a pipe has no file size), the limit set in the
// child just before exec.
ChildRun runLimited(const std::vector<std::string>& args, rlim_t limit) {
    ChildRun run;
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return run;
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        ::signal(SIGXFSZ, SIG_DFL);
        struct rlimit lim {};
        ::getrlimit(RLIMIT_FSIZE, &lim);
        lim.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &lim);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    char buf[4096];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;)
        run.output.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    if (pid > 0) ::waitpid(pid, &run.status, 0);
    return run;
}

TEST(FileSizeLimit, ScreenshotsAndSavesFailAsOnAFullDiskAndLeaveNoTemporaryFile) {
    testing_support::TempDir dir;
    {
        // A store that already exists: under the limit its file may not grow, nor its journal.
        eng::setLogQuiet(true);
        eng::SettingsStore seed(dir.file("settings.db"));
        ASSERT_TRUE(seed.ok());
        seed.setDouble("score", 1000);
        seed.setInt("bet", 10);
        seed.setBool("sidegame", false);
        eng::setLogQuiet(false);
    }
    const std::string script = dir.file("script.txt");
    std::ofstream(script) << "step 1\nscreenshot " << dir.file("shot.png")
                          << "\ntap image=deal.png\nstep 2\ntap image=deal.png\nstep 2\nquit\n";

    const ChildRun run = runLimited({ZENDREL_GAME, "--headless", "--no-host", "--data", dir.path(),
                                     "--start", "table", "--script", script},
                                    4096);
    ASSERT_FALSE(WIFSIGNALED(run.status)) << "killed by signal " << WTERMSIG(run.status) << "\n"
                                          << run.output;
    ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;

    // The screenshot answered an error that says why, and no half picture is left.
    EXPECT_NE(run.output.find("could not write " + dir.file("shot.png")), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("No space left on device"), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists(dir.file("shot.png")));
    // The store could not write (at its opening, or at the hand's save) and said so; the play
    // went on to the end of the script.
    EXPECT_TRUE(run.output.find("earlier saves are kept") != std::string::npos ||
                run.output.find("nothing will be saved this run") != std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.substr(run.output.rfind("{")), "{\"ok\":true}\n") << run.output;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        EXPECT_EQ(name.find("shot.png"), std::string::npos) << name;
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
        EXPECT_EQ(name.find("-journal"), std::string::npos) << name;
    }

    // Without the limit the same store takes the next save: nothing was damaged.
    eng::setLogQuiet(true);
    eng::SettingsStore reopened(dir.file("settings.db"));
    EXPECT_TRUE(reopened.ok());
    EXPECT_EQ(reopened.getInt("bet", 0), 10);
    eng::setLogQuiet(false);
}

}  // namespace
