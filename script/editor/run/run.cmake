# The run session: runs and steps the editor's machine through a debugger.
target_sources(korvex_script_editor PRIVATE
  run/scriptrunsession.cpp
)
target_link_libraries(korvex_script_editor PUBLIC korvex_script_debugger)
