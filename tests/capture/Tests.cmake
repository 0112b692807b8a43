# The core's capture tests; the X11 tests (*X11Test.cpp) have their own file.
file(GLOB capture_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*Test.cpp)
list(FILTER capture_tests EXCLUDE REGEX "X11Test\\.cpp$")
add_executable(capture_tests ${capture_tests})
target_include_directories(capture_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(capture_tests PRIVATE quorvane_core GTest::gtest_main)
gtest_discover_tests(capture_tests DISCOVERY_TIMEOUT 60)
