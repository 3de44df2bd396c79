# The script scanner and preprocessor on a generated 5,000-line script,
# beside a hand-written byte-loop tokenizer and a std::regex split of the
# same text.
korvex_bench(script_scanner_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/script_scanner_bench.cpp
  LIBS korvex_script_frontend)
# The benchmark programs of bench/scripts/ (script and Lua twin side by
# side), each built and run once per repetition, interleaved with its twin,
# plus the compile of generated 2,000- and 50,000-line scripts.
if(KORVEX_LUA_FOUND AND TARGET korvex_script_compiler)
  korvex_bench(script_programs_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/script_programs_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/heapcounter.cpp
    LIBS korvex_script_compiler PkgConfig::KORVEX_LUA)
  target_compile_definitions(script_programs_bench PRIVATE
    KORVEX_BENCH_SCRIPT_DIR="${CMAKE_CURRENT_LIST_DIR}/scripts")
endif()
