# The package's fonts, made at build time into the staging folder ${ZAN_CONTENT_STAGING}:
# the bitmap fonts that content/generators/bitmapFonts.cpp renders from the DejaVu fonts of the
# Debian package fonts-dejavu-core, the TrueType font the game loads by name (a copy of DejaVu
# Sans; the package's fonts are copied at build time, never committed) and the fonts' licence.
# Appends the files' names relative to the staging folder to zan_generated_content and their
# full paths to zan_generated_files, for the package step.
set(zan_dejavu_folder "/usr/share/fonts/truetype/dejavu")
set(zan_dejavu_licence "/usr/share/doc/fonts-dejavu-core/copyright")

add_executable(zan_bitmapfonts "${CMAKE_CURRENT_LIST_DIR}/bitmapFonts.cpp")
target_include_directories(zan_bitmapfonts PRIVATE "${PROJECT_SOURCE_DIR}/source")
target_compile_options(zan_bitmapfonts PRIVATE ${ZAN_WARNINGS})
target_link_libraries(zan_bitmapfonts PRIVATE Freetype::Freetype PNG::PNG)

set(zan_bitmap_fonts confont vantorsmfont vantorfont vantornumbers)
set(zan_font_content "")
foreach(font IN LISTS zan_bitmap_fonts)
  list(APPEND zan_font_content "fonts/${font}.zfont" "fonts/${font}.png")
endforeach()
set(zan_bitmap_font_files "")
foreach(file IN LISTS zan_font_content)
  list(APPEND zan_bitmap_font_files "${ZAN_CONTENT_STAGING}/${file}")
endforeach()
add_custom_command(OUTPUT ${zan_bitmap_font_files}
  COMMAND zan_bitmapfonts "${zan_dejavu_folder}" "${ZAN_CONTENT_STAGING}"
  DEPENDS zan_bitmapfonts "${zan_dejavu_folder}/DejaVuSansMono.ttf" "${zan_dejavu_folder}/DejaVuSans-Bold.ttf"
  COMMENT "Rendering the bitmap fonts"
  VERBATIM)

# Source file in the DejaVu folder, then its name in the package.
set(zan_font_copies
  "${zan_dejavu_folder}/DejaVuSans.ttf" "fonts/zeroes_three.otf"
  "${zan_dejavu_licence}" "fonts/DejaVu-LICENSE.txt")
set(zan_font_copy_files "")
while(zan_font_copies)
  list(POP_FRONT zan_font_copies source name)
  add_custom_command(OUTPUT "${ZAN_CONTENT_STAGING}/${name}"
    COMMAND "${CMAKE_COMMAND}" -E copy "${source}" "${ZAN_CONTENT_STAGING}/${name}"
    DEPENDS "${source}"
    VERBATIM)
  list(APPEND zan_font_content "${name}")
  list(APPEND zan_font_copy_files "${ZAN_CONTENT_STAGING}/${name}")
endwhile()

list(APPEND zan_generated_content ${zan_font_content})
list(APPEND zan_generated_files ${zan_bitmap_font_files} ${zan_font_copy_files})
