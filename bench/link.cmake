# Link throughput over loopback TCP and an in-process pair, beside a
# blocking send/recv thread pair as the ceiling.
korvex_bench(link_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/link_bench.cpp
  LIBS korvex_net)
