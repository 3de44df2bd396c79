korvex_test(script_ast_tests LABEL script
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ast_saved_form_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ast_value_test.cpp
  LIBS korvex_script_frontend)
