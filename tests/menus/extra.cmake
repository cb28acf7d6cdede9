# The recording host of test_menus, compiled into build/tests/menus/java-classes.
set(MENU_HOST_OUT ${CMAKE_BINARY_DIR}/tests/menus/java-classes)
file(GLOB MENU_HOST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/menus/java/com/qv/nw/*.java)
add_custom_command(
  OUTPUT ${MENU_HOST_OUT}.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${MENU_HOST_OUT}
  COMMAND ${Java_JAVAC_EXECUTABLE} -Xlint:all -Werror --release 17 -encoding UTF-8 -d ${MENU_HOST_OUT} ${MENU_HOST_SOURCES}
  COMMAND ${CMAKE_COMMAND} -E touch ${MENU_HOST_OUT}.stamp
  DEPENDS ${MENU_HOST_SOURCES}
  COMMENT "Compiling the launch and menu test host"
  VERBATIM)
add_custom_target(menu_host_java ALL DEPENDS ${MENU_HOST_OUT}.stamp)
add_dependencies(test_menus menu_host_java)
target_compile_definitions(test_menus PRIVATE ZENDREL_MENU_HOST_CLASSPATH="${MENU_HOST_OUT}")
add_dependencies(test_menus zendrel)
