// The engine's JNI support: the process's virtual-machine handle, the environment of the
// calling thread, and text conversion across the boundary. The handle may be set from any
// thread (JNI_OnLoad runs on the loading thread); everything else works on the caller's thread.
#pragma once

#include <jni.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace eng {

// The process-wide handle: set by JNI_OnLoad when a JVM loads the program, or by the
// program that created the JVM; nullptr when no JVM runs (every host call then answers
// its default).
void setJavaVM(JavaVM* vm);
JavaVM* javaVM();

enum class EnvStatus {
    Ready,               // the thread was attached already, or has just been attached
    NoVm,                // no handle is set
    AttachFailed,        // the thread was not attached and attaching failed
    VersionUnsupported,  // the JVM does not offer interface version 1.4
    Failed,              // any other answer of GetEnv
};

// This thread's environment at interface version 1.4, attaching the thread when it is not
// attached yet (no name, no group). A thread attached here is detached when it ends, so an
// ended thread never holds the JVM; the thread that created the JVM is never detached.
// nullptr unless the status is Ready.
JNIEnv* envForThread(EnvStatus* status = nullptr);

// A new local host string holding the UTF-8 text. Conversion goes through UTF-16 (never
// modified UTF-8), so characters outside the Basic Multilingual Plane cross intact; bytes
// that are not UTF-8 become U+FFFD. nullptr (no exception left pending) when the JVM cannot
// allocate it. The caller deletes the reference.
jstring newHostString(JNIEnv* env, const std::string& utf8);

// The host string as UTF-8; unpaired surrogates become U+FFFD. The empty text for nullptr.
std::string hostStringToUtf8(JNIEnv* env, jstring s);

// True when a Java exception was pending; it is cleared.
bool clearPendingException(JNIEnv* env);

// Starting a JVM inside this process from the runtime library at libjvmPath (dlopen).
struct JavaVmOptions {
    std::vector<std::string> options;  // "-Djava.class.path=...", "-Xrs", ...
    // Receives every line the JVM itself prints (warnings of -Xcheck:jni among them).
    jint(JNICALL* vfprintfHook)(FILE*, const char*, va_list) = nullptr;
};
// The new JVM with the calling thread attached as its main thread, or nullptr with the
// reason in error. Only one JVM can ever be created per process. Does not set javaVM().
JavaVM* createJavaVM(const std::string& libjvmPath, const JavaVmOptions& options,
                     std::string& error);

}  // namespace eng
