korvex_test(core_io_tests LABEL core SOURCES bytebuffer_test.cpp bytestream_test.cpp)
