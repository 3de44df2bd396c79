korvex_test(widgets_log_tests LABEL widgets GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/customlogwidget_test.cpp
  LIBS korvex_widgets Qt5::Test)
