# The script preprocessor and scanner over any text, read the way the parser
# reads it (last token, lookahead, peeks): no crash, no undefined behaviour,
# no token left unreadable by the heap's block freeing.
korvex_fuzz(script_scanner_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/script_scanner_fuzz.cpp
  LIBS korvex_script_frontend)
