korvex_test(widgets_dialogs_tests LABEL widgets GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/inputdialoglimits_test.cpp
  LIBS korvex_widgets Qt5::Test)
