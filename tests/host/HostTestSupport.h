// The JVM of test_host and the helpers its tests share. One JVM per process: the environment
// creates it for the whole program. The program runs in one of several modes, chosen by
// ZENDREL_HOST_CHILD: normally with the recording test host; as a child process with a host
// class path that lacks the host class or its methods, or with the desktop host.
#pragma once

#include <gtest/gtest.h>
#include <jni.h>

#include <functional>
#include <string>
#include <vector>

#include "core/CoreFixture.h"
#include "engine/Notification.h"
#include "engine/jni/JniSupport.h"
#include "game/host/javaInvoke.h"

namespace hosttest {

enum class Mode { TestHost, NoClass, Sparse, Desktop };
Mode mode();

// The JVM the environment created (nullptr in the desktop mode, where startHost creates it).
JavaVM* vm();
JNIEnv* env();
// The recording test host (TestHost mode only); a global reference.
jclass hostClass();
// Everything the JVM itself printed since the last take: -Xcheck:jni warnings among them.
std::string takeJvmOutput();

// A local reference deleted when it goes out of scope.
template <class T>
class Local {
  public:
    explicit Local(T ref = nullptr) : ref_(ref) {}
    ~Local() {
        if (ref_) env()->DeleteLocalRef(ref_);
    }
    Local(const Local&) = delete;
    Local& operator=(const Local&) = delete;
    T get() const { return ref_; }

  private:
    T ref_;
};

// A host string holding exactly these UTF-16 units (lone surrogates too).
jstring javaString(const std::u16string& units);

// ---- the recording test host ---------------------------------------------------------
void resetHost();
// Sets what a host method answers: a number, "true", a text, "<null>" or "<throw>".
void answer(const char* method, const std::u16string& value);
// The calls recorded since the last take: name(arg,...), strings as "..." with \uXXXX.
std::vector<std::string> takeCalls();
long long lastCallerId();
bool lastCallerAlive();
long long javaThreadId();  // the calling thread's Java thread id

// Calls a static method of the test host through the JVM, as host code would; arguments in
// signature order. The text result converted (empty for void methods).
std::string callHostStatic(const char* name, const char* signature, std::vector<jvalue> args);

// ---- the outgoing operations, as data ------------------------------------------------
struct OutgoingCase {
    const char* label;
    const char* method;                 // the host method
    const char* answer;                 // what the test host answers (nullptr: nothing set)
    std::function<std::string()> call;  // the result as "void", "int:N", "bool:B" or "text:T"
    std::string record;                 // the call the host must see
    std::string result;
    std::string defaultResult;
};
const std::vector<OutgoingCase>& outgoingCases();

// ---- notifications -------------------------------------------------------------------
// Records every post of the names while it lives: "name=text", or "name" without an object.
class Posts {
  public:
    explicit Posts(std::vector<std::string> names);
    const std::vector<std::string>& seen() const { return seen_; }
    std::vector<std::string> take();

  private:
    std::vector<std::string> seen_;
    eng::ObserverScope scope_{this};
};

bool hasLine(const std::vector<std::string>& lines, const std::string& line);
bool anyLineContains(const std::vector<std::string>& lines, const std::string& part);

// ---- child processes -----------------------------------------------------------------
struct ChildRun {
    bool passed = false;
    std::string output;
};
// Runs this program again in the mode, running only the tests of the suite.
ChildRun runChild(const char* modeName, const char* suite, std::vector<std::string> extraEnv = {});

}  // namespace hosttest

// A fresh data directory and game state (from CoreTest), the test host reset, and after each
// test: the handle back in place and no JVM warning printed.
class HostTest : public CoreTest {
  protected:
    void SetUp() override;
    void TearDown() override;
};
