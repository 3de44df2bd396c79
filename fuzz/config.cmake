# The configuration library fed arbitrary documents:
#  yaml, ubjson: the two readers, the conversion into a document tree and
#    the writers; what is written must read back the same.
#  table: device table import in every saved layout, export then import
#    compared.
#  description: table descriptions read from any document.
#  node: station documents through importBase and loadNode, export then
#    load compared; the node descriptions are the tree editing tests'
#    fixture.
foreach(concern yaml ubjson table description node)
  korvex_fuzz(config_${concern}_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/config_${concern}_fuzz.cpp
    LIBS korvex_config)
endforeach()
target_compile_definitions(config_node_fuzz PRIVATE KORVEX_SOURCE_DIR="${KORVEX_SOURCE_ROOT}")
