# The table view's paste of a 10k x 10 block and copy of a whole table,
# beside the same done by hand on a QStandardItemModel in a QTableView.
korvex_bench(widgets_table_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/widgets_table_bench.cpp
  LIBS korvex_widgets Qt5::Widgets)

# The table view at 100,000 x 6, driven by keys and the mouse, beside a
# QTableView over a QStandardItemModel (or the model's own work).
korvex_bench(widgets_tableview_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/widgets_tableview_bench.cpp
  LIBS korvex_widgets Qt5::Widgets Qt5::Test)
