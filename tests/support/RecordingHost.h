// The recording Java test host (tests/host/java) in a JVM that the first test needing it
// starts and that lives for the rest of the program: a process holds one JVM at most. Tests
// that never ask start none, so their processes stay leak-checked.
#pragma once

#include <gtest/gtest.h>
#include <jni.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/jni/JniSupport.h"

namespace recordinghost {

namespace detail {
inline JavaVM* vm = nullptr;
inline bool tried = false;
inline std::string unavailable = "the JVM was not started";
}  // namespace detail

// The JVM with the host classes of classpath, started on the first call; nullptr when none
// could start (unavailable() says why).
inline JavaVM* start(const char* classpath) {
    if (!detail::tried) {
        detail::tried = true;
        eng::JavaVmOptions options;
        options.options = {std::string("-Djava.class.path=") + classpath, "-Xrs"};
        std::string error;
        detail::vm = eng::createJavaVM(ZENDREL_JVM_LIB, options, error);
        detail::unavailable = detail::vm ? std::string() : error;
    }
    return detail::vm;
}

// Why no JVM runs; empty when it does.
inline const std::string& unavailable() {
    return detail::unavailable;
}

// Runs fn(env, hostClass) on this thread, failing the test when the class is missing or throws.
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

// The host calls recorded since the last take, as name(arg,...) with strings quoted.
inline std::vector<std::string> takeCalls() {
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

}  // namespace recordinghost
