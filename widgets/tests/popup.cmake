korvex_test(widgets_popup_tests LABEL widgets GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/customtablemodel_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tablepopupeditordialog_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tablepopupeditor_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/popuptablechart_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tablepopupscreenshot_test.cpp
  LIBS korvex_widgets Qt5::Test)
# The picture test writes here, one file per platform (offscreen under ctest,
# xcb under xvfb-run), for a look by eye.
target_compile_definitions(widgets_popup_tests PRIVATE
  KORVEX_PICTURE_DIR="${CMAKE_CURRENT_BINARY_DIR}")
