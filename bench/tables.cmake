korvex_bench(tables_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tables_bench.cpp
  LIBS korvex_config)
