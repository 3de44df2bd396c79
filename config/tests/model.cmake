korvex_test(config_model_tests LABEL config GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/devicetablemodel_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/undo_test.cpp
  LIBS korvex_config Qt5::Test)
