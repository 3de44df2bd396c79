# Shared target defaults of the project. Every library, program and test of
# ours goes through korvex_target(), so warnings, symbol visibility and the
# per-unit build-time registration are set in one place.

set(KORVEX_SOURCE_ROOT "${CMAKE_CURRENT_LIST_DIR}/..")
get_filename_component(KORVEX_SOURCE_ROOT "${KORVEX_SOURCE_ROOT}" ABSOLUTE)

# Targets of many small units that share heavy headers (the script syntax
# tree: each node unit spends most of its time parsing and instantiating the
# same variant headers) compile far cheaper in batches of a few units. Off by
# default: CMake before 3.32 writes the batch files with absolute source
# paths, so a fresh clone in another folder misses the compiler cache for
# every batch. Turn it on for builds that start from an empty cache.
option(KORVEX_UNITY_BUILD "Compile the targets marked UNITY in batches of units" OFF)

# korvex_target(<target> [NO_BUILD_STAMP] [UNITY])
#   NO_BUILD_STAMP: for the target that defines the registry itself.
#   UNITY: compile the sources in batches of 8 units. Only for targets whose
#   units keep their file-local names apart; a batch registers one build time.
function(korvex_target target)
  cmake_parse_arguments(KT "NO_BUILD_STAMP;UNITY" "" "" ${ARGN})
  if(KT_UNITY AND KORVEX_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wno-unused-parameter
    $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>)
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(${target} PRIVATE "${KORVEX_SOURCE_ROOT}")
  if(NOT KT_NO_BUILD_STAMP)
    # Every unit records its compile date and time during static start-up.
    target_compile_options(${target} PRIVATE
      "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${KORVEX_SOURCE_ROOT}/core/build/buildstamp.h>")
    get_target_property(kind ${target} TYPE)
    if(NOT target STREQUAL "korvex_base" AND NOT kind STREQUAL "INTERFACE_LIBRARY")
      target_link_libraries(${target} PRIVATE korvex_base)
    endif()
  endif()
endfunction()

# One ctest test runs a whole test program: starting and ending a sanitizer
# process costs far more than most cases, so a test per case spent the test
# phase on start-ups. A failure still names its cases: gtest ends with a
# "[  FAILED  ]" line per failed case, and a crash shows the "[ RUN      ]"
# line of the case that was running. To run one case:
#   ctest --test-dir build/asan -R '^<program>$' -V
#   QT_QPA_PLATFORM=offscreen KORVEX_SOURCE_ROOT=$PWD \
#     build/asan/bin/<program> --gtest_filter='<Suite>.<Case>'
# or configure with -DKORVEX_CTEST_PER_CASE=ON for a ctest test per case.
option(KORVEX_CTEST_PER_CASE "Register one ctest test per gtest case" OFF)

# korvex_test(<name> LABEL <label> SOURCES <files...> [LIBS <libs...>] [QT] [GUI]
#             [ENV <VAR=value...>] [SERIAL] [BY_SUITE] [TIMEOUT <seconds>])
#   QT:  main() creates a QCoreApplication; GUI: a QApplication (offscreen).
#   SERIAL: the test's cases must not run beside other tests.
#   BY_SUITE: one ctest test per gtest suite instead of one for the program,
#   for programs that run long enough to unbalance a parallel ctest run.
#   TIMEOUT: for the whole program (each suite with BY_SUITE); default 300.
function(korvex_test name)
  cmake_parse_arguments(KT "QT;GUI;SERIAL;BY_SUITE" "LABEL;TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${KT_SOURCES})
  korvex_target(${name})
  # Test units are large and run once: in the sanitizer build, optimising
  # them costs most of the build's time and buys nothing. The libraries
  # under test keep the build type's flags.
  if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${name} PRIVATE -O0)
  endif()
  if(KT_GUI)
    target_link_libraries(${name} PRIVATE korvex_gui_test_main)
  elseif(KT_QT)
    target_link_libraries(${name} PRIVATE korvex_qt_test_main)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${KT_LIBS} GTest::gtest GTest::gmock Threads::Threads)
  if(NOT KT_TIMEOUT)
    set(KT_TIMEOUT 300)
  endif()
  # The environment goes on the command line through env(1): a list-valued
  # ENVIRONMENT property does not survive gtest_discover_tests' PROPERTIES.
  set(launcher /usr/bin/env QT_QPA_PLATFORM=offscreen
    KORVEX_SOURCE_ROOT=${KORVEX_SOURCE_ROOT} ${KT_ENV})
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${launcher}")
  set(props LABELS "${KT_LABEL}" TIMEOUT ${KT_TIMEOUT})
  if(KT_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  if(KORVEX_CTEST_PER_CASE)
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES ${props})
  elseif(KT_BY_SUITE)
    # The suites are listed when ctest starts (and again only after the
    # program is rebuilt), so a new suite needs no change here.
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake")
    file(GENERATE OUTPUT "${script}" CONTENT
"include([==[${KORVEX_SOURCE_ROOT}/cmake/KorvexTestSuites.cmake]==])
korvex_add_suite_tests([==[${name}]==] [==[$<TARGET_FILE:${name}>]==]
  [==[${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.list]==]
  [==[${launcher}]==] [==[${props}]==])
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
  else()
    add_test(NAME ${name} COMMAND ${launcher} $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES ${props})
  endif()
endfunction()

# korvex_fuzz(<name> SOURCES <files...> [LIBS <libs...>])
function(korvex_fuzz name)
  cmake_parse_arguments(KF "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${KF_SOURCES})
  korvex_target(${name})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${KF_LIBS})
endfunction()

# korvex_bench(<name> SOURCES <files...> [LIBS <libs...>])
function(korvex_bench name)
  cmake_parse_arguments(KB "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${KB_SOURCES})
  korvex_target(${name})
  target_link_libraries(${name} PRIVATE ${KB_LIBS} benchmark::benchmark_main)
endfunction()
