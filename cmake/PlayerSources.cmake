# Reads the player stub's source list (src/player/sources.txt, which
# scripts/build-portable-stub.sh reads too): quorvane_player_sources(VAR GROUP...) sets VAR to the
# absolute paths of the sources in those groups.
function(quorvane_player_sources var)
  set(list_file ${PROJECT_SOURCE_DIR}/src/player/sources.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list_file})
  file(STRINGS ${list_file} lines REGEX "^[a-z]+ ")
  set(sources)
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^([a-z]+) +([^ ]+)$" _ "${line}")
    if(CMAKE_MATCH_1 IN_LIST ARGN)
      list(APPEND sources ${PROJECT_SOURCE_DIR}/src/${CMAKE_MATCH_2})
    endif()
  endforeach()
  set(${var} ${sources} PARENT_SCOPE)
endfunction()
