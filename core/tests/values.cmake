korvex_test(core_values_tests LABEL core
  SOURCES scriptvariant_test.cpp scriptvariant_convert_test.cpp scriptvariant_bytes_test.cpp
          scriptvariant_table_test.cpp numbertext_test.cpp)
