#include "TableHost.h"

#include <jni.h>

#include <sstream>

#include "engine/jni/JniSupport.h"

namespace {

JavaVM* gVm = nullptr;
std::string gUnavailable = "the JVM was not started";

// Only one JVM can be created per process: the first host test starts it for the rest of the
// program, and the tests that need no host never start one.
JavaVM* tableHostVm() {
    static bool tried = false;
    if (!tried) {
        tried = true;
        eng::JavaVmOptions options;
        options.options = {"-Djava.class.path=" ZENDREL_TABLE_HOST_CLASSPATH, "-Xrs"};
        std::string error;
        gVm = eng::createJavaVM(ZENDREL_JVM_LIB, options, error);
        gUnavailable = gVm ? std::string() : error;
    }
    return gVm;
}

}  // namespace

namespace tablehost {

const std::string& unavailable() {
    return gUnavailable;
}

std::vector<std::string> takeCalls() {
    JNIEnv* env = eng::envForThread();
    if (!env) return {};
    jclass host = env->FindClass("com/qv/nw/FSAds");
    if (!host) {
        eng::clearPendingException(env);
        ADD_FAILURE() << "the test host class is missing";
        return {};
    }
    jmethodID take = env->GetStaticMethodID(host, "takeCalls", "()Ljava/lang/String;");
    auto text = static_cast<jstring>(env->CallStaticObjectMethod(host, take));
    const std::string all = eng::hostStringToUtf8(env, text);
    if (text) env->DeleteLocalRef(text);
    env->DeleteLocalRef(host);
    std::vector<std::string> calls;
    std::istringstream in(all);
    for (std::string line; std::getline(in, line);) calls.push_back(line);
    return calls;
}

}  // namespace tablehost

void TableHostTest::SetUp() {
    TableTest::SetUp();
    if (!tableHostVm()) GTEST_SKIP() << "no JVM for the host calls: " << gUnavailable;
    eng::setJavaVM(gVm);
    tablehost::takeCalls();
}

void TableHostTest::TearDown() {
    eng::setJavaVM(nullptr);
    TableTest::TearDown();
}
