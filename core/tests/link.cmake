korvex_test(core_link_frames_test LABEL core
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/socketframe_test.cpp
  LIBS korvex_base)

if(TARGET korvex_net)
  korvex_test(core_link_handler_test LABEL core
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/framehandler_test.cpp
    LIBS korvex_net)
endif()

if(TARGET korvex_net)
  korvex_test(core_link_pair_test LABEL core QT
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/linkpair_test.cpp
    LIBS korvex_net)
endif()

if(TARGET korvex_net)
  korvex_test(core_link_terminating_test LABEL core
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/linkterminating_test.cpp
    LIBS korvex_net)
endif()

korvex_test(core_link_bounds_test LABEL core
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/linkbounds_test.cpp
  LIBS korvex_net)

korvex_test(core_link_input_cost_test LABEL core
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/linkinputcost_test.cpp
  LIBS korvex_net)
