add_executable(core_signal_helper signalhelper.cpp)
korvex_target(core_signal_helper)

korvex_test(core_log_tests LABEL core
  SOURCES logcontext_test.cpp logoptions_test.cpp terminationsignals_test.cpp)
target_compile_definitions(core_log_tests PRIVATE
  KORVEX_SIGNAL_HELPER="$<TARGET_FILE:core_signal_helper>")
add_dependencies(core_log_tests core_signal_helper)
