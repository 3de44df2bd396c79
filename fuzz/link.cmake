# Bytes a link peer sends: multipart parts, their reassembly and the frame
# handler's message reading in arbitrary splits.
korvex_fuzz(link_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/link_fuzz.cpp
  LIBS korvex_net)
