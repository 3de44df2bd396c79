# The expression field and the table delegate's expression cells.
if(TARGET korvex_script_compiler)
  korvex_test(script_editor_field_tests LABEL script GUI
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/editor_field_widget_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/editor_field_table_test.cpp
    LIBS korvex_script_editor korvex_widgets Qt5::Test)
  korvex_xcb_test(script_editor_field_tests FILTER ExpressionField.ButtonSitsAtTheRightEdgeAndTextStopsBeforeIt)
endif()
