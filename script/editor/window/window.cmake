# The script editor window: tabs with their debugging tables, the variable
# trees, compiling, running and stepping.
target_sources(korvex_script_editor PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/expressiondialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/expressiondialogcompile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/expressiondialogrun.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scripttabs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/variableview.cpp
)
include(${KORVEX_SOURCE_ROOT}/resources/expression_editor_resources.cmake)
