# The "/Pellmar" bundle both package programs share: their toolbar and
# application icons and the "Pellmar" catalogue compiled from Pellmar.ts.
include(${KORVEX_SOURCE_ROOT}/resources/resource_bundle.cmake)
korvex_resource_bundle(korvex_repository_resources korvex_repository
  "${KORVEX_SOURCE_ROOT}/resources/Pellmar.ts"
  "${KORVEX_SOURCE_ROOT}/resources/korvex_repository.qrc.in"
  PELLMAR_QM)
