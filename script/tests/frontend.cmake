korvex_test(script_frontend_tests LABEL script
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/letternames_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/preprocessor_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/scanner_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/scanner_lookahead_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tokentables_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/widestring_test.cpp
  LIBS korvex_script_frontend korvex_heap_watch)
