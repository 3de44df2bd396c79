# The script machine over any bytecode: load from hex text, link with every
# function and variable bound, run under an instruction limit.
korvex_fuzz(script_vm_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/script_vm_fuzz.cpp
  LIBS korvex_script_vm)
