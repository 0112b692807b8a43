# The player. Its window-free logic (sound decoding, pacing, keys, the --info and --png tools)
# is the library quorvane_player, which the tests use; the program HeadFile.hdf adds the SDL
# window. HeadFile.hdf is copied to the head of every recording, so it is linked statically
# against SDL2, libgsm, libpng and zlib and needs nothing of our build on another desktop.
# Debian's libSDL2.a calls the window system and sound libraries directly, so those (libX11,
# Wayland, PulseAudio, ALSA, ...) stay shared; --as-needed drops what is not used.
find_library(QUORVANE_SDL2_STATIC NAMES libSDL2.a REQUIRED)
find_library(QUORVANE_GSM_STATIC NAMES libgsm.a REQUIRED)
find_library(QUORVANE_PNG_STATIC NAMES libpng16.a libpng.a REQUIRED)
find_library(QUORVANE_Z_STATIC NAMES libz.a REQUIRED)
pkg_check_modules(QUORVANE_SDL2 REQUIRED sdl2)

set(player_dir ${CMAKE_CURRENT_LIST_DIR})
file(GLOB player_logic CONFIGURE_DEPENDS ${player_dir}/*.cpp)
list(FILTER player_logic EXCLUDE REGEX "(Sdl|X11|Main)\\.cpp$")
add_library(quorvane_player STATIC ${player_logic})
target_include_directories(quorvane_player PUBLIC ${player_dir}/..)
# The core and the codec libraries are named by whoever links the player logic: the tests take
# the core as it is, HeadFile.hdf takes static archives only.
set(QUORVANE_PLAYER_STATIC_LIBS ${QUORVANE_PNG_STATIC} ${QUORVANE_GSM_STATIC} ${QUORVANE_Z_STATIC} m
    CACHE INTERNAL "static archives the player logic needs")

# The libraries Debian's libSDL2.a was built against, less SDL2 itself.
set(player_sdl_deps ${QUORVANE_SDL2_STATIC_LIBRARIES})
list(REMOVE_ITEM player_sdl_deps SDL2)

add_executable(HeadFile ${player_dir}/PlayerMain.cpp ${player_dir}/PlayerWindowSdl.cpp ${player_dir}/AudioOutputSdl.cpp
               ${player_dir}/LateX11ErrorsX11.cpp)
set_target_properties(HeadFile PROPERTIES OUTPUT_NAME HeadFile SUFFIX .hdf)
target_include_directories(HeadFile PRIVATE ${QUORVANE_SDL2_INCLUDE_DIRS})
add_dependencies(HeadFile quorvane_core)
# The core is named by its file, not its target, so that its shared zlib does not come along.
target_link_libraries(HeadFile PRIVATE quorvane_player $<TARGET_FILE:quorvane_core> ${QUORVANE_SDL2_STATIC}
                      ${QUORVANE_PLAYER_STATIC_LIBS} ${player_sdl_deps} dl pthread)
# Stripped, since every recording carries a copy; the C++ runtime inside too, so that an older
# desktop's libstdc++ does not stop it (about 1 MB more).
target_link_options(HeadFile PRIVATE -Wl,--as-needed -static-libstdc++ -static-libgcc -s)
add_custom_command(TARGET HeadFile POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E create_symlink HeadFile.hdf $<TARGET_FILE_DIR:HeadFile>/quorvane-play
  COMMENT "quorvane-play -> HeadFile.hdf")
