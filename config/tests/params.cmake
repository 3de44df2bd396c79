korvex_test(config_params_tests LABEL config GUI
  SOURCES paramsmodel_test.cpp paramsvalidation_test.cpp
  LIBS korvex_config Qt5::Test)
