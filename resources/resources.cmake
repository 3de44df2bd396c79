# Icons of the configuration tree and the notifications list under
# ":/SCADA/Resources/". An object library, its objects handed to every program
# that links korvex_config: a resource object inside a static library would
# be dropped by the linker, since nothing refers to it by name.
add_library(korvex_config_resources OBJECT "${KORVEX_SOURCE_ROOT}/resources/korvex_config.qrc")
korvex_target(korvex_config_resources)
set_target_properties(korvex_config_resources PROPERTIES AUTORCC ON)
target_link_libraries(korvex_config_resources PRIVATE Qt5::Core)
target_sources(korvex_config INTERFACE $<TARGET_OBJECTS:korvex_config_resources>)
