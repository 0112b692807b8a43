file(GLOB util_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*Test.cpp)
add_executable(util_tests ${util_tests})
target_link_libraries(util_tests PRIVATE quorvane_core GTest::gtest_main)
gtest_discover_tests(util_tests DISCOVERY_TIMEOUT 60)
