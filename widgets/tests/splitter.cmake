korvex_test(widgets_splitter_tests LABEL widgets GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/customsplitter_test.cpp
  LIBS korvex_widgets Qt5::Test)
