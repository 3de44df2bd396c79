# The YAML subset reader and the UBJSON reader (korvex_yaml, no Qt).
set(dir "${CMAKE_CURRENT_LIST_DIR}")
korvex_test(config_yaml_tests LABEL config
  SOURCES ${dir}/yamltextreader_test.cpp ${dir}/yamlnode_test.cpp ${dir}/ubjsonreader_test.cpp
  LIBS korvex_yaml)
