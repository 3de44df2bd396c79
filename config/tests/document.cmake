# Document trees: accessors, merging, the YAML and JSON writer, UBJSON,
# files (korvex_config).
set(dir "${CMAKE_CURRENT_LIST_DIR}")
korvex_test(config_document_tests LABEL config
  SOURCES ${dir}/datatree_test.cpp ${dir}/datatreetext_test.cpp ${dir}/datatreeubjson_test.cpp
  ${dir}/datatreefile_test.cpp ${dir}/scalartext_test.cpp ${dir}/utf8buffer_test.cpp
  ${dir}/yamltreeconverter_test.cpp
  LIBS korvex_config korvex_heap_watch)
