// The operator's console over real HTTP on both stores: the secret, sign-in and its cookie,
// CSRF, and what a ban, a hidden or deleted message and a removed score do to the game's calls.
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "AdminStore.h"
#include "Ranks.h"
#include "ServiceTestSupport.h"

using namespace svctest;
namespace fs = std::filesystem;

namespace {

// Reads the whole file as it stands, so a secret read this way still carries its trailing line
// feed, which callers strip. A file that can't be opened gives an empty string.
std::string readAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Every Set-Cookie line of a reply that sets `name`.
std::string setCookie(const httplib::Response& res, const std::string& name) {
    // `rfind(..., 0) == 0` is a prefix test, and the added "=" keeps a cookie whose name merely
    // begins with `name` from matching. An empty answer means that no such cookie was set, and
    // tests rely on this to prove that a refused sign-in hands out no session.
    for (auto [it, end] = res.headers.equal_range("Set-Cookie"); it != end; ++it)
        if (it->second.rfind(name + "=", 0) == 0) return it->second;
    return "";
}

// The value of a cookie line ("name=value; ...").
std::string cookieValueOf(const std::string& line) {
    // For "k=abc; Path=/" the '=' is at 1 and the ';' at 5, so three characters are taken from
    // position 2: "abc". Without a ';' the unsigned count becomes huge and `substr` stops at the
    // end of the line. An empty line gives an empty value.
    size_t eq = line.find('='), semi = line.find(';');
    return line.substr(eq + 1, semi - eq - 1);
}

// Takes the 64 characters after the hidden field's opening, the fixed length of a form token here.
// The mark must match the page's markup to the letter: if the attributes change order, this
// returns an empty token and the posts that use it are refused.
std::string csrfIn(const std::string& html) {
    const std::string mark = "name=\"csrf\" value=\"";
    size_t at = html.find(mark);
    return at == std::string::npos ? "" : html.substr(at + mark.size(), 64);
}

// A browser's side of the console: its cookies and the session's form token.
struct Console {
    // Tests build this by aggregate initialisation, as in `Console{h, cookie, csrf}`, so the order
    // of these members matters. Each Console is a separate browser, while all of them on one `h`
    // talk to the same server and store.
    Harness& h;
    std::string cookie;  // "name=value; name=value"
    std::string csrf;

    // With no cookie held, the header is left out altogether rather than sent empty, as from a
    // browser that has never been to the console.
    httplib::Headers headers() const {
        httplib::Headers hs;
        if (!cookie.empty()) hs.emplace("Cookie", cookie);
        return hs;
    }
    httplib::Result get(const std::string& path) { return h.client->Get(path.c_str(), headers()); }
    httplib::Result post(const std::string& path, const std::string& form) {
        return h.client->Post(path.c_str(), headers(), form, "application/x-www-form-urlencoded");
    }
    // Signs in with `secret`; the sign-in's answer.
    httplib::Result signIn(const std::string& secret) {
        // This fetch sends no cookie, so each attempt starts with a fresh form. The form's token
        // goes with the cookie that came in the same reply, and the post below must send both.
        auto page = h.client->Get("/admin/signin");
        EXPECT_TRUE(page && page->status == 200);
        std::string pre = cookieValueOf(setCookie(*page, svc::AdminConsole::kPreCookie));
        cookie = std::string(svc::AdminConsole::kPreCookie) + "=" + pre;
        auto res = post("/admin/signin", "csrf=" + csrfIn(page->body) + "&secret=" + secret);
        // Only a 303 means signed in. The session cookie then replaces the pre-sign-in one, and
        // the form token is read from a page of the new session, because the sign-in form's token
        // isn't the one later actions use. After a refusal `csrf` keeps its old value and `cookie`
        // holds the pre-sign-in cookie.
        if (res && res->status == 303) {
            cookie = std::string(svc::AdminConsole::kCookie) + "=" +
                     cookieValueOf(setCookie(*res, svc::AdminConsole::kCookie));
            auto players = get("/admin/players");
            EXPECT_TRUE(players && players->status == 200);
            csrf = players ? csrfIn(players->body) : "";
        }
        return res;
    }
    // Posts with the session's own token, so it's for actions meant to get past the CSRF check;
    // tests of that check call `post` with a form of their own. A call with no reply at all gives
    // 0, which matches no expected status.
    int act(const std::string& path, const std::string& form) {
        auto res = post(path, "csrf=" + csrf + "&" + form);
        return res ? res->status : 0;
    }
};

// Must run before any sign-in and once per test: `ensureSecret` returns true only when it makes
// the secret, and the clear text can be read only from the file it writes. Line feeds are stripped
// because the result goes straight into a form field.
std::string makeSecret(Harness& h) {
    fs::path file = h.dir.path / "admin-secret";
    EXPECT_TRUE(svc::admin::ensureSecret(*h.store, file.string()));
    std::string s = readAll(file);
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

// Ordered by id, so the result is the order of the entries. Tests compare the whole list, which
// makes an unexpected entry fail as surely as a missing one.
std::vector<std::string> auditActions(Harness& h) {
    std::vector<std::string> out;
    for (const auto& r : h.store->acquire()->query("SELECT action FROM audit_log ORDER BY id"))
        out.push_back(r.text(0));
    return out;
}

// Returns the rank as the text the game receives. Tests expect "1" for the best score, since `asc`
// is 0, and an empty string for a device that isn't ranked.
std::string rank(Harness& h, const std::string& did, const std::string& report = "all") {
    return h
        .post("/Score.svc/Rest/myrank", "{\"game\":\"zndrl\",\"devID\":\"" + did +
                                            "\",\"asc\":0,\"ahead\":2,\"report\":\"" + report +
                                            "\"}")
        .str("rank");
}

// Gives names from best to worst. The "<no list>" entry keeps a reply without a list from passing
// for an empty list, and shows up plainly in a failed comparison.
std::vector<std::string> topNames(Harness& h, const std::string& report) {
    Answer a = h.post("/Score.svc/Rest/topscores", "{\"game\":\"zndrl\",\"report\":\"" + report +
                                                       "\",\"did\":\"x\",\"count\":10,\"asc\":0,"
                                                       "\"cat\":1}");
    std::vector<std::string> out;
    auto it = a.doc.FindMember("list");
    if (it == a.doc.MemberEnd()) return {"<no list>"};
    for (const auto& row : it->value.GetArray()) out.push_back(row["name"].GetString());
    return out;
}

// A `thid` of 0 starts a thread and a message's id replies to that message. The raw body is
// returned so callers can look for "success" or for the reason of a refusal. `msg` is put into the
// JSON unescaped, so it must hold no quotes or backslashes.
std::string post(Harness& h, const std::string& pid, const std::string& token,
                 const std::string& msg, int thid = 0) {
    return h
        .post("/Message.svc/Rest/message",
              "{\"game\":\"zndrl\",\"pid\":\"" + pid + "\",\"message\":\"" + msg +
                  "\",\"type\":1,\"thid\":" + std::to_string(thid) + "}",
              token)
        .body;
}

// With `thid` 0 this lists the messages that start threads, newest first; with a thread's id it
// lists that thread's replies. It goes through the game's own call, so it shows what players see
// and not what the console shows.
std::vector<std::string> forum(Harness& h, int thid = 0) {
    Answer a = h.post("/Message.svc/Rest/messages",
                      "{\"game\":\"zndrl\",\"type\":1,\"thid\":" + std::to_string(thid) +
                          ",\"pid\":0,\"index\":0,\"count\":50}");
    std::vector<std::string> out;
    for (const auto& m : a.doc["itemlist"].GetArray()) out.push_back(m["msg"].GetString());
    return out;
}

// A signed-up player with a device whose score is on the lists under the player's name.
struct Seat {
    std::string pid, token, did;
};
// The order matters: the score is posted first, under `uid` as its name, and only then is the
// device bound to the player. That binding links a score to a `pid`, which is how a ban, given
// only a `pid`, can reach the scores of a device.
Seat seat(Harness& h, const std::string& uid, double score) {
    Seat s;
    std::tie(s.pid, s.token) = h.player(uid);
    s.did = h.devkey();
    EXPECT_TRUE(h.backup(s.did, score, "", uid).ok());
    EXPECT_TRUE(h.post("/Score.svc/Rest/activate",
                       "{\"game\":\"zndrl\",\"did\":\"" + s.did + "\",\"pid\":\"" + s.pid + "\"}",
                       s.token)
                    .ok());
    return s;
}

// The ranks the counts give, and the same after the counts are rebuilt from the scores:
// equal when every action kept the counts exact.
void expectCountsExact(Harness& h, const std::vector<Seat>& seats) {
    // Ranks are compared as text over three reports per seat, so three seats give nine values on
    // each side. Unlisted seats belong in the list too: they must be empty both before and after.
    std::vector<std::string> before, after;
    for (const Seat& s : seats)
        for (const char* report : {"all", "daily", "weekly"})
            before.push_back(rank(h, s.did, report));
    // The rebuild stays in the store, so whatever a test does next starts from fresh counts. A
    // test with several actions therefore has to call this after each one it wants checked, or a
    // later rebuild would hide an earlier drift.
    h.store->transact([&](svc::Connection& c) { svc::ranks::rebuild(c, "zndrl"); });
    for (const Seat& s : seats)
        for (const char* report : {"all", "daily", "weekly"})
            after.push_back(rank(h, s.did, report));
    EXPECT_EQ(before, after);
}

}  // namespace

TEST_P(OnBoth, ConsoleSecretIsMadeOnceAndKeptAsAHash) {
    // Several processes starting at once on one store: one makes the secret.
    std::vector<std::unique_ptr<svc::Store>> stores;
    // Each thread gets a store object of its own on the same database, as separate processes would
    // have. Sharing `h.store` would leave only the locking inside one object under test.
    for (int i = 0; i < 6; ++i)
        stores.push_back(h.backend == Backend::Postgres
                             ? svc::openPostgresStore(h.pgUrl)
                             : svc::openSqliteStore((h.dir.path / "service.db").string()));
    std::atomic<int> made{0};
    std::vector<std::thread> starts;
    for (int i = 0; i < 6; ++i)
        starts.emplace_back([&, i] {
            // Each starter has its own file name, so a loser that wrote a file anyway would be
            // caught by the file count below instead of overwriting the winner's.
            fs::path file = h.dir.path / numbered("secret", i);
            if (svc::admin::ensureSecret(*stores[i], file.string())) ++made;
        });
    for (auto& t : starts) t.join();
    EXPECT_EQ(made.load(), 1);
    int files = 0;
    std::string secret;
    for (const auto& e : fs::directory_iterator(h.dir.path)) {
        // The directory also holds the SQLite database, so only names beginning with "secret" are
        // counted. That prefix would also catch a leftover such as "secret3.tmp", which the
        // extension check then reports.
        if (e.path().filename().string().rfind("secret", 0) != 0) continue;
        ++files;
        secret = readAll(e.path());
        struct stat st {};
        ASSERT_EQ(::stat(e.path().c_str(), &st), 0);
        // The mask drops the file type bits and keeps the permissions: the owner may read and
        // write, group and others get nothing.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(e.path().extension(), "");  // no temporary file left behind
    }
    ASSERT_EQ(files, 1);
    // Without this the size would be 65, and the search of the settings below would look for a
    // text with a line feed in it, and so could pass without proving anything.
    secret.pop_back();  // the line feed
    EXPECT_EQ(secret.size(), 64u);
    // The store holds a hash, not the secret; a later start makes nothing.
    std::string all;
    for (const auto& r : h.store->acquire()->query("SELECT name, value FROM settings"))
        all += r.text(0) + "=" + r.text(1) + "\n";
    EXPECT_EQ(all.find(secret), std::string::npos);
    EXPECT_TRUE(svc::admin::secretMatches(*h.store, secret));
    // The right secret short of its first character, 63 of 64, must fail: a partial match is no
    // match. The empty secret is tried apart, as it is what a form with a blank field sends.
    EXPECT_FALSE(svc::admin::secretMatches(*h.store, secret.substr(1)));
    EXPECT_FALSE(svc::admin::secretMatches(*h.store, ""));
    // A fresh file name shows that it's the stored hash, and not an existing file, that stops a
    // second secret from being made.
    EXPECT_FALSE(svc::admin::ensureSecret(*h.store, (h.dir.path / "again").string()));
    EXPECT_FALSE(fs::exists(h.dir.path / "again"));
}

TEST_P(OnBoth, ConsoleSignInCookieAndThrottle) {
    std::string secret = makeSecret(h);
    Console anon{h};
    // Pages want a session; the sign-in form wants its own cookie.
    auto page = anon.get("/admin/players");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 303);
    EXPECT_EQ(page->get_header_value("Location"), "/admin/signin");
    // The secret is right here and only the form token and its cookie are wrong, so the 403 can
    // come only from the CSRF check. The exact count of refusals below also shows that this post
    // used up none of the allowed tries.
    auto forged = anon.post("/admin/signin", "csrf=" + std::string(64, 'a') + "&secret=" + secret);
    ASSERT_TRUE(forged);
    EXPECT_EQ(forged->status, 403);
    EXPECT_EQ(setCookie(*forged, svc::AdminConsole::kCookie), "");

    // Wrong secrets are throttled as failed logins are: then even the right one waits.
    Console guesser{h};
    int refused = 0, throttled = 0;
    for (int i = 0; i < 8; ++i) {
        // Each guess goes through a full sign-in with a valid form, so a 403 here means a wrong
        // secret and not a bad token.
        auto r = guesser.signIn(numbered("guess", i));
        ASSERT_TRUE(r);
        refused += r->status == 403;
        if (r->status == 429) {
            ++throttled;
            EXPECT_FALSE(r->get_header_value("Retry-After").empty());
        }
    }
    // The first `loginTriesPair` guesses are judged and refused, and the rest of the eight are
    // turned away with 429. If the setting were 5, that would be 5 refused and 3 throttled. It
    // must stay below 8 for the throttle to be reached.
    EXPECT_EQ(refused, h.config.loginTriesPair);
    EXPECT_EQ(throttled, 8 - h.config.loginTriesPair);
    // A new browser without the guesser's cookies still waits, so the throttle is kept on the
    // server and dropping cookies doesn't reset it.
    Console late{h};
    auto wait = late.signIn(secret);
    ASSERT_TRUE(wait);
    EXPECT_EQ(wait->status, 429);
    // One second beyond the longest delay, so the wait is over however far it had grown. Without
    // this step the sign-in below would get 429.
    h.advance(h.config.loginDelayMax + 1);

    Console op{h};
    auto in = op.signIn(secret);
    ASSERT_TRUE(in);
    ASSERT_EQ(in->status, 303);
    std::string line = setCookie(*in, svc::AdminConsole::kCookie);
    for (const char* flag : {"; Path=/admin", "; HttpOnly", "; SameSite=Strict"})
        EXPECT_NE(line.find(flag), std::string::npos) << line;
    // The test server speaks plain HTTP, where a browser could refuse or withhold a Secure cookie
    // and the operator would never stay signed in. The flag is therefore expected only after
    // `setSecure(true)` below.
    EXPECT_EQ(line.find("Secure"), std::string::npos) << line;
    EXPECT_EQ(line.find(secret), std::string::npos);

    // Every page: its policy lets no inline script run, and it has none.
    for (const char* path :
         {"/admin/players", "/admin/messages", "/admin/scores", "/admin/health", "/admin/audit"}) {
        auto p = op.get(path);
        ASSERT_TRUE(p) << path;
        EXPECT_EQ(p->status, 200) << path;
        std::string csp = p->get_header_value("Content-Security-Policy");
        EXPECT_NE(csp.find("script-src 'self'"), std::string::npos) << path;
        EXPECT_EQ(csp.find("unsafe-inline"), std::string::npos) << path;
        EXPECT_EQ(p->get_header_value("X-Frame-Options"), "DENY");
        size_t at = 0;
        while ((at = p->body.find("<script", at)) != std::string::npos) {
            // The 12 characters compared are the length of "<script src=", so a tag with code
            // inside it fails. Stepping `at` on by one moves the search past this tag; without it
            // the loop would find the same one for ever.
            EXPECT_EQ(p->body.compare(at, 12, "<script src="), 0) << path;
            ++at;
        }
        EXPECT_EQ(p->body.find(secret), std::string::npos) << path;
    }
    auto js = op.get("/admin/admin.js");
    ASSERT_TRUE(js);
    EXPECT_EQ(js->status, 200);
    // Only the start of the type is compared, which leaves room for a charset after it.
    EXPECT_EQ(js->get_header_value("Content-Type").rfind("text/javascript", 0), 0u);

    // Behind https the cookie is Secure too.
    h.admin->setSecure(true);
    Console tls{h};
    auto secureIn = tls.signIn(secret);
    ASSERT_TRUE(secureIn);
    EXPECT_NE(setCookie(*secureIn, svc::AdminConsole::kCookie).find("; Secure"), std::string::npos);

    // Signing out ends the session on the server, not only in the browser.
    std::string oldCookie = op.cookie;
    EXPECT_EQ(op.act("/admin/signout", ""), 303);
    Console replay{h, oldCookie, op.csrf};
    auto after = replay.get("/admin/players");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 303);
    // The two sign-ins are those of `op` and `tls`. The forged form, the wrong guesses and the
    // throttled tries leave no entry.
    EXPECT_EQ(auditActions(h), (std::vector<std::string>{"sign-in", "sign-in", "sign-out"}));
}

TEST_P(OnBoth, ConsoleRefusesFormsWithoutTheSessionsToken) {
    std::string secret = makeSecret(h);
    auto [pid, token] = h.player("ann");
    Console a{h}, b{h};
    ASSERT_EQ(a.signIn(secret)->status, 303);
    ASSERT_EQ(b.signIn(secret)->status, 303);
    // If the sessions shared one token, the "another session's token" case below would hold a
    // valid token and test nothing.
    ASSERT_NE(a.csrf, b.csrf);
    // Each case spoils one thing in a ban that would otherwise work: the token is absent, wrong or
    // from another session, or the cookie is missing. A 403 can then be put down to that one
    // thing.
    struct Case {
        const char* what;
        std::string cookie, form;
    } cases[] = {
        {"no token", a.cookie, "pid=" + pid},
        {"a wrong token", a.cookie, "csrf=" + std::string(64, '0') + "&pid=" + pid},
        {"another session's token", a.cookie, "csrf=" + b.csrf + "&pid=" + pid},
        {"no session", "", "csrf=" + a.csrf + "&pid=" + pid},
    };
    for (const Case& c : cases) {
        // The Console gets the case's cookie and no token, and `post` is used instead of `act`,
        // which would add a `csrf` field of its own to the form.
        Console as{h, c.cookie, ""};
        auto r = as.post("/admin/players/ban", c.form);
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->status, 403) << c.what;
    }
    // A GET never acts, whatever it carries.
    auto viaGet = a.get("/admin/players/ban?csrf=" + a.csrf + "&pid=" + pid);
    ASSERT_TRUE(viaGet);
    EXPECT_EQ(viaGet->status, 404);
    // The statuses alone wouldn't show that a refused form had no effect. Ann can still log in and
    // the log holds only the two sign-ins, so none of the five attempts acted.
    EXPECT_EQ(h.login("ann", "Tulip4pw").str("valid"), "yes");
    EXPECT_EQ(auditActions(h), (std::vector<std::string>{"sign-in", "sign-in"}));
    // The same form with the right token does it.
    EXPECT_EQ(a.act("/admin/players/ban", "pid=" + pid), 303);
    EXPECT_EQ(h.login("ann", "Tulip4pw").http, 403);
}

TEST_P(OnBoth, BanEndsSessionsAndTakesScoresOutOfListsAndRanks) {
    std::string secret = makeSecret(h);
    // Scores of 300, 200 and 100 put Bob in the middle, so banning him must move Cat from 3 to 2
    // while Ann stays at 1.
    Seat ann = seat(h, "ann", 300), bob = seat(h, "bob", 200), cat = seat(h, "cat", 100);
    std::string bobThread = post(h, bob.pid, bob.token, "before the ban");
    ASSERT_NE(bobThread.find("success"), std::string::npos) << bobThread;
    ASSERT_EQ(topNames(h, "all"), (std::vector<std::string>{"ann", "bob", "cat"}));
    Console op{h};
    ASSERT_EQ(op.signIn(secret)->status, 303);

    // The players page finds by user name and by display name.
    auto found = op.get("/admin/players?q=BO");
    ASSERT_TRUE(found);
    // The query "BO" finds "bob", so the search ignores case. Ann's absence shows that the list is
    // filtered and not merely shown with Bob in it.
    EXPECT_NE(found->body.find("data-uid=\"bob\""), std::string::npos);
    EXPECT_EQ(found->body.find("data-uid=\"ann\""), std::string::npos);

    // The `?` and `=` of the return path are percent-encoded so that they stay inside the `back`
    // field; it decodes to /admin/players?q=bo.
    ASSERT_EQ(op.act("/admin/players/ban", "pid=" + bob.pid + "&back=/admin/players%3Fq%3Dbo"),
              303);
    // Sessions end: the old token is refused, a login too, and so is a post.
    EXPECT_EQ(h.post("/users.svc/Rest/profile1", "{\"pid\":\"" + bob.pid + "\"}", bob.token).http,
              401);
    Answer login = h.login("bob", "Tulip4pw");
    EXPECT_EQ(login.http, 403);
    EXPECT_EQ(login.str("token"), "");
    // Only the right password brings out the 403 of a ban. A wrong one gets the ordinary "no", so
    // the answer doesn't tell an outsider that the account is banned.
    EXPECT_EQ(h.login("bob", "wrongpass1").str("valid"), "no");  // a guesser learns nothing
    EXPECT_EQ(post(h, bob.pid, bob.token, "after").find("success"), std::string::npos);
    // Scores leave every list and the ranks behind close up.
    for (const char* report : {"all", "daily", "weekly"}) {
        EXPECT_EQ(topNames(h, report), (std::vector<std::string>{"ann", "cat"})) << report;
        EXPECT_EQ(rank(h, cat.did, report), "2") << report;
        EXPECT_EQ(rank(h, bob.did, report), "") << report;
    }
    // The banned player's device posting again stays out.
    ASSERT_TRUE(h.backup(bob.did, 900, "", "bob").ok());
    EXPECT_EQ(topNames(h, "all"), (std::vector<std::string>{"ann", "cat"}));
    EXPECT_EQ(rank(h, ann.did), "1");
    expectCountsExact(h, {ann, bob, cat});

    ASSERT_EQ(op.act("/admin/players/unban", "pid=" + bob.pid), 303);
    // Bob comes back at the top with 900 and not in the middle with 200: the score posted during
    // the ban was kept, and lifting the ban brings it out.
    EXPECT_EQ(topNames(h, "all"), (std::vector<std::string>{"bob", "ann", "cat"}));
    EXPECT_EQ(rank(h, cat.did), "3");
    EXPECT_EQ(rank(h, bob.did, "daily"), "1");
    expectCountsExact(h, {ann, bob, cat});
    EXPECT_EQ(h.login("bob", "Tulip4pw").str("valid"), "yes");
    // A second ban of a banned player, or of no one, changes nothing and logs nothing.
    ASSERT_EQ(op.act("/admin/players/ban", "pid=" + bob.pid), 303);
    ASSERT_EQ(op.act("/admin/players/ban", "pid=" + bob.pid), 303);
    ASSERT_EQ(op.act("/admin/players/ban", "pid=999999"), 303);
    EXPECT_EQ(auditActions(h), (std::vector<std::string>{"sign-in", "ban", "unban", "ban"}));
    auto rows = h.store->acquire()->query(
        "SELECT who, client, subject, at FROM audit_log WHERE action = 'ban' ORDER BY id");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text(0), "operator");
    EXPECT_EQ(rows[0].text(1), "127.0.0.1");
    EXPECT_EQ(rows[0].text(2), "player " + bob.pid);
    // The entry carries the harness clock's time. This can be compared exactly because the test
    // never advances that clock.
    EXPECT_EQ(rows[0].integer(3), h.clock.load());
}

TEST_P(OnBoth, HiddenAndDeletedMessagesLeaveTheForum) {
    std::string secret = makeSecret(h);
    auto [ann, annToken] = h.player("ann");
    auto [bob, bobToken] = h.player("bob");
    post(h, ann, annToken, "welcome");
    post(h, bob, bobToken, "spam spam");
    auto threads = h.post("/Message.svc/Rest/messages",
                          R"({"game":"zndrl","type":1,"thid":0,"pid":0,"index":0,"count":5})");
    // The list is newest first and "spam spam" was posted second, so it is item 0 and "welcome"
    // item 1. Each thread then gets one reply, which makes it possible to tell whose replies a
    // deletion takes.
    int spam = threads.doc["itemlist"][0]["id"].GetInt();
    int welcome = threads.doc["itemlist"][1]["id"].GetInt();
    post(h, ann, annToken, "a reply", welcome);
    post(h, bob, bobToken, "more spam", spam);

    Console op{h};
    ASSERT_EQ(op.signIn(secret)->status, 303);
    auto page = op.get("/admin/messages?type=1");
    ASSERT_TRUE(page);
    // Newest first.
    EXPECT_LT(page->body.find("spam spam"), page->body.find("welcome"));
    ASSERT_EQ(op.act("/admin/messages/hide", "id=" + std::to_string(spam)), 303);
    EXPECT_EQ(forum(h), (std::vector<std::string>{"welcome"}));
    // Hiding a thread also closes it: a reply gets the same "unknown thread" as one to a thread
    // that doesn't exist.
    EXPECT_NE(post(h, bob, bobToken, "again", spam).find("unknown thread"), std::string::npos);
    ASSERT_EQ(op.act("/admin/messages/unhide", "id=" + std::to_string(spam)), 303);
    // Unhiding puts the thread back in its old place, ahead of "welcome", so hiding loses neither
    // the message nor its order.
    EXPECT_EQ(forum(h), (std::vector<std::string>{"spam spam", "welcome"}));
    // Deleting a thread takes its replies with it; a reply alone goes alone.
    ASSERT_EQ(op.act("/admin/messages/delete", "id=" + std::to_string(spam)), 303);
    EXPECT_EQ(forum(h), (std::vector<std::string>{"welcome"}));
    EXPECT_TRUE(forum(h, spam).empty());
    auto thread = op.get("/admin/messages?thread=" + std::to_string(welcome));
    ASSERT_TRUE(thread);
    // The reply under "welcome" is still there, so the deletion took only the replies of its own
    // thread.
    EXPECT_NE(thread->body.find("a reply"), std::string::npos);
    EXPECT_EQ(auditActions(h), (std::vector<std::string>{"sign-in", "hide", "unhide", "delete"}));
    auto detail = h.store->acquire()->query("SELECT detail FROM audit_log WHERE action = 'delete'");
    // The thread had the one reply "more spam". It gets no audit entry of its own; the count in
    // the detail is the record that it went too.
    EXPECT_NE(detail[0].text(0).find("1 replies"), std::string::npos) << detail[0].text(0);
}

TEST_P(OnBoth, RemovedScoreLeavesTheListsUntilTheNextOne) {
    std::string secret = makeSecret(h);
    // Bob's 5e9 is more than an unsigned 32-bit integer can hold (4294967295), so list, ranks and
    // removal are all tried with a score of that size. It also puts him first, and removing it
    // must lift Cat from 3 to 2.
    Seat ann = seat(h, "ann", 300), bob = seat(h, "bob", 5e9), cat = seat(h, "cat", 100);
    Console op{h};
    ASSERT_EQ(op.signIn(secret)->status, 303);
    auto page = op.get("/admin/scores");
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find(bob.did), std::string::npos);
    ASSERT_EQ(op.act("/admin/scores/remove", "game=zndrl&did=" + bob.did), 303);
    EXPECT_EQ(topNames(h, "weekly"), (std::vector<std::string>{"ann", "cat"}));
    EXPECT_EQ(rank(h, cat.did), "2");
    EXPECT_EQ(rank(h, bob.did), "");
    expectCountsExact(h, {ann, bob, cat});
    // Removed once: a second removal does nothing; the device's next score counts again.
    ASSERT_EQ(op.act("/admin/scores/remove", "game=zndrl&did=" + bob.did), 303);
    // The new score of 200 is far below the removed 5e9 and is still listed, between 300 and 100.
    // The removed score therefore doesn't live on as a best that later ones have to beat, and
    // removal, unlike a ban, doesn't keep the device out.
    ASSERT_TRUE(h.backup(bob.did, 200, "", "bob").ok());
    EXPECT_EQ(topNames(h, "all"), (std::vector<std::string>{"ann", "bob", "cat"}));
    expectCountsExact(h, {ann, bob, cat});
    EXPECT_EQ(auditActions(h), (std::vector<std::string>{"sign-in", "remove score"}));
}

TEST_P(OnBoth, BansRacingTheirPlayersScoresKeepTheCountsExact) {
    std::string secret = makeSecret(h);
    Seat ann = seat(h, "ann", 300), bob = seat(h, "bob", 200);
    Console op{h};
    ASSERT_EQ(op.signIn(secret)->status, 303);
    // The banned player's device keeps posting while the operator bans and unbans.
    std::atomic<int> posted{0};
    // The posts come from an address of their own, apart from the operator's. Scores run from 100
    // to 390 in steps of 10, so they cross Ann's 300 on the way and her rank changes while bans
    // come and go.
    std::thread device([&] {
        for (int i = 0; i < 30; ++i)
            if (h.from("10.0.0.9", "/Score.svc/Rest/backup",
                       "{\"game\":\"zndrl\",\"did\":\"" + bob.did +
                           "\",\"name\":\"bob\",\"city\":\"c\",\"cont\":\"k\",\"data\":\"\","
                           "\"scr\":" +
                           std::to_string(100 + 10 * i) + "}")
                    .ok())
                ++posted;
    });
    // Even turns ban and odd ones unban, so the sixth turn, `i` = 5, is an unban. The number of
    // turns must stay even, or Bob would end banned and the list below would be wrong.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(op.act(i % 2 ? "/admin/players/unban" : "/admin/players/ban", "pid=" + bob.pid),
                  303);
    }
    // The join must come before the checks: until the thread ends, the last score of 390 may not
    // be stored and `posted` may still grow. All 30 posts are expected to succeed, those made
    // during a ban included.
    device.join();
    EXPECT_EQ(posted.load(), 30);
    // Unbanned at the end: the device's last score is listed, counted once.
    EXPECT_EQ(topNames(h, "all"), (std::vector<std::string>{"bob", "ann"}));
    // Only Bob's 390 is above Ann's 300. Had an earlier score of his, such as 350, been left in
    // the counts when a newer one replaced it, she would come out lower than 2.
    EXPECT_EQ(rank(h, ann.did), "2");
    expectCountsExact(h, {ann, bob});
}
