# The expression field of table cells and the delegate's factory for it.
target_sources(korvex_script_editor PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/expressioneditorwidget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/expressionfields.cpp
)
