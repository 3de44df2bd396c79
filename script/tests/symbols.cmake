korvex_test(script_symbols_tests LABEL script
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/typedesc_test.cpp
  LIBS korvex_script_symbols)
