# Included by ctest (see korvex_test's BY_SUITE): registers one test per gtest
# suite of a program. The suite list is kept beside the program and read
# again only when the program is newer than it.

# korvex_add_suite_tests(<name> <program> <list file> <launcher> <properties>)
function(korvex_add_suite_tests name program list_file launcher props)
  if(NOT EXISTS "${program}")
    # Not built: one test that fails and says so.
    add_test("${name}" "${program}")
    set_tests_properties("${name}" PROPERTIES ${props})
    return()
  endif()
  if(NOT EXISTS "${list_file}" OR "${program}" IS_NEWER_THAN "${list_file}")
    # Listing allocates nothing of ours; Qt's own start-up leaks must not
    # fail it when ctest runs without the suppressions.
    execute_process(COMMAND ${launcher} ASAN_OPTIONS=detect_leaks=0 "${program}" --gtest_list_tests
      OUTPUT_VARIABLE listing RESULT_VARIABLE rc TIMEOUT 60)
    if(NOT rc EQUAL 0)
      # A program that cannot list its cases fails as a whole, with its output.
      file(REMOVE "${list_file}")
      add_test("${name}" ${launcher} "${program}")
      set_tests_properties("${name}" PROPERTIES ${props})
      return()
    endif()
    # Suite lines start in the first column and end in '.', optionally
    # followed by a "# TypeParam = ..." comment; case lines are indented.
    string(REGEX MATCHALL "(^|\n)[^ \n#][^ \n]*\\." heads "${listing}")
    set(suites "")
    foreach(head IN LISTS heads)
      string(STRIP "${head}" head)
      string(REGEX REPLACE "\\.$" "" suite "${head}")
      if(NOT suite MATCHES "^DISABLED_")
        list(APPEND suites "${suite}")
      endif()
    endforeach()
    list(REMOVE_DUPLICATES suites)
    file(WRITE "${list_file}" "${suites}")
  endif()
  file(READ "${list_file}" suites)
  foreach(suite IN LISTS suites)
    add_test("${name}.${suite}" ${launcher} "${program}" "--gtest_filter=${suite}.*")
    set_tests_properties("${name}.${suite}" PROPERTIES ${props})
  endforeach()
endfunction()
