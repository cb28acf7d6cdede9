// Every test program of the game starts as the program does, with the scene flow's openers and
// the host's web transport installed, and every test starts as a new run would: each
// class-wide value back at its start (testing_support::freshRun()). A test that installs
// stand-ins or changes a class-wide value leaves nothing behind for the next.
#include <gtest/gtest.h>

#include "game/flow/installOpeners.h"
#include "support/FreshState.h"

namespace {

class InstalledAtStart : public ::testing::Environment {
  public:
    void SetUp() override { flow::installAll(); }
};

class FreshRunEachTest : public ::testing::EmptyTestEventListener {
  public:
    void OnTestStart(const ::testing::TestInfo&) override {
        flow::installAll();
        testing_support::freshRun();
    }
};

const auto* const kInstalled = ::testing::AddGlobalTestEnvironment(new InstalledAtStart);
const bool kFreshRuns = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshRunEachTest);
    return true;
}();

}  // namespace
