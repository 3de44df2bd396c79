# The value byte-form reader: bytes come from peers and files.
korvex_fuzz(values_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/values_fuzz.cpp)
