korvex_test(core_log_tests LABEL core SOURCES logcontext_test.cpp logoptions_test.cpp)
