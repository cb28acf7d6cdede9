// One JVM for the whole test program, with the recording test host (tests/host/java) on its
// class path. Tests outside MenuHostTest run with no JVM handle, so every host call answers
// its default there.
#include <jni.h>

#include <sstream>

#include "MenuFixture.h"
#include "engine/jni/JniSupport.h"

namespace {

JavaVM* gVm = nullptr;
std::string gUnavailable = "the JVM was not started";

class MenuHostEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        eng::JavaVmOptions options;
        options.options = {"-Djava.class.path=" ZENDREL_MENU_HOST_CLASSPATH, "-Xrs"};
        std::string error;
        gVm = eng::createJavaVM(ZENDREL_JVM_LIB, options, error);
        gUnavailable = gVm ? std::string() : error;
    }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new MenuHostEnvironment);

// Runs fn with the host class, failing the test when it is missing.
template <class F>
void withHost(F fn) {
    JNIEnv* env = eng::envForThread();
    if (!env) return;
    jclass host = env->FindClass("com/qv/nw/FSAds");
    if (!host) {
        eng::clearPendingException(env);
        ADD_FAILURE() << "the test host class is missing";
        return;
    }
    fn(env, host);
    if (eng::clearPendingException(env)) ADD_FAILURE() << "the test host threw";
    env->DeleteLocalRef(host);
}

}  // namespace

namespace menuhost {

const std::string& unavailable() {
    return gUnavailable;
}

void setAnswers(int appOpenEnabled, const std::string& adStates, const std::string& consent,
                const std::string& fileDir) {
    withHost([&](JNIEnv* env, jclass host) {
        jmethodID reset = env->GetStaticMethodID(host, "reset", "()V");
        jmethodID answer =
            env->GetStaticMethodID(host, "answer", "(Ljava/lang/String;Ljava/lang/String;)V");
        jmethodID inTurn =
            env->GetStaticMethodID(host, "answerInTurn", "(Ljava/lang/String;Ljava/lang/String;)V");
        auto call = [&](jmethodID method, const char* name, const std::string& value) {
            jstring n = eng::newHostString(env, name);
            jstring v = eng::newHostString(env, value);
            env->CallStaticVoidMethod(host, method, n, v);
            env->DeleteLocalRef(n);
            env->DeleteLocalRef(v);
        };
        env->CallStaticVoidMethod(host, reset);
        call(answer, "isAppOpenAdEnabled", std::to_string(appOpenEnabled));
        call(inTurn, "isAppOpenAd", adStates);
        call(answer, "QueryConsent", consent);
        call(answer, "getFileDir", fileDir);
    });
}

std::vector<std::string> takeCalls() {
    std::vector<std::string> calls;
    withHost([&](JNIEnv* env, jclass host) {
        jmethodID take = env->GetStaticMethodID(host, "takeCalls", "()Ljava/lang/String;");
        auto text = static_cast<jstring>(env->CallStaticObjectMethod(host, take));
        std::istringstream in(eng::hostStringToUtf8(env, text));
        for (std::string line; std::getline(in, line);) calls.push_back(line);
        if (text) env->DeleteLocalRef(text);
    });
    return calls;
}

}  // namespace menuhost

void MenuHostTest::SetUp() {
    MenuTest::SetUp();
    if (!gVm) GTEST_SKIP() << "no JVM for the host calls: " << gUnavailable;
    eng::setJavaVM(gVm);
    AppDelegate::hostLayer = true;
    menuhost::setAnswers(0, "", "0");
}

void MenuHostTest::TearDown() {
    eng::setJavaVM(nullptr);
    MenuTest::TearDown();
}
