korvex_test(widgets_table_tests LABEL widgets GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tabseparatedtext_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/fillprogression_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/devicetableview_clipboard_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/devicetableview_edits_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/devicetableview_state_test.cpp
  LIBS korvex_widgets Qt5::Test)
