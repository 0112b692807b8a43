# The application: the Qt bar, its settings dialog and tray, over the X11 and PulseAudio layers.

find_package(Qt6 COMPONENTS Widgets)
if(Qt6_FOUND)
  add_library(quorvane_views STATIC
    ${CMAKE_CURRENT_LIST_DIR}/GlyphsQt.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HotKeyEditQt.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UntMainQt.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UntSetQt.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UiDispatcherQt.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TerminationSignalsQt.cpp)
  target_link_libraries(quorvane_views PUBLIC quorvane_core Qt6::Widgets)

  if(TARGET quorvane_x11)
    add_executable(quorvane ${CMAKE_CURRENT_LIST_DIR}/QuorvaneMain.cpp)
    target_link_libraries(quorvane PRIVATE quorvane_views quorvane_x11)
    # The PulseAudio layer's file is read after this one; link it once everything is read.
    cmake_language(DEFER DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} CALL quorvane_app_link_sound)
    function(quorvane_app_link_sound)
      if(TARGET quorvane_pulse)
        target_link_libraries(quorvane PRIVATE quorvane_pulse)
        target_compile_definitions(quorvane PRIVATE QUORVANE_HAVE_PULSE=1)
      endif()
    endfunction()
  endif()
endif()
