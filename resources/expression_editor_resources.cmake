# Icons and sample programs of the script editor window under
# ":/ExpressionEditor/". An object library, its objects handed to every
# program that links korvex_script_editor: a resource object inside a static
# library would be dropped by the linker, since nothing refers to it by name.
add_library(korvex_expression_editor_resources OBJECT
  "${KORVEX_SOURCE_ROOT}/resources/korvex_expression_editor.qrc")
korvex_target(korvex_expression_editor_resources)
set_target_properties(korvex_expression_editor_resources PROPERTIES AUTORCC ON)
target_link_libraries(korvex_expression_editor_resources PRIVATE Qt5::Core)
target_sources(korvex_script_editor INTERFACE $<TARGET_OBJECTS:korvex_expression_editor_resources>)
