# The application's logic through fake views (no toolkit), and the Qt bar under Xvfb.
file(GLOB ui_logic_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*Test.cpp)
list(FILTER ui_logic_tests EXCLUDE REGEX "(Qt|X11)Test\\.cpp$")
add_executable(ui_tests ${ui_logic_tests})
target_include_directories(ui_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(ui_tests PRIVATE quorvane_core GTest::gtest_main GTest::gmock)
gtest_discover_tests(ui_tests DISCOVERY_TIMEOUT 60)

if(TARGET quorvane_views)
  # One process per test: each starts its own Xvfb and tray host.
  add_executable(ui_qt_tests ${CMAKE_CURRENT_LIST_DIR}/BarQtTest.cpp)
  target_include_directories(ui_qt_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
  target_link_libraries(ui_qt_tests PRIVATE quorvane_views GTest::gtest)
  foreach(name BarQtTest.BarGeometryButtonsAndHints BarQtTest.ClicksMoveTheDownButtonOfTheGroup
               BarQtTest.DragsByTheFreePanelAreaWithTheLeftButtonOnly BarQtTest.TrayIconMenuAndClicks
               BarQtTest.ExitFromTheTrayMenuClosesTheHiddenBar BarQtTest.ARestingPointerShowsTheHint
               UiDispatcherQtTest.WorkPostedFromAnotherThreadRunsOnTheGuiThreadInOrder
               DialogQtTest.ControlsCaptionsAndPlaces DialogQtTest.TabOrder
               DialogQtTest.HotKeyFieldTakesACombinationAndEnablesItsPrompt
               DialogQtTest.EmptiedFolderFieldGetsThePlaceholderBackOnLeaving
               DialogQtTest.EscapeDoesNotCancelAndABadFrameRateKeepsTheDialogOpen)
    add_test(NAME ui_qt.${name}
             COMMAND ${QUORVANE_XVFB_RUNNER} $<TARGET_FILE:ui_qt_tests> --gtest_filter=${name})
    set_tests_properties(ui_qt.${name} PROPERTIES TIMEOUT 120)
  endforeach()
endif()

if(TARGET quorvane)
  add_executable(ui_e2e_tests ${CMAKE_CURRENT_LIST_DIR}/EndToEndX11Test.cpp)
  target_include_directories(ui_e2e_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
  target_compile_definitions(ui_e2e_tests PRIVATE QUORVANE_APP="$<TARGET_FILE:quorvane>")
  target_link_libraries(ui_e2e_tests PRIVATE quorvane_core GTest::gtest_main)
  add_dependencies(ui_e2e_tests quorvane)
  foreach(name EndToEndTest.StartOkRecordStopByHotKeyAndThePrompt
               EndToEndTest.SigTermDuringARecordingCompletesTheFile
               EndToEndTest.AMissingStubIsReportedAndTheProgramEndsAfterSavingTheOptions)
    add_test(NAME ui_e2e.${name}
             COMMAND ${QUORVANE_XVFB_RUNNER} $<TARGET_FILE:ui_e2e_tests> --gtest_filter=${name})
    set_tests_properties(ui_e2e.${name} PROPERTIES TIMEOUT 180)
  endforeach()
endif()
