# Over three minutes on two starved cores beside the other script tests.
korvex_test(script_codegen_tests LABEL script TIMEOUT 900
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/codegen_expressions_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/codegen_run_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/codegen_leanloop_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/codegen_bitwise_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/codegen_mends_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/codegen_statements_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/codegen_messages_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/codegen_typeresolver_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/codegen_packedcode_test.cpp
  LIBS korvex_script_codegen korvex_document korvex_heap_watch)
