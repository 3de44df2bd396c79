# writeDat of a long record beside a plain snprintf loop over the same samples.
if(TARGET harrowind_fixture)
  korvex_bench(harrowind_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/harrowind_writedat_bench.cpp
    LIBS harrowind_fixture)
endif()
