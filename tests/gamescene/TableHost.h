// A JVM with the recording test host, started by the first TableHostTest and kept for the rest
// of the program. The other tests run with no JVM handle set, so every host call answers its
// default there.
#pragma once

#include <string>
#include <vector>

#include "TableFixture.h"

namespace tablehost {
// Why no JVM could be started; empty when it runs.
const std::string& unavailable();
// The host calls recorded since the last take, as name(arg,...) with strings quoted.
std::vector<std::string> takeCalls();
}  // namespace tablehost

class TableHostTest : public TableTest {
  protected:
    void SetUp() override;
    void TearDown() override;
};
