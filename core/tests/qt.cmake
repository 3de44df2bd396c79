# No Qt test main: the logging start-up creates the application object itself.
korvex_test(core_qt_tests LABEL core
  SOURCES profiling_test.cpp loggingstartup_test.cpp
  LIBS korvex_net)
