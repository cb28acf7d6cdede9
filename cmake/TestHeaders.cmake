# The test programs parse GoogleTest and the standard headers once a program instead of once a
# file: precompiled per program. Off under a compiler launcher (ccache caches each file whole,
# and a precompiled header would only make it miss).
option(ZENDREL_PCH "Precompile the test programs' common headers" ON)

# zendrel_test_headers(TARGET [HEADER...]): the common headers and the program's own.
function(zendrel_test_headers target)
  if(NOT ZENDREL_PCH OR CMAKE_CXX_COMPILER_LAUNCHER)
    return()
  endif()
  target_precompile_headers(${target} PRIVATE
    <gtest/gtest.h> <gmock/gmock.h> <filesystem> <fstream> <functional> <map> <memory> <set>
    <sstream> <thread> <vector> ${ARGN})
endfunction()
