korvex_test(config_tree_tests LABEL config GUI
  SOURCES notificationslistmodel_test.cpp uniquenumberregistry_test.cpp configurationitem_test.cpp
          commontreemodel_test.cpp
  LIBS korvex_config Qt5::Test)
