# The application's logic through fake views (no toolkit), and the Qt bar under Xvfb.
file(GLOB ui_logic_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*Test.cpp)
add_executable(ui_tests ${ui_logic_tests})
target_include_directories(ui_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(ui_tests PRIVATE quorvane_core GTest::gtest_main GTest::gmock)
gtest_discover_tests(ui_tests DISCOVERY_TIMEOUT 60)
