// Host class paths that lack the host class or its methods. Only one JVM can be created per
// process, so each runs in a child process of this program with its own JVM.
#include <cstdlib>
#include <filesystem>

#include "host/HostTestSupport.h"
#include "support/TestSupport.h"

namespace {

using hosttest::Mode;

TEST(HostChildren, WithoutTheHostClassEveryOperationAnswersItsDefault) {
    hosttest::ChildRun run = hosttest::runChild("noclass", "HostChildNoClass");
    EXPECT_TRUE(run.passed) << run.output;
}

TEST(HostChildren, WithoutTheHostMethodsEveryOperationAnswersItsDefault) {
    hosttest::ChildRun run = hosttest::runChild("sparse", "HostChildSparse");
    EXPECT_TRUE(run.passed) << run.output;
}

// The desktop host of the program, with its JVM checking every JNI call of the game and the
// program (the JVM reads JAVA_TOOL_OPTIONS itself).
// Its browser is a stand-in xdg-open first on the path, which writes down what it was asked to
// open.
TEST(HostChildren, TheDesktopHostAnswersOnTheMainThread) {
    testing_support::TempDir browser;
    testing_support::writeFile(browser.file("xdg-open"),
                               "#!/bin/sh\nprintf '%s\\n' \"$@\" >>\"$ZENDREL_TEST_OPENED\"\n");
    std::filesystem::permissions(browser.file("xdg-open"), std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    hosttest::ChildRun run = hosttest::runChild(
        "desktop", "HostChildDesktop",
        {"JAVA_TOOL_OPTIONS=-Xcheck:jni", "ZENDREL_TEST_OPENED=" + browser.file("opened"),
         "PATH=" + browser.path() + ":" + (path ? path : "/usr/bin:/bin"), "ZENDREL_NO_BROWSER="});
    EXPECT_TRUE(run.passed) << run.output;
    EXPECT_EQ(run.output.find("WARNING"), std::string::npos) << run.output;
}

// Each operation logs exactly its one line and gives its default; nothing is left pending
// (the fixture fails on any -Xcheck:jni warning).
class MissingHostTest : public HostTest {
  public:
    void TestBody() override {
        for (const auto& c : hosttest::outgoingCases()) {
            SCOPED_TRACE(c.label);
            logs.lines.clear();
            EXPECT_EQ(c.call(), c.defaultResult);
            std::string expected =
                hosttest::mode() == Mode::NoClass
                    ? "D/JavaInvoke: Failed to find class of com/qv/nw/FSAds"
                    : std::string("D/JavaInvoke: Failed to find static method id of ") + c.method;
            EXPECT_EQ(logs.lines, std::vector<std::string>{expected});
        }
        javaInvoke::MethodInfo info;
        EXPECT_FALSE(javaInvoke::getStaticMethodInfo(info, "showCrossAd", "(II)V"));
        EXPECT_EQ(info.hostClass, nullptr);
        // Repeated failures leave no reference behind either.
        for (int i = 0; i < 40; ++i) javaInvoke::isAppOpenAd();
        EXPECT_EQ(hosttest::takeJvmOutput(), "");
    }
};

[[maybe_unused]] const bool gRegistered = [] {
    const char* suite = hosttest::mode() == Mode::NoClass  ? "HostChildNoClass"
                        : hosttest::mode() == Mode::Sparse ? "HostChildSparse"
                                                           : nullptr;
    if (suite)
        ::testing::RegisterTest(suite, "EveryOperationAnswersItsDefault", nullptr, nullptr,
                                __FILE__, __LINE__,
                                []() -> HostTest* { return new MissingHostTest; });
    return true;
}();

}  // namespace
