# The script editor window: opening and closing, the palette, compiling and
# the message list, running and stepping through its own debugger service.
korvex_test(script_editor_window_tests LABEL script GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/editor_window/window_compile_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/editor_window/window_layout_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/editor_window/window_open_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/editor_window/window_run_test.cpp
  LIBS korvex_script_editor Qt5::Test)
# The picture test writes here, one file per platform (offscreen under ctest,
# xcb under xvfb-run), for a look by eye.
target_compile_definitions(script_editor_window_tests PRIVATE
  KORVEX_PICTURE_DIR="${CMAKE_CURRENT_BINARY_DIR}")
korvex_xcb_test(script_editor_window_tests FILTER LayoutWindow.*:ScriptModeWindow.Picture)
