// The console in a real browser: Debian's headless Chromium, driven by admin_browser.py over
// its DevTools protocol, against a real service whose players and posts came through the
// game's own calls. What the browser did is then checked through those calls again.
#include <sys/wait.h>

#include <cstdio>
#include <fstream>

#include "AdminStore.h"
#include "ServiceTestSupport.h"

using namespace svctest;
namespace fs = std::filesystem;

namespace {

std::string forumBody() {
    return R"({"game":"zndrl","type":1,"thid":0,"pid":0,"index":0,"count":50})";
}

std::vector<std::string> forumTexts(Harness& h) {
    Answer a = h.post("/Message.svc/Rest/messages", forumBody());
    std::vector<std::string> out;
    if (!a.ok()) return {"<" + a.body + ">"};
    for (const auto& m : a.doc["itemlist"].GetArray()) out.push_back(m["msg"].GetString());
    return out;
}

std::string messageBody(const std::string& pid, const std::string& text) {
    return "{\"game\":\"zndrl\",\"pid\":\"" + pid + "\",\"message\":\"" + text +
           "\",\"type\":1,\"thid\":0}";
}

}  // namespace

TEST(AdminBrowser, SignsInHidesAPostAndBansAPlayer) {
    Harness h;
    ASSERT_TRUE(h.start(Backend::Sqlite));
    const fs::path secretFile = h.dir.path / "admin-secret";
    ASSERT_TRUE(svc::admin::ensureSecret(*h.store, secretFile.string()));

    // Players, posts and scores made as the game makes them.
    auto [ann, annToken] = h.player("ann", "Tulip4pw", "Ann the Brave");
    auto [bob, bobToken] = h.player("bob", "Tulip4pw", "Bob");
    const std::string hide = "buy cheap chips at example dot com";
    ASSERT_TRUE(
        h.post("/Message.svc/Rest/message", messageBody(ann, "good luck all"), annToken).ok());
    ASSERT_TRUE(h.post("/Message.svc/Rest/message", messageBody(bob, hide), bobToken).ok());
    std::string did = h.devkey();
    ASSERT_TRUE(h.backup(did, 4200, "", "Bob").ok());
    ASSERT_TRUE(h.post("/Score.svc/Rest/activate",
                       "{\"game\":\"zndrl\",\"did\":\"" + did + "\",\"pid\":\"" + bob + "\"}",
                       bobToken)
                    .ok());
    ASSERT_TRUE(h.backup(h.devkey(), 1700, "", "Ann the Brave").ok());
    ASSERT_EQ(forumTexts(h), (std::vector<std::string>{hide, "good luck all"}));

    const fs::path shots = fs::path(ZENDREL_BIN_DIR) / "admin-shots";
    fs::remove_all(shots);
    const std::string out = (h.dir.path / "browser.out").string();
    std::string cmd =
        "/usr/bin/python3 " + std::string(ZENDREL_SOURCE_DIR) +
        "/tests/service/admin_browser.py --url http://127.0.0.1:" + std::to_string(h.port) +
        " --secret-file " + secretFile.string() + " --hide '" + hide + "' --ban bob --shots " +
        shots.string() + " >" + out + " 2>&1";
    int rc = std::system(cmd.c_str());
    std::ifstream in(out);
    std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << said;
    EXPECT_NE(said.find("console-browser: ok"), std::string::npos) << said;

    // The game's next "messages" leaves the hidden post out.
    EXPECT_EQ(forumTexts(h), (std::vector<std::string>{"good luck all"}));
    // The banned player's login is refused and their session is gone; the other plays on.
    Answer refused = h.login("bob", "Tulip4pw");
    EXPECT_EQ(refused.http, 403) << refused.body;
    EXPECT_EQ(refused.str("token"), "");
    EXPECT_EQ(h.post("/users.svc/Rest/profile1", "{\"pid\":\"" + bob + "\"}", bobToken).http, 401);
    EXPECT_EQ(h.login("ann", "Tulip4pw").str("valid"), "yes");

    // A screenshot of every page, none empty (the script checked each is not blank).
    for (const char* name : {"signin", "players", "forum", "feedback", "leaderboards", "health",
                             "audit", "forum-hidden", "players-banned", "audit-after"}) {
        fs::path p = shots / (std::string(name) + ".png");
        EXPECT_TRUE(fs::exists(p)) << p;
        if (fs::exists(p)) {
            EXPECT_GT(fs::file_size(p), 2000u) << p;
        }
    }
    // The audit log holds what the browser did.
    std::vector<std::string> actions;
    for (const auto& r : h.store->acquire()->query("SELECT action FROM audit_log ORDER BY id"))
        actions.push_back(r.text(0));
    EXPECT_EQ(actions, (std::vector<std::string>{"sign-in", "hide", "ban"}));
}
