korvex_test(config_validation_tests LABEL config GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/validation_findings_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/validation_bindings_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/validation_identifiers_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/validation_celloptions_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/validation_placeholders_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/validation_hextext_test.cpp
  LIBS korvex_config Qt5::Test)

korvex_test(config_paramstable_tests LABEL config GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/paramstable_test.cpp
  LIBS korvex_config Qt5::Test)
