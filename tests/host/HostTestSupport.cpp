// The program-wide JVM of test_host, the test host's controls, the table of outgoing
// operations and the child-process runner.
#include "host/HostTestSupport.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "game/host/hostEntryPoints.h"

// Starts one JVM for the whole test program, drives a Java test host through JNI and reruns single
// suites in child processes. A googletest environment creates the JVM before the first test, with
// a class path chosen by an environment variable, and holds the host class as a global reference.
// The helpers then call static methods on that class by name and signature and bring the results
// back as text. What the JVM prints gathers in one shared buffer, which the fixture empties before
// a test and expects to be empty after it. The child runner sets the same variable, so that a new
// process of this program starts in another mode.
extern char** environ;

namespace hosttest {

namespace {

// Null until the environment's SetUp, and for the whole run in Desktop mode.
JavaVM* gVm = nullptr;
// A global reference, set only in TestHost mode; the helpers that call the host need that mode.
jclass gHost = nullptr;
std::mutex gOutputMutex;
std::string gOutput;

// The JVM prints from any of its threads.
jint JNICALL captureJvmOutput(FILE*, const char* fmt, va_list args) {
    char buf[4096];
    int n = std::vsnprintf(buf, sizeof buf, fmt, args);
    if (n <= 0) return n;
    // vsnprintf returns the length the full text would have had, not what fitted. A message of
    // 5000 characters leaves 4095 in the buffer, so the length is capped there.
    std::string text(buf, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buf - 1));
    std::fputs(text.c_str(), stderr);
    std::lock_guard<std::mutex> lock(gOutputMutex);
    gOutput += text;
    return n;
}

// A null result means that the mode runs without a JVM.
const char* classPathFor(Mode m) {
    switch (m) {
        case Mode::TestHost:
            return ZENDREL_TEST_HOST_CLASSPATH;
        case Mode::NoClass:
            return ZENDREL_EMPTY_CLASSPATH;
        case Mode::Sparse:
            return ZENDREL_SPARSE_HOST_CLASSPATH;
        case Mode::Desktop:
            return nullptr;
    }
    return nullptr;
}

// Sets up in a fixed order: create the JVM, hand it to the engine, then find the host class and
// register the entry points on it. The modes other than TestHost stop before the class lookup, and
// Desktop before the JVM.
class JvmEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        const char* classes = classPathFor(mode());
        if (!classes) return;
        eng::JavaVmOptions options;
        // -Xcheck:jni makes the JVM print a warning on wrong JNI use, which HostTest::TearDown
        // turns into a test failure. -Xrs keeps the JVM from taking over signals such as SIGINT
        // and SIGTERM.
        options.options = {std::string("-Djava.class.path=") + classes, "-Xcheck:jni", "-Xrs"};
        options.vfprintfHook = &captureJvmOutput;
        std::string error;
        gVm = eng::createJavaVM(ZENDREL_JVM_LIB, options, error);
        ASSERT_NE(gVm, nullptr) << error;
        eng::setJavaVM(gVm);
        if (mode() != Mode::TestHost) return;
        JNIEnv* e = env();
        jclass local = e->FindClass(javaInvoke::kHostClass);
        ASSERT_FALSE(eng::clearPendingException(e)) << "the test host is not on " << classes;
        // FindClass gives a local reference, valid only on this thread and until it is released.
        // The global one lasts across tests and threads until TearDown deletes it.
        gHost = static_cast<jclass>(e->NewGlobalRef(local));
        e->DeleteLocalRef(local);
        ASSERT_TRUE(registerHostEntryPoints(e, gHost));
    }
    void TearDown() override {
        if (!gVm) return;
        if (gHost) env()->DeleteGlobalRef(gHost);
        gHost = nullptr;
        eng::setJavaVM(nullptr);
        // The JVM ends with the process: DestroyJavaVM would wait for any thread a test left
        // behind.
        gVm = nullptr;
    }
};

// Registered during static initialisation, so it is in place before the tests run. Googletest owns
// the object and deletes it; the pointer itself is not read.
[[maybe_unused]] ::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new JvmEnvironment);

// A failed lookup leaves a Java exception pending, and most JNI calls are not allowed in that
// state. It is cleared here and the caller gets null instead.
jmethodID hostMethod(const char* name, const char* signature) {
    jmethodID m = env()->GetStaticMethodID(hostClass(), name, signature);
    if (eng::clearPendingException(env())) return nullptr;
    return m;
}

}  // namespace

// An unset variable and an unknown name both give TestHost, the mode of a plain run. runChild sets
// the variable for its children.
Mode mode() {
    const char* m = std::getenv("ZENDREL_HOST_CHILD");
    std::string name = m ? m : "";
    if (name == "noclass") return Mode::NoClass;
    if (name == "sparse") return Mode::Sparse;
    if (name == "desktop") return Mode::Desktop;
    return Mode::TestHost;
}

JavaVM* vm() {
    return gVm;
}

JNIEnv* env() {
    return eng::envForThread();
}

jclass hostClass() {
    return gHost;
}

// Hands over the text gathered so far and leaves the buffer empty, in one step under the lock, so
// output from another JVM thread falls wholly before or after it.
std::string takeJvmOutput() {
    std::lock_guard<std::mutex> lock(gOutputMutex);
    return std::exchange(gOutput, {});
}

// Passes the UTF-16 units through unchanged, including zeros and unpaired surrogates. The caller
// owns the local reference, which is null if the JVM could not make the string.
jstring javaString(const std::u16string& units) {
    jstring s = env()->NewString(reinterpret_cast<const jchar*>(units.data()),
                                 static_cast<jsize>(units.size()));
    eng::clearPendingException(env());
    return s;
}

// Picks the JNI call by the return type at the end of the signature: void gives empty text, a
// string its UTF-8 form, a long its decimal digits, a boolean "true" or "false". The arguments
// must match the signature in number, order and type, since they are passed on unchecked. A
// missing method, another return type or a Java exception fails the test without stopping it.
std::string callHostStatic(const char* name, const char* signature, std::vector<jvalue> args) {
    jmethodID m = hostMethod(name, signature);
    if (!m) {
        ADD_FAILURE() << "the test host has no " << name << signature;
        return {};
    }
    JNIEnv* e = env();
    std::string sig = signature;
    std::string text;
    if (sig.ends_with(")V")) {
        e->CallStaticVoidMethodA(hostClass(), m, args.data());
    } else if (sig.ends_with(")Ljava/lang/String;")) {
        jobject r = e->CallStaticObjectMethodA(hostClass(), m, args.data());
        // With an exception pending the returned reference has no meaning, and converting it would
        // make further JNI calls before the exception is cleared below.
        if (!e->ExceptionCheck()) {
            text = eng::hostStringToUtf8(e, static_cast<jstring>(r));
            if (r) e->DeleteLocalRef(r);
        }
    } else if (sig.ends_with(")J")) {
        text = std::to_string(e->CallStaticLongMethodA(hostClass(), m, args.data()));
    } else if (sig.ends_with(")Z")) {
        text = e->CallStaticBooleanMethodA(hostClass(), m, args.data()) ? "true" : "false";
    } else {
        ADD_FAILURE() << "callHostStatic cannot call " << signature;
    }
    if (eng::clearPendingException(e)) ADD_FAILURE() << name << " threw";
    return text;
}

void resetHost() {
    callHostStatic("reset", "()V", {});
}

void answer(const char* method, const std::u16string& value) {
    // Both wrappers must outlive the call, because the jvalues hold only the bare references.
    Local<jstring> name(eng::newHostString(env(), method));
    Local<jstring> text(javaString(value));
    jvalue args[2];
    args[0].l = name.get();
    args[1].l = text.get();
    callHostStatic("answer", "(Ljava/lang/String;Ljava/lang/String;)V", {args[0], args[1]});
}

// Splits the host's text at line feeds: "a\nb" gives "a" and "b", and a final line feed would add
// an empty last entry. Empty text gives no entries at all, not one empty one.
std::vector<std::string> takeCalls() {
    std::string all = callHostStatic("takeCalls", "()Ljava/lang/String;", {});
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (!all.empty() && start <= all.size()) {
        std::size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        lines.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

long long lastCallerId() {
    return std::stoll(callHostStatic("lastCallerId", "()J", {}));
}

// A call that fails also reads as false, since its text is then empty.
bool lastCallerAlive() {
    return callHostStatic("lastCallerAlive", "()Z", {}) == "true";
}

long long javaThreadId() {
    return std::stoll(callHostStatic("currentThreadId", "()J", {}));
}

const std::vector<OutgoingCase>& outgoingCases() {
    // These wrappers give every operation the same shape, a callable returning tagged text, so one
    // test loop can compare "void", "int:7", "bool:true" and "text:0" alike.
    auto none = [](auto f) {
        return [f] {
            f();
            return std::string("void");
        };
    };
    auto number = [](auto f) { return [f] { return "int:" + std::to_string(f()); }; };
    auto flag = [](auto f) {
        return [f] { return std::string(f() ? "bool:true" : "bool:false"); };
    };
    auto text = [](auto f) { return [f] { return "text:" + f(); }; };
    using J = javaInvoke;
    // Built on the first call and kept, so the returned reference stays valid. The labels differ
    // where one host method serves two rows, as with showFSAds. Rows of void operations have a
    // null answer and the same result twice; rows that return a value have an answer and two
    // different results.
    static const std::vector<OutgoingCase> cases = {
        {"isAppOpenAdEnabled", "isAppOpenAdEnabled", "7",
         number([] { return J::isAppOpenAdEnabled(); }), "isAppOpenAdEnabled()", "int:7", "int:0"},
        {"isAppOpenAd", "isAppOpenAd", "-2147483648", number([] { return J::isAppOpenAd(); }),
         "isAppOpenAd()", "int:-2147483648", "int:0"},
        {"showAd app-open", "showFSAds", nullptr, none([] { J::showAd(2); }), "showFSAds(2)",
         "void", "void"},
        {"showAd full-screen", "showFSAds", nullptr, none([] { J::showAd(1); }), "showFSAds(1)",
         "void", "void"},
        {"showAds", "showAds", nullptr, none([] { J::showAds(0); }), "showAds(0)", "void", "void"},
        {"showExitAd", "showPauseAds", nullptr, none([] { J::showExitAd(); }), "showPauseAds()",
         "void", "void"},
        {"isVideoAdAvailable", "isVideoAd", "true", flag([] { return J::isVideoAdAvailable(); }),
         "isVideoAd()", "bool:true", "bool:false"},
        {"showVideoAd", "showVideoAd", nullptr, none([] { J::showVideoAd(20); }), "showVideoAd(20)",
         "void", "void"},
        {"showInAppPurchase", "showInAppPurchase", nullptr,
         none([] { J::showInAppPurchase(1, 2500); }), "showInAppPurchase(1,2500)", "void", "void"},
        {"getProductInfo", "GetProductDetails", nullptr, none([] { J::getProductInfo(); }),
         "GetProductDetails()", "void", "void"},
        {"scheduledNotification1", "scheduledNotification1", nullptr,
         none([] { J::scheduledNotification1(23, 59); }), "scheduledNotification1(23,59)", "void",
         "void"},
        {"QueryConsent", "QueryConsent", "0", text([] { return J::QueryConsent(); }),
         "QueryConsent()", "text:0", "text:"},
        {"showPrivacy", "showPrivacy", nullptr, none([] { J::showPrivacy(); }), "showPrivacy()",
         "void", "void"},
        {"getFileDir", "getFileDir", "/data/files", text([] { return J::getFileDir(); }),
         "getFileDir()", "text:/data/files", "text:"},
        {"showFB", "showFB", nullptr, none([] { J::showFB(); }), "showFB()", "void", "void"},
        {"setScreenOrientation", "setScreenOrientation", nullptr,
         none([] { J::setScreenOrientation(2); }), "setScreenOrientation(2)", "void", "void"},
        {"showAppSharing", "showAppSharing", nullptr,
         none([] { J::showAppSharing("Zendrel", "com.qv.zendrelapp", 1); }),
         R"(showAppSharing("Zendrel","com.qv.zendrelapp",1))", "void", "void"},
        {"showAppRating", "showAppRating", nullptr,
         none([] { J::showAppRating("Zendrel", "com.qv.zendrelapp", 1); }),
         R"(showAppRating("Zendrel","com.qv.zendrelapp",1))", "void", "void"},
        {"showAppDownload", "showAppDownload", nullptr,
         none([] { J::showAppDownload("com.qv.other", 1); }),
         R"(showAppDownload("com.qv.other",1))", "void", "void"},
        {"Encrypt", "Encrypt", "ENC", text([] { return J::Encrypt("user", "MOD", "EXP"); }),
         R"(Encrypt("user","MOD","EXP"))", "text:ENC", "text:"},
        {"Decrypt", "Decrypt", "user", text([] { return J::Decrypt("ENC", "MOD", "EXP"); }),
         R"(Decrypt("ENC","MOD","EXP"))", "text:user", "text:"},
        // The host takes the path, the body without its line feeds, then the command.
        {"executeHTTPRequest", "ExecuteRequest", nullptr, none([] {
             // One line feed sits inside the quoted value, to show that it is dropped there too:
             // a, line feed, b arrives as "ab".
             J::executeHTTPRequest("login", "/users.svc/Rest/valid1", "{\n\"uid\":\"a\nb\"\n}");
         }),
         R"(ExecuteRequest("/users.svc/Rest/valid1","{\"uid\":\"ab\"}","login"))", "void", "void"},
        {"endSession", "endSession", nullptr, none([] { J::endSession(); }), "endSession()", "void",
         "void"},
    };
    return cases;
}

// The callbacks hold this, so the object must stay where it was built while they are registered.
// Each takes its own copy of the name, as the vector ends with the constructor.
Posts::Posts(std::vector<std::string> names) {
    for (const std::string& name : names)
        scope_.observe(name, [this, name](eng::Ref* o) {
            // A post with a string is recorded as name=text; one with another object, or with
            // none, as the name alone.
            auto* text = dynamic_cast<eng::String*>(o);
            seen_.push_back(text ? name + "=" + text->str() : name);
        });
}

std::vector<std::string> Posts::take() {
    return std::exchange(seen_, {});
}

bool hasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool anyLineContains(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// Starts this same program again, limited to one suite, and collects its output until it ends or
// the time is up. A failed pipe or spawn returns with passed unset here and the reason in output.
ChildRun runChild(const char* modeName, const char* suite, std::vector<std::string> extraEnv) {
    ChildRun run;
    std::vector<std::string> envText;
    // A variable given in extraEnv replaces the program's own.
    auto given = [&](const std::string& v) {
        // The equals sign stays in the name, so that FOO=1 replaces FOO but not FOOBAR.
        const std::string name = v.substr(0, v.find('=') + 1);
        return std::any_of(extraEnv.begin(), extraEnv.end(),
                           [&](const std::string& e) { return e.starts_with(name); });
    };
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        // The parent's GTEST_ settings, such as a filter or sharding, would otherwise change which
        // tests the child runs.
        if (!v.starts_with("ZENDREL_HOST_CHILD=") && !v.starts_with("GTEST_") && !given(v))
            envText.push_back(v);
    }
    envText.push_back(std::string("ZENDREL_HOST_CHILD=") + modeName);
    for (std::string& v : extraEnv) envText.push_back(std::move(v));
    std::vector<char*> envp;
    // The pointers are taken only once envText is complete, since a later push_back could move the
    // strings and leave them dangling.
    for (std::string& v : envText) envp.push_back(v.data());
    envp.push_back(nullptr);

    std::string self = "/proc/self/exe";
    std::string filter = std::string("--gtest_filter=") + suite + ".*";
    std::vector<char*> argv = {self.data(), filter.data(), nullptr};

    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        run.output = "pipe failed";
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output and standard error share one pipe, so the messages stay in the order they
    // were written. The parent closes its own write end after the spawn; otherwise the read below
    // would never see the end of the output.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (rc != 0) {
        ::close(pipeFds[0]);
        // posix_spawn returns the error number itself, so it is rc and not errno that gets
        // translated.
        run.output = std::string("posix_spawn failed: ") + std::strerror(rc);
        return run;
    }

    // A child that hangs is killed: the test fails instead of waiting for ever.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    char buf[4096];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ::kill(pid, SIGKILL);
            run.output += "\n[child killed after 3 minutes]";
            break;
        }
        pollfd p{pipeFds[0], POLLIN, 0};
        // Waits at most a second at a time. A timeout or an interrupted wait goes back to the
        // deadline check; when the child closes the pipe, poll reports it and the read returns 0.
        if (::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000))) <= 0) continue;
        ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
        if (n <= 0) break;
        run.output.append(buf, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    // The wait also reaps a killed child. That one ended by a signal, so WIFEXITED is false and
    // the run does not count as passed.
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A filter that matched nothing also exits with 0.
    run.passed = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                 run.output.find("[  PASSED  ]") != std::string::npos &&
                 run.output.find("[  PASSED  ] 0 tests") == std::string::npos;
    return run;
}

}  // namespace hosttest

// Sets the JVM again because a test may have changed it. The output is emptied last, so that what
// the JVM printed at its start or during the reset is not blamed on this test. Desktop mode has no
// JVM and fails the assertion.
void HostTest::SetUp() {
    CoreTest::SetUp();
    ASSERT_NE(hosttest::vm(), nullptr);
    eng::setJavaVM(hosttest::vm());
    if (hosttest::mode() == hosttest::Mode::TestHost) hosttest::resetHost();
    hosttest::takeJvmOutput();
}

// Puts the JVM back first, in case the test took it away, and checks the output before the base
// class tears down.
void HostTest::TearDown() {
    eng::setJavaVM(hosttest::vm());
    EXPECT_EQ(hosttest::takeJvmOutput(), "") << "the JVM warned (see above)";
    CoreTest::TearDown();
}
