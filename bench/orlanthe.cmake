# Tags per second from the server's stream to a subscriber of the tag
# connection, beside a bare generated-stub reader of the same stream.
if(TARGET korvex_orlanthe_connection AND TARGET korvex_orlanthe_testserver)
  korvex_bench(orlanthe_stream_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/orlanthe_stream_bench.cpp
    LIBS korvex_orlanthe_connection korvex_orlanthe_testserver)
endif()
