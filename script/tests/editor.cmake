korvex_test(script_editor_tests LABEL script GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/editor/completion_parts_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/editor/redactor_completion_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/editor/redactor_gutter_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/editor/redactor_keys_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/editor/search_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/editor/syntax_test.cpp
  LIBS korvex_script_editor Qt5::Test)

# The aids that compile need the compile driver; completion lists and call
# hints also read what the code generator leaves in the symbol table.
if(TARGET korvex_script_compiler)
  set(editor_compiler_tests ${CMAKE_CURRENT_LIST_DIR}/editor/editor_compiler_test.cpp)
  if(TARGET korvex_script_codegen)
    list(APPEND editor_compiler_tests ${CMAKE_CURRENT_LIST_DIR}/editor/editor_codegen_test.cpp)
  endif()
  korvex_test(script_editor_compiler_tests LABEL script GUI
    SOURCES ${editor_compiler_tests}
    LIBS korvex_script_editor Qt5::Test)
endif()
