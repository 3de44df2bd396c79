# The script parser on a generated 5,000-line script and on long operator
# chains, beside the scanner alone over the same text and a tree-less
# evaluation of the same chain.
korvex_bench(script_parser_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/script_parser_bench.cpp
  LIBS korvex_script_frontend)
