korvex_test(script_vm_tests LABEL script
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/vm_valueoperations_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/vm_bytecode_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/vm_machine_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/vm_loopcall_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/vm_standardlibrary_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/vm_codeblock_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/vm_instructionoperands_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/vm_typedrun_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/vm_slotblock_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/vm_trivialvector_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/vm_slotstack_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/vm_stackdepth_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/vm_modulecode_test.cpp
  LIBS korvex_script_vm korvex_heap_watch)
