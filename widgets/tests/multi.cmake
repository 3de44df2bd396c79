korvex_test(widgets_multi_tests LABEL widgets GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/multiinput_test.cpp
  LIBS korvex_widgets Qt5::Test)
