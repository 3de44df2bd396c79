# A large record answer through Kestrune (pulled by the relay link and by a
# raw socket) beside a raw socket pull of the same bytes from a plain server.
if(TARGET kestrune_core AND TARGET harrowind_link)
  korvex_bench(kestrune_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/kestrune_replay_bench.cpp
    LIBS kestrune_core harrowind_link)
endif()
