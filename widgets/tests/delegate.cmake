korvex_test(widgets_delegate_tests LABEL widgets GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tabledelegate_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/editordialog_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/delegateview_test.cpp
  LIBS korvex_widgets Qt5::Test)
