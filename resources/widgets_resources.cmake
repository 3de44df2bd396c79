# The "/SCADA" bundle of the widget library: the icons of the table actions
# and the "Sorvane" catalogue compiled from Sorvane.ts. Like the
# configuration icons, an object library whose objects go to every program
# that links korvex_widgets, so the bundle registers itself at start-up.
find_package(Qt5 5.15 REQUIRED COMPONENTS LinguistTools)
set_source_files_properties("${KORVEX_SOURCE_ROOT}/resources/Sorvane.ts"
  PROPERTIES OUTPUT_LOCATION "${CMAKE_CURRENT_BINARY_DIR}/translations")
qt5_add_translation(sorvane_qm "${KORVEX_SOURCE_ROOT}/resources/Sorvane.ts")
set(SORVANE_QM "${CMAKE_CURRENT_BINARY_DIR}/translations/Sorvane.qm")
configure_file("${KORVEX_SOURCE_ROOT}/resources/korvex_widgets.qrc.in"
  "${CMAKE_CURRENT_BINARY_DIR}/korvex_widgets.qrc" @ONLY)
qt5_add_resources(widgets_rcc "${CMAKE_CURRENT_BINARY_DIR}/korvex_widgets.qrc")
add_library(korvex_widgets_resources OBJECT ${widgets_rcc} ${sorvane_qm})
korvex_target(korvex_widgets_resources)
target_link_libraries(korvex_widgets_resources PRIVATE Qt5::Core)
target_sources(korvex_widgets INTERFACE $<TARGET_OBJECTS:korvex_widgets_resources>)
