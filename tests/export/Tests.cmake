# Exporter tests: its FFmpeg-free logic in one executable; the program itself, run on recordings
# built by the tests and checked with ffprobe, ffmpeg and quorvane-play --png, in another.
if(TARGET quorvane-export)
  set(export_test_dir ${CMAKE_CURRENT_LIST_DIR})
  add_executable(export_logic_tests ${export_test_dir}/ExportLogicTest.cpp)
  target_include_directories(export_logic_tests PRIVATE ${export_test_dir}/..)
  target_link_libraries(export_logic_tests PRIVATE quorvane_export_logic GTest::gtest_main)
  gtest_discover_tests(export_logic_tests DISCOVERY_TIMEOUT 60)

  add_executable(export_tests ${export_test_dir}/ExportProgramTest.cpp)
  target_include_directories(export_tests PRIVATE ${export_test_dir}/..)
  target_link_libraries(export_tests PRIVATE quorvane_export_logic gsm GTest::gtest_main ZLIB::ZLIB)
  target_compile_definitions(export_tests PRIVATE QUORVANE_EXPORT="$<TARGET_FILE:quorvane-export>"
                             QUORVANE_PLAYER="$<TARGET_FILE:HeadFile>")
  add_dependencies(export_tests quorvane-export HeadFile)
  gtest_discover_tests(export_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endif()
