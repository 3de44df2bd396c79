# korvex_resource_bundle(<name> <library> <catalogue.ts> <qrc.in> <qm variable>)
#   Compiles the catalogue, fills the qrc template (the .qm path in the named
#   variable, the source root in KORVEX_SOURCE_ROOT) and builds the bundle as
#   an object library <name> whose objects go to every program that links
#   <library>: a resource object inside a static library would be dropped by
#   the linker, since nothing refers to it by name, while these register
#   themselves at start-up.
function(korvex_resource_bundle name library catalogue template qm_variable)
  find_package(Qt5 5.15 REQUIRED COMPONENTS LinguistTools)
  get_filename_component(base "${catalogue}" NAME_WE)
  set_source_files_properties("${catalogue}"
    PROPERTIES OUTPUT_LOCATION "${CMAKE_CURRENT_BINARY_DIR}/translations")
  qt5_add_translation(qm_files "${catalogue}")
  set(${qm_variable} "${CMAKE_CURRENT_BINARY_DIR}/translations/${base}.qm")
  get_filename_component(qrc_name "${template}" NAME)
  string(REGEX REPLACE "\\.in$" "" qrc_name "${qrc_name}")
  configure_file("${template}" "${CMAKE_CURRENT_BINARY_DIR}/${qrc_name}" @ONLY)
  qt5_add_resources(rcc_files "${CMAKE_CURRENT_BINARY_DIR}/${qrc_name}")
  add_library(${name} OBJECT ${rcc_files} ${qm_files})
  korvex_target(${name})
  target_link_libraries(${name} PRIVATE Qt5::Core)
  target_sources(${library} INTERFACE $<TARGET_OBJECTS:${name}>)
endfunction()
