# The end-to-end runs start the real service and the real game with its desktop host; the
# cipher probe runs the desktop host's cipher beside the service's.
add_dependencies(test_online_e2e zendrel zendrel-service)
set(E2E_PROBE_OUT ${CMAKE_BINARY_DIR}/tests/online_e2e/probe-classes)
file(GLOB_RECURSE E2E_PROBE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/online_e2e/java/*.java)
add_custom_command(
  OUTPUT ${E2E_PROBE_OUT}.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${E2E_PROBE_OUT}
  COMMAND ${Java_JAVAC_EXECUTABLE} -Xlint:all -Werror --release 17 -encoding UTF-8
          -cp ${HOST_JAVA_JAR} -d ${E2E_PROBE_OUT} ${E2E_PROBE_SOURCES}
  COMMAND ${CMAKE_COMMAND} -E touch ${E2E_PROBE_OUT}.stamp
  DEPENDS ${E2E_PROBE_SOURCES} host_java
  COMMENT "Compiling the cipher probe"
  VERBATIM)
add_custom_target(e2e_probe_java ALL DEPENDS ${E2E_PROBE_OUT}.stamp)
add_dependencies(test_online_e2e host_java e2e_probe_java)
target_link_libraries(test_online_e2e PRIVATE zservice PkgConfig::HTTPLIB)
target_compile_definitions(test_online_e2e PRIVATE
  ZENDREL_JAVA="${Java_JAVA_EXECUTABLE}"
  ZENDREL_HOST_CLASSES="${HOST_JAVA_JAR}"
  ZENDREL_PROBE_CLASSES="${E2E_PROBE_OUT}")
