# Relay record files and the Modbus and SPA frames, fed arbitrary bytes.
if(TARGET harrowind_records AND TARGET harrowind_frames)
  korvex_fuzz(harrowind_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/harrowind_fuzz.cpp
    LIBS harrowind_records harrowind_frames)
endif()
