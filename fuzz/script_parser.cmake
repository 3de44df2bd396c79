# The script parser over any text in both forms and through the single
# assignment entry, with the saved form of every tree it builds.
korvex_fuzz(script_parser_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/script_parser_fuzz.cpp
  LIBS korvex_script_frontend korvex_document)
