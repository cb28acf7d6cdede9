// --version of both programs: one line on standard output with the build's project version and,
// in a git checkout, a commit that the checkout holds; whatever else is on the command line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <string>

#include "support/TestSupport.h"

namespace {

using testing_support::Ran;

Ran run(const std::string& command) {
    return testing_support::runCommand(command);
}

// project(VERSION) as the build's cache holds it.
std::string projectVersion() {
    std::ifstream cache(std::string(ZENDREL_BIN_DIR) + "/CMakeCache.txt");
    const std::string key = "CMAKE_PROJECT_VERSION:STATIC=";
    std::string line;
    // A cache that cannot be opened fails the first getline, so it ends in the same empty string
    // as a missing key.
    while (std::getline(cache, line))
        if (line.rfind(key, 0) == 0) return line.substr(key.size());
    return {};
}

bool sourceIsGitCheckout() {
    return run("git -C " ZENDREL_TEST_DIR " rev-parse --git-dir >/dev/null 2>&1").status == 0;
}

}  // namespace

TEST(Version, BothProgramsPrintTheBuildsVersionAndCommit) {
    const std::string version = projectVersion();
    ASSERT_FALSE(version.empty()) << "no CMAKE_PROJECT_VERSION in the build's cache";
    const bool git = sourceIsGitCheckout();
    struct Case {
        const char* program;
        const char* otherArgs;       // --version wins over them
        // Null falls back to program in the pattern below; only zendrel-game sets it.
        const char* name = nullptr;  // the name it prints, when not its own
    };
    const Case cases[] = {
        {"zendrel", ""},
        {"zendrel", "--headless --start table"},
        {"zendrel-game", "--headless", "zendrel"},
        {"zendrel-service", ""},
        {"zendrel-service", "--data /nonexistent/folder --listen nonsense"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.otherArgs);
        // Standard error is merged in, so a stray warning breaks the match below, and the empty
        // standard input keeps a program from waiting on a terminal.
        const Ran r = run(std::string(ZENDREL_BIN_DIR) + "/" + c.program + " " + c.otherArgs +
                          " --version 2>&1 </dev/null");
        ASSERT_TRUE(WIFEXITED(r.status));
        EXPECT_EQ(WEXITSTATUS(r.status), 0);
        std::smatch m;
        // Group 1 is the version and group 3 the bare hash inside the optional group 2. For
        // "zendrel 1.2 (git abc1234)" they hold "1.2" and "abc1234". regex_match must cover the
        // whole output, so a second line fails.
        const std::regex line(std::string("^") + (c.name ? c.name : c.program) +
                              " ([0-9.]+)( \\(git ([0-9a-f]{7,40})\\))?\n$");
        ASSERT_TRUE(std::regex_match(r.out, m, line)) << r.out;
        EXPECT_EQ(m[1].str(), version);
        EXPECT_EQ(m[3].matched, git) << "a commit is printed exactly when built from a checkout";
        if (m[3].matched) {
            // cat-file -e prints nothing and exits with 0 only if the object exists; ^{commit}
            // also demands that it leads to a commit.
            EXPECT_EQ(run("git -C " ZENDREL_TEST_DIR " cat-file -e " + m[3].str() +
                          "^{commit} 2>/dev/null")
                          .status,
                      0)
                << m[3].str() << " is no commit of this checkout";
        }
    }
}

TEST(Version, TheHelpOfBothProgramsNamesIt) {
    for (const char* program : {"zendrel", "zendrel-service"}) {
        SCOPED_TRACE(program);
        const Ran r = run(std::string(ZENDREL_BIN_DIR) + "/" + program + " --help 2>&1");
        // Only the text is checked here, not the exit status.
        EXPECT_NE(r.out.find(std::string(program) + " --version"), std::string::npos) << r.out;
    }
}
