korvex_test(widgets_lists_tests LABEL widgets GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sortablelistboxinput_test.cpp
  LIBS korvex_widgets Qt5::Test)
