# DeviceTableModel::data over every cell of a 10k-row table, beside a
# QStandardItemModel that holds the same display texts.
korvex_bench(tablemodel_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tablemodel_bench.cpp
  LIBS korvex_config Qt5::Gui)
