// The --analyze command line of the real program: one JSON line, and clear errors for a bad
// paytable.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include "common/RapidJson.h"

#include <cstdio>
#include <string>

namespace {

struct ProgramRun {
    int exitCode = -1;
    std::string out;  // standard output and standard error together
};

ProgramRun zendrel(const std::string& args) {
    ProgramRun r;
    const std::string command = std::string(ZENDREL_BIN_DIR) + "/zendrel " + args + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) r.out.append(buffer, n);
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(analyzeCommand, PrintsTheReturnOfTheGivenPaytable) {
    const ProgramRun r = zendrel("--analyze --gametype 1 --paytable 800,50,25,9,6,4,3,2,1");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    rapidjson::Document doc;
    doc.Parse(r.out.c_str());
    ASSERT_TRUE(doc.IsObject()) << r.out;
    EXPECT_NEAR(doc["return"].GetDouble(), 0.99543904, 1e-8);
    EXPECT_EQ(doc["gametype"].GetInt(), 1);
    EXPECT_EQ(doc["deals"].GetInt64(), 2598960);
    EXPECT_EQ(r.out.find("analyzing"), std::string::npos) << "no progress line off a terminal";
}

TEST(analyzeCommand, TheGamesOwnPaytableByDefault) {
    const ProgramRun r = zendrel("--analyze");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    rapidjson::Document doc;
    doc.Parse(r.out.c_str());
    ASSERT_TRUE(doc.IsObject()) << r.out;
    EXPECT_EQ(doc["gametype"].GetInt(), 0);
    EXPECT_EQ(doc["paytable"][0].GetInt(), 250);
    EXPECT_NEAR(doc["returnPercent"].GetDouble(), 252.416, 1e-3);
}

TEST(analyzeCommand, BadPaytablesAreRefusedClearly) {
    const struct {
        const char* args;
        const char* says;
    } cases[] = {
        {"--analyze --paytable 800,x", "whole numbers separated by commas"},
        {"--analyze --paytable 1,2,3,4,5,6,7,8,9,10", "1 to 9 multipliers"},
        {"--analyze --paytable -5", "from 0 to 1000000"},
        {"--analyze --paytable", "--paytable needs a value"},
        {"--paytable 1,2", "--paytable goes with --analyze"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const ProgramRun r = zendrel(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
}

}  // namespace
