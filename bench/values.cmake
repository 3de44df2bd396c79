# Values and byte streams: copy/assign/get, stream put/get and the byte form
# of a 100k-element array, against memcpy + byte swap as the floor.
korvex_bench(values_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/values_bench.cpp)
