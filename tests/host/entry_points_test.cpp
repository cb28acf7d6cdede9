// The host's calls into the game, made through the JVM as the host makes them: the
// registered native methods of the test host, their notifications and gameData changes.
#include <gmock/gmock.h>

#include <algorithm>

#include "engine/Log.h"
#include "engine/ProtectedStore.h"
#include "game/formats/webReply.h"
#include "game/host/hostEntryPoints.h"
#include "host/HostTestSupport.h"

namespace {

using hosttest::Local;
using hosttest::Posts;
using Texts = std::vector<std::string>;

// One Java String in, nothing out. The text entry points share this signature, and so does the
// host's own rankUpdateFromJava.
constexpr const char* kOneText = "(Ljava/lang/String;)V";

// A jvalue is a union, so the member written must match the letter in the signature: l for a
// String. The jvalue only borrows the reference, so the Local must stay alive until the call has
// returned; that is why callers keep it in a named variable.
jvalue textArg(const Local<jstring>& s) {
    jvalue v;
    v.l = s.get();
    return v;
}

// Fills the z member, which the JVM reads for a Z in the signature.
jvalue flagArg(bool b) {
    jvalue v;
    v.z = b ? JNI_TRUE : JNI_FALSE;
    return v;
}

// The text is given in UTF-16, the form Java strings use, so a test can also pass an unpaired
// surrogate, which valid UTF-8 cannot express.
void callWithText(const char* entry, const std::u16string& text) {
    Local<jstring> s(hosttest::javaString(text));
    hosttest::callHostStatic(entry, kOneText, {textArg(s)});
}

// The three texts go over in the order uid, pwd, pid. They all have the same Java type, so
// swapping two of them would not be caught by the signature, only by the tests that compare the
// stored fields.
void loginResult(const std::u16string& uid, const std::u16string& pwd, const std::u16string& pid,
                 bool success) {
    Local<jstring> a(hosttest::javaString(uid)), b(hosttest::javaString(pwd)),
        c(hosttest::javaString(pid));
    hosttest::callHostStatic("ApiLoginResult",
                             "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Z)V",
                             {textArg(a), textArg(b), textArg(c), flagArg(success)});
}

void httpResponse(const std::u16string& command, const std::u16string& data) {
    Local<jstring> a(hosttest::javaString(command)), b(hosttest::javaString(data));
    hosttest::callHostStatic("ApiHTTPResponse", "(Ljava/lang/String;Ljava/lang/String;)V",
                             {textArg(a), textArg(b)});
}

// Each entry point is watched by a fresh Posts that observes just the paired notification. A post
// is recorded as name=text, so ApiRankUpdate with 12 has to give rankupdate=12.
TEST_F(HostTest, TextEntryPointsPostTheirNotificationWithTheText) {
    struct Case {
        const char* entry;
        const char* notification;
    };
    const Case cases[] = {
        {"ApiLaunchMenuScreen", "gotoMenuScreen"}, {"ApiInAppAdResponse", "assigninappads"},
        {"ApiInAppResponse", "assigninapp"},       {"ApiRankUpdate", "rankupdate"},
        {"ApiProductInfo", "showbuyscreen"},
    };
    for (const Case& c : cases) {
        Posts posts({c.notification});
        callWithText(c.entry, u"12");
        // The whole list is compared, so posting the notification twice would fail as surely as
        // not posting it.
        EXPECT_EQ(posts.seen(), Texts{std::string(c.notification) + "=12"}) << c.entry;
    }
    EXPECT_TRUE(logs.lines.empty());
}

// One host call gives two notifications: the host's text goes out as assigninapp and the same
// number comes back as inapprecieved once it has been added to nosidegames. With the starting
// value of 25, a purchase of 5 gives 30.
TEST_F(HostTest, APurchaseReachesTheGameState) {
    gameData* data = gameData::getData();
    // The sum below rests on this starting value, so the test stops here if the default ever
    // changes.
    ASSERT_EQ(data->nosidegames, 25);
    Posts posts({"assigninapp", "inapprecieved"});
    callWithText("ApiInAppResponse", u"5");
    // The order of the two posts is left open, because an observer may post the second while the
    // first is still being delivered.
    EXPECT_THAT(posts.seen(), ::testing::UnorderedElementsAre("assigninapp=5", "inapprecieved=5"));
    EXPECT_EQ(data->nosidegames, 30);
    // A key that was never saved would read as the default 0, so 30 shows that the purchase was
    // written to the store as well as held in memory.
    EXPECT_EQ(store().getInt("nosidegames", 0), 30);
}

// Follows a login from the host's texts to the fields, the stores and the next run. The user name
// ends in U+1F600, a surrogate pair in Java that has to become the four UTF-8 bytes F0 9F 98 80.
TEST_F(HostTest, ASuccessfulLoginStoresTheAccountAndSaysSo) {
    gameData* data = gameData::getData();
    Posts posts({"userloggedin"});
    loginResult(u"player\U0001F600", u"s3cret", u"4711", true);
    EXPECT_EQ(posts.seen(), Texts{"userloggedin=1"});
    EXPECT_EQ(data->uid, "player\xF0\x9F\x98\x80");
    EXPECT_EQ(data->pwd, "s3cret");
    EXPECT_EQ(data->pid, "4711");
    // Saved: the next run reads the same account; the credential is only in the protected store.
    restart();
    // The object is fetched anew after the restart, so the values compared below come from storage
    // and not from the fields the login set.
    gameData* again = gameData::getData();
    EXPECT_EQ(again->uid, "player\xF0\x9F\x98\x80");
    EXPECT_EQ(again->pwd, "s3cret");
    EXPECT_EQ(again->pid, "4711");
    // The password did come back after the restart, so its absence here shows that it was kept
    // apart from the plain settings.
    EXPECT_FALSE(store().has("pwd"));
    EXPECT_FALSE(hosttest::anyLineContains(logs.lines, "s3cret"));
}

// Empty texts on a successful login are values like any other: they replace the old account and do
// not mean "keep what is there".
TEST_F(HostTest, ASuccessfulLoginWithEmptyTextsEmptiesTheAccount) {
    gameData* data = gameData::getData();
    data->uid = "old";
    data->pwd = "oldpass";
    data->pid = "9";
    // Saving the old account first puts real values into both stores, so the checks below can tell
    // overwritten entries from ones that never existed.
    data->save();
    Posts posts({"userloggedin"});
    loginResult(u"", u"", u"", true);
    EXPECT_EQ(posts.seen(), Texts{"userloggedin=1"});
    EXPECT_EQ(data->uid, "");
    EXPECT_EQ(data->pwd, "");
    EXPECT_EQ(data->pid, "");
    // The default "unset" tells the two cases apart: a missing key would give "unset", a key
    // stored with an empty text gives "".
    EXPECT_EQ(store().getString("uid", "unset"), "");
    EXPECT_EQ(eng::ProtectedStore::shared().get("pwd"), "");
}

// The fields are set but deliberately not saved. The store is therefore empty before the call, and
// a single write by the failed login would show up as an entry at the end.
TEST_F(HostTest, AFailedLoginChangesAndSavesNothing) {
    gameData* data = gameData::getData();
    data->uid = "kept";
    data->pwd = "keptpass";
    data->pid = "1";
    Posts posts({"userloggedin"});
    loginResult(u"other", u"otherpass", u"2", false);
    // A failure is still announced, with 0 in place of 1, so whoever waits for the login gets an
    // answer either way.
    EXPECT_EQ(posts.seen(), Texts{"userloggedin=0"});
    EXPECT_EQ(data->uid, "kept");
    EXPECT_EQ(data->pwd, "keptpass");
    EXPECT_EQ(data->pid, "1");
    EXPECT_TRUE(store().entries().empty());
}

// The Java boolean reaches observers as the text 1 or 0, in the order of the calls.
TEST_F(HostTest, NetworkConnectPostsOneOrZero) {
    Posts posts({"networkconnection"});
    hosttest::callHostStatic("ApiNetworkConnect", "(Z)V", {flagArg(true)});
    hosttest::callHostStatic("ApiNetworkConnect", "(Z)V", {flagArg(false)});
    // The extra parentheses keep the comma between the two texts from being read by the macro as a
    // separator of its arguments.
    EXPECT_EQ(posts.seen(), (Texts{"networkconnection=1", "networkconnection=0"}));
    // With no observer nothing else happens.
    posts.take();
    // Observers are removed by the address of their target. The call after this must then get
    // through with nobody listening.
    eng::NotificationCenter::shared().removeAllObservers(&posts);
    hosttest::callHostStatic("ApiNetworkConnect", "(Z)V", {flagArg(true)});
    EXPECT_TRUE(store().entries().empty());
}

// Two effects of one call: the game state is saved and challengestart is posted. The host's text
// is dropped, which shows in the record having a bare name without "=ignored".
TEST_F(HostTest, StartChallengeSavesTheGameStateAndPostsWithoutAnObject) {
    gameData::getData()->score = 1234;
    Posts posts({"challengestart"});
    callWithText("ApiStartChallenge", u"ignored");
    EXPECT_EQ(posts.seen(), Texts{"challengestart"});
    // The test sets the score but never saves it, so 1234 in the store can only come from the
    // entry point.
    EXPECT_EQ(store().getDouble("score", 0), 1234);
}

// Calls the method through JNI directly, because the test needs the raw reference to tell a null
// result from an empty string.
TEST_F(HostTest, OnBackupAnswersAnEmptyString) {
    jmethodID m = hosttest::env()->GetStaticMethodID(hosttest::hostClass(), "ApiOnBackup",
                                                     "()Ljava/lang/String;");
    // A failed lookup leaves a Java exception pending, and most JNI calls are not allowed until it
    // is cleared. The check therefore comes before the method id is used.
    ASSERT_FALSE(eng::clearPendingException(hosttest::env()));
    ASSERT_NE(m, nullptr);
    Local<jobject> r(hosttest::env()->CallStaticObjectMethod(hosttest::hostClass(), m));
    ASSERT_FALSE(eng::clearPendingException(hosttest::env()));
    ASSERT_NE(r.get(), nullptr) << "a string, not null";
    EXPECT_EQ(eng::hostStringToUtf8(hosttest::env(), static_cast<jstring>(r.get())), "");
}

// These four accept a text and do nothing with it. The observer list covers the notifications of
// the other entry points, so an entry point wired to the wrong one would be noticed, and the store
// and log are checked as well.
TEST_F(HostTest, IgnoredEntryPointsDoNothing) {
    Posts posts({"gotoMenuScreen", "assigninapp", "assigninappads", "rankupdate", "showbuyscreen",
                 "networkconnection", "userloggedin", "challengestart", "httpresponse",
                 "scoreupdate"});
    for (const char* entry :
         {"ApiScoreRestore", "ApiScoreUpdate", "ApiCoinUpdate", "ApiMiniGameDisabled"})
        callWithText(entry, u"500");
    EXPECT_TRUE(posts.seen().empty());
    EXPECT_TRUE(store().entries().empty());
    EXPECT_TRUE(logs.lines.empty());
}

// The envelope is a JSON object with the members data and command, in that order. The reply is
// carried as a string, not as nested JSON, so each quote in it gains a backslash.
TEST_F(HostTest, AWebReplyIsPostedInItsEnvelope) {
    Posts posts({"httpresponse"});
    httpResponse(u"login", u"{\"status\":\"success\",\"pid\":\"7\"}");
    EXPECT_EQ(
        posts.seen(),
        Texts{
            R"(httpresponse={"data":"{\"status\":\"success\",\"pid\":\"7\"}","command":"login"})"});
    // Texts beyond the Basic Multilingual Plane stay as they are; a lone surrogate is replaced.
    posts.take();
    // The host's text holds backslash and n as two characters, and quoting it inside the envelope
    // doubles the backslash. The lone low surrogate is appended as a char16_t because a string
    // literal may not name one; it comes out as U+FFFD, the bytes EF BF BD.
    httpResponse(u"messages",
                 std::u16string(u"{\"m\":\"\U0001F600\\n") + char16_t(0xDE00) + u"\"}");
    EXPECT_EQ(
        posts.seen(),
        Texts{"httpresponse={\"data\":\"{\\\"m\\\":\\\"\xF0\x9F\x98\x80\\\\n\xEF\xBF\xBD\\\"}\","
              "\"command\":\"messages\"}"});
}

// The reply is read once, by the entry point: every receiver of the post gets that one reading,
// while the object stays the envelope's text for whoever reads it as text.
TEST_F(HostTest, AWebReplyTravelsWithItsOneReading) {
    std::vector<std::shared_ptr<const webReply>> readings;
    // Only the addresses matter: they give the notification centre three different targets to
    // register.
    int owners[3] = {};
    // The scopes are declared after the owners and the readings, so they are destroyed first and
    // no observer outlives what it refers to.
    std::vector<std::unique_ptr<eng::ObserverScope>> receivers;
    for (int& owner : owners) {
        receivers.push_back(std::make_unique<eng::ObserverScope>(&owner));
        receivers.back()->observe("httpresponse",
                                  [&](eng::Ref* o) { readings.push_back(webReply::read(o)); });
    }
    httpResponse(u"myrank", u"{\"status\":\"success\",\"rank\":\"4\"}");
    ASSERT_EQ(readings.size(), 3u);
    // Comparing shared pointers compares addresses, so this asks for the very same reading and not
    // merely an equal one.
    EXPECT_EQ(readings[0], readings[1]);
    EXPECT_EQ(readings[1], readings[2]);
    const webReply& r = *readings[0];
    EXPECT_TRUE(r.is(webcalls::kMyRank));
    EXPECT_TRUE(r.succeeded());
    EXPECT_EQ(r.text("rank"), "4");
    // A text posted by anyone else is read by each receiver on its own.
    auto plain = eng::makeString(R"({"data":"{\"status\":\"error\"}","command":"myrank"})");
    // Both readings are alive while they are compared, so different addresses really mean two
    // separate objects and not one address used twice.
    EXPECT_NE(webReply::read(plain.get()), webReply::read(plain.get()));
    EXPECT_EQ(webReply::read(plain.get())->status, "error");
}

// An empty body stops before the envelope: no observer hears of it, and the log line with 0 bytes
// is the only trace.
TEST_F(HostTest, AnEmptyWebReplyPostsNothing) {
    Posts posts({"httpresponse"});
    httpResponse(u"topscores", u"");
    EXPECT_TRUE(posts.seen().empty());
    EXPECT_EQ(logs.lines, Texts{"D/JavaInvoke: CPP call success: topscores, 0 bytes"});
}

// Sends recognisable texts through encryption, decryption, a request, a login and a reply, then
// searches the log for each of them. What may be logged is the operation, the command and the
// size.
TEST_F(HostTest, AccountTextsNeverReachTheLog) {
    hosttest::answer("Encrypt", u"CIPHERTEXT");
    hosttest::answer("Decrypt", u"plainsecret");
    javaInvoke::Encrypt("mypassword", "MOD", "EXP");
    javaInvoke::Decrypt("CIPHER", "MOD", "EXP");
    javaInvoke::executeHTTPRequest("login", "/users.svc/Rest/valid1",
                                   R"({"uid":"ENCUSER","pass":"ENCPASS"})");
    loginResult(u"someone", u"hunter2", u"77", true);
    const std::u16string reply = u"{\"status\":\"success\",\"email\":\"ENCMAIL\"}";
    httpResponse(u"profile", reply);
    // The expected lines are checked first. Without them, an empty log would pass the search for
    // secrets below and prove nothing.
    EXPECT_TRUE(hosttest::hasLine(logs.lines, "D/JavaInvoke: executeHTTPRequest"));
    EXPECT_TRUE(hosttest::hasLine(
        logs.lines,
        eng::format("D/JavaInvoke: CPP call success: profile, %zu bytes", reply.size())));
    // The search looks for parts of lines, so CIPHER covers both the text given to Decrypt and the
    // CIPHERTEXT that Encrypt answered.
    for (const char* secret : {"mypassword", "CIPHER", "plainsecret", "ENCUSER", "ENCPASS",
                               "someone", "hunter2", "ENCMAIL"})
        EXPECT_FALSE(hosttest::anyLineContains(logs.lines, secret)) << secret;
}

// Covers both directions of difficulty: valid characters of two and four UTF-8 bytes, and a text
// that ends in a high surrogate with no partner, which becomes U+FFFD.
TEST_F(HostTest, TextsFromTheHostArriveAsUtf8) {
    Posts posts({"rankupdate"});
    callWithText("ApiRankUpdate", u"#1 \U0001F3C6 \u00e9");
    callWithText("ApiRankUpdate", std::u16string(u"x") + char16_t(0xD800));
    EXPECT_EQ(posts.seen(),
              (Texts{"rankupdate=#1 \xF0\x9F\x8F\x86 \xC3\xA9", "rankupdate=x\xEF\xBF\xBD"}));
}

// A host calls an entry point from its own Java code; an observer may call the host back.
TEST_F(HostTest, AnObserverMayCallTheHostFromInsideAnEntryPoint) {
    eng::ObserverScope scope(this);
    std::string rank;
    // The observer runs while the host's call is still on the stack, so showAds enters Java a
    // second time from inside native code. The text is copied out here because the object is only
    // known to be alive during the post.
    scope.observe("rankupdate", [&](eng::Ref* o) {
        rank = static_cast<eng::String*>(o)->str();
        javaInvoke::showAds(1);
    });
    Local<jstring> s(hosttest::javaString(u"3"));
    hosttest::callHostStatic("rankUpdateFromJava", kOneText, {textArg(s)});
    EXPECT_EQ(rank, "3");
    EXPECT_EQ(hosttest::takeCalls(), Texts{"showAds(1)"});
}

// Compares the binding table with the host class in both directions: every entry must be found
// there by name and signature, and the two lists of names must be equal.
TEST_F(HostTest, EveryEntryPointIsBoundToTheHostClass) {
    // The test host declares each as a native method; a binding with another name or
    // signature would have failed registration in the environment.
    JNIEnv* env = hosttest::env();
    for (const HostEntryPoint& e : hostEntryPoints()) {
        jmethodID m = env->GetStaticMethodID(hosttest::hostClass(), e.name, e.signature);
        EXPECT_FALSE(eng::clearPendingException(env)) << e.name;
        EXPECT_NE(m, nullptr) << e.name;
    }
    // The table lists every native method of the host class, and nothing else.
    std::vector<std::string> listed;
    for (const HostEntryPoint& e : hostEntryPoints()) listed.push_back(e.name);
    // Sorting makes the comparison independent of the order of the table; the host's list has to
    // arrive sorted and joined by commas too.
    std::sort(listed.begin(), listed.end());
    std::string joined;
    for (const std::string& name : listed) joined += (joined.empty() ? "" : ",") + name;
    EXPECT_EQ(hosttest::callHostStatic("nativeMethods", "()Ljava/lang/String;", {}), joined);
    // A class without them refuses the binding, and says so.
    Local<jclass> other(env->FindClass("com/qv/nw/NotTheHost"));
    ASSERT_FALSE(eng::clearPendingException(env));
    // The class exists but declares none of the native methods, so registration has to report
    // false and leave a log line instead of failing silently.
    EXPECT_FALSE(registerHostEntryPoints(env, other.get()));
    EXPECT_EQ(logs.lines,
              Texts{"D/JavaInvoke: Failed to register the entry points of com/qv/nw/FSAds"});
}

// Needs no JVM: the signatures are built from C++ types at compile time, and the table can be read
// without one. A wrong mapping among the static assertions stops the build.
TEST(JniSignature, ComesFromTheCppTypes) {
    static_assert(JniSignature<void>::view() == "()V");
    static_assert(JniSignature<jstring>::view() == "()Ljava/lang/String;");
    // C++ types and JNI types give the same letters: std::string and jstring both map to String,
    // bool and jboolean both to Z.
    static_assert(JniSignature<void, std::string, int, bool>::view() == "(Ljava/lang/String;IZ)V");
    static_assert(JniSignature<void, jstring, jstring, jstring, jboolean>::view() ==
                  "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Z)V");
    const HostEntryPoint* login = nullptr;
    const HostEntryPoint* backup = nullptr;
    for (const HostEntryPoint& e : hostEntryPoints()) {
        if (std::string(e.name) == "ApiLoginResult") login = &e;
        if (std::string(e.name) == "ApiOnBackup") backup = &e;
    }
    // Both entries must have been found before the lines below dereference the pointers.
    ASSERT_TRUE(login && backup);
    // Signatures are C strings, so their characters are compared and not their addresses.
    EXPECT_STREQ(login->signature, "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Z)V");
    EXPECT_EQ(std::vector<JniKind>(login->params.begin(), login->params.end()),
              (std::vector<JniKind>{JniKind::Text, JniKind::Text, JniKind::Text, JniKind::Flag}));
    EXPECT_EQ(login->result, JniKind::Void);
    EXPECT_STREQ(backup->signature, "()Ljava/lang/String;");
    EXPECT_TRUE(backup->params.empty());
    EXPECT_EQ(backup->result, JniKind::Text);
}

TEST_F(HostTest, OnLoadStoresTheVirtualMachineHandle) {
    // Clearing the handle first makes sure that the one found below was stored by JNI_OnLoad and
    // not left over from the fixture.
    eng::setJavaVM(nullptr);
    EXPECT_EQ(JNI_OnLoad(hosttest::vm(), nullptr), JNI_VERSION_1_4);
    EXPECT_EQ(eng::javaVM(), hosttest::vm());
}

}  // namespace
