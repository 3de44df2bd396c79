# Remote-call latency and large replies over the in-process name and TCP.
if(TARGET korvex_net)
  korvex_bench(rpc_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/rpc_bench.cpp
    LIBS korvex_net)
endif()
