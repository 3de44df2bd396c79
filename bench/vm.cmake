# The script machine on hand-built loops (instructions per second), beside
# Lua 5.4 running the same loops.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(KORVEX_LUA QUIET IMPORTED_TARGET lua5.4)
endif()
if(KORVEX_LUA_FOUND)
  korvex_bench(script_vm_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/script_vm_bench.cpp
    LIBS korvex_script_vm PkgConfig::KORVEX_LUA)
else()
  message(STATUS "lua5.4 not found: script_vm_bench is not built")
endif()
