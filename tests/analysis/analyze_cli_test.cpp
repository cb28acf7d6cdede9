// The --analyze and --rank-all command lines of the real program: one JSON line, every machine
// by name, and clear errors for a bad paytable or machine.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include "common/RapidJson.h"

#include <cstdio>
#include <string>

namespace {

// Runs the built program as a child process and judges it by its exit code and its output, as a
// user at a shell would. Each test passes an argument string to zendrel(), checks the exit code
// first, then either parses the output as JSON or searches it for an error text. Successful runs
// exit with 0 and refused arguments with 2. An exitCode of -1 means the program did not start or
// did not end by itself.
struct ProgramRun {
    int exitCode = -1;
    std::string out;  // standard output and standard error together
};

// Starts the program through popen, collects its output until the pipe ends, then takes the exit
// code from pclose. The call blocks until the program is done.
ProgramRun zendrel(const std::string& args) {
    ProgramRun r;
    // The arguments go to the shell as written, so it splits them at blanks, and a value with
    // special characters would need its own quotes. The redirection sends error lines into the
    // same pipe.
    const std::string command = std::string(ZENDREL_BIN_DIR) + "/zendrel " + args + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    char buffer[4096];
    // A count of 0 marks the end of the pipe. Reading must finish before pclose, which closes this
    // end and would cut off a program that is still writing.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) r.out.append(buffer, n);
    const int status = pclose(p);
    // pclose returns a wait status, not the exit code. A program killed by a signal has no exit
    // code and is reported as -1.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

struct Refusal {
    const char* args;
    const char* says;
};

// Each command line is refused with exit code 2, saying so.
void expectRefused(std::initializer_list<Refusal> cases) {
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.args);
        const ProgramRun r = zendrel(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
}

TEST(analyzeCommand, PrintsTheReturnOfTheGivenPaytable) {
    const ProgramRun r = zendrel("--analyze --gametype 1 --paytable 800,50,25,9,6,4,3,2,1");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    rapidjson::Document doc;
    doc.Parse(r.out.c_str());
    ASSERT_TRUE(doc.IsObject()) << r.out;
    // The figure is a fraction of the stake, so 0.99543904 means 99.54 %.
    EXPECT_NEAR(doc["return"].GetDouble(), 0.99543904, 1e-8);
    EXPECT_EQ(doc["gametype"].GetInt(), 1);
    // 2598960 is the number of five-card hands from 52 cards.
    EXPECT_EQ(doc["deals"].GetInt64(), 2598960);
    // Standard error is captured too, so a progress line would be seen here. Output goes to a pipe
    // in this test, not to a terminal.
    EXPECT_EQ(r.out.find("analyzing"), std::string::npos) << "no progress line off a terminal";
}

TEST(analyzeCommand, TheGamesOwnPaytableByDefault) {
    const ProgramRun r = zendrel("--analyze");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    rapidjson::Document doc;
    doc.Parse(r.out.c_str());
    ASSERT_TRUE(doc.IsObject()) << r.out;
    // With neither a gametype nor a paytable given, machine 0 is analysed with its own
    // multipliers, and the first of them is 250.
    EXPECT_EQ(doc["gametype"].GetInt(), 0);
    EXPECT_EQ(doc["paytable"][0].GetInt(), 250);
    EXPECT_NEAR(doc["returnPercent"].GetDouble(), 252.416, 1e-3);
}

TEST(analyzeCommand, BadPaytablesAreRefusedClearly) {
    expectRefused({
        {"--analyze --paytable 800,x", "whole numbers separated by commas"},
        {"--analyze --paytable 1,2,3,4,5,6,7,8,9,10", "1 to 9 multipliers"},
        {"--analyze --paytable -5", "from 0 to 1000000"},
        {"--analyze --paytable", "--paytable needs a value"},
        {"--paytable 1,2", "--paytable goes with --analyze"},
    });
}

// Every machine by name: its hands as the frequency keys, its deck, its return.
TEST(analyzeCommand, EveryMachineByName) {
    // The rows count the entries in the frequencies, including the last one for hands that pay
    // nothing. joker-poker has more deals because its deck has 53 cards: 2598960 hands without the
    // joker and 270725 with it make 2869685.
    const struct {
        const char* game;
        int gametype;
        const char* first;
        const char* last;
        unsigned rows;
        int64_t deals;
        double percent;
    } cases[] = {
        {"any-pair", 0, "Royal Flush", "High Card", 10, 2598960, 252.4162},
        {"jacks-or-better", 1, "Royal Flush", "High Card", 10, 2598960, 192.6337},
        {"bonus-poker", 2, "Royal Flush", "Nothing", 12, 2598960, 99.17},
        {"double-double-bonus", 3, "Royal Flush", "Nothing", 14, 2598960, 98.98},
        {"deuces-wild", 4, "Natural Royal Flush", "Nothing", 11, 2598960, 100.76},
        {"joker-poker", 5, "Natural Royal Flush", "Nothing", 12, 2869685, 100.65},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.game);
        const ProgramRun r = zendrel(std::string("--analyze --game ") + c.game);
        ASSERT_EQ(r.exitCode, 0) << r.out;
        rapidjson::Document doc;
        doc.Parse(r.out.c_str());
        ASSERT_TRUE(doc.IsObject()) << r.out;
        EXPECT_STREQ(doc["game"].GetString(), c.game);
        EXPECT_EQ(doc["gametype"].GetInt(), c.gametype);
        EXPECT_EQ(doc["deals"].GetInt64(), c.deals);
        EXPECT_NEAR(doc["returnPercent"].GetDouble(), c.percent, 0.01);
        const auto& f = doc["frequencies"];
        // This stops the test on a wrong count, since the first and last member are read next and
        // an empty object has neither.
        ASSERT_EQ(f.MemberCount(), c.rows);
        // RapidJSON keeps members in the order they were parsed, so this checks the printed order
        // from the best hand to the worst.
        EXPECT_STREQ(f.MemberBegin()->name.GetString(), c.first);
        EXPECT_STREQ((f.MemberEnd() - 1)->name.GetString(), c.last);
        // The losing row has no multiplier, so 12 frequencies go with 11 paytable entries.
        EXPECT_EQ(doc["paytable"].Size(), c.rows - 1);
    }
}

// A stored machine by name reports what its gametype reports, plus its name.
TEST(analyzeCommand, StoredMachinesByNameMatchTheirGametype) {
    for (const char* command : {"--analyze", "--rank-all"}) {
        for (int gametype : {0, 1}) {
            const char* name = gametype == 0 ? "any-pair" : "jacks-or-better";
            SCOPED_TRACE(std::string(command) + " " + name);
            const ProgramRun byName = zendrel(std::string(command) + " --game " + name);
            const ProgramRun byType =
                zendrel(std::string(command) + " --gametype " + std::to_string(gametype));
            ASSERT_EQ(byName.exitCode, 0) << byName.out;
            ASSERT_EQ(byType.exitCode, 0) << byType.out;
            rapidjson::Document a, b;
            a.Parse(byName.out.c_str());
            b.Parse(byType.out.c_str());
            ASSERT_TRUE(a.IsObject() && b.IsObject());
            EXPECT_FALSE(b.HasMember("game")) << "the gametype report stays as it was";
            // Only the report by name has this member, so it is dropped before the two are
            // compared.
            a.RemoveMember("game");
            for (rapidjson::Document* d : {&a, &b}) {
                // Run time and thread count may differ between two runs of the same analysis, so
                // they must not take part in the comparison.
                d->RemoveMember("seconds");
                d->RemoveMember("threads");
            }
            EXPECT_TRUE(a == b) << byName.out << "\n" << byType.out;
        }
    }
}

TEST(analyzeCommand, TheNamedMachinesPaytableAndRankAll) {
    // Deuces Wild with five of a kind 16, straight flush 10, four of a kind 4: about 99.73 %.
    const ProgramRun r =
        zendrel("--analyze --game deuces-wild --paytable 800,200,25,16,10,4,4,3,2,1");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    rapidjson::Document doc;
    doc.Parse(r.out.c_str());
    ASSERT_TRUE(doc.IsObject()) << r.out;
    EXPECT_NEAR(doc["returnPercent"].GetDouble(), 99.73, 0.01);
    // The report repeats the multipliers in use. Position 3 is the five of a kind row, which shows
    // that the given list was applied.
    EXPECT_EQ(doc["paytable"][3].GetInt(), 16);

    const ProgramRun all = zendrel("--rank-all --game joker-poker");
    ASSERT_EQ(all.exitCode, 0) << all.out;
    // The document is used again, and parsing replaces the content of the first report.
    doc.Parse(all.out.c_str());
    ASSERT_TRUE(doc.IsObject()) << all.out;
    EXPECT_EQ(doc["hands"].GetInt64(), 2869685);
    // Five of a kind needs the joker and all four cards of one rank, which gives one hand for each
    // of the 13 ranks.
    EXPECT_EQ(doc["counts"]["Five of a Kind"].GetInt64(), 13);
}

// Each mistake is one line on standard error and exit code 2.
TEST(analyzeCommand, BadMachineArgumentsAreOneLine) {
    const struct {
        const char* args;
        const char* says;
    } cases[] = {
        {"--analyze --game deuces", "unknown game \"deuces\" (one of any-pair, jacks-or-better"},
        {"--rank-all --game Joker-Poker", "unknown game"},
        {"--analyze --game bonus-poker --gametype 1", "--game and --gametype exclude each other"},
        {"--rank-all --gametype 0 --game any-pair", "--game and --gametype exclude each other"},
        {"--analyze --game deuces-wild --paytable 800,200,25,15,9,5,3,2,2",
         "the deuces-wild paytable has 10 rows"},
        {"--analyze --game jacks-or-better --paytable 800,50,25,9,6,4,3,2", "has 9 rows"},
        {"--analyze --game joker-poker --paytable 800,200,100,50,20,7,5,3,2,1,1,1", "12 given"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const ProgramRun r = zendrel(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out.rfind("zendrel: ", 0), 0u) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
    }
    const ProgramRun alone = zendrel("--game deuces-wild");
    EXPECT_EQ(alone.exitCode, 2);
    EXPECT_NE(alone.out.find("--game goes with --rank-all, --analyze or --strategy"),
              std::string::npos);
}

// The strategy chart of jacks or better 9/6: its perfect return is the analysis's to the last
// digit, its own return below it, each rule with its words and pattern.
TEST(strategyCommand, TheChartBesideTheAnalysis) {
    const std::string nineSix = " --gametype 1 --paytable 800,50,25,9,6,4,3,2,1";
    const ProgramRun chart = zendrel("--strategy --json" + nineSix);
    const ProgramRun analysis = zendrel("--analyze" + nineSix);
    ASSERT_EQ(chart.exitCode, 0) << chart.out;
    rapidjson::Document doc, exact;
    doc.Parse(chart.out.c_str());
    exact.Parse(analysis.out.c_str());
    ASSERT_TRUE(doc.IsObject() && exact.IsObject()) << chart.out;
    EXPECT_STREQ(doc["game"].GetString(), "jacks-or-better");
    EXPECT_EQ(doc["paytable"][4].GetInt(), 6);
    EXPECT_EQ(doc["perfect_return"].GetDouble(), exact["return"].GetDouble());
    EXPECT_LT(doc["chart_return"].GetDouble(), doc["perfect_return"].GetDouble());
    EXPECT_GT(doc["chart_return"].GetDouble(), doc["perfect_return"].GetDouble() - 0.0002);
    const auto& rules = doc["rules"];
    ASSERT_TRUE(rules.IsArray());
    EXPECT_LE(rules.Size(), 50u);
    EXPECT_GE(rules.Size(), 20u);
    for (const auto& rule : rules.GetArray()) {
        EXPECT_GT(std::string(rule["words"].GetString()).size(), 3u);
        EXPECT_TRUE(rule["pattern"]["kind"].IsString());
    }
    EXPECT_STREQ(rules[0]["pattern"]["kind"].GetString(), "made");

    const ProgramRun text = zendrel("--strategy" + nineSix);
    ASSERT_EQ(text.exitCode, 0) << text.out;
    EXPECT_NE(text.out.find("Jacks or Better (jacks-or-better), paytable: Royal Flush 800"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("  1. Made hand: Royal Flush"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Perfect play returns 99.5439 %"), std::string::npos) << text.out;
}

// One hand: the rule that applies, its hold and the best hold, each with its value.
TEST(strategyCommand, TheRuleOfOneHand) {
    const ProgramRun r = zendrel(
        "--strategy --gametype 1 --paytable 800,50,25,9,6,4,3,2,1 --hand \"As Ks Qs 2d 3c\"");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find(": Three to a royal flush: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Hold the queen, king and ace of spades: 1.4366"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Best: the queen, king and ace of spades: 1.4366"), std::string::npos)
        << r.out;
    const ProgramRun wild =
        zendrel("--strategy --game deuces-wild --json --hand \"Ks Kh Qs Js 2d\"");
    rapidjson::Document doc;
    doc.Parse(wild.out.c_str());
    ASSERT_TRUE(doc.IsObject()) << wild.out;
    EXPECT_STREQ(doc["hold"].GetString(), "the jack, queen and king of spades and the deuce");
    EXPECT_EQ(doc["value"].GetDouble(), doc["bestValue"].GetDouble());
}

// --strategy refuses what --analyze refuses, in the same words; and its own options alone.
TEST(strategyCommand, RefusesAsTheAnalysisDoes) {
    for (const char* args :
         {"--paytable 800,x", "--paytable 1,2,3,4,5,6,7,8,9,10", "--paytable -5", "--paytable",
          "--game deuces", "--game bonus-poker --gametype 1",
          "--game deuces-wild --paytable 800,200,25,15,9,5,3,2,2",
          "--game jacks-or-better --paytable 800,50,25,9,6,4,3,2", "--gametype 2"}) {
        SCOPED_TRACE(args);
        const ProgramRun analysis = zendrel(std::string("--analyze ") + args);
        const ProgramRun chart = zendrel(std::string("--strategy ") + args);
        EXPECT_EQ(chart.exitCode, 2);
        EXPECT_EQ(chart.out, analysis.out);
    }
    expectRefused({
        {"--json", "--json goes with --strategy"},
        {"--analyze --hand \"As Ks Qs Js Ts\"", "--hand goes with --strategy"},
        {"--strategy --analyze", "--strategy goes alone"},
        {"--strategy --hand \"As Ks Qs Js\"", "--hand: five cards, not 4"},
        {"--strategy --hand \"As As Qs Js Ts\"", "--hand: As is dealt twice"},
        {"--strategy --hand \"Jk As Qs Js Ts\"", "is not five cards such as"},
        {"--strategy --hand \"Ax Ks Qs Js Ts\"", "is not five cards such as"},
    });
}

}  // namespace
