korvex_test(script_editor_tests LABEL script GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/editor/completion_parts_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/editor/redactor_completion_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/editor/redactor_gutter_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/editor/redactor_keys_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/editor/search_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/editor/syntax_test.cpp
  LIBS korvex_script_editor Qt5::Test)
