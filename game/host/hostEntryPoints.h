// The entry points the host calls: the native methods of the host class. Their C++
// declarations come from the Java class itself (javac -h writes com_qv_nw_FSAds.h), so a
// definition that does not match its Java declaration does not compile. They are exported
// under their JNI names (a JVM that loads the game as a library finds them by name) and listed
// here for RegisterNatives (a program that creates its own JVM registers them). The host must
// call every entry point on the game's main thread: each posts its notification, and the
// observers change screens and gameData, at once on the calling thread.
#pragma once

#include <jni.h>

#include <span>

#include "game/host/jniSignature.h"

// One entry point: its name, its JNI signature and argument kinds (both worked out from the
// function's C++ type at compile time), and the function.
struct HostEntryPoint {
    const char* name;
    const char* signature;
    void* function;
    std::span<const JniKind> params;
    JniKind result;
};

// Every entry point, in a fixed order.
std::span<const HostEntryPoint> hostEntryPoints();

// Binds every entry point to the host class's native methods; false, logged, when the class
// lacks one of them.
bool registerHostEntryPoints(JNIEnv* env, jclass hostClass);
