korvex_test(core_util_tests LABEL core SOURCES cmutexrw_test.cpp fileutils_test.cpp filereplacer_test.cpp)
