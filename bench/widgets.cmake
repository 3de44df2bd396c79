# The table view's paste of a 10k x 10 block and copy of a whole table,
# beside the same done by hand on a QStandardItemModel in a QTableView.
korvex_bench(widgets_table_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/widgets_table_bench.cpp
  LIBS korvex_widgets Qt5::Widgets)
