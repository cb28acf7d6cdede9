# The recording host of test_gamescene, compiled into build/tests/gamescene/java-classes.
set(TABLE_HOST_OUT ${CMAKE_BINARY_DIR}/tests/gamescene/java-classes)
file(GLOB TABLE_HOST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/gamescene/java/com/qv/nw/*.java)
add_custom_command(
  OUTPUT ${TABLE_HOST_OUT}.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${TABLE_HOST_OUT}
  COMMAND ${Java_JAVAC_EXECUTABLE} -Xlint:all -Werror --release 17 -encoding UTF-8 -d ${TABLE_HOST_OUT} ${TABLE_HOST_SOURCES}
  COMMAND ${CMAKE_COMMAND} -E touch ${TABLE_HOST_OUT}.stamp
  DEPENDS ${TABLE_HOST_SOURCES}
  COMMENT "Compiling the poker table's test host"
  VERBATIM)
add_custom_target(table_host_java ALL DEPENDS ${TABLE_HOST_OUT}.stamp)
add_dependencies(test_gamescene table_host_java)
target_compile_definitions(test_gamescene PRIVATE ZENDREL_TABLE_HOST_CLASSPATH="${TABLE_HOST_OUT}")
