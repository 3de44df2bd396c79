# Brenmoor's any and record conversions from CDR-encoded bytes.
korvex_fuzz(brenmoor_cdr_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/brenmoor_cdr_fuzz.cpp
  LIBS korvex_brenmoor)
