// The host calls: the host methods as data, and one call path that looks the method up,
// converts the arguments, calls, checks for a host exception and releases every reference.
#include "game/host/javaInvoke.h"

#include <memory>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "engine/Log.h"
#include "engine/Notification.h"
#include "engine/jni/JniSupport.h"
#include "game/formats/webRequest.h"
#include "game/host/jniSignature.h"
#include "game/names/notificationNames.h"

namespace {

constexpr auto kDebug = eng::LogPriority::Debug;

using HostMethod = javaInvoke::HostMethod;

constexpr HostMethod kIsAppOpenAdEnabled{"isAppOpenAdEnabled", "()I"};
constexpr HostMethod kIsAppOpenAd{"isAppOpenAd", "()I"};
constexpr HostMethod kShowFSAds{"showFSAds", "(I)V"};
constexpr HostMethod kShowAds{"showAds", "(I)V"};
constexpr HostMethod kShowPauseAds{"showPauseAds", "()V"};
// Gives a boolean, unlike the two app open queries above, which give an int; the C++ operations
// must keep that difference.
constexpr HostMethod kIsVideoAd{"isVideoAd", "()Z"};
constexpr HostMethod kShowVideoAd{"showVideoAd", "(I)V"};
constexpr HostMethod kShowInAppPurchase{"showInAppPurchase", "(II)V"};
constexpr HostMethod kGetProductDetails{"GetProductDetails", "()V"};
constexpr HostMethod kScheduledNotification1{"scheduledNotification1", "(II)V"};
constexpr HostMethod kQueryConsent{"QueryConsent", "()Ljava/lang/String;"};
constexpr HostMethod kShowPrivacy{"showPrivacy", "()V"};
constexpr HostMethod kGetFileDir{"getFileDir", "()Ljava/lang/String;"};
constexpr HostMethod kShowFB{"showFB", "()V"};
constexpr HostMethod kSetScreenOrientation{"setScreenOrientation", "(I)V"};
constexpr HostMethod kShowAppSharing{"showAppSharing", "(Ljava/lang/String;Ljava/lang/String;I)V"};
constexpr HostMethod kShowAppRating{"showAppRating", "(Ljava/lang/String;Ljava/lang/String;I)V"};
constexpr HostMethod kShowAppDownload{"showAppDownload", "(Ljava/lang/String;I)V"};
constexpr HostMethod kShowCrossAd{"showCrossAd", "(II)V"};
// Shared by both cipher methods: three strings in, one string out.
constexpr const char* kCipherSignature =
    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;";
constexpr HostMethod kEncrypt{"Encrypt", kCipherSignature};
constexpr HostMethod kDecrypt{"Decrypt", kCipherSignature};
// The arguments are path, body and command, in that order. All three are strings, so the signature
// check cannot notice a swap.
constexpr HostMethod kExecuteRequest{"ExecuteRequest",
                                     "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"};
constexpr HostMethod kEndSession{"endSession", "()V"};

// Every host method above, for the checks that a host class declares them all.
constexpr const HostMethod* kHostMethods[] = {&kIsAppOpenAdEnabled,
                                              &kIsAppOpenAd,
                                              &kShowFSAds,
                                              &kShowAds,
                                              &kShowPauseAds,
                                              &kIsVideoAd,
                                              &kShowVideoAd,
                                              &kShowInAppPurchase,
                                              &kGetProductDetails,
                                              &kScheduledNotification1,
                                              &kQueryConsent,
                                              &kShowPrivacy,
                                              &kGetFileDir,
                                              &kShowFB,
                                              &kSetScreenOrientation,
                                              &kShowAppSharing,
                                              &kShowAppRating,
                                              &kShowAppDownload,
                                              &kShowCrossAd,
                                              &kEncrypt,
                                              &kDecrypt,
                                              &kExecuteRequest,
                                              &kEndSession};

// The host strings made for one call; deleted when the call is over, so a thread that never
// returns to Java (the game's main thread) gathers no local references.
class CallArguments {
  public:
    explicit CallArguments(JNIEnv* env) : env_(env) {}
    // Runs when callWith returns, after the host method has finished with the strings.
    ~CallArguments() {
        for (jstring s : strings_) env_->DeleteLocalRef(s);
    }
    CallArguments(const CallArguments&) = delete;
    CallArguments& operator=(const CallArguments&) = delete;

    jint convert(int v) { return static_cast<jint>(v); }
    // A separate overload, so that a bool travels as jboolean and not as an int. A string literal
    // would also land here, because pointer to bool ranks above building a std::string; texts must
    // be passed as std::string.
    jboolean convert(bool v) { return v ? JNI_TRUE : JNI_FALSE; }
    jstring convert(const std::string& text) {
        jstring s = eng::newHostString(env_, text);
        // One failed string spoils the whole call; otherwise the host would receive null in its
        // place. The remaining arguments are still converted, and those that succeed are released
        // as usual.
        if (s)
            strings_.push_back(s);
        else
            failed_ = true;
        return s;
    }
    bool failed() const { return failed_; }

  private:
    JNIEnv* env_;
    std::vector<jstring> strings_;
    bool failed_ = false;
};

template <class R>
R defaultResult() {
    // What a caller sees when the host cannot be asked: 0, false or an empty string. It looks the
    // same as a host that really answered so.
    if constexpr (!std::is_void_v<R>) return R{};
}

// Calls the method found in info with the arguments in signature order. The class reference
// stays with the caller.
template <class R, class... Args>
R callWith(const javaInvoke::MethodInfo& info, const char* methodName, const Args&... args) {
    JNIEnv* env = info.env;
    // Must outlive the call below, as its destructor deletes the strings the call passes.
    CallArguments call(env);
    // Braced initialisation converts left to right, in the order of the signature.
    std::tuple<decltype(call.convert(args))...> converted{call.convert(args)...};
    // The host method is not called at all with incomplete arguments.
    if (call.failed()) {
        eng::platformLog(kDebug, javaInvoke::kLogTag, "Failed to make the arguments of %s",
                         methodName);
        return defaultResult<R>();
    }
    // To be run right after each call into Java: a pending exception has to be cleared before
    // other JNI work, and the value returned alongside it means nothing.
    auto threw = [&] {
        if (!eng::clearPendingException(env)) return false;
        eng::platformLog(kDebug, javaInvoke::kLogTag, "Exception in host method %s", methodName);
        return true;
    };
    // Spreads the converted values out as separate arguments for JNI's variadic functions. The
    // branch is chosen at compile time by the result type, since JNI has one call function for
    // each kind of result.
    return std::apply(
        [&](auto... a) -> R {
            if constexpr (std::is_void_v<R>) {
                env->CallStaticVoidMethod(info.hostClass, info.method, a...);
                threw();
            } else if constexpr (std::is_same_v<R, int>) {
                jint r = env->CallStaticIntMethod(info.hostClass, info.method, a...);
                return threw() ? 0 : static_cast<int>(r);
            } else if constexpr (std::is_same_v<R, bool>) {
                jboolean r = env->CallStaticBooleanMethod(info.hostClass, info.method, a...);
                // jboolean is an unsigned byte, so it is compared with JNI_FALSE to get a proper
                // bool.
                return threw() ? false : r != JNI_FALSE;
            } else {
                static_assert(std::is_same_v<R, std::string>);
                jobject r = env->CallStaticObjectMethod(info.hostClass, info.method, a...);
                if (threw()) return {};
                // The text is copied before the reference to the Java string is deleted.
                // CallArguments tracks only the argument strings, so the result has to be released
                // here.
                std::string text = eng::hostStringToUtf8(env, static_cast<jstring>(r));
                if (r) env->DeleteLocalRef(r);
                return text;
            }
        },
        converted);
}

// The table's signature must be the one the operation's C++ types give: the values go through
// JNI's variadic calls, where a mismatch is not an error but undefined behaviour.
template <const HostMethod& M, class R, class... Args>
constexpr void checkSignature() {
    // For kShowCrossAd with two ints the types give "(II)V", equal to the table. Were the first
    // parameter changed to bool, they would give "(ZI)V" and the build would stop.
    static_assert(std::string_view(M.signature) == JniSignature<R, Args...>::view(),
                  "a host method's signature does not match the operation's C++ types");
}

template <const HostMethod& M, class R, class... Args>
R callHost(const Args&... args) {
    checkSignature<M, R, Args...>();
    javaInvoke::MethodInfo info;
    // A failed lookup leaves no class reference behind, so returning at once leaks nothing.
    if (!javaInvoke::getStaticMethodInfo(info, M.name, M.signature)) return defaultResult<R>();
    // A void result cannot be stored in a variable, hence two branches. In the other one the
    // result is held until the class reference has been deleted.
    if constexpr (std::is_void_v<R>) {
        callWith<R>(info, M.name, args...);
        info.env->DeleteLocalRef(info.hostClass);
    } else {
        R r = callWith<R>(info, M.name, args...);
        info.env->DeleteLocalRef(info.hostClass);
        return r;
    }
}

}  // namespace

std::span<const javaInvoke::HostMethod* const> javaInvoke::hostMethods() {
    return kHostMethods;
}

JNIEnv* javaInvoke::getJNIEnv() {
    eng::EnvStatus status;
    JNIEnv* env = eng::envForThread(&status);
    // Only Ready leads to an environment. Each other status logs its own reason and falls out to
    // the shared null return, which callers treat as having no host.
    switch (status) {
        case eng::EnvStatus::Ready:
            return env;
        case eng::EnvStatus::NoVm:
            eng::platformLog(kDebug, kLogTag,
                             "Failed to get the environment: the engine holds no JavaVM");
            break;
        case eng::EnvStatus::AttachFailed:
            eng::platformLog(kDebug, kLogTag,
                             "Failed to get the environment using AttachCurrentThread()");
            break;
        case eng::EnvStatus::VersionUnsupported:
            eng::platformLog(kDebug, kLogTag, "JNI interface version 1.4 not supported");
            eng::platformLog(kDebug, kLogTag, "Failed to get the environment using GetEnv()");
            break;
        case eng::EnvStatus::Failed:
            eng::platformLog(kDebug, kLogTag, "Failed to get the environment using GetEnv()");
            break;
    }
    return nullptr;
}

jclass javaInvoke::getClassID(JNIEnv* env) {
    // FindClass returns a local reference, which passes to the caller to delete. When the class is
    // missing it raises a Java exception as well as returning null, so the exception is cleared
    // before the null test.
    jclass cls = env->FindClass(kHostClass);
    if (eng::clearPendingException(env) || !cls) {
        eng::platformLog(kDebug, kLogTag, "Failed to find class of %s", kHostClass);
        return nullptr;
    }
    return cls;
}

bool javaInvoke::getStaticMethodInfo(MethodInfo& info, const char* methodName,
                                     const char* signature) {
    // The environment belongs to the current thread and is fetched anew for each lookup; info must
    // not be kept for use on another thread.
    JNIEnv* env = getJNIEnv();
    if (!env) return false;
    jclass cls = getClassID(env);
    if (!cls) return false;
    jmethodID method = env->GetStaticMethodID(cls, methodName, signature);
    if (eng::clearPendingException(env) || !method) {
        eng::platformLog(kDebug, kLogTag, "Failed to find static method id of %s", methodName);
        // The class was found but the method was not, so the reference is dropped here and the
        // caller has nothing to release.
        env->DeleteLocalRef(cls);
        return false;
    }
    // Filled in only on success. From here the caller owns hostClass and must delete it after the
    // call, or references pile up on a thread that never returns to Java.
    info.env = env;
    info.hostClass = cls;
    info.method = method;
    return true;
}

int javaInvoke::isAppOpenAdEnabled() {
    return callHost<kIsAppOpenAdEnabled, int>();
}

int javaInvoke::isAppOpenAd() {
    return callHost<kIsAppOpenAd, int>();
}

void javaInvoke::showAd(int kind) {
    // The C++ name and the host name differ here, as they do for showExitAd and getProductInfo;
    // the table entry decides which Java method runs.
    callHost<kShowFSAds, void>(kind);
}

void javaInvoke::showAds(int visible) {
    callHost<kShowAds, void>(visible);
}

void javaInvoke::showExitAd() {
    callHost<kShowPauseAds, void>();
}

bool javaInvoke::isVideoAdAvailable() {
    return callHost<kIsVideoAd, bool>();
}

void javaInvoke::showVideoAd(int reward) {
    callHost<kShowVideoAd, void>(reward);
}

void javaInvoke::showInAppPurchase(int market, int count) {
    callHost<kShowInAppPurchase, void>(market, count);
}

void javaInvoke::getProductInfo() {
    callHost<kGetProductDetails, void>();
}

void javaInvoke::scheduledNotification1(int hours, int minutes) {
    callHost<kScheduledNotification1, void>(hours, minutes);
}

std::string javaInvoke::QueryConsent() {
    return callHost<kQueryConsent, std::string>();
}

void javaInvoke::showPrivacy() {
    callHost<kShowPrivacy, void>();
}

std::string javaInvoke::getFileDir() {
    return callHost<kGetFileDir, std::string>();
}

void javaInvoke::endSession() {
    callHost<kEndSession, void>();
}

void javaInvoke::showFB() {
    callHost<kShowFB, void>();
}

void javaInvoke::setScreenOrientation(int orientation) {
    MethodInfo info;
    if (!getStaticMethodInfo(info, kSetScreenOrientation.name, kSetScreenOrientation.signature)) {
        // No host turns the screen: the turn that was asked for is over at once.
        eng::NotificationCenter::shared().post(notificationNames::kOrientationChanged);
        return;
    }
    info.env->DeleteLocalRef(info.hostClass);
    callHost<kSetScreenOrientation, void>(orientation);
}

void javaInvoke::showAppSharing(const std::string& title, const std::string& text, int code) {
    callHost<kShowAppSharing, void>(title, text, code);
}

void javaInvoke::showAppRating(const std::string& title, const std::string& package, int market) {
    callHost<kShowAppRating, void>(title, package, market);
}

void javaInvoke::showAppDownload(const std::string& storeId, int market) {
    callHost<kShowAppDownload, void>(storeId, market);
}

void javaInvoke::showCrossAd(int slot, int market) {
    callHost<kShowCrossAd, void>(slot, market);
}

std::string javaInvoke::Encrypt(const std::string& text, const std::string& modulus,
                                const std::string& exponent) {
    // An empty result can also mean that the host was missing, an argument could not be made or
    // the method threw.
    return callHost<kEncrypt, std::string>(text, modulus, exponent);
}

std::string javaInvoke::Decrypt(const std::string& text, const std::string& modulus,
                                const std::string& exponent) {
    return callHost<kDecrypt, std::string>(text, modulus, exponent);
}

namespace {
javaInvoke::WebRequestCount gWebRequests;
}  // namespace

const javaInvoke::WebRequestCount& javaInvoke::webRequests() {
    return gWebRequests;
}

void javaInvoke::webReplyArrived() {
    ++gWebRequests.answered;
}

void javaInvoke::executeHTTPRequest(const std::string& command, const std::string& path,
                                    const std::string& body) {
    std::string cleaned = body;
    replaceAll(cleaned, "\n", "");
    MethodInfo info;
    if (!getStaticMethodInfo(info, kExecuteRequest.name, kExecuteRequest.signature)) return;
    // The body may hold enciphered account fields: it is never logged.
    eng::platformLog(kDebug, kLogTag, "executeHTTPRequest");
    // The host takes the path first and the command last.
    checkSignature<kExecuteRequest, void, std::string, std::string, std::string>();
    callWith<void>(info, kExecuteRequest.name, path, cleaned, command);
    ++gWebRequests.sent;
    info.env->DeleteLocalRef(info.hostClass);
}

namespace {
class HostTransport final : public webTransport {
  public:
    void send(const webcalls::Call& call, const std::string& body) override {
        javaInvoke::executeHTTPRequest(call.command, call.path, body);
    }
};
}  // namespace

std::unique_ptr<webTransport> javaInvoke::transport() {
    return std::make_unique<HostTransport>();
}

std::string& javaInvoke::replaceAll(std::string& text, const std::string& from,
                                    const std::string& to) {
    // An empty search text matches at every position, and the loop would never end.
    if (from.empty()) return text;
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text is not replaced again: "a" to "aa" turns "aba" into "aabaa".
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}
