# The remote-call frame reader, fed arbitrary bytes.
korvex_fuzz(rpc_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/rpc_fuzz.cpp)
