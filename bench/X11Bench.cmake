# The X11 screen grab: row grabs against one snapshot per tick (needs an X server; see the source).
if(TARGET quorvane_x11)
  add_executable(x11_bench ${CMAKE_CURRENT_LIST_DIR}/ScreenGrabX11Bench.cpp)
  target_link_libraries(x11_bench PRIVATE quorvane_x11 PkgConfig::X11LIBS benchmark::benchmark)
endif()
