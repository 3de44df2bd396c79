# The whole compiler over any text in its three modes, the bytecode it saves
# read back, and the lean loop against the checked loop on what it compiled.
korvex_fuzz(script_compiler_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/script_compiler_fuzz.cpp
  LIBS korvex_script_compiler)
# Version-1 bytecode from any bytes: read and verified, written back, and
# run in both loops.
korvex_fuzz(script_bytecode_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/script_bytecode_fuzz.cpp
  LIBS korvex_script_vm)
# The syntax tree's saved form from any YAML or UBJSON document.
korvex_fuzz(script_ast_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/script_ast_fuzz.cpp
  LIBS korvex_script_frontend korvex_document)
