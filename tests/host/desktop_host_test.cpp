// The desktop host in its own child process: startHost creates the JVM, the demo store and
// web requests answer on a later frame on the main thread, the automation command calls entry
// points. Web requests go to an HTTP server of the test (cpp-httplib).
#include <httplib.h>

#include "common/RapidJson.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "desktop/App.h"
#include "desktop/Automation.h"
#include "desktop/AutomationCommands.h"
#include "desktop/Host.h"
#include "engine/Director.h"
#include "engine/jni/JniSupport.h"
#include "game/host/javaInvoke.h"
#include "host/HostTestSupport.h"
#include "support/TestSupport.h"

namespace {

using hosttest::Posts;
using Texts = std::vector<std::string>;

// An HTTP server on 127.0.0.1 (a free port), answering as the handler says.
class LocalHttpServer {
  public:
    // Copies of the parts of a request that the tests check, so they can be read after httplib has
    // dropped the request itself.
    struct Request {
        std::string method, path, contentType, body, authorization;
    };
    // The defaults make a plain 200 with an empty body, which is also what answer() sends while no
    // handler is set. The tests fill the members by position, so their order matters.
    struct Response {
        int status = 200;
        std::string body;
        bool hangUp = false;  // close the connection before the body is sent
    };
    using Handler = std::function<Response(const Request&)>;

    LocalHttpServer() {
        // The pattern takes every path, but only for POST: a request with another method gets
        // httplib's own 404 and is not recorded.
        server_.Post(
            ".*", [this](const httplib::Request& in, httplib::Response& out) { answer(in, out); });
        // One exchange per connection: no idle keep-alive connection delays stop().
        server_.set_keep_alive_max_count(1);
        // Binding happens here and only the accept loop runs on the thread, so port() is already
        // valid when the constructor returns. If binding fails the port is not positive, no thread
        // starts, and the destructor has nothing to join.
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ > 0) thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~LocalHttpServer() {
        // stop() makes listen_after_bind return, so the join ends. The join has to come before the
        // members go, because the mutex, handler and request list are used from the server's
        // threads.
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }

    int port() const { return port_; }
    // The handler stays in place until the next call, across tests too: clear() drops only the
    // recorded requests.
    void setHandler(Handler h) {
        std::lock_guard<std::mutex> lock(mutex_);
        handler_ = std::move(h);
    }
    // Returns a copy, so a test can walk the list without the lock while server threads add to it.
    std::vector<Request> requests() {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.clear();
    }

  private:
    // Runs on httplib's worker threads, several at once when requests overlap.
    void answer(const httplib::Request& in, httplib::Response& out) {
        Request req{in.method, in.path, in.get_header_value("Content-Type"), in.body,
                    in.get_header_value("Authorization")};
        Handler h;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Recorded before the reply is made, so a test that has seen a reply can count on
            // finding its request in the list.
            requests_.push_back(req);
            // The handler is copied out and called after the lock is released. A slow handler then
            // holds up no other request, and a handler may itself call requests() without a
            // deadlock.
            h = handler_;
        }
        Response r = h ? h(req) : Response{};
        out.status = r.status;
        if (r.hangUp) {
            // The headers promise a body that never comes: the client sees a broken exchange.
            out.set_content_provider(
                16, "application/json",
                [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
            // Returning here keeps the unfinished body: set_content below would replace it with a
            // complete one.
            return;
        }
        out.set_content(r.body, "application/json; charset=utf-8");
    }

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    Handler handler_;
    std::vector<Request> requests_;
};

struct Session {
    testing_support::TempDir dir;
    LocalHttpServer server;
    desktop::Automation automation{nullptr, desktop::builtinCommands()};
    desktop::HostSession host;
};
// Shared by all the desktop tests: made in SetUpTestSuite and dropped in TearDownTestSuite. It is
// null at other times, so the helpers that use it work only inside that suite.
std::unique_ptr<Session> session;

// Advances the game by a fixed sixtieth of a second, however much real time has passed, on the
// calling thread. The host's answers reach the game's observers during this step.
void frame() {
    eng::Director::shared().step(1.0 / 60);
}

// Steps frames (in real time: the host's threads are real) until done or the time is up.
bool frameUntil(const std::function<bool()>& done, double seconds = 20) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the clock, so one that already holds returns true without
    // stepping a frame, and one met by the last frame still counts even if the time has run out.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        frame();
        // The pause leaves the host's and server's threads time to work. At 5 ms a round, the
        // default 20 seconds allow at most about 4000 frames.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// "data" and "command" of a reply envelope, with "status" and "error" read from "data".
struct Reply {
    std::string command, data, status, error;
};
// The envelope is JSON whose "data" member is a string that itself holds JSON, so two parses are
// needed. Whatever is missing or has another type comes back as an empty string: a body such as
// "no" fills data but leaves status and error empty.
Reply readEnvelope(const std::string& envelope) {
    Reply r;
    auto text = [](const rapidjson::Value& v, const char* name) {
        return v.HasMember(name) && v[name].IsString()
                   ? std::string(v[name].GetString(), v[name].GetStringLength())
                   : std::string();
    };
    rapidjson::Document doc;
    doc.Parse(envelope.c_str());
    // A failed parse leaves the document null rather than an object. HasMember may be called only
    // on an object, so this check and the one on the inner document must come before the lookups.
    if (!doc.IsObject()) return r;
    r.command = text(doc, "command");
    r.data = text(doc, "data");
    rapidjson::Document data;
    data.Parse(r.data.c_str());
    if (data.IsObject()) {
        r.status = text(data, "status");
        r.error = text(data, "error");
    }
    return r;
}

// One JVM for the suite: startHost creates it, and ending the session destroys it.
class DesktopHostTest : public ::testing::Test {
  public:
    // The test body comes in as a function pointer, so this one fixture serves every function
    // listed in the registration at the end.
    explicit DesktopHostTest(void (*body)()) : body_(body) {}
    static void SetUpTestSuite() {
        session = std::make_unique<Session>();
        // The directory, the service address and the options are all in place before HostLaunch
        // starts its thread. The server must exist earlier still, since the address contains the
        // port it was given.
        eng::setDataDirectory(session->dir.path());
        ::setenv("ZENDREL_SERVICE_URL",
                 ("http://127.0.0.1:" + std::to_string(session->server.port()) + "/").c_str(), 1);
        eng::Director::shared().reset();
        desktop::Options options;
        options.headless = true;  // pages are only logged, never opened in a browser
        // The JVM starts on a thread of its own; the caller may work meanwhile and ask whether
        // the start is done, after which startHost does not wait.
        desktop::HostLaunch launch(options);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Polls started() instead of going straight to startHost, so the query itself is tested.
        // The 60-second limit turns a JVM that never comes up into a failed expectation rather
        // than an endless loop here.
        while (!launch.started() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_TRUE(launch.started());
        session->host = desktop::startHost(std::move(launch), session->automation);
    }
    static void TearDownTestSuite() {
        // Assigning an empty session ends the host while the server and automation are still
        // alive. The two checks that follow need this order: the JVM must be gone, and a host call
        // made afterwards must still answer its default.
        session->host = {};
        EXPECT_EQ(eng::javaVM(), nullptr);
        EXPECT_EQ(javaInvoke::isAppOpenAd(), 0);
        session.reset();
        eng::setDataDirectory("");
    }

  protected:
    void SetUp() override {
        // A fatal failure in SetUp makes googletest skip the body, so the bodies can rely on a
        // running host and JVM.
        ASSERT_NE(session->host.handle, nullptr) << "the desktop host did not start";
        ASSERT_NE(eng::javaVM(), nullptr);
        // Each body counts requests from zero; the handler of an earlier test is still installed.
        session->server.clear();
    }
    void TestBody() override { body_(); }

  private:
    void (*body_)();
};

void AnswersWithoutAdvertsOrConsentDialogs() {
    EXPECT_EQ(javaInvoke::isAppOpenAdEnabled(), 0);
    EXPECT_EQ(javaInvoke::isAppOpenAd(), 0);
    EXPECT_EQ(javaInvoke::QueryConsent(), "0");
    EXPECT_TRUE(javaInvoke::isVideoAdAvailable());
    // The field cipher: a round trip under one key pair, nothing without one or for a forgery.
    EXPECT_EQ(javaInvoke::Decrypt(javaInvoke::Encrypt("text", "m", "e"), "m", "e"), "text");
    // The order of the two key strings matters: the same strings swapped count as another pair and
    // give nothing.
    EXPECT_EQ(javaInvoke::Decrypt(javaInvoke::Encrypt("text", "m", "e"), "e", "m"), "");
    EXPECT_EQ(javaInvoke::Encrypt("text", "", ""), "");
    EXPECT_EQ(javaInvoke::Decrypt("text", "m", "e"), "");
    std::string files = javaInvoke::getFileDir();
    EXPECT_EQ(files, session->dir.path() + "/files");
    // The directory must exist, not merely be named, since the game writes there without further
    // preparation.
    EXPECT_TRUE(std::filesystem::is_directory(files));
}

void TheDemoStoreAnswersOnTheNextFrame() {
    Posts posts({"assigninapp", "assigninappads", "gotoMenuScreen", "showbuyscreen"});
    javaInvoke::showInAppPurchase(1, 2500);
    javaInvoke::showVideoAd(20);
    javaInvoke::showAd(1);  // no full-screen advert: no answer
    javaInvoke::showAd(2);  // the app-open advert "closes" at once
    EXPECT_TRUE(posts.seen().empty()) << "answers wait for the main thread's frame";
    frame();
    // Four calls give three posts, in the order of the calls. The purchase answers with its second
    // argument, 2500, and the video with its 20. "gotoMenuScreen=" ends in an equals sign because
    // the post carries a text object, though an empty one.
    EXPECT_EQ(posts.take(), (Texts{"assigninapp=2500", "assigninappads=20", "gotoMenuScreen="}));
    javaInvoke::getProductInfo();
    frame();
    // take() emptied the record above, so this single post belongs to getProductInfo. The check is
    // fatal because the next line indexes the list.
    ASSERT_EQ(posts.seen().size(), 1u);
    EXPECT_TRUE(posts.seen()[0].starts_with("showbuyscreen={")) << posts.seen()[0];
}

// The window never turns: the turn the options screen asks for is reported on the next frame,
// so a landscape table opens instead of waiting.
void TheScreenTurnIsReportedOnTheNextFrame() {
    Posts posts({"oriantationchanged"});
    javaInvoke::setScreenOrientation(2);
    EXPECT_TRUE(posts.seen().empty()) << "answers wait for the main thread's frame";
    frame();
    // There is no equals sign here, unlike in the store's posts: this notification carries no
    // object.
    EXPECT_EQ(posts.take(), Texts{"oriantationchanged"});
    frame();
    EXPECT_TRUE(posts.seen().empty()) << "one report per request";
}

void ARequestIsPostedToTheServiceAndItsReplyArrivesOnTheMainThread() {
    // The escaped bytes are U+1F600 in UTF-8. Java holds it as a surrogate pair and JNI's modified
    // UTF-8 spells it in six bytes instead of four, so an exact match shows that the text is
    // converted properly on the way through the host.
    const std::string reply = "{\"status\":\"success\",\"name\":\"\xF0\x9F\x98\x80\"}";
    session->server.setHandler([&](const LocalHttpServer::Request&) {
        return LocalHttpServer::Response{200, reply, false};
    });
    int owner = 0;
    // Observed directly rather than through Posts, because the delivering thread has to be checked
    // and Posts records only names and texts.
    eng::ObserverScope scope(&owner);
    std::vector<std::string> envelopes;
    bool onMainThread = true;
    const auto mainThread = std::this_thread::get_id();
    scope.observe("httpresponse", [&](eng::Ref* o) {
        envelopes.push_back(static_cast<eng::String*>(o)->str());
        // Combined with the earlier value, so a single delivery on another thread keeps the flag
        // false whatever follows.
        onMainThread = onMainThread && std::this_thread::get_id() == mainThread;
    });

    javaInvoke::executeHTTPRequest("profile", "/users.svc/Rest/profile1",
                                   "{\"pid\":\"7\",\n\"n\":\"\xF0\x9F\x98\x80\"}");
    ASSERT_TRUE(frameUntil([&] { return !envelopes.empty(); })) << "no reply";
    EXPECT_TRUE(onMainThread);

    auto requests = session->server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/users.svc/Rest/profile1");
    // The text passed in has a line break between its two members and the body sent does not;
    // everything else, the four-byte character included, arrives unchanged.
    EXPECT_EQ(requests[0].body, "{\"pid\":\"7\",\"n\":\"\xF0\x9F\x98\x80\"}");
    EXPECT_TRUE(requests[0].contentType.starts_with("application/json")) << requests[0].contentType;

    ASSERT_EQ(envelopes.size(), 1u);
    Reply r = readEnvelope(envelopes[0]);
    EXPECT_EQ(r.command, "profile");
    EXPECT_EQ(r.data, reply);
}

void AFailedExchangeIsAnsweredWithAnErrorReply() {
    // The path picks the failure: a broken body, an empty 200, or, for any other path, a 500 whose
    // body is not JSON.
    session->server.setHandler([](const LocalHttpServer::Request& req) {
        if (req.path == "/hangup") return LocalHttpServer::Response{200, "", true};
        if (req.path == "/empty") return LocalHttpServer::Response{200, "", false};
        return LocalHttpServer::Response{500, "<html>oops</html>", false};
    });
    Posts posts({"httpresponse"});
    javaInvoke::executeHTTPRequest("a", "/fail", "{}");
    javaInvoke::executeHTTPRequest("b", "/hangup", "{}");
    javaInvoke::executeHTTPRequest("c", "/empty", "{}");
    // A path that would leave the service's host is refused without a connection.
    javaInvoke::executeHTTPRequest("d", "@elsewhere.example/x", "{}");
    ASSERT_TRUE(frameUntil([&] { return posts.seen().size() == 4; })) << posts.seen().size();

    // The four exchanges overlap and may finish in any order, so the replies are sorted out by
    // command rather than by position.
    std::map<std::string, Reply> byCommand;
    for (const std::string& p : posts.seen()) {
        // Posts stores "httpresponse=" followed by the envelope. Cutting at the first equals sign
        // removes just the name, as the name has none, and leaves any inside the envelope alone.
        Reply r = readEnvelope(p.substr(p.find('=') + 1));
        byCommand[r.command] = r;
    }
    for (const char* command : {"a", "b", "c", "d"}) {
        SCOPED_TRACE(command);
        // Checked first and fatally, because operator[] would quietly insert an empty Reply for a
        // missing command.
        ASSERT_TRUE(byCommand.count(command));
        EXPECT_EQ(byCommand[command].status, "error");
        EXPECT_FALSE(byCommand[command].error.empty());
        // The mark is "no" for all four, even for the HTTP 500, where the server did receive the
        // request: it does not tell whether the service saw the call.
        EXPECT_TRUE(byCommand[command].data.find(R"("reached":"no")") != std::string::npos);
    }
    EXPECT_EQ(byCommand["a"].error, "HTTP 500");
    // The connection was made and a 200 was announced, but the 16 promised bytes never came; this
    // is reported in the same words as a failed connection.
    EXPECT_TRUE(byCommand["b"].error.starts_with("unable to connect")) << byCommand["b"].error;
    EXPECT_EQ(byCommand["c"].error, "empty reply");
    auto requests = session->server.requests();
    // Only a, b and c reached the server; d was answered by the host alone.
    EXPECT_EQ(requests.size(), 3u);
    for (const auto& req : requests) EXPECT_EQ(req.path.find("elsewhere"), std::string::npos);
}

// A request the service refuses for its session (401) comes back marked "session":"ended"
// with the service's own members; Logout sends the token to the logout call once and forgets
// it, and a service without that call (404) changes nothing for the game.
void ARefusedSessionIsMarkedAndLogoutEndsTheSessionOnTheService() {
    session->server.setHandler([](const LocalHttpServer::Request& req) {
        if (req.path == "/users.svc/Rest/valid1")
            return LocalHttpServer::Response{
                200, R"({"status":"success","valid":"yes","pid":"7","token":"tok-1"})", false};
        if (req.path == "/refused")
            return LocalHttpServer::Response{401, R"({"status":"error","error":"expired"})", false};
        if (req.path == "/refused-plain") return LocalHttpServer::Response{401, "no", false};
        if (req.path == "/users.svc/Rest/logout1") return LocalHttpServer::Response{404, "", false};
        return LocalHttpServer::Response{200, R"({"status":"success"})", false};
    });
    Posts posts({"httpresponse"});
    // Sends one request and waits for its reply. Old posts are dropped first, so the first one
    // seen belongs to this request; calls must therefore not overlap. On a timeout the "=" stands
    // for an empty envelope, which readEnvelope turns into an empty Reply, so the test fails on
    // its checks instead of indexing an empty list.
    auto replyOf = [&](const char* command, const char* path) {
        posts.take();
        javaInvoke::executeHTTPRequest(command, path, "{}");
        EXPECT_TRUE(frameUntil([&] { return !posts.seen().empty(); })) << command;
        std::string p = posts.seen().empty() ? "=" : posts.seen()[0];
        return readEnvelope(p.substr(p.find('=') + 1));
    };
    // Reads the mark from inside "data", where the host adds it beside the service's own members.
    // An empty result means the reply carries no mark.
    auto sessionOf = [](const Reply& r) {
        rapidjson::Document d;
        d.Parse(r.data.c_str());
        return d.IsObject() && d.HasMember("session") && d["session"].IsString()
                   ? std::string(d["session"].GetString())
                   : std::string();
    };
    const std::string tokenFile = session->dir.path() + "/session-token";

    // The host keeps the token from this login reply in a file, which the checks below use to see
    // whether it still holds one.
    replyOf("login", "/users.svc/Rest/valid1");
    ASSERT_TRUE(std::filesystem::exists(tokenFile));
    Reply r = replyOf("backup", "/refused");
    EXPECT_EQ(sessionOf(r), "ended");
    EXPECT_EQ(r.status, "error");
    EXPECT_EQ(r.error, "expired");
    EXPECT_FALSE(std::filesystem::exists(tokenFile));  // the refused token is dropped
    // This 401 has the body "no", which is not JSON, so there are no members to keep; the reply
    // must still be an error marked as ended.
    r = replyOf("profile", "/refused-plain");
    EXPECT_EQ(sessionOf(r), "ended");
    EXPECT_EQ(r.status, "error");
    EXPECT_EQ(sessionOf(replyOf("profile", "/fine")), "");

    // The refusal above dropped the first token, so another login is needed before there is a
    // session to end. Clearing the list afterwards leaves the logout as the only request in it.
    replyOf("login", "/users.svc/Rest/valid1");
    session->server.clear();
    posts.take();
    javaInvoke::endSession();
    // The file is already gone when endSession returns, before any frame is stepped or the service
    // has answered.
    EXPECT_FALSE(std::filesystem::exists(tokenFile));
    // Waits on the server's own list, because a logout posts nothing that could be waited for.
    ASSERT_TRUE(frameUntil([&] { return !session->server.requests().empty(); }));
    auto requests = session->server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/users.svc/Rest/logout1");
    // The token of the last login still goes out with this request, although its file has been
    // deleted.
    EXPECT_EQ(requests[0].authorization, "Bearer tok-1");
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_TRUE(posts.seen().empty());  // nothing comes back to the game
    // Later requests go without a token, and a second logout sends nothing.
    replyOf("profile", "/fine");
    requests = session->server.requests();
    // The list was not cleared after the logout, so entry 0 is the logout and entry 1 the profile
    // request. A request without the header is recorded with an empty authorization.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].authorization, "");
    session->server.clear();
    javaInvoke::endSession();
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_TRUE(session->server.requests().empty());
}

void TheHostCommandCallsEntryPointsAsTheHostWould() {
    Posts posts({"assigninapp", "httpresponse", "networkconnection", "userloggedin"});
    auto& a = session->automation;
    EXPECT_EQ(a.handle("host ApiInAppResponse 7"), R"({"ok":true,"entry":"ApiInAppResponse"})");
    // The JSON contains a space yet counts as one argument: the last text of this entry point
    // takes the rest of the line.
    EXPECT_EQ(a.handle(R"(host ApiHTTPResponse login {"status": "success"})"),
              R"({"ok":true,"entry":"ApiHTTPResponse"})");
    EXPECT_EQ(a.handle("host ApiNetworkConnect 1"), R"({"ok":true,"entry":"ApiNetworkConnect"})");
    EXPECT_EQ(a.handle("host ApiLoginResult u p 3 false"),
              R"({"ok":true,"entry":"ApiLoginResult"})");
    // All four posts are there without a frame() in between, so the command calls the entry points
    // directly on this thread. The reply text is wrapped as an escaped string beside its command,
    // and the false of ApiLoginResult arrives as 0.
    EXPECT_EQ(posts.seen(),
              (Texts{"assigninapp=7",
                     R"(httpresponse={"data":"{\"status\": \"success\"}","command":"login"})",
                     "networkconnection=1", "userloggedin=0"}));
    // An entry point that returns a text adds a "result" member, present even when the text is
    // empty; the ones above have none.
    EXPECT_EQ(a.handle("host ApiOnBackup"), R"({"ok":true,"entry":"ApiOnBackup","result":""})");
    EXPECT_EQ(a.handle("host Nope 1"), R"({"ok":false,"error":"unknown entry point Nope"})");
    EXPECT_EQ(
        a.handle("host ApiNetworkConnect maybe"),
        R"({"ok":false,"error":"ApiNetworkConnect: argument 1 must be 1, 0, true or false"})");
    EXPECT_TRUE(a.handle("host").starts_with(R"({"ok":false,"error":"usage: host ENTRY)"));
    // Missing, extra and out-of-range arguments are refused, and nothing reaches the game.
    posts.take();
    EXPECT_EQ(a.handle("host ApiInAppResponse"),
              R"({"ok":false,"error":"ApiInAppResponse takes 1 argument, not 0"})");
    EXPECT_EQ(a.handle("host ApiNetworkConnect 1 0"),
              R"({"ok":false,"error":"ApiNetworkConnect takes 1 argument, not 2"})");
    EXPECT_EQ(a.handle("host ApiLoginResult u p 3 false x"),
              R"({"ok":false,"error":"ApiLoginResult takes 4 arguments, not 5"})");
    EXPECT_EQ(a.handle("host ApiOnBackup now"),
              R"({"ok":false,"error":"ApiOnBackup takes 0 arguments, not 1"})");
    EXPECT_EQ(a.handle("host ApiLoginResult u p 3"),
              R"({"ok":false,"error":"ApiLoginResult takes 4 arguments, not 3"})");
    EXPECT_EQ(a.handle("host ApiHTTPResponse login"),
              R"({"ok":false,"error":"ApiHTTPResponse takes 2 arguments, not 1"})");
    EXPECT_TRUE(posts.seen().empty());
}

// The desktop host answers every call the game makes: none falls back to its default.
void TheDesktopHostDeclaresEveryHostMethod() {
    JNIEnv* env = eng::envForThread();
    ASSERT_NE(env, nullptr);
    jclass host = env->FindClass(javaInvoke::kHostClass);
    ASSERT_NE(host, nullptr);
    // The list is the game's own table of host methods, so a method added there is checked here
    // without touching this test. Name and signature must both match, since JNI looks a method up
    // by the pair.
    for (const javaInvoke::HostMethod* m : javaInvoke::hostMethods()) {
        EXPECT_NE(env->GetStaticMethodID(host, m->name, m->signature), nullptr)
            << m->name << m->signature;
        // A failed lookup leaves NoSuchMethodError pending, and JNI forbids most calls in that
        // state. Clearing it lets the loop go on and report every missing method, not just the
        // first.
        eng::clearPendingException(env);
    }
    env->DeleteLocalRef(host);
}

void PagesAndSharingOpenNothingAndSayWhatTheyWouldDo() {
    testing_support::LogCapture logs;
    javaInvoke::showAppSharing("Zendrel", "com.qv.zendrelapp", 1);
    javaInvoke::showAppDownload("com.qv.other", 1);
    javaInvoke::showPrivacy();
    // The suite starts headless, so each call only logs what it would do. The privacy address is
    // the service address with the page name added, hence the server's port in it.
    EXPECT_EQ(logs.lines, (Texts{R"(D/FSAds: would share "Zendrel": "com.qv.zendrelapp" (code 1))",
                                 "D/FSAds: would open the store page of com.qv.other (market 1)",
                                 "D/FSAds: would open the privacy policy at http://127.0.0.1:" +
                                     std::to_string(session->server.port()) + "/privacy.html"}));
}

// Sets a system property of the host's JVM (the program sets zendrel.window at start).
void setHostProperty(const char* name, const char* value) {
    JNIEnv* env = eng::envForThread();
    // A fatal check leaves only this helper: the failure is recorded, but the calling test carries
    // on with the property unset.
    ASSERT_NE(env, nullptr);
    jclass system = env->FindClass("java/lang/System");
    ASSERT_NE(system, nullptr);
    jmethodID set = env->GetStaticMethodID(
        system, "setProperty", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;");
    jstring n = env->NewStringUTF(name), v = env->NewStringUTF(value);
    // setProperty returns the previous value, or null when there was none, which is why the
    // reference is checked before it is deleted.
    jobject old = env->CallStaticObjectMethod(system, set, n, v);
    EXPECT_FALSE(eng::clearPendingException(env));
    // The local references are deleted by hand because this native thread does not return to Java
    // after the call, which is what would otherwise release them.
    if (old) env->DeleteLocalRef(old);
    env->DeleteLocalRef(n);
    env->DeleteLocalRef(v);
    env->DeleteLocalRef(system);
}

// In a window the pages open with xdg-open (a stand-in here, first on the path), only web
// addresses and only well-formed store ids; everything else is logged.
void InAWindowOnlyWebAddressesOpenInTheBrowser() {
    // The parent test sets this variable, along with the path that puts its xdg-open first, so
    // this test passes only in a child started that way.
    const char* opened = std::getenv("ZENDREL_TEST_OPENED");
    ASSERT_NE(opened, nullptr);
    testing_support::LogCapture logs;
    setHostProperty("zendrel.window", "true");
    setHostProperty("zendrel.store.url", "https://store.example/app?id={id}");
    // Of these five calls only the first two open something: the privacy page, and the store page
    // with {id} replaced by com.qv.other. "x y;rm" is not a well-formed id, the first showFB has
    // no address set, and the second has one that is not http or https.
    javaInvoke::showPrivacy();
    javaInvoke::showAppDownload("com.qv.other", 1);
    javaInvoke::showAppDownload("x y;rm", 1);
    javaInvoke::showFB();
    setHostProperty("zendrel.social.url", "file:///etc/passwd");
    javaInvoke::showFB();
    // The JVM serves the whole suite, so window mode is switched off again; the other tests expect
    // pages to be logged only.
    setHostProperty("zendrel.window", "false");
    setHostProperty("zendrel.store.url", "");
    setHostProperty("zendrel.social.url", "");

    const std::string privacy =
        "http://127.0.0.1:" + std::to_string(session->server.port()) + "/privacy.html";
    const std::string store = "https://store.example/app?id=com.qv.other";
    // Reads the file afresh on each call, since other processes append to it. A line counts only
    // once its line break is there, so an address caught half written is not taken for a whole
    // one.
    auto lines = [&] {
        std::vector<std::string> out;
        std::string all = testing_support::readFile(opened), line;
        for (char c : all) {
            if (c != '\n') {
                line += c;
                continue;
            }
            out.push_back(line);
            line.clear();
        }
        std::sort(out.begin(), out.end());  // the two openers run side by side
        return out;
    };
    // Waits for two or more lines, so an unwanted third opening ends the wait and shows up in the
    // comparison instead of running into the time limit.
    EXPECT_TRUE(frameUntil([&] { return lines().size() >= 2; }, 20));
    // The sorted order is fixed: "http:" comes before "https" because a colon sorts before the
    // letter s.
    EXPECT_EQ(lines(), (Texts{privacy, store}));
    EXPECT_TRUE(hosttest::anyLineContains(logs.lines, "opened the privacy policy at " + privacy));
    EXPECT_TRUE(
        hosttest::anyLineContains(logs.lines, "would open the store page of x y;rm (market 1)"));
    EXPECT_TRUE(
        hosttest::anyLineContains(logs.lines, "would open the game's social page (none is set)"));
    EXPECT_TRUE(hosttest::anyLineContains(
        logs.lines, "file:///etc/passwd is not an http(s) address; nothing opened"));
}

// In the main test program (its JVM is the test host's): --no-host starts nothing.
TEST_F(HostTest, WithNoHostNothingStartsAndTheHostCommandSaysSo) {
    desktop::Options options;
    options.noHost = true;
    desktop::Automation automation{nullptr, desktop::builtinCommands()};
    desktop::HostLaunch launch(options);
    EXPECT_TRUE(launch.started()) << "nothing to wait for";
    desktop::HostSession host = desktop::startHost(std::move(launch), automation);
    EXPECT_EQ(host.handle, nullptr);
    EXPECT_EQ(eng::javaVM(), hosttest::vm()) << "a JVM already running is left alone";
    EXPECT_EQ(logs.lines, Texts{"host: --no-host: host calls answer their defaults"});
    EXPECT_EQ(automation.handle("host ApiInAppResponse 1"),
              R"x({"ok":false,"error":"no host is running (--no-host, or no Java runtime)"})x");
}

// Runs during static initialisation, early enough for googletest to accept new tests. Outside the
// desktop mode it registers nothing, so the suite exists only in the child that can run it.
[[maybe_unused]] const bool gRegistered = [] {
    if (hosttest::mode() != hosttest::Mode::Desktop) return false;
    const std::pair<const char*, void (*)()> tests[] = {
        {"AnswersWithoutAdvertsOrConsentDialogs", &AnswersWithoutAdvertsOrConsentDialogs},
        {"TheDemoStoreAnswersOnTheNextFrame", &TheDemoStoreAnswersOnTheNextFrame},
        {"TheScreenTurnIsReportedOnTheNextFrame", &TheScreenTurnIsReportedOnTheNextFrame},
        {"ARequestIsPostedToTheServiceAndItsReplyArrivesOnTheMainThread",
         &ARequestIsPostedToTheServiceAndItsReplyArrivesOnTheMainThread},
        {"AFailedExchangeIsAnsweredWithAnErrorReply", &AFailedExchangeIsAnsweredWithAnErrorReply},
        {"ARefusedSessionIsMarkedAndLogoutEndsTheSessionOnTheService",
         &ARefusedSessionIsMarkedAndLogoutEndsTheSessionOnTheService},
        {"TheHostCommandCallsEntryPointsAsTheHostWould",
         &TheHostCommandCallsEntryPointsAsTheHostWould},
        {"TheDesktopHostDeclaresEveryHostMethod", &TheDesktopHostDeclaresEveryHostMethod},
        {"PagesAndSharingOpenNothingAndSayWhatTheyWouldDo",
         &PagesAndSharingOpenNothingAndSayWhatTheyWouldDo},
        {"InAWindowOnlyWebAddressesOpenInTheBrowser", &InAWindowOnlyWebAddressesOpenInTheBrowser},
    };
    // The factory's return type tells googletest the fixture class, so it must be DesktopHostTest*
    // for the suite's set-up and tear-down to run. The suite name must match the one
    // child_modes_test.cpp passes to runChild. The body is captured by value because the factory
    // is called long after this array is gone.
    for (const auto& [name, body] : tests)
        ::testing::RegisterTest("HostChildDesktop", name, nullptr, nullptr, __FILE__, __LINE__,
                                [body]() -> DesktopHostTest* { return new DesktopHostTest(body); });
    return true;
}();

}  // namespace
