# The compile driver, end to end through the generator and the machine, and
# the configuration library's script holder with the real compiler.
korvex_test(script_compiler_tests LABEL script
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/compiler_declarations_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/compiler_endtoend_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/compiler_footprint_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/compiler_golden_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/compiler_growth_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/symbols_footprint_test.cpp
  LIBS korvex_script_compiler korvex_heap_watch)
korvex_test(script_compiler_holder_tests LABEL script GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/compiler_scriptholder_test.cpp
  LIBS korvex_script_compiler korvex_config Qt5::Test)
# The benchmark programs on the fast path and in the general interpreter:
# its own program, since the general runs of the larger ones take a while.
korvex_test(script_programs_tests LABEL script BY_SUITE TIMEOUT 1200
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/programs_bothpaths_test.cpp
  LIBS korvex_script_compiler)
