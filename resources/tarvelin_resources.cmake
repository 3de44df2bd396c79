# The "/Tarvelin" bundle of the package administration program: its table
# descriptions and the "Tarvelin" catalogue compiled from Tarvelin.ts. The
# objects go to every program that links korvex_tarvelin, so the bundle
# registers itself at start-up.
include(${KORVEX_SOURCE_ROOT}/resources/resource_bundle.cmake)
korvex_resource_bundle(korvex_tarvelin_resources korvex_tarvelin
  "${KORVEX_SOURCE_ROOT}/resources/Tarvelin.ts"
  "${KORVEX_SOURCE_ROOT}/resources/korvex_tarvelin.qrc.in"
  TARVELIN_QM)
