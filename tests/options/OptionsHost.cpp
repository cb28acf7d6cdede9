// The recording test host for the options screen's tests, in the JVM the first test that needs
// it starts.
#include "OptionsFixture.h"
#include "game/host/hostEntryPoints.h"
#include "support/RecordingHost.h"

using recordinghost::withHost;

namespace optionshost {

const std::string& unavailable() {
    return recordinghost::unavailable();
}

void setVideo(bool available) {
    // The setter is looked up by name and signature on each call: "(Z)V" is a static method taking
    // one boolean and returning nothing, and the Java host must match it.
    withHost([&](JNIEnv* env, jclass host) {
        jmethodID set = env->GetStaticMethodID(host, "setVideo", "(Z)V");
        env->CallStaticVoidMethod(host, set, available ? JNI_TRUE : JNI_FALSE);
    });
}

std::vector<std::string> takeCalls() {
    return recordinghost::takeCalls();
}

void answer(const std::string& entry, const std::string& text) {
    JNIEnv* env = eng::envForThread();
    // A failure here leaves only this helper; the calling test goes on to its own checks.
    ASSERT_NE(env, nullptr);
    using StringEntry = void (*)(JNIEnv*, jclass, jstring);
    for (const HostEntryPoint& e : hostEntryPoints()) {
        if (entry != e.name) continue;
        // This call doesn't return to Java, which would drop the local reference, so it is deleted
        // by hand.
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
    // The configuration is shared by the whole process, so the old host is kept above and put back
    // in TearDown.
    gameConfig::current().shareHost = "127.0.0.1:8080";
    OptionsScene::bFirst = true;
    JavaVM* vm = recordinghost::start(ZENDREL_OPTIONS_HOST_CLASSPATH);
    // Skipping leaves SetUp at once, but TearDown still runs, so it has to work without a Java VM
    // set.
    if (!vm) GTEST_SKIP() << "no JVM for the host calls: " << recordinghost::unavailable();
    eng::setJavaVM(vm);
    optionshost::setVideo(true);
}

void OptionsTest::TearDown() {
    eng::Director::shared().reset();
    options = nullptr;
    // The raw pointer is cleared before the reference that keeps its scene alive.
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
