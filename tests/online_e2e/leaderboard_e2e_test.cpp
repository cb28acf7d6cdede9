// Leaderboards, backup and restore end to end: the device key, a posted score and its rank at
// the table, lists longer and shorter than a page, and a backup restored into a fresh data
// folder, each through the real desktop host and service.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "E2eSupport.h"
#include "ServiceClient.h"
#include "engine/Log.h"
#include "engine/Settings.h"

namespace {

class LeaderboardE2e : public ::testing::Test {
  protected:
    std::unique_ptr<e2e::Game> game(const std::string& dataDir, const std::string& start) {
        return std::make_unique<e2e::Game>(dataDir, start, service.url(), service.modulus(),
                                           service.exponent());
    }
    static void login(e2e::Game& g, const std::string& user, const std::string& pass) {
        ASSERT_TRUE(g.tap("type=Label,text=Login"));
        g.cmd("step 0.5");
        ASSERT_TRUE(g.type("type=EditBox,text=Enter User Name", user));
        ASSERT_TRUE(g.type("type=EditBox,text=Enter Password", pass));
        ASSERT_TRUE(g.tap("type=Label,text=Login"));
        ASSERT_TRUE(g.waitFor("type=Label,text=Logout"));
    }
    static double number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }
    // A data folder whose saved game holds these credits, as a long run at the table leaves it.
    static void seedCredits(const std::string& dataDir, double credits) {
        eng::SettingsStore(dataDir + "/settings.db").setDouble("score", credits);
    }

    e2e::Service service;
    e2e::ServiceClient client{service.port(), service.modulus(), service.exponent()};
    testing_support::TempDir a, b;
};

TEST_F(LeaderboardE2e, TheDeviceKeyAScoreAndItsRankAtTheTable) {
    {
        // The run that starts at the table registers the device in the background.
        auto g = game(a.path(), "table");
        ASSERT_TRUE(g->until([&] { return !g->setting("devid").empty(); }));
        g->quit();
    }
    ASSERT_TRUE(client.createAccount("ann", "Tulip4pw", "Ann"));
    {
        auto g = game(a.path(), "leaderboard");
        EXPECT_EQ(g->count("type=EditBox,text=Enter name"), 1);
        ASSERT_TRUE(g->type("type=EditBox,text=Enter name", "Ann"));
        login(*g, "ann", "Tulip4pw");
        ASSERT_TRUE(g->tap("type=Label,text=Post Score"));
        ASSERT_TRUE(g->waitFor("type=Label,text=Score backedup Successfully!"));
        EXPECT_EQ(g->setting("name"), "Ann");
        g->quit();
    }
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(client.postScore(client.devkey(), "Rich", 9000 + i));
    {
        // Third of three: the first table of the run asks for the rank and shows it.
        auto g = game(a.path(), "table");
        EXPECT_TRUE(g->waitFor("type=BMFontLabel,text=3"));
        g->quit();
    }
}

TEST_F(LeaderboardE2e, ListsLongerAndShorterThanAPage) {
    // Each list tab shows its rows once its reply is in; a list holds at most a page of ten.
    auto rowsOfEachList = [&](const std::string& best) {
        auto g = game(a.path(), "leaderboard");
        std::vector<int> rows;
        for (const char* tab : {"Today", "Week", "Ahead Players", "AllTime"}) {
            EXPECT_TRUE(g->tap(std::string("type=Label,text=") + tab)) << tab;
            EXPECT_TRUE(g->until([&] { return g->count("type=Label,text=Loading info...") == 0; }))
                << tab;
            rows.push_back(g->count("type=TableViewCell"));
            EXPECT_EQ(g->count("type=Label,text=" + best), 1) << tab;  // the best first
        }
        g->quit();
        return rows;
    };
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(client.postScore(client.devkey(), eng::format("P%d", i), 100 + i));
    EXPECT_EQ(rowsOfEachList("102"), (std::vector<int>{3, 3, 3, 3}));
    for (int i = 3; i < 14; ++i)
        ASSERT_TRUE(client.postScore(client.devkey(), eng::format("P%d", i), 100 + i));
    EXPECT_EQ(rowsOfEachList("113"), (std::vector<int>{10, 10, 10, 10}));
}

TEST_F(LeaderboardE2e, ABackupRestoresIntoAFreshDataFolder) {
    ASSERT_TRUE(client.createAccount("ann", "Tulip4pw", "Ann"));
    std::string credits, hands;
    {
        // A few hands at the table, then its leaderboard button.
        auto g = game(a.path(), "table");
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(g->tap("image=deal.png"));
            g->cmd("step 2");
            ASSERT_TRUE(g->tap("image=deal.png"));
            g->cmd("step 3");
        }
        credits = g->setting("score");
        hands = g->setting("games");
        ASSERT_EQ(number(hands), 3);
        ASSERT_TRUE(g->until([&] { return !g->setting("devid").empty(); }));
        ASSERT_TRUE(g->tap("image=star.png"));
        g->cmd("step 0.5");
        login(*g, "ann", "Tulip4pw");
        ASSERT_TRUE(g->tap("type=Label,text=Backup Score"));
        ASSERT_TRUE(g->waitFor("type=Label,text=Score backedup Successfully!"));
        g->quit();
    }
    {
        // A reinstall: nothing but the account.
        auto g = game(b.path(), "leaderboard");
        ASSERT_TRUE(g->setting("score").empty());              // nothing saved yet: the defaults
        ASSERT_TRUE(g->tap("type=Label,text=Restore Score"));  // logged out: the login first
        g->cmd("step 0.5");
        ASSERT_TRUE(g->type("type=EditBox,text=Enter User Name", "ann"));
        ASSERT_TRUE(g->type("type=EditBox,text=Enter Password", "Tulip4pw"));
        ASSERT_TRUE(g->tap("type=Label,text=Login"));
        // The screen completes that login and restores at once.
        ASSERT_TRUE(g->waitFor("type=Label,text=Score restored Successfully!"));
        EXPECT_EQ(number(g->setting("score")), number(credits));
        EXPECT_EQ(number(g->setting("games")), 3);
        g->quit();
    }
}

// Credits past what a float holds (2^24) go to the service, back into its lists and through a
// backup and restore without losing a unit.
TEST_F(LeaderboardE2e, LargeCreditsArePostedListedAndShownExactly) {
    const struct {
        double credits;
        const char* shown;
    } table[] = {{0, "0"},
                 {1, "1"},
                 {16777217, "16777217"},
                 {123456789, "123456789"},
                 {9007199254740991, "9007199254740991"}};
    std::vector<std::pair<std::string, std::string>> expected;
    for (const auto& row : table) {
        testing_support::TempDir dir;
        seedCredits(dir.path(), row.credits);
        auto g = game(dir.path(), "leaderboard");
        EXPECT_EQ(g->count(std::string("type=Label,text=My Score:     ") + row.shown), 1)
            << row.shown;
        ASSERT_TRUE(g->until([&] { return !g->setting("devid").empty(); })) << row.shown;
        const std::string name = std::string("P") + row.shown;
        ASSERT_TRUE(g->type("type=EditBox,text=Enter name", name));
        ASSERT_TRUE(g->tap("type=Label,text=Post Score"));
        ASSERT_TRUE(g->waitFor(
            "type=Label,text=Score updated Successfully! Log in to back it up to your account"))
            << row.shown;
        g->quit();
        expected.insert(expected.begin(), {name, row.shown});  // the best first
    }
    EXPECT_EQ(client.allTime(client.devkey(), 10), expected);

    // Each list row shows its score to the unit.
    auto g = game(a.path(), "leaderboard");
    ASSERT_TRUE(g->tap("type=Label,text=AllTime"));
    ASSERT_TRUE(g->until([&] { return g->count("type=Label,text=Loading info...") == 0; }));
    for (const auto& row : table)
        EXPECT_EQ(g->count(std::string("type=Label,text=") + row.shown), 1) << row.shown;
    g->quit();
}

TEST_F(LeaderboardE2e, ABackupOfLargeCreditsRestoresThemExactly) {
    ASSERT_TRUE(client.createAccount("ann", "Tulip4pw", "Ann"));
    seedCredits(a.path(), 123456789);
    {
        auto g = game(a.path(), "leaderboard");
        ASSERT_TRUE(g->until([&] { return !g->setting("devid").empty(); }));
        login(*g, "ann", "Tulip4pw");
        ASSERT_TRUE(g->tap("type=Label,text=Backup Score"));
        ASSERT_TRUE(g->waitFor("type=Label,text=Score backedup Successfully!"));
        g->quit();
    }
    auto g = game(b.path(), "leaderboard");
    login(*g, "ann", "Tulip4pw");
    ASSERT_TRUE(g->tap("type=Label,text=Restore Score"));
    ASSERT_TRUE(g->waitFor("type=Label,text=Score restored Successfully!"));
    EXPECT_EQ(number(g->setting("score")), 123456789);
    EXPECT_EQ(g->count("type=Label,text=My Score:     123456789"), 1);
    g->quit();
}

TEST_F(LeaderboardE2e, TheSessionOutlivesTheRunAndAForgedTokenIsRefused) {
    ASSERT_TRUE(client.createAccount("ann", "Tulip4pw", "Ann Player"));
    {
        auto g = game(a.path(), "leaderboard");
        login(*g, "ann", "Tulip4pw");
        g->quit();
    }
    {
        // A new run: the profile call goes with the token the last run kept.
        auto g = game(a.path(), "leaderboard");
        EXPECT_EQ(g->count("type=Label,text=Logout"), 1);
        ASSERT_TRUE(g->tap("type=Label,text=Sync Profile"));
        ASSERT_TRUE(g->waitFor("type=Label,text=Successfully fetched profile data!"));
        EXPECT_EQ(g->count("type=EditBox,text=Ann Player"), 1);  // deciphered by the host
        EXPECT_EQ(g->setting("name"), "Ann Player");
        g->quit();
    }
    const std::string tokenFile = a.file("session-token");
    std::string kept = testing_support::readFile(tokenFile);
    ASSERT_NE(kept.find('\n'), std::string::npos);
    testing_support::writeFile(tokenFile, kept.substr(0, kept.find('\n') + 1) + "forged\n");
    {
        auto g = game(a.path(), "leaderboard");
        ASSERT_TRUE(g->tap("type=Label,text=Sync Profile"));
        // A refused session logs the player out and says so, rather than a bare error.
        EXPECT_TRUE(g->waitFor("type=Label,text=Please log in again"));
        EXPECT_EQ(g->count("type=Label,text=Login"), 1);
        EXPECT_EQ(g->count("type=Label,text=Not logged in"), 1);
        EXPECT_EQ(g->setting("pid"), "");
        g->quit();
    }
    EXPECT_FALSE(std::filesystem::exists(tokenFile));  // a refused token is dropped
}

// The answer of a `wait`; ok is false unless every member is there, of its type.
struct WaitAnswer {
    bool ok = false, timedOut = false;
    int answered = -1, pending = -1;
    double seconds = -1;
};

WaitAnswer waitAnswer(const std::string& line) {
    rapidjson::Document d;
    d.Parse(line.c_str());
    WaitAnswer w;
    if (!d.IsObject()) return w;
    auto has = [&](const char* key, bool (rapidjson::Value::*is)() const) {
        return d.HasMember(key) && (d[key].*is)();
    };
    if (!has("ok", &rapidjson::Value::IsBool) || !has("timedOut", &rapidjson::Value::IsBool) ||
        !has("answered", &rapidjson::Value::IsInt) || !has("pending", &rapidjson::Value::IsInt) ||
        !has("seconds", &rapidjson::Value::IsNumber))
        return w;
    w.ok = d["ok"].GetBool();
    w.timedOut = d["timedOut"].GetBool();
    w.answered = d["answered"].GetInt();
    w.pending = d["pending"].GetInt();
    w.seconds = d["seconds"].GetDouble();
    return w;
}

// `wait` runs frames in real time until the host's web requests have their replies: a script
// sees the table's rank as a player does, with no sleeping of its own.
TEST_F(LeaderboardE2e, WaitRunsTheFramesUntilTheRepliesAreIn) {
    std::string devid;
    {
        auto g = game(a.path(), "table");
        const WaitAnswer w = waitAnswer(g->cmd("wait 20"));
        ASSERT_TRUE(w.ok) << g->log();
        EXPECT_GE(w.answered, 1);  // the device key, then the rank
        EXPECT_EQ(w.pending, 0);
        EXPECT_FALSE(w.timedOut);
        devid = g->setting("devid");
        ASSERT_FALSE(devid.empty());
        g->quit();
    }
    ASSERT_TRUE(client.postScore(devid, "Ann", 800));
    {
        auto g = game(a.path(), "table");
        const WaitAnswer w = waitAnswer(g->cmd("wait 20"));
        ASSERT_TRUE(w.ok);
        EXPECT_FALSE(w.timedOut);
        // Shown at once after the wait: no stepping until it appears.
        EXPECT_EQ(g->count("type=BMFontLabel,text=[SUBMIT SCORE]"), 0);
        EXPECT_GE(g->count("type=BMFontLabel,text=1"), 1) << g->cmd("dump type=BMFontLabel");
        g->quit();
    }
}

// A service that takes the connection and never answers: the wait ends at its limit and says so.
TEST_F(LeaderboardE2e, WaitEndsAtItsLimitWhenNoReplyComes) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), size), 0);
    ASSERT_EQ(::listen(listener, 8), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
    const std::string silent = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    {
        e2e::Game g(a.path(), "table", silent, service.modulus(), service.exponent());
        const WaitAnswer w = waitAnswer(g.cmd("wait 0.5"));
        ASSERT_TRUE(w.ok);
        EXPECT_TRUE(w.timedOut);
        EXPECT_GE(w.pending, 1);
        EXPECT_EQ(w.answered, 0);
        EXPECT_GE(w.seconds, 0.45);
        EXPECT_LT(w.seconds, 5.0);
        g.quit();
    }
    ::close(listener);
}

TEST_F(LeaderboardE2e, WithTheServiceDownEveryScreenSaysSo) {
    service.stop();
    auto g = game(a.path(), "leaderboard");
    EXPECT_TRUE(g->waitFor("type=Label,text=Error in registering app"));
    ASSERT_TRUE(g->tap("type=Label,text=Week"));
    EXPECT_TRUE(g->waitFor("type=Label,text=Error! while retrieving list"));
    ASSERT_TRUE(g->tap("type=Label,text=Submit"));
    ASSERT_TRUE(g->tap("type=Label,text=Login"));
    g->cmd("step 0.5");
    ASSERT_TRUE(g->type("type=EditBox,text=Enter User Name", "ann"));
    ASSERT_TRUE(g->type("type=EditBox,text=Enter Password", "pw"));
    ASSERT_TRUE(g->tap("type=Label,text=Login"));
    EXPECT_TRUE(
        g->waitFor("type=Label,text=Error! while aurhentication, please re-try after some time"));
    g->quit();
}

TEST_F(LeaderboardE2e, AnErrorReplyIsShownAsAFailure) {
    ASSERT_TRUE(client.createAccount("ann", "Tulip4pw", "Ann"));
    auto g = game(a.path(), "leaderboard");
    login(*g, "ann", "Tulip4pw");
    // Nothing was ever backed up for this player.
    ASSERT_TRUE(g->tap("type=Label,text=Restore Score"));
    EXPECT_TRUE(g->waitFor("type=Label,text=Error!"));
    EXPECT_EQ(number(g->setting("score")), 500);
    g->quit();
}

}  // namespace

namespace {

TEST_F(LeaderboardE2e, LogoutEndsTheSessionAndAScorePostedLoggedOutIsNotBound) {
    ASSERT_TRUE(client.createAccount("ann", "Tulip4pw", "Ann"));
    const std::string tokenFile = a.file("session-token");
    {
        auto g = game(a.path(), "leaderboard");
        ASSERT_TRUE(g->until([&] { return !g->setting("devid").empty(); }));
        EXPECT_EQ(g->count("type=Label,text=Not logged in"), 1);
        // Posted while logged out: the score goes up, and the screen says it is not backed up.
        ASSERT_TRUE(g->tap("type=Label,text=Post Score"));
        EXPECT_TRUE(g->waitFor(
            "type=Label,text=Score updated Successfully! Log in to back it up to your account"));
        login(*g, "ann", "Tulip4pw");
        EXPECT_EQ(g->count("type=Label,text=Logged in as ann"), 1);
        ASSERT_TRUE(std::filesystem::exists(tokenFile));
        ASSERT_TRUE(g->tap("type=Label,text=Logout"));
        EXPECT_TRUE(g->waitFor("type=Label,text=Not logged in"));
        EXPECT_EQ(g->count("type=Label,text=Login"), 1);
        EXPECT_FALSE(std::filesystem::exists(tokenFile));
        EXPECT_EQ(g->setting("pid"), "");
        EXPECT_EQ(g->setting("uid"), "ann");
        // The service is told, whether or not it knows the call yet.
        EXPECT_TRUE(g->until([&] {
            return g->log().find("endSession: the service answered HTTP") != std::string::npos;
        }));
        g->quit();
    }
    auto g = game(a.path(), "leaderboard");
    EXPECT_EQ(g->count("type=Label,text=Login"), 1);
    EXPECT_EQ(g->count("type=Label,text=Not logged in"), 1);
    g->quit();
}

}  // namespace
