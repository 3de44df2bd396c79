korvex_test(core_link_frames_test LABEL core
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/socketframe_test.cpp
  LIBS korvex_base)
