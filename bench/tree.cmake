# Loading and validating a configuration tree of a few thousand nodes.
korvex_bench(tree_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tree_bench.cpp
  LIBS korvex_config Qt5::Gui)
target_compile_definitions(tree_bench PRIVATE KORVEX_SOURCE_DIR="${KORVEX_SOURCE_ROOT}")
