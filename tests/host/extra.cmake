# test_host runs with the recording host, the sparse host, no host class at all, or (in a
# child process) the desktop host.
add_dependencies(test_host test_host_java sparse_host_java host_java)
target_compile_definitions(test_host PRIVATE
  ZENDREL_TEST_HOST_CLASSPATH="${TEST_HOST_JAR}"
  ZENDREL_SPARSE_HOST_CLASSPATH="${SPARSE_HOST_JAR}"
  ZENDREL_EMPTY_CLASSPATH="${HOST_TEST_OUT}/no-classes")
# The desktop host's web requests go to a cpp-httplib server of the test.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
target_link_libraries(test_host PRIVATE PkgConfig::HTTPLIB)
