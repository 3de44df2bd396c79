# The YAML subset reader and the UBJSON reader, with the conversion into a
# document tree and the writers behind them: any bytes must read without a
# crash, undefined behaviour or unbounded work.
korvex_fuzz(config_yaml_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/config_yaml_fuzz.cpp
  LIBS korvex_config)
korvex_fuzz(config_ubjson_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/config_ubjson_fuzz.cpp
  LIBS korvex_config)
