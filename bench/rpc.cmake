# Remote-call latency and large replies over the in-process name and TCP,
# beside gRPC unary calls in the same program when gRPC and its code
# generator are installed.
korvex_bench(rpc_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/rpc_bench.cpp
  LIBS korvex_net)

find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(KORVEX_GRPCPP QUIET IMPORTED_TARGET grpc++ protobuf)
endif()
find_program(KORVEX_PROTOC protoc)
find_program(KORVEX_GRPC_PLUGIN grpc_cpp_plugin)
if(KORVEX_GRPCPP_FOUND AND KORVEX_PROTOC AND KORVEX_GRPC_PLUGIN)
  set(grpc_gen "${CMAKE_CURRENT_BINARY_DIR}/grpc_echo")
  set(grpc_srcs "${grpc_gen}/rpc_grpc_echo.pb.cc" "${grpc_gen}/rpc_grpc_echo.grpc.pb.cc")
  add_custom_command(
    OUTPUT ${grpc_srcs} "${grpc_gen}/rpc_grpc_echo.pb.h" "${grpc_gen}/rpc_grpc_echo.grpc.pb.h"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${grpc_gen}"
    COMMAND ${KORVEX_PROTOC} -I "${CMAKE_CURRENT_LIST_DIR}" --cpp_out "${grpc_gen}" --grpc_out "${grpc_gen}"
            --plugin=protoc-gen-grpc=${KORVEX_GRPC_PLUGIN} "${CMAKE_CURRENT_LIST_DIR}/rpc_grpc_echo.proto"
    DEPENDS "${CMAKE_CURRENT_LIST_DIR}/rpc_grpc_echo.proto")
  target_sources(rpc_bench PRIVATE ${grpc_srcs})
  target_link_libraries(rpc_bench PRIVATE PkgConfig::KORVEX_GRPCPP)
  target_include_directories(rpc_bench PRIVATE "${grpc_gen}")
  target_compile_definitions(rpc_bench PRIVATE KORVEX_BENCH_GRPC)
endif()
