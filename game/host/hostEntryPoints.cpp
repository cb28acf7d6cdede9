// The host's calls into the game: each converts its arguments, may change gameData, and
// posts its notification at once on the calling (main) thread.
#include "game/host/hostEntryPoints.h"

#include <com_qv_nw_FSAds.h>

#include "common/RapidJson.h"

#include <iterator>
#include <string>

#include "engine/Log.h"
#include "engine/Notification.h"
#include "engine/jni/JniSupport.h"
#include "game/core/gameData.h"
#include "game/formats/webReply.h"
#include "game/host/javaInvoke.h"
#include "game/names/notificationNames.h"

namespace {

constexpr auto kDebug = eng::LogPriority::Debug;

// The text object lives for the post; observers that keep it take their own reference.
void postText(const char* name, const std::string& text) {
    // Observers run inside this call, so anything they read must be in place before it.
    eng::NotificationCenter::shared().post(name, eng::makeString(text));
}

void postHostText(const char* name, JNIEnv* env, jstring text) {
    postText(name, eng::hostStringToUtf8(env, text));
}

// {"data":<the reply body>,"command":<the command>}, written compactly.
std::string replyEnvelope(const std::string& command, const std::string& data) {
    // The body goes in as a JSON string, not as a nested object: data {} with command x gives
    // {"data":"{}","command":"x"}. That is why webReply parses twice, and why a body that is not
    // JSON still makes a valid envelope.
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> w(out);
    w.StartObject();
    w.Key("data");
    w.String(data.data(), static_cast<rapidjson::SizeType>(data.size()));
    w.Key("command");
    w.String(command.data(), static_cast<rapidjson::SizeType>(command.size()));
    w.EndObject();
    return std::string(out.GetString(), out.GetSize());
}

// The JNI signature of a static native method, from its C++ type.
template <class F>
struct EntryType;
// Matches only functions that take JNIEnv* and jclass first, and drops those two, since a JNI
// signature lists just the Java arguments. ApiNetworkConnect comes out as "(Z)V". Any other
// function type has no definition here and does not compile.
template <class R, class... A>
struct EntryType<R (*)(JNIEnv*, jclass, A...)> : JniSignature<R, A...> {};

template <auto F>
HostEntryPoint entry(const char* name) {
    using Type = EntryType<decltype(F)>;
    // The cast removes the function's type, so the signature and argument kinds are taken from the
    // same F in the same expression and cannot describe another function.
    return {name, Type::text.data(), reinterpret_cast<void*>(F), Type::params, Type::result};
}

// The name is the function's own, so the two cannot differ.
#define ZENDREL_ENTRY(name) entry<&Java_com_qv_nw_FSAds_##name>(#name)

// registerHostEntryPoints binds exactly these rows. A new native method needs its row here as well
// as its definition, or a program that registers the methods itself will not have it bound.
const HostEntryPoint kEntryPoints[] = {
    ZENDREL_ENTRY(ApiLaunchMenuScreen),   ZENDREL_ENTRY(ApiInAppAdResponse),
    ZENDREL_ENTRY(ApiInAppResponse),      ZENDREL_ENTRY(ApiRankUpdate),
    ZENDREL_ENTRY(ApiProductInfo),        ZENDREL_ENTRY(ApiNetworkConnect),
    ZENDREL_ENTRY(ApiLoginResult),        ZENDREL_ENTRY(ApiStartChallenge),
    ZENDREL_ENTRY(ApiOnBackup),           ZENDREL_ENTRY(ApiScoreRestore),
    ZENDREL_ENTRY(ApiScoreUpdate),        ZENDREL_ENTRY(ApiCoinUpdate),
    ZENDREL_ENTRY(ApiMiniGameDisabled),   ZENDREL_ENTRY(ApiHTTPResponse),
    ZENDREL_ENTRY(ApiOrientationChanged),
};

#undef ZENDREL_ENTRY

}  // namespace

std::span<const HostEntryPoint> hostEntryPoints() {
    // The view refers to a static array and stays valid for the life of the program.
    return kEntryPoints;
}

bool registerHostEntryPoints(JNIEnv* env, jclass hostClass) {
    // RegisterNatives wants its own record type, so the rows are copied to a temporary array that
    // is needed only during the call. The casts are there because some JNI headers declare the
    // name and signature fields as plain char*.
    JNINativeMethod methods[std::size(kEntryPoints)];
    for (std::size_t i = 0; i < std::size(kEntryPoints); ++i)
        methods[i] =
            JNINativeMethod{const_cast<char*>(kEntryPoints[i].name),
                            const_cast<char*>(kEntryPoints[i].signature), kEntryPoints[i].function};
    jint rc = env->RegisterNatives(hostClass, methods, static_cast<jint>(std::size(methods)));
    // A method the class does not declare makes the JVM raise NoSuchMethodError. The exception is
    // cleared first, whatever rc says, because further JNI calls are not allowed while one is
    // pending.
    if (eng::clearPendingException(env) || rc != JNI_OK) {
        eng::platformLog(kDebug, javaInvoke::kLogTag, "Failed to register the entry points of %s",
                         javaInvoke::kHostClass);
        return false;
    }
    return true;
}

extern "C" {

// The JVM calls this when it loads the library, before any entry point can run. Storing the VM
// here is what later lets javaInvoke get an environment; without it, calls to the host end in the
// NoVm case. The returned version must be one the JVM supports, or the load fails.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    eng::setJavaVM(vm);
    return JNI_VERSION_1_4;
}

JNIEXPORT void JNICALL Java_com_qv_nw_FSAds_ApiLaunchMenuScreen(JNIEnv* env, jclass, jstring text) {
    postHostText(notificationNames::kGotoMenuScreen, env, text);
}

// The count stays text all the way: it is passed on unparsed, and making sense of it is up to the
// observers.
JNIEXPORT void JNICALL Java_com_qv_nw_FSAds_ApiInAppAdResponse(JNIEnv* env, jclass, jstring count) {
    postHostText(notificationNames::kAssignInAppAds, env, count);
}

JNIEXPORT void JNICALL Java_com_qv_nw_FSAds_ApiInAppResponse(JNIEnv* env, jclass, jstring count) {
    postHostText(notificationNames::kAssignInApp, env, count);
}

JNIEXPORT void JNICALL Java_com_qv_nw_FSAds_ApiRankUpdate(JNIEnv* env, jclass, jstring rank) {
    postHostText(notificationNames::kRankUpdate, env, rank);
}

JNIEXPORT void JNICALL Java_com_qv_nw_FSAds_ApiProductInfo(JNIEnv* env, jclass, jstring info) {
    postHostText(notificationNames::kShowBuyScreen, env, info);
}

JNIEXPORT void JNICALL Java_com_qv_nw_FSAds_ApiNetworkConnect(JNIEnv*, jclass, jboolean connected) {
    // Posted as text like the other notifications, so an observer compares with "1" or "0" and
    // receives no boolean.
    postText(notificationNames::kNetworkConnection, connected ? "1" : "0");
}

// The texts are account fields: they are stored, never logged.
JNIEXPORT void JNICALL Java_com_qv_nw_FSAds_ApiLoginResult(JNIEnv* env, jclass, jstring first,
                                                           jstring second, jstring third,
                                                           jboolean success) {
    // A failed login keeps this answer and leaves the stored account fields as they were.
    const char* answer = "0";
    if (success) {
        gameData* data = gameData::getData();
        data->uid = eng::hostStringToUtf8(env, first);
        data->pwd = eng::hostStringToUtf8(env, second);
        data->pid = eng::hostStringToUtf8(env, third);
        // The fields are set and saved before the post below, since observers run at once and may
        // read them from gameData.
        data->save();
        answer = "1";
    }
    // Posted for success and failure alike, so whoever waits for the login gets an answer either
    // way.
    postText(notificationNames::kUserLoggedIn, answer);
}

JNIEXPORT void JNICALL Java_com_qv_nw_FSAds_ApiStartChallenge(JNIEnv* env, jclass, jstring text) {
    eng::hostStringToUtf8(env, text);
    // Saved before the post, so the save is over by the time the observers act on the challenge.
    gameData::getData()->save();
    eng::NotificationCenter::shared().post(notificationNames::kChallengeStart);
}

// The screen has turned as setScreenOrientation asked; the options screen waits for it.
JNIEXPORT void JNICALL Java_com_qv_nw_FSAds_ApiOrientationChanged(JNIEnv*, jclass) {
    eng::NotificationCenter::shared().post(notificationNames::kOrientationChanged);
}

JNIEXPORT jstring JNICALL Java_com_qv_nw_FSAds_ApiOnBackup(JNIEnv* env, jclass) {
    // The host gets an empty string, not null, and nothing is posted.
    return eng::newHostString(env, "");
}

// Ignores its text and posts nothing. The definition must exist all the same, because kEntryPoints
// takes its address.
JNIEXPORT void JNICALL Java_com_qv_nw_FSAds_ApiScoreRestore(JNIEnv*, jclass, jstring) {}

JNIEXPORT void JNICALL Java_com_qv_nw_FSAds_ApiScoreUpdate(JNIEnv*, jclass, jstring) {}

JNIEXPORT void JNICALL Java_com_qv_nw_FSAds_ApiCoinUpdate(JNIEnv*, jclass, jstring) {}

JNIEXPORT void JNICALL Java_com_qv_nw_FSAds_ApiMiniGameDisabled(JNIEnv*, jclass, jstring) {}

// Replies may carry account fields (login, profile): only the command and the length are logged.
JNIEXPORT void JNICALL Java_com_qv_nw_FSAds_ApiHTTPResponse(JNIEnv* env, jclass, jstring command,
                                                            jstring data) {
    javaInvoke::webReplyArrived();
    std::string commandText = eng::hostStringToUtf8(env, command);
    std::string dataText = eng::hostStringToUtf8(env, data);
    eng::platformLog(kDebug, javaInvoke::kLogTag, "CPP call success: %s, %zu bytes",
                     commandText.c_str(), dataText.size());
    if (dataText.empty()) return;
    std::string envelope = replyEnvelope(commandText, dataText);
    eng::platformLog(kDebug, javaInvoke::kLogTag, "httpresponse: %s, %zu bytes",
                     commandText.c_str(), envelope.size());
    // Read once here; every receiver shares the reading.
    eng::NotificationCenter::shared().post(notificationNames::kHttpResponse,
                                           webReply::envelope(envelope));
}

}  // extern "C"
