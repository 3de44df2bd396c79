# Remote-call frames as a peer sends them, through the link into the
# service's dispatch.
korvex_fuzz(rpc_link_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/rpc_link_fuzz.cpp
  LIBS korvex_net)
