# The script scanner and preprocessor on a generated 5,000-line script,
# beside a hand-written byte-loop tokenizer and a std::regex split of the
# same text.
korvex_bench(script_scanner_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/script_scanner_bench.cpp
  LIBS korvex_script_frontend)
