# Link throughput over an in-process pair and loopback TCP, beside a plain
# socket copy.
if(TARGET korvex_net)
  korvex_bench(link_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/link_bench.cpp
    LIBS korvex_net Qt5::Network)
endif()
