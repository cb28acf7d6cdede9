// The game's calls into the host over a real JVM: names, signatures, arguments, results,
// defaults, texts outside the Basic Multilingual Plane, host exceptions and threads.
#include <thread>

#include "engine/Utf8.h"
#include "host/HostTestSupport.h"

namespace {

using hosttest::outgoingCases;

// The exact line an operation logs when there is no virtual machine. Each operation is expected to
// log it once per call.
const std::string kNoVmLine =
    "D/JavaInvoke: Failed to get the environment: the engine holds no JavaVM";

// Runs the shared table of operations. For each one the typed C++ call must give the expected
// result, and the host must have recorded exactly one call with the expected name and arguments.
TEST_F(HostTest, EveryOperationCallsItsHostMethodAndConvertsTheResult) {
    for (const auto& c : outgoingCases()) {
        SCOPED_TRACE(c.label);
        // Clears what the previous case left on the host, so neither its answers nor its recorded
        // calls can leak into this one.
        hosttest::resetHost();
        // A case without an answer leaves the host at its own default.
        if (c.answer) hosttest::answer(c.method, eng::utf8ToUtf16(c.answer));
        EXPECT_EQ(c.call(), c.result);
        EXPECT_EQ(hosttest::takeCalls(), std::vector<std::string>{c.record});
    }
    EXPECT_FALSE(hosttest::anyLineContains(logs.lines, "Failed"));
}

// The host answers in text and the wrapper converts it to the type the caller wants. The checks
// take the word "false" for a flag and the largest 32-bit integer, where a narrower conversion
// would lose the value.
TEST_F(HostTest, ResultsConvertAsTheCallersReadThem) {
    hosttest::answer("isVideoAd", u"false");
    EXPECT_FALSE(javaInvoke::isVideoAdAvailable());
    hosttest::answer("isAppOpenAd", u"2147483647");
    EXPECT_EQ(javaInvoke::isAppOpenAd(), 2147483647);
    // A host that answers no string at all reads as the empty string.
    for (const char* method : {"QueryConsent", "getFileDir", "Encrypt", "Decrypt"})
        hosttest::answer(method, u"<null>");
    EXPECT_EQ(javaInvoke::QueryConsent(), "");
    EXPECT_EQ(javaInvoke::getFileDir(), "");
    EXPECT_EQ(javaInvoke::Encrypt("a", "m", "e"), "");
    EXPECT_EQ(javaInvoke::Decrypt("a", "m", "e"), "");
}

// Every created host string, class and result reference is deleted: the main thread never
// returns to Java, so a leak would pile up and -Xcheck:jni would warn past 32 references.
TEST_F(HostTest, EveryOperationReleasesItsReferences) {
    for (const auto& c : outgoingCases()) {
        if (c.answer) hosttest::answer(c.method, eng::utf8ToUtf16(c.answer));
        // Forty rounds go past the limit of 32, so even an operation that leaks a single reference
        // per call would draw a warning.
        for (int i = 0; i < 40; ++i) c.call();
        EXPECT_EQ(hosttest::takeJvmOutput(), "") << c.label;
    }
    javaInvoke::MethodInfo info;
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(javaInvoke::getStaticMethodInfo(info, "showCrossAd", "(II)V"));
        // A successful lookup hands the caller a local reference to the class, which the caller
        // has to delete. The method id is not a reference and needs no release.
        info.env->DeleteLocalRef(info.hostClass);
    }
    EXPECT_EQ(hosttest::takeJvmOutput(), "");
}

// With no handle, no operation may crash or reach the host: each returns the default from its
// table row and logs one line.
TEST_F(HostTest, WithoutAVirtualMachineEveryOperationAnswersItsDefaultAndCallsNothing) {
    eng::setJavaVM(nullptr);
    for (const auto& c : outgoingCases()) {
        SCOPED_TRACE(c.label);
        // Emptied for each case, so the comparison below counts the lines of one operation only.
        logs.lines.clear();
        EXPECT_EQ(c.call(), c.defaultResult);
        EXPECT_EQ(logs.lines, std::vector<std::string>{kNoVmLine});
    }
    javaInvoke::MethodInfo info;
    EXPECT_FALSE(javaInvoke::getStaticMethodInfo(info, "showCrossAd", "(II)V"));
    EXPECT_EQ(info.env, nullptr);
    EXPECT_EQ(javaInvoke::getJNIEnv(), nullptr);
    // The handle goes back before the host is asked for its record, which must show that none of
    // the calls above arrived.
    eng::setJavaVM(hosttest::vm());
    EXPECT_TRUE(hosttest::takeCalls().empty());
}

// For calls the wrappers do not cover, the lookup fills in the environment, class and method id,
// and the caller does the rest: make the call, clear any exception, delete the class reference.
TEST_F(HostTest, StaticMethodInfoLetsTheCallerMakeTheCall) {
    javaInvoke::MethodInfo info;
    ASSERT_TRUE(javaInvoke::getStaticMethodInfo(info, "showCrossAd", "(II)V"));
    EXPECT_EQ(info.env, hosttest::env());
    ASSERT_NE(info.hostClass, nullptr);
    ASSERT_NE(info.method, nullptr);
    // The arguments are passed as C varargs, which nothing checks against the signature; two ints
    // match (II)V.
    info.env->CallStaticVoidMethod(info.hostClass, info.method, 2, 1);
    EXPECT_FALSE(eng::clearPendingException(info.env));
    info.env->DeleteLocalRef(info.hostClass);
    EXPECT_EQ(hosttest::takeCalls(), std::vector<std::string>{"showCrossAd(2,1)"});

    // Another signature is another method: not found, logged, nothing to release.
    javaInvoke::MethodInfo other;
    EXPECT_FALSE(javaInvoke::getStaticMethodInfo(other, "showCrossAd", "(I)V"));
    EXPECT_EQ(other.hostClass, nullptr);
    // This second failed lookup also shows that the first one left no Java exception pending.
    EXPECT_FALSE(javaInvoke::getStaticMethodInfo(other, "showCrossAdvert", "(II)V"));
    EXPECT_EQ(logs.lines, (std::vector<std::string>{
                              "D/JavaInvoke: Failed to find static method id of showCrossAd",
                              "D/JavaInvoke: Failed to find static method id of showCrossAdvert"}));
}

TEST_F(HostTest, TextsCrossToTheHostAsUtf16) {
    // U+1F600 is a surrogate pair in UTF-16 (modified UTF-8 would make it six bytes of two
    // three-byte halves); bytes that are not UTF-8 arrive as U+FFFD.
    javaInvoke::showAppSharing("Zendrel \xF0\x9F\x98\x80", "caf\xC3\xA9 \xFF!", 10);
    javaInvoke::showAppDownload(std::string("a\0b", 3), 1);
    EXPECT_EQ(hosttest::takeCalls(),
              (std::vector<std::string>{
                  R"(showAppSharing("Zendrel \ud83d\ude00","caf\u00e9 \ufffd!",10))",
                  R"(showAppDownload("a\u0000b",1))"}));
}

TEST_F(HostTest, TextsComeBackFromTheHostAsUtf8) {
    hosttest::answer("Encrypt", u"\U0001F600 caf\u00e9");
    EXPECT_EQ(javaInvoke::Encrypt("x", "m", "e"), "\xF0\x9F\x98\x80 caf\xC3\xA9");
    // A lone surrogate is no character: it becomes U+FFFD, never a broken byte sequence.
    hosttest::answer("Decrypt", std::u16string(u"a") + char16_t(0xD83D) + u"b");
    // The literal is split because b is a hexadecimal digit: written in one piece, it would be
    // read as part of the \xBD escape.
    EXPECT_EQ(javaInvoke::Decrypt("x", "m", "e"),
              "a\xEF\xBF\xBD"
              "b");
}

// Covers an int, a flag, a text and a call without a result. The first three fall back to 0, false
// and "", while showFB has nothing to return, so its log line is the only sign of the exception.
TEST_F(HostTest, AHostExceptionIsClearedAndGivesTheDefault) {
    for (const char* method : {"isAppOpenAd", "isVideoAd", "QueryConsent", "showFB"})
        hosttest::answer(method, u"<throw>");
    EXPECT_EQ(javaInvoke::isAppOpenAd(), 0);
    EXPECT_FALSE(javaInvoke::isVideoAdAvailable());
    EXPECT_EQ(javaInvoke::QueryConsent(), "");
    javaInvoke::showFB();
    EXPECT_EQ(logs.lines,
              (std::vector<std::string>{"D/JavaInvoke: Exception in host method isAppOpenAd",
                                        "D/JavaInvoke: Exception in host method isVideoAd",
                                        "D/JavaInvoke: Exception in host method QueryConsent",
                                        "D/JavaInvoke: Exception in host method showFB"}));
    // Nothing is left pending: the next call goes through.
    hosttest::answer("getFileDir", u"/files");
    EXPECT_EQ(javaInvoke::getFileDir(), "/files");
}

// The worker makes two calls and notes which Java thread the host saw. Equal ids show that one
// attachment served both calls, and the ended thread must no longer be alive on the Java side.
TEST_F(HostTest, AThreadThatWasNeverAttachedIsAttachedForItsCallsAndDetachedWhenItEnds) {
    hosttest::answer("isAppOpenAd", u"1");
    long long mainThread = hosttest::javaThreadId();
    int first = 0, second = 0;
    long long firstCaller = 0, secondCaller = 0;
    bool stillAttached = false;
    std::thread worker([&] {
        JNIEnv* before = nullptr;
        // Never attached: GetEnv says so.
        EXPECT_EQ(hosttest::vm()->GetEnv(reinterpret_cast<void**>(&before), JNI_VERSION_1_4),
                  JNI_EDETACHED);
        // This first call attaches the thread as a side effect; the second finds it attached
        // already.
        first = javaInvoke::isAppOpenAd();
        firstCaller = hosttest::lastCallerId();
        second = javaInvoke::isAppOpenAd();
        secondCaller = hosttest::lastCallerId();
        JNIEnv* after = nullptr;
        stillAttached =
            hosttest::vm()->GetEnv(reinterpret_cast<void**>(&after), JNI_VERSION_1_4) == JNI_OK;
    });
    // The join has to come before the checks: it makes the worker's plain variables readable here,
    // and detaching happens as the thread ends.
    worker.join();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(stillAttached);
    EXPECT_EQ(firstCaller, secondCaller) << "the thread stays attached between calls";
    EXPECT_NE(firstCaller, mainThread);
    EXPECT_FALSE(hosttest::lastCallerAlive()) << "an ended thread must not stay attached";
    EXPECT_EQ(hosttest::takeCalls(), (std::vector<std::string>{"isAppOpenAd()", "isAppOpenAd()"}));
}

// Replaces in place and moves on past what it inserted. In "aaa" each a becomes aa, six letters in
// all; searching the inserted text again would never finish. In "abab" both pairs become b, giving
// "bb".
TEST(ReplaceAll, ReplacesEveryOccurrenceLeftToRightBehindEachReplacement) {
    struct Case {
        std::string text, from, to, expected;
    };
    const Case cases[] = {
        {"{\n\"a\":\"x\ny\"\n}", "\n", "", "{\"a\":\"xy\"}"},
        {"aaa", "a", "aa", "aaaaaa"},  // the search goes on behind the inserted text
        {"abab", "ab", "b", "bb"},
        {"no match", "z", "y", "no match"},
        {"", "a", "b", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        std::string& result = javaInvoke::replaceAll(text, c.from, c.to);
        EXPECT_EQ(text, c.expected) << c.text;
        // The function returns the string it was given, not a copy, so the result and the argument
        // must share one address.
        EXPECT_EQ(&result, &text);
    }
}

// A library path that cannot be loaded gives a null handle and a message that names the path, so
// the caller can report what was tried.
TEST(JavaRuntime, AMissingRuntimeIsReportedWithoutStartingAnything) {
    std::string error;
    eng::JavaVmOptions options;
    EXPECT_EQ(eng::createJavaVM("/nonexistent/libjvm.so", options, error), nullptr);
    EXPECT_NE(error.find("/nonexistent/libjvm.so"), std::string::npos) << error;
}

}  // namespace
