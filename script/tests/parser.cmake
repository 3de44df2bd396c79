korvex_test(script_parser_tests LABEL script
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/parser_corpus_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/parser_declarations_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/parser_errors_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/parser_expressions_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/parser_limits_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/parser_statements_test.cpp
  LIBS korvex_script_frontend korvex_document)
