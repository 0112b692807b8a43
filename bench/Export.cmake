# The recording bench/export-speed.sh exports (and the raw screens of its ffmpeg floor).
if(TARGET quorvane-export)
  add_executable(export_scene ${CMAKE_CURRENT_LIST_DIR}/ExportSceneMain.cpp)
  target_include_directories(export_scene PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../tests)
  target_link_libraries(export_scene PRIVATE quorvane_core gsm ZLIB::ZLIB)
endif()
