# Decoding speed of the player (a 1920x1080 recording) and the recording it plays for the CPU
# measurement of bench/player-cpu.sh.
if(TARGET quorvane_player)
  add_executable(player_bench ${CMAKE_CURRENT_LIST_DIR}/PlayerBench.cpp)
  target_link_libraries(player_bench PRIVATE quorvane_player quorvane_core ${QUORVANE_PLAYER_STATIC_LIBS}
                        benchmark::benchmark)
endif()
