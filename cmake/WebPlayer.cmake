# The web player (src/platform/web) as a build of its own with Emscripten's toolchain; its one
# file, quorvane-player.js, lands in bin/ beside the programs, where quorvane-export finds it.
# Debian's emscripten runs its JavaScript tools with node, which must find Debian's node modules.
include(ExternalProject)
find_program(QUORVANE_EMCC emcc REQUIRED)
set(QUORVANE_EMSCRIPTEN_TOOLCHAIN /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
    CACHE FILEPATH "Emscripten's CMake toolchain file")
set(web_env ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(QUORVANE_WEB_PLAYER ${CMAKE_BINARY_DIR}/bin/quorvane-player.js)
ExternalProject_Add(web_player
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/src/platform/web
  BINARY_DIR ${CMAKE_BINARY_DIR}/web
  CONFIGURE_COMMAND ${web_env} ${CMAKE_COMMAND} -G Ninja -S <SOURCE_DIR> -B <BINARY_DIR>
    -DCMAKE_TOOLCHAIN_FILE=${QUORVANE_EMSCRIPTEN_TOOLCHAIN} -DCMAKE_BUILD_TYPE=Release
    -DQUORVANE_ROOT=${PROJECT_SOURCE_DIR} -DQUORVANE_OUTPUT_DIR=${CMAKE_BINARY_DIR}/bin
    -DQUORVANE_WERROR=${QUORVANE_WERROR}
  BUILD_COMMAND ${web_env} ${CMAKE_COMMAND} --build <BINARY_DIR>
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${QUORVANE_WEB_PLAYER}
  USES_TERMINAL_BUILD ON)
# The exported page's template, beside the player where quorvane-export looks for both.
configure_file(${PROJECT_SOURCE_DIR}/web/quorvane-page.html ${CMAKE_BINARY_DIR}/bin/quorvane-page.html COPYONLY)
