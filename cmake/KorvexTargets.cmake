# Shared target defaults of the project. Every library, program and test of
# ours goes through korvex_target(), so warnings, symbol visibility and the
# per-unit build-time registration are set in one place.

set(KORVEX_SOURCE_ROOT "${CMAKE_CURRENT_LIST_DIR}/..")
get_filename_component(KORVEX_SOURCE_ROOT "${KORVEX_SOURCE_ROOT}" ABSOLUTE)

# Targets of many small units that share heavy headers compile far cheaper
# in batches: each unit spends most of its time parsing and instantiating the
# same Qt, boost and gtest headers. We write the batch files ourselves rather
# than use CMake's UNITY_BUILD, which before 3.32 includes the units by
# absolute path, so a fresh clone in another folder would miss the compiler
# cache for every batch. Ours include them relative to the source root.
option(KORVEX_UNITY_BUILD "Compile the targets marked UNITY in batches of units" ON)
set(KORVEX_UNITY_BATCH_SIZE 8 CACHE STRING "Units per batch of a UNITY target")

# Whether a source of <target> can go into a batch; if so, <out> is its path
# relative to the source root, else empty. A unit stays on its own when it is
# generated, outside the source tree, marked SKIP_UNITY_BUILD_INCLUSION or has
# flags of its own.
function(korvex_unity_unit out target path)
  set(${out} "" PARENT_SCOPE)
  if(NOT path MATCHES "\\.cpp$" OR path MATCHES "\\$<")
    return()
  endif()
  file(RELATIVE_PATH relative "${KORVEX_SOURCE_ROOT}" "${path}")
  file(RELATIVE_PATH from_build "${CMAKE_BINARY_DIR}" "${path}")
  if(relative MATCHES "^\\.\\./" OR NOT from_build MATCHES "^\\.\\./")
    return()
  endif()
  foreach(property GENERATED SKIP_UNITY_BUILD_INCLUSION COMPILE_DEFINITIONS
                   COMPILE_OPTIONS INCLUDE_DIRECTORIES COMPILE_FLAGS)
    get_source_file_property(value "${path}" TARGET_DIRECTORY ${target} ${property})
    if(value)
      return()
    endif()
  endforeach()
  set(${out} "${relative}" PARENT_SCOPE)
endfunction()

# Cuts the sorted units into batches of at most <size>, as "a|b|c" entries
# of <out>. Units of one folder share the most headers: a folder of n >= size
# units is cut into evenly sized batches of its own, so adding a unit
# reshuffles its folder only; smaller folders fill batches in turn.
function(korvex_unity_plan out size)
  set(folders)
  foreach(relative IN LISTS ARGN)
    get_filename_component(folder "${relative}" DIRECTORY)
    string(MAKE_C_IDENTIFIER "f_${folder}" key)
    list(APPEND folders "${folder}")
    list(APPEND units_${key} "${relative}")
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set(plan)
  set(pending)
  foreach(folder IN LISTS folders)
    string(MAKE_C_IDENTIFIER "f_${folder}" key)
    list(LENGTH units_${key} n)
    if(n LESS size)
      list(LENGTH pending p)
      math(EXPR p "${p} + ${n}")
      if(p GREATER size)
        string(JOIN "|" batch ${pending})
        list(APPEND plan "${batch}")
        set(pending)
      endif()
      list(APPEND pending ${units_${key}})
      continue()
    endif()
    math(EXPR batches "(${n} + ${size} - 1) / ${size}")
    set(taken 0)
    foreach(b RANGE 1 ${batches})
      # The first (n mod batches) batches take one unit more.
      math(EXPR count "(${n} - ${taken} + ${batches} - ${b}) / (${batches} - ${b} + 1)")
      list(SUBLIST units_${key} ${taken} ${count} units)
      string(JOIN "|" batch ${units})
      list(APPEND plan "${batch}")
      math(EXPR taken "${taken} + ${count}")
    endforeach()
  endforeach()
  if(pending)
    string(JOIN "|" batch ${pending})
    list(APPEND plan "${batch}")
  endif()
  set(${out} "${plan}" PARENT_SCOPE)
endfunction()

# Writes a batch file including <units>; rewritten only when it changes, so
# configuring again rebuilds nothing.
function(korvex_unity_write file)
  # GCC takes an included unit for a header and would warn about its test
  # fixtures in anonymous namespaces; as a unit of its own, none.
  string(CONCAT content "// Written by the build: compiles these units as one.\n"
    "#if defined(__GNUC__) && !defined(__clang__)\n"
    "#pragma GCC diagnostic ignored \"-Wsubobject-linkage\"\n"
    "#endif\n")
  foreach(unit IN LISTS ARGN)
    string(APPEND content "#include \"${unit}\"\n")
  endforeach()
  set(old "")
  if(EXISTS "${file}")
    file(READ "${file}" old)
  endif()
  if(NOT old STREQUAL content)
    file(WRITE "${file}" "${content}")
  endif()
endfunction()

# Runs once every folder has added its sources (deferred to the end of the
# top-level folder): replaces the plain .cpp units of each UNITY target by
# <target>_unity/batch_N.cpp files. A target with fewer than two units to
# batch is not touched.
function(korvex_write_unity_batches)
  get_property(targets GLOBAL PROPERTY KORVEX_UNITY_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(binary_dir ${target} BINARY_DIR)
    set(batched)
    set(kept)
    foreach(source IN LISTS sources)
      set(path "${source}")
      if(NOT path MATCHES "\\$<" AND NOT IS_ABSOLUTE "${path}")
        set(path "${source_dir}/${path}")
      endif()
      korvex_unity_unit(relative ${target} "${path}")
      if(relative)
        list(APPEND batched "${relative}")
      else()
        list(APPEND kept "${source}")
      endif()
    endforeach()
    list(LENGTH batched count)
    if(count LESS 2)
      continue()
    endif()
    list(SORT batched)
    korvex_unity_plan(plan ${KORVEX_UNITY_BATCH_SIZE} ${batched})
    set(batch_files)
    set(originals)
    set(index 0)
    foreach(batch IN LISTS plan)
      string(REPLACE "|" ";" units "${batch}")
      list(LENGTH units n)
      if(n EQUAL 1)
        list(APPEND kept "${KORVEX_SOURCE_ROOT}/${units}")
        continue()
      endif()
      foreach(unit IN LISTS units)
        list(APPEND originals "${KORVEX_SOURCE_ROOT}/${unit}")
      endforeach()
      set(file "${binary_dir}/${target}_unity/batch_${index}.cpp")
      korvex_unity_write("${file}" ${units})
      list(APPEND batch_files "${file}")
      math(EXPR index "${index} + 1")
    endforeach()
    if(NOT batch_files)
      continue()
    endif()
    set_source_files_properties(${batch_files} TARGET_DIRECTORY ${target}
      PROPERTIES SKIP_AUTOGEN ON)
    # Qt's generators still scan the units for Q_OBJECT and their headers;
    # they only leave the compile.
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      set_source_files_properties(${originals} TARGET_DIRECTORY ${target}
        PROPERTIES HEADER_FILE_ONLY ON)
      set_property(TARGET ${target} PROPERTY SOURCES ${sources} ${batch_files})
    else()
      set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${batch_files})
    endif()
  endforeach()
endfunction()
if(KORVEX_UNITY_BUILD)
  cmake_language(DEFER CALL korvex_write_unity_batches)
endif()

# korvex_target(<target> [NO_BUILD_STAMP] [UNITY])
#   NO_BUILD_STAMP: for the target that defines the registry itself.
#   UNITY: compile the sources in batches of about 8 units of one folder. Only
#   for targets whose units keep their file-local names apart. The build stamp
#   is included once in front of a batch, so a batch registers one build time.
function(korvex_target target)
  cmake_parse_arguments(KT "NO_BUILD_STAMP;UNITY" "" "" ${ARGN})
  if(KT_UNITY AND KORVEX_UNITY_BUILD)
    set_property(GLOBAL APPEND PROPERTY KORVEX_UNITY_TARGETS ${target})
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
#             [ENV <VAR=value...>] [SERIAL] [BY_SUITE] [TIMEOUT <seconds>] [NO_UNITY])
#   QT:  main() creates a QCoreApplication; GUI: a QApplication (offscreen).
#   NO_UNITY: compile each test unit on its own (see korvex_target's UNITY).
#   SERIAL: the test's cases must not run beside other tests.
#   BY_SUITE: one ctest test per gtest suite instead of one for the program,
#   for programs that run long enough to unbalance a parallel ctest run.
#   TIMEOUT: for the whole program (each suite with BY_SUITE); default 300.
function(korvex_test name)
  cmake_parse_arguments(KT "QT;GUI;SERIAL;BY_SUITE;NO_UNITY" "LABEL;TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${KT_SOURCES})
  if(KT_NO_UNITY)
    korvex_target(${name})
  else()
    korvex_target(${name} UNITY)
  endif()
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

# korvex_xcb_test(<test program> FILTER <gtest filter>)
#   Runs the named cases of a GUI test program once more in a real X server
#   (xvfb-run, the xcb platform), where fonts and styles are those a user
#   sees. Leak checking stays with the offscreen run: the X libraries keep
#   their caches to the end, and libxkbcommon reads past a string's end
#   under strict string checks.
function(korvex_xcb_test program)
  cmake_parse_arguments(KX "" "FILTER" "" ${ARGN})
  find_program(KORVEX_XVFB_RUN xvfb-run)
  if(NOT KORVEX_XVFB_RUN)
    return()
  endif()
  get_test_property(${program} LABELS labels)
  add_test(NAME ${program}_xcb COMMAND ${KORVEX_XVFB_RUN} -a
    /usr/bin/env QT_QPA_PLATFORM=xcb KORVEX_SOURCE_ROOT=${KORVEX_SOURCE_ROOT}
    ASAN_OPTIONS=detect_leaks=0:detect_stack_use_after_return=0
    $<TARGET_FILE:${program}> --gtest_filter=${KX_FILTER})
  set_tests_properties(${program}_xcb PROPERTIES LABELS "${labels}" TIMEOUT 300)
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
