// Leaderboards, backup and restore, the forum and the referral key on both stores.
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <random>
#include <tuple>

#include "Base64.h"
#include "Ranks.h"
#include "ServiceTestSupport.h"

using namespace svctest;

namespace {

// Posts `myrank` for one device and returns the rank as text, since the tests compare it with
// strings such as "1". With `asc` 0 a higher score is better, with 1 a lower one. A device that
// has no score in the report still gets an ok answer, but the rank comes back as "".
std::string rankOf(Harness& h, const std::string& did, int asc, const std::string& report = "all") {
    Answer a = h.post("/Score.svc/Rest/myrank", "{\"game\":\"zndrl\",\"devID\":\"" + did +
                                                    "\",\"asc\":" + std::to_string(asc) +
                                                    ",\"ahead\":2,\"report\":\"" + report + "\"}");
    EXPECT_TRUE(a.ok()) << a.body;
    return a.str("rank");
}

// With `cat` 1 the answer holds the best `count` rows of the report. With `cat` 2 it holds the
// players just ahead of `did`, followed by that device itself. In both cases the device's own rank
// comes along in "rank".
Answer top(Harness& h, const std::string& report, const std::string& did, int count, int asc,
           int cat) {
    return h.post("/Score.svc/Rest/topscores",
                  "{\"game\":\"zndrl\",\"report\":\"" + report + "\",\"did\":\"" + did +
                      "\",\"count\":" + std::to_string(count) + ",\"asc\":" + std::to_string(asc) +
                      ",\"cat\":" + std::to_string(cat) + "}");
}

// Collects one member from each row of a list in the answer, in list order. A missing list and an
// empty one both give an empty vector, so a check with `empty()` can't tell them apart.
std::vector<std::string> column(const Answer& a, const char* listName, const char* member) {
    std::vector<std::string> out;
    auto it = a.doc.FindMember(listName);
    if (it == a.doc.MemberEnd() || !it->value.IsArray()) return out;
    for (const auto& row : it->value.GetArray()) {
        auto m = row.FindMember(member);
        // A missing member becomes a visible marker, so the vector keeps one entry per row and a
        // failed comparison shows which row lacked it. Anything that is not a string must be an
        // integer, because GetInt64 asserts on other JSON types.
        out.push_back(m == row.MemberEnd()  ? "<missing>"
                      : m->value.IsString() ? m->value.GetString()
                                            : std::to_string(m->value.GetInt64()));
    }
    return out;
}

// Builds the JSON for a forum post. `type` 1 is the forum and 2 is feedback; `thid` 0 starts a new
// thread, and another value replies to the message with that id.
std::string postBody(const std::string& pid, const std::string& msg, int type = 1, int thid = 0) {
    std::string esc;
    // Only quotes and backslashes are escaped, so a message with a newline or another control
    // character would give invalid JSON. Bytes of multi-byte UTF-8 characters pass through
    // unchanged.
    for (char c : msg) esc += (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
    return "{\"game\":\"zndrl\",\"pid\":\"" + pid + "\",\"message\":\"" + esc +
           "\",\"type\":" + std::to_string(type) + ",\"thid\":" + std::to_string(thid) + "}";
}

// `index` is the number of messages to skip, not a page number: with 23 messages, index 10 starts
// at the eleventh newest. The empty default token reads without a login, which works for the forum
// but not for feedback.
Answer page(Harness& h, int index, int count = 10, int type = 1, int thid = 0,
            const std::string& token = "") {
    return h.post("/Message.svc/Rest/messages",
                  "{\"game\":\"zndrl\",\"type\":" + std::to_string(type) + ",\"thid\":" +
                      std::to_string(thid) + ",\"pid\":0,\"index\":" + std::to_string(index) +
                      ",\"count\":" + std::to_string(count) + "}",
                  token);
}

}  // namespace

TEST_P(OnBoth, RanksAreCountsOfBetterScores) {
    std::mt19937 rng(11);
    std::vector<std::string> dids;
    std::vector<double> scores;
    // Ties, both zeros, negatives, and neighbours that differ only in the last bit.
    const double kinds[] = {0,
                            -0.0,
                            500,
                            500,
                            -3,
                            0.5,
                            1e12,
                            -1e12,
                            2.5e-8,
                            std::nextafter(500.0, 1e9),
                            std::nextafter(500.0, 0.0),
                            -std::nextafter(3.0, 9.0)};
    constexpr int kKinds = sizeof kinds / sizeof kinds[0];
    // The first 12 devices take the special values above. After that, odd ones get quarter steps
    // from -500 to 1499.75, where ties are likely, and even ones get a random number divided by 7,
    // which needs nearly all digits of a double.
    for (int i = 0; i < 60; ++i) {
        dids.push_back(h.devkey());
        double s = i < kKinds ? kinds[i]
                   : i % 2    ? static_cast<double>(rng() % 2000) - 500 + (rng() % 4) * 0.25
                              : rng() / 7.0;
        scores.push_back(s);
        ASSERT_TRUE(h.backup(dids.back(), s).ok());
    }
    // Works out each rank independently of the service: one plus the number of strictly better
    // scores. Scores of 500, 500 and 400 would rank 1, 1 and 3. Because 0 and -0.0 compare equal,
    // they must share a rank too. A failed ASSERT leaves only this lambda, and the test goes on
    // after it.
    auto check = [&] {
        for (size_t i = 0; i < dids.size(); ++i) {
            long above = std::count_if(scores.begin(), scores.end(),
                                       [&](double s) { return s > scores[i]; });
            long below = std::count_if(scores.begin(), scores.end(),
                                       [&](double s) { return s < scores[i]; });
            ASSERT_EQ(rankOf(h, dids[i], 0), std::to_string(above + 1)) << "score " << scores[i];
            ASSERT_EQ(rankOf(h, dids[i], 1), std::to_string(below + 1)) << "score " << scores[i];
        }
    };
    check();
    // A new post replaces the device's score in every count (a minute on: one address posts
    // at most 60 backups a minute).
    h.advance(60);
    // Every third device posts again, 20 in all, and `scores` is updated alongside so that the
    // next check expects the new values only. A service that kept the old rows would count those
    // devices twice.
    for (int i = 0; i < 60; i += 3) {
        scores[i] = static_cast<double>(rng() % 3000);
        ASSERT_TRUE(h.backup(dids[i], scores[i]).ok());
    }
    check();
    // The list agrees with the counts.
    Answer all = top(h, "all", dids[0], 100, 0, 1);
    // The count of 100 is more than the 60 devices, so a device listed twice would show up in the
    // size.
    auto scr = column(all, "list", "scr");
    ASSERT_EQ(scr.size(), 60u);
    std::vector<double> sorted = scores;
    std::sort(sorted.rbegin(), sorted.rend());
    // The comparison is exact, so the score text must carry enough digits to parse back to the
    // same double. Rounding would merge 500 with its neighbours. Devices with equal scores may
    // come in any order, as only the values are compared.
    for (size_t i = 0; i < scr.size(); ++i) EXPECT_EQ(std::stod(scr[i]), sorted[i]) << i;
    EXPECT_EQ(rankOf(h, "unknowndevice", 0), "");
}

TEST_P(OnBoth, TodayThisWeekAndAllTime) {
    std::string a = h.devkey(), b = h.devkey();
    ASSERT_TRUE(h.backup(a, 100).ok());  // Friday
    h.advance(86400);                    // Saturday
    ASSERT_TRUE(h.backup(b, 50).ok());
    EXPECT_EQ(rankOf(h, a, 0, "daily"), "");
    EXPECT_EQ(rankOf(h, b, 0, "daily"), "1");
    EXPECT_EQ(rankOf(h, b, 0, "weekly"), "2");
    EXPECT_EQ(column(top(h, "daily", b, 10, 0, 1), "list", "scr"),
              (std::vector<std::string>{"50"}));
    EXPECT_EQ(column(top(h, "weekly", b, 10, 0, 1), "list", "scr"),
              (std::vector<std::string>{"100", "50"}));
    // Posting again today moves the device in today's list, not twice.
    ASSERT_TRUE(h.backup(b, 150).ok());
    EXPECT_EQ(column(top(h, "weekly", b, 10, 0, 1), "list", "scr"),
              (std::vector<std::string>{"150", "100"}));
    h.advance(3 * 86400);  // Tuesday: a new week
    EXPECT_EQ(rankOf(h, a, 0, "weekly"), "");
    EXPECT_TRUE(column(top(h, "weekly", a, 10, 0, 1), "list", "scr").empty());
    EXPECT_EQ(rankOf(h, a, 0, "all"), "2");
    EXPECT_EQ(column(top(h, "all", a, 10, 0, 1), "list", "scr"),
              (std::vector<std::string>{"150", "100"}));
}

TEST_P(OnBoth, TheWeekStartsOnMondayAtMidnightUtc) {
    // Each post, then the weekly and daily lists as the game reads them at that moment. The
    // harness starts on Friday 2027-01-15 at 08:00; the week begins Monday 00:00:00 UTC.
    constexpr int64_t kMonday18 = 1'800'230'400;  // 2027-01-18 00:00:00 UTC
    struct Step {
        int64_t at;
        int score;
        std::vector<std::string> weekly, daily;
    };
    const Step steps[] = {
        {1'800'000'000, 10, {"10"}, {"10"}},                          // Friday
        {kMonday18 - 86400, 20, {"20", "10"}, {"20"}},                // Sunday 00:00
        {kMonday18 - 1, 30, {"30", "20", "10"}, {"30", "20"}},        // Sunday 23:59:59
        {kMonday18, 40, {"40"}, {"40"}},                              // Monday 00:00:00
        {kMonday18 + 86400 + 3600, 50, {"50", "40"}, {"50"}},         // Tuesday 01:00
        {kMonday18 + 7 * 86400 - 1, 60, {"60", "50", "40"}, {"60"}},  // Sunday 23:59:59
        {kMonday18 + 7 * 86400, 70, {"70"}, {"70"}},                  // the next Monday 00:00:00
    };
    std::vector<std::string> dids;
    for (const Step& s : steps) {
        h.clock = s.at;
        dids.push_back(h.devkey());
        ASSERT_TRUE(h.backup(dids.back(), s.score).ok());
        EXPECT_EQ(column(top(h, "weekly", dids.back(), 10, 0, 1), "list", "scr"), s.weekly)
            << "after the post at " << s.at;
        EXPECT_EQ(column(top(h, "daily", dids.back(), 10, 0, 1), "list", "scr"), s.daily)
            << "after the post at " << s.at;
        EXPECT_EQ(rankOf(h, dids.back(), 0, "weekly"), "1");
    }
    // Sunday's last second belongs to the week before the Monday after it.
    h.clock = kMonday18;
    EXPECT_EQ(rankOf(h, dids[2], 0, "weekly"), "");
}

TEST_P(OnBoth, MinusZeroIsTheSameScoreAsZero) {
    // Written as JSON reals, so the reader sees -0.0 and not the integer 0.
    std::string zero = h.devkey(), minusZero = h.devkey(), five = h.devkey(), low = h.devkey();
    ASSERT_TRUE(h.backupAs(five, "5", "", "five").ok());
    ASSERT_TRUE(h.backupAs(zero, "0.0", "", "zero").ok());
    ASSERT_TRUE(h.backupAs(minusZero, "-0.0", "", "minuszero").ok());
    ASSERT_TRUE(h.backupAs(low, "-1.5", "", "low").ok());
    for (const std::string& did : {zero, minusZero}) {
        EXPECT_EQ(rankOf(h, did, 0), "2");
        EXPECT_EQ(rankOf(h, did, 1), "2");
        EXPECT_EQ(rankOf(h, did, 0, "daily"), "2");
        // Neither zero is ahead of the other.
        EXPECT_EQ(column(top(h, "all", did, 10, 0, 2), "list", "name").size(), 2u);
        EXPECT_EQ(column(top(h, "all", did, 10, 1, 2), "list", "name").size(), 2u);
    }
    // The list holds the two zeros side by side, between 5 and -1.5.
    auto names = column(top(h, "all", zero, 10, 0, 1), "list", "name");
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names.front(), "five");
    EXPECT_EQ(names.back(), "low");
    EXPECT_EQ(column(top(h, "weekly", low, 10, 1, 2), "list", "name"),
              (std::vector<std::string>{"low"}));
}

TEST_P(OnBoth, OneDeviceChangingItsScoreLeavesABoundedTableAndExactRanks) {
    std::vector<std::string> others;
    std::vector<double> scores;
    for (int i = 0; i < 8; ++i) {
        others.push_back(h.devkey());
        scores.push_back(1000 + 137 * i);
        ASSERT_TRUE(h.backup(others.back(), scores.back()).ok());
    }
    // A thousand different scores in turn, two seconds apart (one address posts 60 a minute).
    std::string did = h.devkey();
    for (int i = 0; i < 1000; ++i) {
        h.advance(2);
        ASSERT_TRUE(h.backup(did, 1000 + (i * 7919) % 1000 + 0.5).ok()) << i;
    }
    scores.push_back(1000 + (999 * 7919) % 1000 + 0.5);
    others.push_back(did);
    auto lease = h.store->acquire();
    // Nine live scores on three boards: at most eight buckets each, and none empty.
    EXPECT_LE(lease->query("SELECT COUNT(*) FROM rank_counts")[0].integer(0), 9 * 3 * 8);
    EXPECT_EQ(lease->query("SELECT COUNT(*) FROM rank_counts WHERE n <= 0")[0].integer(0), 0);
    // The index, the buckets and a recount of the scores agree, and again after a rebuild.
    auto check = [&] {
        for (size_t i = 0; i < others.size(); ++i) {
            long above = std::count_if(scores.begin(), scores.end(),
                                       [&](double s) { return s > scores[i]; });
            int64_t key = svc::ranks::scoreKey(scores[i]);
            for (auto [report, kind, period] :
                 {std::tuple{"all", svc::ranks::AllTime, int64_t{0}},
                  std::tuple{"daily", svc::ranks::Day, svc::ranks::dayOf(h.clock)},
                  std::tuple{"weekly", svc::ranks::Week, svc::ranks::weekOf(h.clock)}}) {
                EXPECT_EQ(rankOf(h, others[i], 0, report), std::to_string(above + 1)) << report;
                EXPECT_EQ(svc::ranks::better(*lease, "zndrl", kind, period, key, false), above)
                    << report;
            }
        }
    };
    check();
    h.store->transact([&](svc::Connection& c) { svc::ranks::rebuild(c, "zndrl"); });
    check();
    // Eight days on, one device posts again; the pruning drops the buckets of the old day and
    // week, and the ranks stay as they were.
    h.advance(8 * 86400);
    ASSERT_TRUE(h.backup(others[0], scores[0]).ok());
    h.store->transact(
        [&](svc::Connection& c) { svc::ranks::prune(c, h.store->dialect(), h.clock); });
    EXPECT_EQ(lease
                  ->query("SELECT COUNT(*) FROM rank_counts WHERE kind > 0 AND period < ?",
                          {svc::ranks::weekOf(h.clock) - 1})[0]
                  .integer(0),
              0);
    EXPECT_EQ(rankOf(h, others[0], 0, "daily"), "1");
    EXPECT_EQ(rankOf(h, others[1], 0, "daily"), "");
    EXPECT_EQ(rankOf(h, others[0], 0),
              std::to_string(1 + std::count_if(scores.begin(), scores.end(),
                                               [&](double s) { return s > scores[0]; })));
}

TEST(Ranks, AStoreOfBeforeLosesItsEmptyBuckets) {
    TempDir dir;
    std::string file = (dir.path / "service.db").string();
    {
        // The store as the step before left it: empty buckets beside a live one.
        auto store = svc::openSqliteStore(file);
        store->transact([](svc::Connection& c) {
            c.query("DELETE FROM schema_version WHERE version = 6");
            for (const char* t : {"scores_added", "scores_changed", "scores_removed"})
                c.query(std::string("DROP TRIGGER ") + t);
            c.query("DROP TABLE rank_changes");
            for (int b = 0; b < 50; ++b)
                c.query(
                    "INSERT INTO rank_counts(game, kind, period, level, bucket, n) "
                    "VALUES('zndrl', 0, 0, 7, ?, ?)",
                    {int64_t{b}, int64_t{b == 7 ? 1 : 0}});
        });
    }
    auto store = svc::openSqliteStore(file);
    auto lease = store->acquire();
    EXPECT_EQ(lease->query("SELECT MAX(version) FROM schema_version")[0].text(0), "6");
    svc::Rows left = lease->query("SELECT bucket, n FROM rank_counts");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].text(0), "7");
}

TEST_P(OnBoth, TopListAndPlayersAhead) {
    std::vector<std::string> dids;
    // Device i scores i * 100 under the name "p" and i, so p12 is best and `dids[4]` is p5 with
    // 500.
    for (int i = 1; i <= 12; ++i) {
        dids.push_back(h.devkey());
        ASSERT_TRUE(h.backup(dids.back(), i * 100, "", numbered("p", i)).ok());
    }
    Answer t = top(h, "all", dids[4], 10, 0, 1);
    ASSERT_TRUE(t.ok());
    // Seven players, p6 to p12, score more than p5, so its rank is 8.
    EXPECT_EQ(t.str("rank"), "8");
    auto names = column(t, "list", "name");
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names.front(), "p12");
    EXPECT_EQ(names.back(), "p3");
    EXPECT_EQ(column(t, "list", "city").front(), "c");
    EXPECT_EQ(column(t, "list", "cont").front(), "k");
    // These devices were never activated for a player, so their rows carry an empty pid.
    EXPECT_EQ(column(t, "list", "pid").front(), "");
    // Ascending: lower is better.
    EXPECT_EQ(column(top(h, "all", dids[4], 3, 1, 1), "list", "name"),
              (std::vector<std::string>{"p1", "p2", "p3"}));
    // Players ahead: the nearest ones above, best first, then the player.
    Answer ahead = top(h, "all", dids[4], 4, 0, 2);
    // The count of 4 includes the player: three above and p5 itself.
    EXPECT_EQ(column(ahead, "list", "name"), (std::vector<std::string>{"p8", "p7", "p6", "p5"}));
    EXPECT_EQ(ahead.str("rank"), "8");
    // Nobody is ahead of p12, so the list is shorter than the count asked for and holds just the
    // player.
    EXPECT_EQ(column(top(h, "all", dids[11], 4, 0, 2), "list", "name"),
              (std::vector<std::string>{"p12"}));
}

TEST_P(OnBoth, BackupActivateAndRestoreOnAFreshInstall) {
    auto [pid, token] = h.player("ann");
    std::string did = h.devkey();
    std::string record = svc::base64Encode(R"({"score":1234.0,"gamecount":56.0,"sound":"1"})");
    // The service takes backups only for device ids it has issued itself.
    EXPECT_EQ(h.backup("not-a-device", 1, record).str("status"), "error");
    ASSERT_TRUE(h.backup(did, 1234, record).ok());
    // `activate` ties the device's backup to the player. It needs the player's token, whereas the
    // backup before it is posted without one.
    std::string act = "{\"game\":\"zndrl\",\"did\":\"" + did + "\",\"pid\":\"" + pid + "\"}";
    ASSERT_TRUE(h.post("/Score.svc/Rest/activate", act, token).ok());
    // A new device announcing itself with an empty record leaves the stored record alone.
    ASSERT_TRUE(h.backup(did, 1300, "").ok());
    ASSERT_TRUE(h.post("/Score.svc/Rest/activate", act, token).ok());
    // The reinstall: a new device id, the same player.
    std::string fresh = h.devkey();
    std::string restore = "{\"game\":\"zndrl\",\"pid\":\"" + pid + "\"}";
    // The request names only the player, not a device, which is what lets a fresh install find the
    // record.
    Answer r = h.post("/Score.svc/Rest/restore", restore, token);
    ASSERT_TRUE(r.ok()) << r.body;
    EXPECT_EQ(r.str("backup"), record);
    // The next backup from the new device replaces it once activated.
    std::string next = svc::base64Encode(R"({"score":10.0,"gamecount":57.0,"sound":"0"})");
    // The score of 10 is far below the earlier 1234. The record is replaced all the same, so the
    // latest activated backup counts and not the best one.
    ASSERT_TRUE(h.backup(fresh, 10, next).ok());
    ASSERT_TRUE(h.post("/Score.svc/Rest/activate",
                       "{\"game\":\"zndrl\",\"did\":\"" + fresh + "\",\"pid\":\"" + pid + "\"}",
                       token)
                    .ok());
    EXPECT_EQ(h.post("/Score.svc/Rest/restore", restore, token).str("backup"), next);
    EXPECT_EQ(h.post("/Score.svc/Rest/activate",
                     "{\"game\":\"zndrl\",\"did\":\"none\",\"pid\":\"" + pid + "\"}", token)
                  .str("status"),
              "error");
}

TEST_P(OnBoth, ForumPagesThreadsAndFeedback) {
    auto [ann, annToken] = h.player("ann", "Tulip4pw", "Ann");
    auto [bob, bobToken] = h.player("bob", "Tulip4pw", "");
    for (int i = 0; i < 23; ++i) {
        // A player may post 10 messages a minute, so the clock moves on before each batch of ten:
        // m0 to m9, m10 to m19, then m20 to m22.
        if (i % 10 == 0) h.advance(60);
        ASSERT_TRUE(
            h.post("/Message.svc/Rest/message", postBody(ann, numbered("m", i)), annToken).ok())
            << i;
    }
    ASSERT_TRUE(h.post("/Message.svc/Rest/message", postBody(bob, "private", 2), bobToken).ok());
    // Bob's feedback was posted last of all, yet the forum's first page starts with m22.
    auto first = column(page(h, 0), "itemlist", "msg");
    ASSERT_EQ(first.size(), 10u);
    EXPECT_EQ(first.front(), "m22");  // newest first
    EXPECT_EQ(column(page(h, 10), "itemlist", "msg").front(), "m12");
    EXPECT_EQ(column(page(h, 20), "itemlist", "msg"), (std::vector<std::string>{"m2", "m1", "m0"}));
    // An index equal to the number of messages gives an empty page, not an error.
    EXPECT_TRUE(column(page(h, 23), "itemlist", "msg").empty());
    Answer p = page(h, 0, 1);
    EXPECT_EQ(column(p, "itemlist", "name"), (std::vector<std::string>{"Ann"}));
    EXPECT_EQ(column(p, "itemlist", "pid"), (std::vector<std::string>{ann}));
    EXPECT_EQ(column(p, "itemlist", "thid"), (std::vector<std::string>{"0"}));

    // Feedback stays out of the forum; its author reads it back, nobody else.
    EXPECT_EQ(page(h, 0, 2, 2, 0).http, 401);
    Answer mine = page(h, 0, 10, 2, 0, bobToken);
    EXPECT_EQ(column(mine, "itemlist", "msg"), (std::vector<std::string>{"private"}));
    EXPECT_EQ(column(mine, "itemlist", "name"),
              (std::vector<std::string>{"bob"}));  // no display name: the user name
    EXPECT_TRUE(column(page(h, 0, 10, 2, 0, annToken), "itemlist", "msg").empty());

    // A reply in a thread, under its first message only.
    std::string id = column(p, "itemlist", "id").front();
    h.advance(60);
    ASSERT_TRUE(
        h.post("/Message.svc/Rest/message", postBody(bob, "reply", 1, std::stoi(id)), bobToken)
            .ok());
    // A thread's page lists its replies without the message that started it, and the forum's own
    // page still begins with m22 rather than the reply.
    EXPECT_EQ(column(page(h, 0, 10, 1, std::stoi(id)), "itemlist", "msg"),
              (std::vector<std::string>{"reply"}));
    EXPECT_EQ(column(page(h, 0, 1), "itemlist", "msg"), (std::vector<std::string>{"m22"}));
    // A reply to a message id that does not exist is refused.
    EXPECT_EQ(
        h.post("/Message.svc/Rest/message", postBody(bob, "x", 1, 999999), bobToken).str("status"),
        "error");

    // Text comes back as it went in: markup, quotes and 500 characters of several bytes each.
    std::string text = "<b>bold</b> & \"quoted\" \xf0\x9f\x82\xa1";
    std::string longest;
    // Each of these characters takes two bytes in UTF-8, so the message is 1000 bytes long. A
    // limit of 500 counted in bytes would refuse it or cut it.
    for (int i = 0; i < 500; ++i) longest += "\xc3\xa9";
    ASSERT_TRUE(h.post("/Message.svc/Rest/message", postBody(bob, text), bobToken).ok());
    ASSERT_TRUE(h.post("/Message.svc/Rest/message", postBody(bob, longest), bobToken).ok());
    EXPECT_EQ(column(page(h, 0, 2), "itemlist", "msg"), (std::vector<std::string>{longest, text}));
}

TEST_P(OnBoth, RateLimitHoldsUnderConcurrentPosts) {
    auto [pid, token] = h.player("ann");
    std::string auth = "Bearer ";
    auth += token;
    std::atomic<int> posted{0}, limited{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; ++i)
        threads.emplace_back([&, i] {
            // Each thread has its own client and connection, so the posts can overlap on the
            // server instead of queuing on a shared one.
            httplib::Client c("127.0.0.1", h.port);
            auto res = c.Post("/Message.svc/Rest/message", {{"Authorization", auth}},
                              postBody(pid, numbered("m", i)), "application/json");
            // A request that fails in transport adds to neither counter, so the exact totals below
            // also show that all 16 were answered.
            if (res && res->status == 200) ++posted;
            if (res && res->status == 429) ++limited;
        });
    for (auto& t : threads) t.join();
    // Ten posts fit in the minute and the other six are refused, whichever threads come first. If
    // the service checked the limit and counted the post in separate steps, racing posts could
    // slip past and more than ten would succeed.
    EXPECT_EQ(posted.load(), 10);
    EXPECT_EQ(limited.load(), 6);
}

TEST_P(OnBoth, ReferralKeyIsCreditedOnce) {
    const std::string body = R"({"game":"zndrl","key":"ref-42"})";
    EXPECT_TRUE(h.post("/users.svc/Rest/bonus", body).ok());
    Answer again = h.post("/users.svc/Rest/bonus", body);
    // A key that was already used is a normal answer with an error status, not an HTTP error.
    EXPECT_EQ(again.http, 200);
    EXPECT_EQ(again.str("status"), "error");
    EXPECT_TRUE(h.post("/users.svc/Rest/bonus", R"({"game":"zndrl","key":"ref-43"})").ok());
}

TEST_P(OnBoth, DeviceKeysAreFreshAndRandom) {
    std::string a = h.devkey(), b = h.devkey();
    EXPECT_EQ(a.size(), 32u);
    EXPECT_NE(a, b);
}

TEST_P(OnBoth, ConcurrentPostsOfOneDeviceCountItOnce) {
    // The score of 1 is below all the others here, so this device's rank is one more than the
    // number of devices the service counts above it.
    std::string low = h.devkey();
    ASSERT_TRUE(h.backup(low, 1).ok());
    // Each round adds one device that posts 12 different scores, 100 to 111, at once. That makes
    // 37 backups in all, below the 60 a minute one address may send.
    for (int round = 0; round < 3; ++round) {
        std::string did = h.devkey();
        std::vector<std::thread> threads;
        std::atomic<int> ok{0};
        for (int i = 0; i < 12; ++i)
            threads.emplace_back([&, i] {
                httplib::Client c("127.0.0.1", h.port);
                auto res = c.Post(
                    "/Score.svc/Rest/backup",
                    "{\"game\":\"zndrl\",\"did\":\"" + did +
                        "\",\"name\":\"n\",\"city\":\"c\",\"cont\":\"k\",\"data\":\"\",\"scr\":" +
                        std::to_string(100 + i) + "}",
                    "application/json");
                if (res && res->status == 200) ++ok;
            });
        for (auto& t : threads) t.join();
        EXPECT_EQ(ok.load(), 12);
        // After round 0 one device is above, so the rank is 2; after round 2 it is 4. Which of the
        // 12 scores was kept does not matter, but a second row left by a race would push the rank
        // higher. The daily report is checked as well, so its count has to hold up too.
        EXPECT_EQ(rankOf(h, low, 0), std::to_string(round + 2));
        EXPECT_EQ(rankOf(h, low, 0, "daily"), std::to_string(round + 2));
    }
}

TEST(Postgres, AScorePostedToOneProcessIsRankedByTheOtherAtItsNextRequest) {
    std::string why;
    std::string url = freshPostgresUrl(why);
    if (url.empty()) GTEST_SKIP() << "skipped: " << why;
    TempDir a, b;
    const std::vector<std::string> fast = {"--pwhash-ops", "1", "--pwhash-mem", "8192"};
    auto args = [&](const TempDir& d) {
        std::vector<std::string> v{"--data", d.path.string(), "--postgres",
                                   url,      "--listen",      "127.0.0.1:0"};
        v.insert(v.end(), fast.begin(), fast.end());
        return v;
    };
    Child one(args(a)), two(args(b));
    ASSERT_GT(one.port, 0) << one.line;
    ASSERT_GT(two.port, 0) << two.line;
    httplib::Client c1("127.0.0.1", one.port), c2("127.0.0.1", two.port);
    httplib::Client* sides[] = {&c1, &c2};
    auto call = [](httplib::Client& c, const char* path, const std::string& body) {
        auto res = c.Post(path, body, "application/json");
        rapidjson::Document d;
        d.Parse(res ? res->body.c_str() : "{}");
        return d;
    };
    auto rank = [&](httplib::Client& c, const std::string& did) {
        auto d = call(c, "/Score.svc/Rest/myrank",
                      "{\"game\":\"zndrl\",\"devID\":\"" + did +
                          "\",\"asc\":0,\"ahead\":2,\"report\":\"all\"}");
        return d.HasMember("rank") ? std::string(d["rank"].GetString()) : "<none>";
    };
    auto post = [&](httplib::Client& c, const std::string& did, int score) {
        auto d = call(c, "/Score.svc/Rest/backup",
                      "{\"game\":\"zndrl\",\"did\":\"" + did +
                          "\",\"name\":\"n\",\"city\":\"c\",\"cont\":\"k\",\"data\":\"\",\"scr\":" +
                          std::to_string(score) + "}");
        return d.HasMember("status") && std::string(d["status"].GetString()) == "success";
    };
    std::vector<std::string> dids;
    for (int i = 0; i < 4; ++i) {
        auto d = call(*sides[i % 2], "/Score.svc/Rest/devid", R"({"game":"zndrl"})");
        ASSERT_TRUE(d.HasMember("devid"));
        dids.push_back(d["devid"].GetString());
    }
    // Each post on one process; at once, both give the new order.
    const std::pair<int, int> posts[] = {{0, 100}, {1, 200}, {2, 150}, {0, 300}, {3, 50}, {1, 10}};
    std::vector<int> score(dids.size(), -1);
    for (size_t p = 0; p < std::size(posts); ++p) {
        auto [device, s] = posts[p];
        ASSERT_TRUE(post(*sides[p % 2], dids[device], s));
        score[device] = s;
        for (size_t i = 0; i < dids.size(); ++i) {
            std::string want = "";
            if (score[i] >= 0)
                want = std::to_string(1 + std::count_if(score.begin(), score.end(),
                                                        [&](int x) { return x > score[i]; }));
            EXPECT_EQ(rank(*sides[(p + 1) % 2], dids[i]), want) << "after post " << p;
            EXPECT_EQ(rank(*sides[p % 2], dids[i]), want) << "after post " << p;
        }
    }
    EXPECT_EQ(one.stop(), 0);
    EXPECT_EQ(two.stop(), 0);
}

TEST(Ranks, AKilledServiceRanksEveryScoreItAcknowledgedAfterItsRestart) {
    TempDir dir;
    const std::vector<std::string> args = {"--data",
                                           dir.path.string(),
                                           "--listen",
                                           "127.0.0.1:0",
                                           "--pwhash-ops",
                                           "1",
                                           "--pwhash-mem",
                                           "8192",
                                           "--backups-per-minute",
                                           "0",
                                           "--devkeys-per-hour",
                                           "0"};
    auto post = [](httplib::Client& c, const std::string& path, const std::string& body) {
        auto res = c.Post(path, body, "application/json");
        rapidjson::Document d;
        d.Parse(res && res->status == 200 ? res->body.c_str() : "{}");
        return d;
    };
    std::mutex m;
    std::map<std::string, int> acked, sent;  // device: its last acknowledged and last sent score
    {
        Child first(args);
        ASSERT_GT(first.port, 0) << first.line;
        // Eight devices post in turn until the service is killed in the middle of it.
        std::vector<std::thread> posters;
        std::atomic<bool> stop{false};
        for (int t = 0; t < 8; ++t)
            posters.emplace_back([&, t] {
                httplib::Client c("127.0.0.1", first.port);
                auto d = post(c, "/Score.svc/Rest/devid", R"({"game":"zndrl"})");
                if (!d.HasMember("devid")) return;
                std::string did = d["devid"].GetString();
                for (int i = 0; !stop; ++i) {
                    int score = (t * 7919 + i * 104729) % 5000;
                    {
                        std::lock_guard lock(m);
                        sent[did] = score;
                    }
                    auto r = post(c, "/Score.svc/Rest/backup",
                                  "{\"game\":\"zndrl\",\"did\":\"" + did +
                                      "\",\"name\":\"n\",\"city\":\"c\",\"cont\":\"k\",\"data\":"
                                      "\"\",\"scr\":" +
                                      std::to_string(score) + "}");
                    if (!r.HasMember("status")) break;  // the service is gone
                    std::lock_guard lock(m);
                    acked[did] = score;
                }
            });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        kill(first.pid, SIGKILL);
        stop = true;
        for (auto& t : posters) t.join();
        first.stop();
    }
    ASSERT_FALSE(acked.empty());
    Child second(args);
    ASSERT_GT(second.port, 0) << second.line;
    httplib::Client c("127.0.0.1", second.port);
    // The store is the truth: each device's stored score is the last it was told was kept, or
    // one it posted after (committed, its answer lost in the kill); every rank is a recount.
    auto store = svc::openSqliteStore((dir.path / "service.db").string());
    std::map<std::string, double> stored;
    for (const svc::Row& r : store->acquire()->query("SELECT did, scr FROM scores"))
        stored[r.text(0)] = r.real(1);
    for (const auto& [did, score] : acked) {
        ASSERT_TRUE(stored.count(did)) << did;
        EXPECT_TRUE(stored[did] == score || stored[did] == sent[did]) << did;
        long above = std::count_if(stored.begin(), stored.end(),
                                   [&](const auto& s) { return s.second > stored[did]; });
        auto d = post(c, "/Score.svc/Rest/myrank",
                      "{\"game\":\"zndrl\",\"devID\":\"" + did +
                          "\",\"asc\":0,\"ahead\":2,\"report\":\"all\"}");
        ASSERT_TRUE(d.HasMember("rank"));
        EXPECT_EQ(std::string(d["rank"].GetString()), std::to_string(above + 1)) << did;
    }
}
