# Reads the player stub's source list (src/player/sources.txt, which
# scripts/build-portable-stub.sh reads too): quorvane_player_sources(VAR GROUP...) sets VAR to the
# absolute paths of the sources in those groups.
# The repository is PROJECT_SOURCE_DIR, or QUORVANE_ROOT in the web player's own project.
function(quorvane_player_sources var)
  set(root ${PROJECT_SOURCE_DIR})
  if(QUORVANE_ROOT)
    set(root ${QUORVANE_ROOT})
  endif()
  set(list_file ${root}/src/player/sources.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list_file})
  file(STRINGS ${list_file} lines REGEX "^[a-z]+ ")
  set(sources)
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^([a-z]+) +([^ ]+)$" _ "${line}")
    if(CMAKE_MATCH_1 IN_LIST ARGN)
      list(APPEND sources ${root}/src/${CMAKE_MATCH_2})
    endif()
  endforeach()
  set(${var} ${sources} PARENT_SCOPE)
endfunction()
