# Every tests/recorder/*Test.cpp is one gtest executable over the portable core.
file(GLOB recorder_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*Test.cpp)
add_executable(recorder_tests ${recorder_tests})
target_include_directories(recorder_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(recorder_tests PRIVATE quorvane_core GTest::gtest_main GTest::gmock ZLIB::ZLIB)
gtest_discover_tests(recorder_tests DISCOVERY_TIMEOUT 60)
