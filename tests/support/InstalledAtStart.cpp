// Every test program of the game starts as the program does: with the scene flow's openers and
// the host's web transport installed. A test that installs stand-ins puts these back after.
#include <gtest/gtest.h>

#include "game/flow/installOpeners.h"

namespace {

class InstalledAtStart : public ::testing::Environment {
  public:
    void SetUp() override { flow::installAll(); }
};

const auto* const kInstalled = ::testing::AddGlobalTestEnvironment(new InstalledAtStart);

}  // namespace
