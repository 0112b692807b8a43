# The X11 layer (screen grab, click watcher, hotkeys) and the headless recorder.
find_package(PkgConfig REQUIRED)
pkg_check_modules(X11LIBS REQUIRED IMPORTED_TARGET GLOBAL x11 xext xi xrandr xdamage xfixes)

add_library(quorvane_x11 STATIC
  ${CMAKE_CURRENT_LIST_DIR}/DisplayConnectionX11.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScreenGrabberX11.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClickWatcherX11.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../ui/GlobalHotKeysX11.cpp)
target_link_libraries(quorvane_x11 PUBLIC quorvane_core PRIVATE PkgConfig::X11LIBS)

add_executable(quorvane-record ${CMAKE_CURRENT_LIST_DIR}/../recorder/QuorvaneRecordMain.cpp)
target_link_libraries(quorvane-record PRIVATE quorvane_x11)
# The microphone comes from the PulseAudio layer when it is built; its file is included after
# this one, so the link is made once every file of src/CMakeLists.txt has been read.
cmake_language(DEFER DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} CALL quorvane_record_link_sound)
function(quorvane_record_link_sound)
  if(TARGET quorvane_pulse)
    target_link_libraries(quorvane-record PRIVATE quorvane_pulse)
    target_compile_definitions(quorvane-record PRIVATE QUORVANE_HAVE_PULSE=1)
  endif()
endfunction()
