# Run by the build (cmake -P) before the programs link: writes the version and the commit the
# build was made from into OUTPUT, touching it only when they change, so a build at the same
# commit recompiles nothing. Outside a git checkout the commit is empty.
# In: SOURCE_DIR, OUTPUT, VERSION.
set(commit "")
find_program(GIT_EXECUTABLE git)
if(GIT_EXECUTABLE)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} rev-parse --short=12 HEAD
                  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE rc ERROR_QUIET)
  if(NOT rc EQUAL 0 OR NOT commit MATCHES "^[0-9a-f]+$")
    set(commit "")
  endif()
endif()
set(text "// Written by the build from project(VERSION) and the git commit; do not edit.
#include \"common/BuildVersion.h\"

namespace buildinfo {
const char* const kVersion = \"${VERSION}\";
const char* const kCommit = \"${commit}\";
}  // namespace buildinfo
")
set(old "")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUTPUT} "${text}")
endif()
