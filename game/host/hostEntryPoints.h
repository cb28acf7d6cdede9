// The entry points the host calls: native methods of the host class, exported under their
// JNI names (a JVM that loads the game as a library finds them by name) and listed for
// RegisterNatives (a program that creates its own JVM registers them). The host must call
// every entry point on the game's main thread: each posts its notification, and the
// observers change screens and gameData, at once on the calling thread.
#pragma once

#include <jni.h>

#include <span>

extern "C" {
JNIEXPORT void JNICALL Java_com_qv_nw_FSAds_ApiLaunchMenuScreen(JNIEnv* env, jobject host,
                                                                jstring text);
JNIEXPORT void JNICALL Java_com_qv_nw_FSAds_ApiInAppAdResponse(JNIEnv* env, jobject host,
                                                               jstring count);
JNIEXPORT void JNICALL Java_com_qv_nw_FSAds_ApiInAppResponse(JNIEnv* env, jobject host,
                                                             jstring count);
JNIEXPORT void JNICALL Java_com_qv_nw_FSAds_ApiRankUpdate(JNIEnv* env, jobject host, jstring rank);
JNIEXPORT void JNICALL Java_com_qv_nw_FSAds_ApiProductInfo(JNIEnv* env, jobject host, jstring info);
JNIEXPORT void JNICALL Java_com_qv_nw_FSAds_ApiNetworkConnect(JNIEnv* env, jobject host,
                                                              jboolean connected);
JNIEXPORT void JNICALL Java_com_qv_nw_FSAds_ApiLoginResult(JNIEnv* env, jobject host, jstring first,
                                                           jstring second, jstring third,
                                                           jboolean success);
JNIEXPORT void JNICALL Java_com_qv_nw_FSAds_ApiStartChallenge(JNIEnv* env, jobject host,
                                                              jstring text);
JNIEXPORT jstring JNICALL Java_com_qv_nw_FSAds_ApiOnBackup(JNIEnv* env, jobject host);
JNIEXPORT void JNICALL Java_com_qv_nw_FSAds_ApiScoreRestore(JNIEnv* env, jobject host,
                                                            jstring ignored);
JNIEXPORT void JNICALL Java_com_qv_nw_FSAds_ApiScoreUpdate(JNIEnv* env, jobject host,
                                                           jstring ignored);
JNIEXPORT void JNICALL Java_com_qv_nw_FSAds_ApiCoinUpdate(JNIEnv* env, jobject host,
                                                          jstring ignored);
JNIEXPORT void JNICALL Java_com_qv_nw_FSAds_ApiMiniGameDisabled(JNIEnv* env, jobject host,
                                                                jstring ignored);
JNIEXPORT void JNICALL Java_com_qv_nw_FSAds_ApiHTTPResponse(JNIEnv* env, jobject host,
                                                            jstring command, jstring data);
}

// One entry point as the host class declares it: static native <name><signature>.
struct HostEntryPoint {
    const char* name;
    const char* signature;
    void* function;
};

// Every entry point, in a fixed order.
std::span<const HostEntryPoint> hostEntryPoints();

// Binds every entry point to the host class's native methods; false, logged, when the class
// lacks one of them.
bool registerHostEntryPoints(JNIEnv* env, jclass hostClass);
