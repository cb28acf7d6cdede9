// The JVM handle, per-thread environments (attached on demand, detached when the thread ends),
// text conversion through UTF-16, and starting a JVM from its runtime library.
#include "engine/jni/JniSupport.h"

#include <dlfcn.h>

#include <atomic>
#include <climits>
#include <cstdio>

#include "engine/Log.h"
#include "engine/Utf8.h"

namespace eng {

namespace {

std::atomic<JavaVM*> gVm{nullptr};

// Detaches a thread that envForThread attached, when the thread ends. A JVM refuses to shut
// down while an attached thread is counted, and a thread that ends attached is never freed.
struct AttachedThread {
    JavaVM* vm = nullptr;
    ~AttachedThread() {
        // The JVM may be gone already (the program destroyed it before this thread ended).
        if (vm && vm == gVm.load()) vm->DetachCurrentThread();
    }
};
thread_local AttachedThread tAttached;

}  // namespace

void setJavaVM(JavaVM* vm) {
    gVm.store(vm);
}

JavaVM* javaVM() {
    return gVm.load();
}

JNIEnv* envForThread(EnvStatus* status) {
    auto answer = [status](EnvStatus s, JNIEnv* env) {
        if (status) *status = s;
        return env;
    };
    JavaVM* vm = gVm.load();
    if (!vm) return answer(EnvStatus::NoVm, nullptr);
    JNIEnv* env = nullptr;
    switch (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4)) {
        case JNI_OK:
            return answer(EnvStatus::Ready, env);
        case JNI_EDETACHED:
            if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK || !env)
                return answer(EnvStatus::AttachFailed, nullptr);
            tAttached.vm = vm;
            return answer(EnvStatus::Ready, env);
        case JNI_EVERSION:
            return answer(EnvStatus::VersionUnsupported, nullptr);
        default:
            return answer(EnvStatus::Failed, nullptr);
    }
}

bool clearPendingException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

jstring newHostString(JNIEnv* env, const std::string& utf8) {
    std::u16string units = utf8ToUtf16(utf8);
    if (units.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
    static_assert(sizeof(char16_t) == sizeof(jchar));
    jstring s = env->NewString(reinterpret_cast<const jchar*>(units.data()),
                               static_cast<jsize>(units.size()));
    if (clearPendingException(env)) return nullptr;
    return s;
}

std::string hostStringToUtf8(JNIEnv* env, jstring s) {
    if (!s) return {};
    jsize length = env->GetStringLength(s);
    const jchar* chars = env->GetStringChars(s, nullptr);
    if (clearPendingException(env) || !chars) return {};
    std::u16string units(reinterpret_cast<const char16_t*>(chars),
                         static_cast<std::size_t>(length));
    env->ReleaseStringChars(s, chars);
    return utf16ToUtf8(units);
}

namespace {
std::atomic<bool> gJvmInProcess{false};
}  // namespace

JavaVM* createJavaVM(const std::string& libjvmPath, const JavaVmOptions& options,
                     std::string& error) {
    // The runtime library stays loaded for the life of the process: a JVM cannot be unloaded.
    void* lib = ::dlopen(libjvmPath.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!lib) {
        const char* why = ::dlerror();
        error = format("cannot load the Java runtime %s: %s", libjvmPath.c_str(),
                       why ? why : "unknown error");
        return nullptr;
    }
    using CreateFn = jint(JNICALL*)(JavaVM**, void**, void*);
    auto create = reinterpret_cast<CreateFn>(::dlsym(lib, "JNI_CreateJavaVM"));
    if (!create) {
        error = format("%s has no JNI_CreateJavaVM", libjvmPath.c_str());
        return nullptr;
    }

    std::vector<std::string> texts = options.options;
    std::vector<JavaVMOption> list;
    for (std::string& t : texts) list.push_back(JavaVMOption{t.data(), nullptr});
    std::string hookName = "vfprintf";
    if (options.vfprintfHook)
        list.push_back(
            JavaVMOption{hookName.data(), reinterpret_cast<void*>(options.vfprintfHook)});

    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(list.size());
    args.options = list.data();
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    gJvmInProcess = true;
    jint rc = create(&vm, reinterpret_cast<void**>(&env), &args);
    if (rc != JNI_OK || !vm) {
        error = rc == JNI_EEXIST ? std::string("a JVM already runs in this process")
                                 : format("JNI_CreateJavaVM failed (%d)", static_cast<int>(rc));
        return nullptr;
    }
    return vm;
}

}  // namespace eng

#if defined(__SANITIZE_ADDRESS__)
#define ZENDREL_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZENDREL_LEAK_CHECKED 1
#endif
#endif
#ifdef ZENDREL_LEAK_CHECKED
// LeakSanitizer's check at exit cannot run beside a JVM (its tracer crashes on the JVM's
// threads), so only a process that started one skips it; every other process is checked.
extern "C" int __lsan_is_turned_off() {
    return eng::gJvmInProcess.load() ? 1 : 0;
}
#endif
