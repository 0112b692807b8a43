# Player tests: the window-free logic and the command-line tools in one executable, the window
# itself under a private Xvfb in another.
set(player_test_dir ${CMAKE_CURRENT_LIST_DIR})
file(GLOB player_window_test_sources CONFIGURE_DEPENDS ${player_test_dir}/*WindowTest.cpp)
file(GLOB player_test_sources CONFIGURE_DEPENDS ${player_test_dir}/*Test.cpp)
list(REMOVE_ITEM player_test_sources ${player_window_test_sources})

foreach(t player_tests player_window_tests)
  if(t STREQUAL player_tests)
    add_executable(${t} ${player_test_sources})
  else()
    add_executable(${t} ${player_window_test_sources})
  endif()
  target_include_directories(${t} PRIVATE ${player_test_dir}/..)
  target_link_libraries(${t} PRIVATE quorvane_player quorvane_core ${QUORVANE_PLAYER_STATIC_LIBS}
                        GTest::gtest_main ZLIB::ZLIB)
  target_compile_definitions(${t} PRIVATE QUORVANE_PLAYER="$<TARGET_FILE:HeadFile>")
  add_dependencies(${t} HeadFile)
endforeach()

gtest_discover_tests(player_tests DISCOVERY_TIMEOUT 60)
# One Xvfb for the window tests; they run one after another inside it.
add_test(NAME player_window COMMAND ${QUORVANE_XVFB_RUNNER} $<TARGET_FILE:player_window_tests>)
set_tests_properties(player_window PROPERTIES TIMEOUT 600)
# The sound, with a private PulseAudio server as well.
add_test(NAME player_window_sound COMMAND ${CMAKE_CURRENT_LIST_DIR}/../support/run-with-pulse.sh
         ${QUORVANE_XVFB_RUNNER} $<TARGET_FILE:player_window_tests> --gtest_filter=PlayerSound.*)
set_tests_properties(player_window_sound PROPERTIES TIMEOUT 300)
