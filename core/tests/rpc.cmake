korvex_test(core_rpc_frame_test LABEL core
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/rpcframe_test.cpp
  LIBS korvex_base)

if(TARGET korvex_net)
  korvex_test(core_rpc_service_test LABEL core QT
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/rpcservice_test.cpp
    LIBS korvex_net)
endif()

if(TARGET korvex_net)
  add_executable(core_rpc_peer ${CMAKE_CURRENT_LIST_DIR}/rpcpeer_main.cpp)
  korvex_target(core_rpc_peer)
  target_link_libraries(core_rpc_peer PRIVATE korvex_net)

  korvex_test(core_rpc_process_test LABEL core QT
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/rpcprocess_test.cpp
    LIBS korvex_net)
  target_compile_definitions(core_rpc_process_test PRIVATE
    KORVEX_RPC_PEER="$<TARGET_FILE:core_rpc_peer>")
  add_dependencies(core_rpc_process_test core_rpc_peer)
endif()

if(TARGET korvex_net)
  korvex_test(core_rpc_frameservice_test LABEL core QT
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/frameservice_test.cpp
    LIBS korvex_net)
endif()

if(TARGET korvex_net)
  korvex_test(core_rpc_failure_test LABEL core QT
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/rpcfailure_test.cpp
    LIBS korvex_net)
endif()
