korvex_test(script_codegen_tests LABEL script
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/codegen_expressions_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/codegen_run_test.cpp
  LIBS korvex_script_codegen korvex_document)
