# Document trees: loading a large YAML document, writing it, and UBJSON
# read and write. yaml-cpp and nlohmann-json, when installed, give the same
# work done by common libraries for comparison.
korvex_bench(config_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/config_bench.cpp
  LIBS korvex_config)
find_package(yaml-cpp QUIET)
if(yaml-cpp_FOUND)
  target_link_libraries(config_bench PRIVATE yaml-cpp)
  target_compile_definitions(config_bench PRIVATE KORVEX_BENCH_YAML_CPP)
endif()
find_package(nlohmann_json 3 QUIET)
if(nlohmann_json_FOUND)
  target_link_libraries(config_bench PRIVATE nlohmann_json::nlohmann_json)
  target_compile_definitions(config_bench PRIVATE KORVEX_BENCH_NLOHMANN_JSON)
endif()
