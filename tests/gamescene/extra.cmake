# The host-call tests of test_gamescene run over a JVM with the recording test host.
add_dependencies(test_gamescene test_host_java)
target_compile_definitions(test_gamescene PRIVATE ZENDREL_TABLE_HOST_CLASSPATH="${TEST_HOST_JAR}")
