# The exporter: quorvane-export turns a recording into MP4, WebM, GIF or PNG pictures with
# FFmpeg's libraries. It is a program of its own, so the player stub never links FFmpeg.
# quorvane_export_logic is what needs no FFmpeg (command line, timing, progress, the screen as
# the player shows it); quorvane_export adds the encoders and files.
pkg_check_modules(QUORVANE_FFMPEG REQUIRED IMPORTED_TARGET
                  libavcodec libavformat libavfilter libswscale libswresample libavutil)

set(export_dir ${CMAKE_CURRENT_LIST_DIR})
add_library(quorvane_export_logic STATIC
  ${export_dir}/ExportCommand.cpp
  ${export_dir}/FrameNamePattern.cpp
  ${export_dir}/FrameTiming.cpp
  ${export_dir}/ProgressLine.cpp
  ${export_dir}/ScreenRenderer.cpp
  ${export_dir}/StagedOutputPosix.cpp
  ${export_dir}/YuvConverter.cpp)
target_include_directories(quorvane_export_logic PUBLIC ${export_dir}/..)
target_link_libraries(quorvane_export_logic PUBLIC quorvane_player quorvane_core ${QUORVANE_PLAYER_STATIC_LIBS})

add_library(quorvane_export STATIC
  ${export_dir}/AudioStreamEncoder.cpp
  ${export_dir}/ExportJob.cpp
  ${export_dir}/GifPalette.cpp
  ${export_dir}/MediaContainer.cpp
  ${export_dir}/PictureScaler.cpp
  ${export_dir}/VideoStreamEncoder.cpp)
target_link_libraries(quorvane_export PUBLIC quorvane_export_logic PkgConfig::QUORVANE_FFMPEG)

add_executable(quorvane-export ${export_dir}/../apps/quorvane-export/Main.cpp)
target_link_libraries(quorvane-export PRIVATE quorvane_export)
