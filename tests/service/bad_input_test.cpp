// What the service refuses: every row a JSON error with its HTTP status, nothing written,
// and the service still answering afterwards.
#include "Base64.h"
#include "ServiceTestSupport.h"
#include "common/WebCalls.h"

using namespace svctest;

namespace {

// One refused request and its expected status. `what` is printed when a check fails, since every
// row runs through the same lines of the loop.
struct Case {
    const char* what;
    std::string path;
    std::string body;
    int http;
};

// The table name is joined into the SQL because a name can't be a bound parameter. Pass only
// literals from the tests.
int64_t countRows(svc::Store& s, const char* table) {
    return s.acquire()->query(std::string("SELECT COUNT(*) FROM ") + table)[0].integer(0);
}

// Each test gets a new harness and so starts on an empty store, which the row counts of zero rely
// on. A failed start is fatal in `SetUp`, and GoogleTest then skips the test body.
class BadInput : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(h.start(Backend::Sqlite)); }
    Harness h;
};

}  // namespace

TEST_F(BadInput, EveryRefusalIsAJsonErrorAndWritesNothing) {
    const std::string account = "/users.svc/Rest/account1";
    // `type` goes in without quotes, so a case can pass "1.5" or a quoted "\"1\"" to get the wrong
    // JSON type. The other arguments are placed between quotes as given, which lets a case send a
    // text that isn't encrypted.
    auto acc = [&](const std::string& name, const std::string& uid, const std::string& pass,
                   const std::string& type = "1") {
        return "{\"name\":\"" + name + "\",\"email\":\"" + h.enc("a@b.c") + "\",\"uid\":\"" + uid +
               "\",\"pass\":\"" + pass + "\",\"type\":" + type + "}";
    };
    // Forty random bytes are valid Base64 once encoded, and long enough not to be refused just for
    // being short, so the refusal has to come from the decryption.
    std::string forged = svc::base64Encode(svc::randomBytes(40));
    std::string good = h.enc("ok");
    std::string tampered = good;
    // Swapping for 'A' or 'B' guarantees that the character changes, while the text stays valid
    // Base64. Writing a fixed letter would leave it untouched whenever it already stood there.
    tampered[20] = tampered[20] == 'A' ? 'B' : 'A';
    // Each row is wrong in one way, and the limits are passed by as little as possible: 21
    // characters for a name of 20, 11 for a user name or password of 10, 17 for a city of 16. A
    // limit that is off by one therefore shows. `good` fills the fields that aren't being tested.
    const Case cases[] = {
        {"no body", account, "", 400},
        {"huge body", account, "{\"name\":\"" + std::string(70 * 1024, 'x') + "\"}", 413},
        {"not JSON", account, "name=ann", 400},
        {"trailing garbage", account, acc(good, good, good) + "x", 400},
        {"an array", account, "[1,2]", 400},
        {"a bare text", account, "\"hello\"", 400},
        {"deep nesting", account, std::string(20000, '[') + std::string(20000, ']'), 400},
        {"invalid UTF-8", account, "{\"name\":\"\xff\xfe\"}", 400},
        {"a member missing", account, "{\"name\":\"" + good + "\"}", 400},
        {"text given as a number", account,
         "{\"name\":5,\"email\":\"" + good + "\",\"uid\":\"" + good + "\",\"pass\":\"" + good +
             "\",\"type\":1}",
         400},
        {"integer given as a text", account, acc(good, good, good, "\"1\""), 400},
        {"integer given as a real", account, acc(good, good, good, "1.5"), 400},
        {"score given as a text", "/Score.svc/Rest/backup",
         R"({"game":"zndrl","did":"d","name":"n","city":"c","cont":"k","data":"","scr":"12"})",
         400},
        {"score too big to be finite", "/Score.svc/Rest/backup",
         R"({"game":"zndrl","did":"d","name":"n","city":"c","cont":"k","data":"","scr":1e999})",
         400},
        {"display name over 20 characters", account, acc(h.enc(std::string(21, 'n')), good, good),
         400},
        {"user name over 10 characters", account, acc(good, h.enc("elevenchars"), good), 400},
        {"password over 10 characters", account, acc(good, good, h.enc("elevenchars")), 400},
        {"city over 16 characters", "/Score.svc/Rest/backup",
         R"({"game":"zndrl","did":"d","name":"n","city":"seventeen chars!!","cont":"k","data":"","scr":1})",
         400},
        {"a control character", account, acc(h.enc("a\nb"), good, good), 400},
        {"forged cipher text", account, acc(forged, good, good), 400},
        {"tampered cipher text", account, acc(tampered, good, good), 400},
        {"short cipher text", account, acc(svc::base64Encode("tooshort"), good, good), 400},
        {"plain text where a cipher text belongs", account, acc("ann", good, good), 400},
        {"not Base64", account, acc("***", good, good), 400},
        {"game code with odd characters", "/Score.svc/Rest/devid", R"({"game":"zn'drl"})", 400},
        // A zero with a huge exponent once reached undefined behaviour in the number reader.
        {"a zero with a huge exponent where a text belongs", "/Score.svc/Rest/devid",
         R"({"game":0e148})", 400},
        {"record that is not Base64", "/Score.svc/Rest/backup",
         R"({"game":"zndrl","did":"d","name":"n","city":"c","cont":"k","data":"<b>","scr":1})",
         400},
        {"unknown report", "/Score.svc/Rest/myrank",
         R"({"game":"zndrl","devID":"d","asc":0,"ahead":2,"report":"yearly"})", 400},
        {"count out of range", "/Score.svc/Rest/topscores",
         R"({"game":"zndrl","report":"all","did":"d","count":1000,"asc":0,"cat":1})", 400},
        {"unknown path", "/users.svc/Rest/nothing", "{}", 404},
        {"path outside the catalogue", "/../etc/passwd", "{}", 404},
    };
    for (const Case& c : cases) {
        Answer a = h.post(c.path, c.body);
        EXPECT_EQ(a.http, c.http) << c.what << ": " << a.body;
        EXPECT_EQ(a.str("status"), "error") << c.what << ": " << a.body;
        // The reply must also carry a reason, as the game gets its error from the body and not
        // from the status alone.
        EXPECT_NE(a.str("error"), "") << c.what;
    }
    // These zeros stand for all the rows above together, so no valid request may run before them.
    // The sign-up that shows the service is still alive comes last for that reason.
    EXPECT_EQ(countRows(*h.store, "players"), 0);
    EXPECT_EQ(countRows(*h.store, "scores"), 0);
    EXPECT_EQ(countRows(*h.store, "devices"), 0);
    // Still serving.
    EXPECT_TRUE(h.signup("ann", "Tulip4pw").ok());
}

TEST_F(BadInput, OtherMethodsAndTheLimitAtExactly64KiB) {
    auto get = h.get("/users.svc/Rest/valid1");
    ASSERT_TRUE(get);
    // A known path with the wrong method gives 405, and an unknown path gives 404 whatever the
    // method.
    EXPECT_EQ(get->status, 405);
    EXPECT_NE(get->body.find("\"status\":\"error\""), std::string::npos);
    auto unknown = h.get("/nothing");
    EXPECT_EQ(unknown->status, 404);
    // A body of exactly 64 KiB is read (and refused only for what it holds).
    std::string body = "{\"game\":\"zndrl\",\"pad\":\"";
    // The opening is 23 bytes and the closing quote and brace are 2, so 65536 - 23 - 2 = 65511
    // letters of padding bring the body to exactly 64 KiB.
    body.append(64 * 1024 - body.size() - 2, 'x');
    body += "\"}";
    ASSERT_EQ(body.size(), 64u * 1024);
    // The 200 also shows that a member the call doesn't know, here `pad`, is ignored and not
    // refused.
    EXPECT_EQ(h.post("/Score.svc/Rest/devid", body).http, 200);
    // One byte more makes 65537, the smallest body over the limit.
    body.insert(body.begin() + 10, ' ');
    EXPECT_EQ(h.post("/Score.svc/Rest/devid", body).http, 413);
}

// The service answers every call of the catalogue the game builds its requests from, and
// only those.
TEST_F(BadInput, EveryCallOfTheCatalogueHasAHandler) {
    // An empty object lacks the members that calls need, so many of these are refused. Any status
    // but 404 is enough, as it means that the path reached a handler.
    for (const webcalls::Call* call : webcalls::kCatalogue) {
        EXPECT_TRUE(h.service->knows(call->path)) << call->path;
        EXPECT_NE(h.post(call->path, "{}").http, 404) << call->path;
    }
    // A known path with one character added must not match, which shows that paths are compared
    // whole and not by their beginning.
    EXPECT_FALSE(h.service->knows("/Score.svc/Rest/devid2"));
    EXPECT_EQ(h.post("/Score.svc/Rest/devid2", "{}").http, 404);
}

TEST_F(BadInput, PermissionTable) {
    auto [ann, annToken] = h.player("ann", "Tulip4pw", "Ann");
    auto [bob, bobToken] = h.player("bob", "Tulip4pw", "Bob");
    // The backup is bound to Ann before the table runs. The rows about binding and reading need an
    // owner to protect, and the checks after the table need a known record to compare with.
    std::string did = h.devkey();
    ASSERT_TRUE(h.backup(did, 900, svc::base64Encode("{\"score\":900}")).ok());
    ASSERT_TRUE(h.post("/Score.svc/Rest/activate",
                       "{\"game\":\"zndrl\",\"did\":\"" + did + "\",\"pid\":\"" + ann + "\"}",
                       annToken)
                    .ok());

    struct Perm {
        const char* what;
        std::string path, body, token;
        int http;
    };
    // Also used for the rate limit at the end, so it has to be a message that is valid in Ann's
    // hands and refused only because of who sends it.
    std::string postAsAnn =
        "{\"game\":\"zndrl\",\"pid\":\"" + ann + "\",\"message\":\"hi\",\"type\":1,\"thid\":0}";
    // The statuses follow one pattern: 401 when no valid session is shown, 403 when a valid
    // session belongs to someone else, and 400 when Ann's own session sends bad content. The 501
    // letters are one over the limit, and the message of two spaces counts as empty.
    const Perm perms[] = {
        {"profile without a token", "/users.svc/Rest/profile1", "{\"pid\":\"" + ann + "\"}", "",
         401},
        {"profile with a made-up token", "/users.svc/Rest/profile1", "{\"pid\":\"" + ann + "\"}",
         svc::randomToken(), 401},
        {"profile with a malformed token", "/users.svc/Rest/profile1", "{\"pid\":\"" + ann + "\"}",
         "abc", 401},
        {"someone else's profile", "/users.svc/Rest/profile1", "{\"pid\":\"" + ann + "\"}",
         bobToken, 403},
        {"someone else's update", "/users.svc/Rest/updateprofile1",
         "{\"name\":\"" + h.enc("x") + "\",\"email\":\"" + h.enc("") + "\",\"pid\":\"" + ann +
             "\",\"pass\":\"" + h.enc("") + "\",\"city\":\"\",\"cont\":\"\"}",
         bobToken, 403},
        {"binding someone else's backup", "/Score.svc/Rest/activate",
         "{\"game\":\"zndrl\",\"did\":\"" + did + "\",\"pid\":\"" + bob + "\"}", bobToken, 403},
        {"activating as someone else", "/Score.svc/Rest/activate",
         "{\"game\":\"zndrl\",\"did\":\"" + did + "\",\"pid\":\"" + ann + "\"}", bobToken, 403},
        {"reading someone else's backup", "/Score.svc/Rest/restore",
         "{\"game\":\"zndrl\",\"pid\":\"" + ann + "\"}", bobToken, 403},
        {"restore without a token", "/Score.svc/Rest/restore",
         "{\"game\":\"zndrl\",\"pid\":\"" + ann + "\"}", "", 401},
        {"posting as someone else", "/Message.svc/Rest/message", postAsAnn, bobToken, 403},
        {"posting without a token", "/Message.svc/Rest/message", postAsAnn, "", 401},
        {"reading someone else's feedback", "/Message.svc/Rest/messages",
         "{\"game\":\"zndrl\",\"type\":2,\"thid\":0,\"pid\":" + ann + ",\"index\":0,\"count\":10}",
         bobToken, 403},
        {"a message over 500 characters", "/Message.svc/Rest/message",
         "{\"game\":\"zndrl\",\"pid\":\"" + ann + "\",\"message\":\"" + std::string(501, 'm') +
             "\",\"type\":1,\"thid\":0}",
         annToken, 400},
        {"an empty message", "/Message.svc/Rest/message",
         "{\"game\":\"zndrl\",\"pid\":\"" + ann + "\",\"message\":\"  \",\"type\":1,\"thid\":0}",
         annToken, 400},
        {"a pid that is not a number", "/users.svc/Rest/profile1", "{\"pid\":\"1 OR 1=1\"}",
         annToken, 400},
    };
    for (const Perm& p : perms) {
        Answer a = h.post(p.path, p.body, p.token);
        EXPECT_EQ(a.http, p.http) << p.what << ": " << a.body;
        EXPECT_EQ(a.str("status"), "error") << p.what;
    }
    // Bob's refused attempts changed nothing: the backup is still Ann's alone.
    Answer r =
        h.post("/Score.svc/Rest/restore", "{\"game\":\"zndrl\",\"pid\":\"" + ann + "\"}", annToken);
    EXPECT_EQ(r.str("backup"), svc::base64Encode("{\"score\":900}"));
    // Bob has no backup of his own, so an error here shows that his refused `activate` calls left
    // nothing bound to him.
    EXPECT_EQ(
        h.post("/Score.svc/Rest/restore", "{\"game\":\"zndrl\",\"pid\":\"" + bob + "\"}", bobToken)
            .str("status"),
        "error");
    // Also the starting point for the total of 12 at the end.
    EXPECT_EQ(countRows(*h.store, "messages"), 0);

    // Ten posts a minute, then an error until the minute has passed.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(h.post("/Message.svc/Rest/message", postAsAnn, annToken).ok()) << i;
    // The eleventh post within the minute. Ann's two messages refused with 400 above didn't use up
    // any of the ten, or the loop would have failed before its end.
    Answer limited = h.post("/Message.svc/Rest/message", postAsAnn, annToken);
    EXPECT_EQ(limited.http, 429);
    EXPECT_EQ(limited.str("status"), "error");
    // Bob can post while Ann is held back, so the limit is counted for each player and not for the
    // service as a whole.
    EXPECT_TRUE(h.post("/Message.svc/Rest/message",
                       "{\"game\":\"zndrl\",\"pid\":\"" + bob +
                           "\",\"message\":\"me too\",\"type\":1,\"thid\":0}",
                       bobToken)
                    .ok());
    h.advance(60);
    EXPECT_TRUE(h.post("/Message.svc/Rest/message", postAsAnn, annToken).ok());
    // Ann's ten, Bob's one and Ann's one after the wait make 12. The post answered with 429 wasn't
    // stored.
    EXPECT_EQ(countRows(*h.store, "messages"), 12);
}
