korvex_test(config_description_test LABEL config
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/description_test.cpp
  LIBS korvex_config QT)
