# Orlanthe's outside bytes: TagsUpdate messages from the tag server through
# the value conversions, and YAML files through the configuration objects.
korvex_fuzz(orlanthe_tags_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/orlanthe_tags_fuzz.cpp
  LIBS korvex_orlanthe_protocol)
korvex_fuzz(orlanthe_config_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/orlanthe_config_fuzz.cpp
  LIBS korvex_orlanthe_com)
