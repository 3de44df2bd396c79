# The tree model's validation and the tree editing operations, and the icons
# the tree shows.
target_sources(korvex_config PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/commontreemodel_validation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commontreemodel_editing.cpp)
include(${KORVEX_SOURCE_ROOT}/resources/resources.cmake)
