# The launch and menu tests run over a JVM with the recording test host.
add_dependencies(test_menus test_host_java zendrel)
target_compile_definitions(test_menus PRIVATE ZENDREL_MENU_HOST_CLASSPATH="${TEST_HOST_JAR}")
