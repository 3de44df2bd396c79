# The compiler's message list belongs to the script front end, hence its label.
korvex_test(core_compiler_tests LABEL script
  SOURCES compilermessages_test.cpp
  LIBS korvex_compiler_messages)
