// The game's calls into the host layer. Each operation is one complete look-up, call and
// release of a static method of the host class; nothing is cached between calls. With no
// JVM, no host class or no such method, an operation answers its default result (nothing,
// 0, false, the empty string) and calls nothing. Operations run on the caller's thread
// (the game's main thread) and return when the host method has returned.
#pragma once

#include <jni.h>

#include <memory>
#include <span>
#include <string>

class webTransport;

class javaInvoke {
  public:
    static constexpr const char* kHostClass = "com/qv/nw/FSAds";
    static constexpr const char* kLogTag = "JavaInvoke";

    // False when no host runs beside the game (--no-host, no Java runtime): the launch then
    // takes the no-host answers, and nothing asks the web service.
    static inline bool hostLayer = true;

    // Puts the class-wide values above back at what a new process starts with (for tests).
    static void resetClassValues() { hostLayer = true; }

    // A static method of the host class, by name and JNI signature.
    struct HostMethod {
        const char* name;
        const char* signature;
    };
    // Every host method the operations below call (the host class must declare them all).
    static std::span<const HostMethod* const> hostMethods();

    // Filled by getStaticMethodInfo. The caller makes the call itself and then deletes the
    // local reference hostClass.
    struct MethodInfo {
        JNIEnv* env = nullptr;
        jclass hostClass = nullptr;
        jmethodID method = nullptr;
    };

    // This thread's environment (attaching the thread if needed); nullptr, logged, on failure.
    static JNIEnv* getJNIEnv();
    // A local reference to the host class; nullptr, logged, when it is missing.
    static jclass getClassID(JNIEnv* env);
    static bool getStaticMethodInfo(MethodInfo& info, const char* methodName,
                                    const char* signature);

    // Adverts, consent and purchases.
    static int isAppOpenAdEnabled();
    static int isAppOpenAd();
    static void showAd(int kind);  // 2 the app-open advert, 1 a full-screen advert
    static void showAds(int visible);
    static void showExitAd();
    static bool isVideoAdAvailable();
    static void showVideoAd(int reward);
    static void showInAppPurchase(int market, int count);
    static void getProductInfo();
    static void scheduledNotification1(int hours, int minutes);
    static std::string QueryConsent();

    // Pages, sharing and the device.
    static void showPrivacy();
    static std::string getFileDir();
    static void showFB();
    static void setScreenOrientation(int orientation);
    static void showAppSharing(const std::string& title, const std::string& text, int code);
    static void showAppRating(const std::string& title, const std::string& package, int market);
    static void showAppDownload(const std::string& storeId, int market);
    // The store page of the cross-promotion advert in slot 1..4.
    static void showCrossAd(int slot, int market);

    // The account cipher; the texts are never logged.
    static std::string Encrypt(const std::string& text, const std::string& modulus,
                               const std::string& exponent);
    static std::string Decrypt(const std::string& text, const std::string& modulus,
                               const std::string& exponent);

    // Hands a request to the host; the reply comes back later as "httpresponse".
    static void executeHTTPRequest(const std::string& command, const std::string& path,
                                   const std::string& body);
    // The web requests' transport over executeHTTPRequest, for the scene flow to install.
    static std::unique_ptr<webTransport> transport();
    // The requests handed to the host so far and the replies it has given back (every request
    // gets one, a failed exchange too); main thread only. A script waits on the difference.
    struct WebRequestCount {
        long sent = 0, answered = 0;
        long outstanding() const { return sent - answered; }
    };
    static const WebRequestCount& webRequests();
    static void webReplyArrived();
    // Logout: the host ends the player's session on the web service and forgets its token;
    // nothing comes back.
    static void endSession();
    // Replaces every occurrence of from in text, left to right; returns text.
    static std::string& replaceAll(std::string& text, const std::string& from,
                                   const std::string& to);
};
