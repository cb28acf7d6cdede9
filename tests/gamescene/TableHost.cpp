/*
 * Sets the JVM handle for the length of one test and passes on what the recording host recorded.
 */
#include "TableHost.h"

#include "support/RecordingHost.h"

namespace tablehost {

const std::string& unavailable() {
    return recordinghost::unavailable();
}

std::vector<std::string> takeCalls() {
    return recordinghost::takeCalls();
}

}  // namespace tablehost

void TableHostTest::SetUp() {
    TableTest::SetUp();
    JavaVM* vm = recordinghost::start(ZENDREL_TABLE_HOST_CLASSPATH);
    if (!vm) GTEST_SKIP() << "no JVM for the host calls: " << recordinghost::unavailable();
    eng::setJavaVM(vm);
    // Empties the record, so that a test reads its own calls only.
    tablehost::takeCalls();
}

void TableHostTest::TearDown() {
    eng::setJavaVM(nullptr);
    TableTest::TearDown();
}
