# The test programs parse GoogleTest and the common standard headers once a program instead of
# once a file: precompiled per program in a Debug build (the sanitizer build), where parsing is
# most of the compile (about a fifth less time for the tests); an optimising build gains nothing
# measurable. Off under a compiler launcher (ccache caches each file whole, and a precompiled
# header would only make it miss).
option(ZENDREL_PCH "Precompile the test programs' common headers in a Debug build" ON)

# zendrel_test_headers(TARGET [HEADER...]): the common headers and the program's own.
function(zendrel_test_headers target)
  if(NOT ZENDREL_PCH OR CMAKE_CXX_COMPILER_LAUNCHER OR NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    return()
  endif()
  target_precompile_headers(${target} PRIVATE
    <gtest/gtest.h> <gmock/gmock.h> <filesystem> <fstream> <functional> <map> <memory> <set>
    <sstream> <thread> <vector> ${ARGN})
endfunction()
