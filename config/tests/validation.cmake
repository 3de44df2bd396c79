korvex_test(config_validation_tests LABEL config GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/validation_findings_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/validation_bindings_test.cpp
  LIBS korvex_config Qt5::Test)
