# The floors of game/: every folder may include only the folders below it in GAME_FLOORS, so no
# include runs upwards and no two folders include each other. Run by ctest (game_floors):
#   cmake -DSOURCE_DIR=<the source tree> -P cmake/CheckGameFloors.cmake
# An include the floors forbid fails the check with its file and line. KNOWN_CROSSINGS lists
# the ones still to be taken out, as "file>folder"; one that is gone is reported, so the list
# can shrink.

# Lowest first.
set(GAME_FLOORS names formats table analysis ui core host achievements play coach tablescreen online bonus promo menus flow)

# None left; an entry is "file>folder".
set(KNOWN_CROSSINGS)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckGameFloors: set SOURCE_DIR")
endif()

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/game/*.h ${SOURCE_DIR}/game/*.cpp)
list(SORT sources)
set(failures)
set(seen)
foreach(source ${sources})
  string(REGEX MATCH "^game/([^/]+)/" _ "${source}")
  set(from ${CMAKE_MATCH_1})
  list(FIND GAME_FLOORS ${from} from_floor)
  if(from_floor EQUAL -1)
    list(APPEND failures "${source}: folder game/${from}/ has no floor in GAME_FLOORS")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]+\"game/")
  foreach(line ${lines})
    string(REGEX MATCH "\"game/([^/]+)/[^\"]*\"" included "${line}")
    set(to ${CMAKE_MATCH_1})
    if(to STREQUAL from)
      continue()
    endif()
    list(FIND GAME_FLOORS ${to} to_floor)
    if(to_floor LESS from_floor AND NOT to_floor EQUAL -1)
      continue()
    endif()
    list(FIND KNOWN_CROSSINGS "${source}>${to}" known)
    if(NOT known EQUAL -1)
      list(APPEND seen "${source}>${to}")
      continue()
    endif()
    if(to_floor EQUAL -1)
      list(APPEND failures "${source}: includes ${included}, whose folder has no floor")
    else()
      list(APPEND failures "${source}: includes ${included}, a floor above game/${from}/")
    endif()
  endforeach()
endforeach()

foreach(crossing ${KNOWN_CROSSINGS})
  list(FIND seen "${crossing}" found)
  if(found EQUAL -1)
    message(STATUS "gone, take it off KNOWN_CROSSINGS: ${crossing}")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  list(JOIN GAME_FLOORS " " floors)
  message(FATAL_ERROR "includes against the floors of game/ (${floors}, lowest first):\n  ${text}")
endif()
list(LENGTH sources count)
list(LENGTH KNOWN_CROSSINGS known_count)
if(known_count)
  message(STATUS "game/: ${count} files, no include upwards but the known crossings")
else()
  message(STATUS "game/: ${count} files, no include upwards")
endif()
