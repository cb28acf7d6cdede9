# The tests run both programs (their --version, a start without the content pack).
add_dependencies(test_desktop zendrel zendrel-game zendrel-service)
