# Compiled scripts on the script machine beside Lua 5.4 running the same
# programs, and the compile of a generated 2,000-line script beside Lua's
# load of the same program.
if(NOT KORVEX_LUA_FOUND)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(KORVEX_LUA QUIET IMPORTED_TARGET lua5.4)
  endif()
endif()
if(KORVEX_LUA_FOUND AND TARGET korvex_script_compiler)
  korvex_bench(script_compiler_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/script_compiler_bench.cpp
    LIBS korvex_script_compiler PkgConfig::KORVEX_LUA)
endif()
