if(TARGET korvex_script_debugger)
  korvex_test(script_debugger_tests LABEL script GUI
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/debugger_service_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/runtimenode_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/runtimenodemodel_test.cpp
    LIBS korvex_script_debugger Qt5::Test)
endif()
