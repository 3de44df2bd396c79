korvex_test(widgets_editors_tests LABEL widgets GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/customeventslineedit_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/customeventscombobox_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/customeventsspinboxes_test.cpp
  LIBS korvex_widgets Qt5::Test)
