# Tests of the X11 layer and of quorvane-record against real X servers: each registration runs
# the test program under its own private Xvfb (tests/support/run-with-xvfb.sh) with the screen
# size and depth it needs.
if(NOT TARGET quorvane_x11)
  return()
endif()

# A scene for the end-to-end tests: paints known pictures on the root window.
add_executable(quorvane-scene-x11 ${CMAKE_CURRENT_LIST_DIR}/SceneX11Main.cpp)
target_link_libraries(quorvane-scene-x11 PRIVATE PkgConfig::X11LIBS)

file(GLOB x11_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*X11Test.cpp)
add_executable(x11_tests ${x11_tests})
target_include_directories(x11_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(x11_tests PRIVATE quorvane_x11 PkgConfig::X11LIBS GTest::gtest_main)
target_compile_definitions(x11_tests PRIVATE
  QUORVANE_RECORD_PATH="$<TARGET_FILE:quorvane-record>"
  QUORVANE_SCENE_PATH="$<TARGET_FILE:quorvane-scene-x11>")
add_dependencies(x11_tests quorvane-record quorvane-scene-x11)

function(quorvane_x11_test name screen filter)
  add_test(NAME ${name} COMMAND ${QUORVANE_XVFB_RUNNER} $<TARGET_FILE:x11_tests> --gtest_filter=${filter})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QUORVANE_XVFB_SCREEN=${screen}" TIMEOUT 300)
endfunction()

quorvane_x11_test(x11_grab_1024x768x24 1024x768x24 "ScreenGrabberX11*")
quorvane_x11_test(x11_grab_1366x768x24 1366x768x24 "ScreenGrabberX11*")
quorvane_x11_test(x11_grab_1366x768x16 1366x768x16 "ScreenGrabberX11*")
quorvane_x11_test(x11_grab_1024x768x8 1024x768x8 "ScreenGrabberX11*")
quorvane_x11_test(x11_clicks 1024x768x24 "ClickWatcherX11*")
quorvane_x11_test(x11_hotkeys 1024x768x24 "GlobalHotKeysX11*")
quorvane_x11_test(x11_record_image 1024x768x24 "*QuorvaneRecordImage*")
quorvane_x11_test(x11_record_image_1366x768x16 1366x768x16 "*QuorvaneRecordImage*")
quorvane_x11_test(x11_record_clicks 1024x768x24 "QuorvaneRecordClicks*")
quorvane_x11_test(x11_record_control 1024x768x24 "QuorvaneRecordControl*")
# With sound: a private PulseAudio server around the private X server.
add_test(NAME x11_record_sound
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/../support/run-with-pulse.sh ${QUORVANE_XVFB_RUNNER} $<TARGET_FILE:x11_tests>
    --gtest_filter=QuorvaneRecordSound*)
set_tests_properties(x11_record_sound PROPERTIES TIMEOUT 300)
