korvex_test(config_treeedit_tests LABEL config GUI
  SOURCES typeinfo_test.cpp treeedit_test.cpp treejoin_test.cpp
  LIBS korvex_config Qt5::Test)
