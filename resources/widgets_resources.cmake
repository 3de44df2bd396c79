# The "/SCADA" bundle of the widget library: the icons of the table actions
# and the "Sorvane" catalogue compiled from Sorvane.ts. Like the
# configuration icons, its objects go to every program that links
# korvex_widgets, so the bundle registers itself at start-up.
include(${KORVEX_SOURCE_ROOT}/resources/resource_bundle.cmake)
korvex_resource_bundle(korvex_widgets_resources korvex_widgets
  "${KORVEX_SOURCE_ROOT}/resources/Sorvane.ts"
  "${KORVEX_SOURCE_ROOT}/resources/korvex_widgets.qrc.in"
  SORVANE_QM)
