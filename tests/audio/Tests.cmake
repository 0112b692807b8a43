# The microphone component against a scripted device: no server needed.
add_executable(audio_component_tests ${CMAKE_CURRENT_LIST_DIR}/GSM610InTest.cpp)
target_link_libraries(audio_component_tests PRIVATE quorvane_core GTest::gtest_main)
gtest_discover_tests(audio_component_tests)

# A private PulseAudio server, started by the tests that need one.
add_library(quorvane_test_pulse STATIC ${CMAKE_CURRENT_LIST_DIR}/../support/PulseServer.cpp)
target_include_directories(quorvane_test_pulse PUBLIC ${CMAKE_CURRENT_LIST_DIR}/../support)

# Decoding and analysing recorded GSM 6.10 in tests.
add_library(quorvane_test_gsm STATIC ${CMAKE_CURRENT_LIST_DIR}/Gsm610Audio.cpp)
target_include_directories(quorvane_test_gsm PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/.. PRIVATE ${GSM_INCLUDE_DIR})
target_link_libraries(quorvane_test_gsm PUBLIC quorvane_core PRIVATE ${GSM_LIBRARY})

# The microphone on a real PulseAudio server, with sox and ffmpeg as outside decoders.
add_executable(audio_pulse_tests ${CMAKE_CURRENT_LIST_DIR}/MicSourcePulseTest.cpp)
target_link_libraries(audio_pulse_tests PRIVATE quorvane_pulse quorvane_test_pulse quorvane_test_gsm
                      GTest::gtest_main)
gtest_discover_tests(audio_pulse_tests PROPERTIES TIMEOUT 120)

# Recordings with sound through the recorder, read back from their files.
add_executable(audio_recorder_tests ${CMAKE_CURRENT_LIST_DIR}/RecorderSoundTest.cpp)
target_include_directories(audio_recorder_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(audio_recorder_tests PRIVATE quorvane_pulse quorvane_test_pulse quorvane_test_gsm
                      GTest::gtest_main)
gtest_discover_tests(audio_recorder_tests PROPERTIES TIMEOUT 120)

# quorvane-record --sound as a user runs it, under a private X server and PulseAudio server.
if(TARGET quorvane-record)
  add_executable(audio_cli_tests ${CMAKE_CURRENT_LIST_DIR}/QuorvaneRecordSoundTest.cpp)
  target_compile_definitions(audio_cli_tests PRIVATE QUORVANE_RECORD_PATH="$<TARGET_FILE:quorvane-record>")
  target_link_libraries(audio_cli_tests PRIVATE quorvane_test_gsm GTest::gtest_main)
  add_dependencies(audio_cli_tests quorvane-record)
  add_test(NAME audio_cli.QuorvaneRecordSound
           COMMAND ${QUORVANE_XVFB_RUNNER} ${CMAKE_CURRENT_LIST_DIR}/../support/run-with-pulse.sh
                   $<TARGET_FILE:audio_cli_tests>)
  set_tests_properties(audio_cli.QuorvaneRecordSound PROPERTIES TIMEOUT 120)
endif()
