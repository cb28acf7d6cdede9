# test_crash runs the game program itself.
add_dependencies(test_crash zendrel)
target_compile_definitions(test_crash PRIVATE ZENDREL_GAME="$<TARGET_FILE:zendrel>")
