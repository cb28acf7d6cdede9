# The Java hosts of test_host: the recording test host, and a host class that lacks the
# game's methods (run in a child process). Compiled into build/tests/host/.
set(HOST_TEST_OUT ${CMAKE_BINARY_DIR}/tests/host)
set(HOST_TEST_STAMPS)
foreach(kind java sparse)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/host/${kind}/*.java)
  set(out ${HOST_TEST_OUT}/${kind}-classes)
  set(stamp ${HOST_TEST_OUT}/${kind}-classes.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${out}
    COMMAND ${Java_JAVAC_EXECUTABLE} -Xlint:all -Werror --release 17 -encoding UTF-8 -d ${out} ${srcs}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${srcs}
    COMMENT "Compiling the ${kind} test host"
    VERBATIM)
  list(APPEND HOST_TEST_STAMPS ${stamp})
endforeach()
add_custom_target(host_test_java ALL DEPENDS ${HOST_TEST_STAMPS})
add_dependencies(test_host host_test_java)
if(TARGET host_java)
  add_dependencies(test_host host_java)
endif()
target_compile_definitions(test_host PRIVATE
  ZENDREL_TEST_HOST_CLASSPATH="${HOST_TEST_OUT}/java-classes"
  ZENDREL_SPARSE_HOST_CLASSPATH="${HOST_TEST_OUT}/sparse-classes"
  ZENDREL_EMPTY_CLASSPATH="${HOST_TEST_OUT}/no-classes")
