# Relay record files and the Modbus and SPA frames, fed arbitrary bytes.
if(TARGET harrowind_records AND TARGET harrowind_frames)
  korvex_fuzz(harrowind_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/harrowind_fuzz.cpp
    LIBS harrowind_records harrowind_frames)
endif()
# The relay chain: the reader and its link against a scripted relay on a
# loopback address of its own.
if(TARGET harrowind_app)
  korvex_fuzz(harrowind_relay_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/harrowind_relay_fuzz.cpp
    LIBS harrowind_app)
endif()
