// The recording test host for the menu's tests, in the JVM the first MenuHostTest starts.
// Tests outside MenuHostTest run with no JVM handle, so every host call answers its default.
#include "MenuFixture.h"
#include "support/RecordingHost.h"

using recordinghost::withHost;

namespace menuhost {

const std::string& unavailable() {
    return recordinghost::unavailable();
}

// The reset comes first because it drops earlier answers along with the recorded calls. The advert
// states go through answerInTurn, so successive isAppOpenAd calls can get different answers; the
// other three answers stay fixed.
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
            // Both strings are local references and are released after each answer, so they do not
            // pile up on a thread that stays attached.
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
    return recordinghost::takeCalls();
}

}  // namespace menuhost

// The base set-up turns the host layer off, so it has to run before the layer is turned on here.
// Without a JVM the test is skipped before the handle is set.
void MenuHostTest::SetUp() {
    MenuTest::SetUp();
    JavaVM* vm = recordinghost::start(ZENDREL_MENU_HOST_CLASSPATH);
    if (!vm) GTEST_SKIP() << "no JVM for the host calls: " << recordinghost::unavailable();
    eng::setJavaVM(vm);
    AppDelegate::hostLayer = true;
    menuhost::setAnswers(0, "", "0");
}

// Clearing the handle returns later tests to the defaults of an unreachable host.
void MenuHostTest::TearDown() {
    eng::setJavaVM(nullptr);
    MenuTest::TearDown();
}
