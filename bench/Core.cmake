add_executable(core_bench ${CMAKE_CURRENT_LIST_DIR}/CoreBench.cpp)
target_link_libraries(core_bench PRIVATE quorvane_core benchmark::benchmark)
