korvex_test(widgets_table_tests LABEL widgets GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tabseparatedtext_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/fillprogression_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/devicetableview_clipboard_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/devicetableview_edits_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/devicetableview_state_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/selectedcells_test.cpp
  LIBS korvex_widgets Qt5::Test)

# Not a test: saves a picture of the view for a look by eye.
add_executable(widgets_table_screenshot ${CMAKE_CURRENT_LIST_DIR}/tablescreenshot.cpp)
korvex_target(widgets_table_screenshot)
target_link_libraries(widgets_table_screenshot PRIVATE korvex_widgets Qt5::Test)
