korvex_test(config_node_tests LABEL config GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/node_tables_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/node_document_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/node_validation_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/scriptholder_test.cpp
  LIBS korvex_config Qt5::Test)
