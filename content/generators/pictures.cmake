# The package's pictures, drawn at build time into the staging folder ${ZAN_CONTENT_STAGING}:
# the mouse cursor gfx/cursor.png, drawn by content/generators/cursor.py. Appends the files'
# names relative to the staging folder to zan_generated_content and their full paths to
# zan_generated_files, for the package step.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(zan_cursor_file "${ZAN_CONTENT_STAGING}/gfx/cursor.png")
add_custom_command(OUTPUT "${zan_cursor_file}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${ZAN_CONTENT_STAGING}/gfx"
  COMMAND "${Python3_EXECUTABLE}" "${CMAKE_CURRENT_LIST_DIR}/cursor.py" "${zan_cursor_file}"
  DEPENDS "${CMAKE_CURRENT_LIST_DIR}/cursor.py"
  COMMENT "Drawing the mouse cursor"
  VERBATIM)

list(APPEND zan_generated_content "gfx/cursor.png")
list(APPEND zan_generated_files "${zan_cursor_file}")
