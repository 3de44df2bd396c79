korvex_test(script_symbols_tests LABEL script
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/typedesc_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/symbols_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/symboltable_test.cpp
  LIBS korvex_script_symbols)
