korvex_test(config_table_test LABEL config
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/devicetable_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tablelayouts_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ownerlinks_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/rowqueries_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/bulkremoval_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/sharedkeys_test.cpp
  LIBS korvex_config QT)
