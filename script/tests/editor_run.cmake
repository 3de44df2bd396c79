if(TARGET korvex_script_debugger AND TARGET korvex_script_compiler)
  korvex_test(script_editor_run_tests LABEL script GUI
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/editor_run_session_test.cpp
    LIBS korvex_script_editor korvex_script_debugger Qt5::Test)
endif()
