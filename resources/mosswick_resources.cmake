# The "/Mosswick" bundle: the package list's table description and the
# "Mosswick" catalogue compiled from Mosswick.ts.
include(${KORVEX_SOURCE_ROOT}/resources/resource_bundle.cmake)
korvex_resource_bundle(korvex_mosswick_resources mosswick_core
  "${KORVEX_SOURCE_ROOT}/resources/Mosswick.ts"
  "${KORVEX_SOURCE_ROOT}/resources/korvex_mosswick.qrc.in"
  MOSSWICK_QM)
