// One JVM for the whole test program, with the recording options host on its class path.
#include <jni.h>

#include <sstream>

#include "OptionsFixture.h"
#include "engine/jni/JniSupport.h"
#include "game/host/hostEntryPoints.h"

namespace {

JavaVM* gVm = nullptr;
std::string gUnavailable = "the JVM was not started";

// Only one JVM can be created per process: it lives for the whole program.
class OptionsHostEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        eng::JavaVmOptions options;
        options.options = {"-Djava.class.path=" ZENDREL_OPTIONS_HOST_CLASSPATH, "-Xrs"};
        std::string error;
        gVm = eng::createJavaVM(ZENDREL_JVM_LIB, options, error);
        gUnavailable = gVm ? std::string() : error;
    }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new OptionsHostEnvironment);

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
    env->DeleteLocalRef(host);
}

}  // namespace

namespace optionshost {

const std::string& unavailable() {
    return gUnavailable;
}

void setVideo(bool available) {
    withHost([&](JNIEnv* env, jclass host) {
        jmethodID set = env->GetStaticMethodID(host, "setVideo", "(Z)V");
        env->CallStaticVoidMethod(host, set, available ? JNI_TRUE : JNI_FALSE);
    });
}

std::vector<std::string> takeCalls() {
    std::string all;
    withHost([&](JNIEnv* env, jclass host) {
        jmethodID take = env->GetStaticMethodID(host, "takeCalls", "()Ljava/lang/String;");
        auto text = static_cast<jstring>(env->CallStaticObjectMethod(host, take));
        all = eng::hostStringToUtf8(env, text);
        if (text) env->DeleteLocalRef(text);
    });
    std::vector<std::string> calls;
    std::istringstream in(all);
    for (std::string line; std::getline(in, line);) calls.push_back(line);
    return calls;
}

void answer(const std::string& entry, const std::string& text) {
    JNIEnv* env = eng::envForThread();
    ASSERT_NE(env, nullptr);
    using StringEntry = void (*)(JNIEnv*, jclass, jstring);
    for (const HostEntryPoint& e : hostEntryPoints()) {
        if (entry != e.name) continue;
        jstring s = env->NewStringUTF(text.c_str());
        reinterpret_cast<StringEntry>(e.function)(env, nullptr, s);
        env->DeleteLocalRef(s);
        return;
    }
    ADD_FAILURE() << "no such entry point: " << entry;
}

}  // namespace optionshost

void OptionsTest::SetUp() {
    TableTest::SetUp();
    eng::Director::shared().setFrameSize({800, 1280});
    setClock(kNow);
    savedShareHost = gameConfig::current().shareHost;
    gameConfig::current().shareHost = "127.0.0.1:8080";
    OptionsScene::bFirst = true;
    if (!gVm) GTEST_SKIP() << "no JVM for the host calls: " << gUnavailable;
    eng::setJavaVM(gVm);
    optionshost::setVideo(true);
}

void OptionsTest::TearDown() {
    eng::Director::shared().reset();
    options = nullptr;
    optionsScene.reset();
    eng::setJavaVM(nullptr);
    eng::setWallClock(std::make_unique<eng::SystemClock>());
    gameConfig::current().shareHost = savedShareHost;
    OptionsScene::bFirst = true;
    gameScene::portrait = true;
    TableTest::TearDown();
}

void OptionsTest::setClock(double now) {
    eng::setWallClock(std::make_unique<eng::ManualClock>(now));
}
