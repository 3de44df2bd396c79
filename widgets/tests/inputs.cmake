korvex_test(widgets_inputs_tests LABEL widgets GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pathinputs_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/colorinputs_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/hidabletabwidget_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/updowninput_test.cpp
  LIBS korvex_widgets Qt5::Test)
