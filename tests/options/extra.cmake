# The recording host of test_options, compiled into build/tests/options/java-classes.
set(OPTIONS_HOST_OUT ${CMAKE_BINARY_DIR}/tests/options/java-classes)
file(GLOB OPTIONS_HOST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/options/java/com/qv/nw/*.java)
add_custom_command(
  OUTPUT ${OPTIONS_HOST_OUT}.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${OPTIONS_HOST_OUT}
  COMMAND ${Java_JAVAC_EXECUTABLE} -Xlint:all -Werror --release 17 -encoding UTF-8 -d ${OPTIONS_HOST_OUT} ${OPTIONS_HOST_SOURCES}
  COMMAND ${CMAKE_COMMAND} -E touch ${OPTIONS_HOST_OUT}.stamp
  DEPENDS ${OPTIONS_HOST_SOURCES}
  COMMENT "Compiling the options screen's test host"
  VERBATIM)
add_custom_target(options_host_java ALL DEPENDS ${OPTIONS_HOST_OUT}.stamp)
add_dependencies(test_options options_host_java)
target_compile_definitions(test_options PRIVATE ZENDREL_OPTIONS_HOST_CLASSPATH="${OPTIONS_HOST_OUT}")
