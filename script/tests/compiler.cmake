# The compile driver: declarations, tokenizing and the expression rewrites.
korvex_test(script_compiler_tests LABEL script
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/compiler_declarations_test.cpp
  LIBS korvex_script_compiler)
