# The code editor's work per keystroke on a generated 5,000-line script:
# highlighting the edited line beside re-highlighting the whole document, and
# refilling the completion list by compiling up to the cursor beside a plain
# scan of every identifier in the text.
korvex_bench(script_editor_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/script_editor_bench.cpp
  LIBS korvex_script_editor Qt5::Widgets)
