// A JVM for the whole test program with a host that records the table's host calls. Tests
// that read the calls use TableHostTest; the others run with no JVM handle set, so every
// host call answers its default there.
#pragma once

#include <string>
#include <vector>

#include "TableFixture.h"

namespace tablehost {
// Why no JVM could be started; empty when it runs.
const std::string& unavailable();
// The host calls recorded since the last take, as name(arg,...).
std::vector<std::string> takeCalls();
}  // namespace tablehost

class TableHostTest : public TableTest {
  protected:
    void SetUp() override;
    void TearDown() override;
};
