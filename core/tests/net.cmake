korvex_test(core_net_channel_test LABEL core
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bytequeue_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/channel_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/channelmemory_test.cpp
  LIBS korvex_base)

if(TARGET korvex_net)
  korvex_test(core_net_tcp_test LABEL core QT
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/channeleth_test.cpp
    LIBS korvex_net Qt5::Network)
endif()
