korvex_test(core_time_tests LABEL core SOURCES timestamp_test.cpp)
