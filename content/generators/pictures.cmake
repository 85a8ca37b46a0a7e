# The package's pictures, drawn at build time into the staging folder ${ZAN_CONTENT_STAGING}:
# the mouse cursor gfx/cursor.png, drawn by content/generators/cursor.py, and the menus' title
# plates under gfx/hud/, drawn by content/generators/menuPictures.py, the HUD's pictures, drawn by
# content/generators/hudPictures.py, and the effects' pictures, the start-up loading screens and
# the water's refraction image, drawn by content/generators/textures.py. Appends the files'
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

# The menus' title plates and the level keys screen's icons, drawn by
# content/generators/menuPictures.py.
set(zan_menu_picture_content gfx/hud/h_pause.tga gfx/hud/h_options.tga gfx/hud/h_rifticon.tga
  gfx/hud/h_key_quarry.tga)
set(zan_menu_picture_files "")
foreach(file IN LISTS zan_menu_picture_content)
  list(APPEND zan_menu_picture_files "${ZAN_CONTENT_STAGING}/${file}")
endforeach()
add_custom_command(OUTPUT ${zan_menu_picture_files}
  COMMAND "${Python3_EXECUTABLE}" "${CMAKE_CURRENT_LIST_DIR}/menuPictures.py" "${ZAN_CONTENT_STAGING}"
  DEPENDS "${CMAKE_CURRENT_LIST_DIR}/menuPictures.py"
  COMMENT "Drawing the menus' title plates and icons"
  VERBATIM)
list(APPEND zan_generated_content ${zan_menu_picture_content})
list(APPEND zan_generated_files ${zan_menu_picture_files})

# The HUD's plaques, icons, bars and game-over plate under gfx/hud/ and the crosshair
# gfx/crosshair.png, drawn by content/generators/hudPictures.py; content/generators/pictureWords.cpp
# letters the game-over plate's words onto it in the game's big font (fonts.cmake's DejaVu).
add_executable(zan_picturewords "${CMAKE_CURRENT_LIST_DIR}/pictureWords.cpp")
target_compile_options(zan_picturewords PRIVATE ${ZAN_WARNINGS})
target_link_libraries(zan_picturewords PRIVATE Freetype::Freetype)
set(zan_hud_picture_content gfx/hud/h_plaque.tga gfx/hud/h_health.tga gfx/hud/h_armor.tga
  gfx/hud/h_lifeforce.tga gfx/hud/h_vantor.tga gfx/hud/h_bar_boss.tga gfx/hud/h_bar2.tga
  gfx/hud/h_bar_air.tga gfx/hud/h_bar1.tga gfx/hud/h_gameover.tga gfx/hud/ammo_bullets.tga
  gfx/hud/ammo_shells.tga gfx/hud/ammo_slugs.tga gfx/hud/ammo_harpoons.tga gfx/hud/w_pistol.tga
  gfx/hud/w_scattergun.tga gfx/hud/w_knife.tga gfx/hud/w_harpoon.tga gfx/crosshair.png)
set(zan_hud_picture_files "")
foreach(file IN LISTS zan_hud_picture_content)
  list(APPEND zan_hud_picture_files "${ZAN_CONTENT_STAGING}/${file}")
endforeach()
add_custom_command(OUTPUT ${zan_hud_picture_files}
  COMMAND "${Python3_EXECUTABLE}" "${CMAKE_CURRENT_LIST_DIR}/hudPictures.py" "${ZAN_CONTENT_STAGING}"
  COMMAND zan_picturewords "${zan_dejavu_folder}/DejaVuSans-Bold.ttf" "${ZAN_CONTENT_STAGING}/gfx/hud/h_gameover.tga"
    30 F0D890 "GAME OVER"
  DEPENDS "${CMAKE_CURRENT_LIST_DIR}/hudPictures.py" "${CMAKE_CURRENT_LIST_DIR}/menuPictures.py"
    zan_picturewords "${zan_dejavu_folder}/DejaVuSans-Bold.ttf"
    "${CMAKE_CURRENT_LIST_DIR}/cursor.py"
  COMMENT "Drawing the HUD's pictures"
  VERBATIM)
list(APPEND zan_generated_content ${zan_hud_picture_content})
list(APPEND zan_generated_files ${zan_hud_picture_files})

# The effects' pictures: the sprite sheets' and lens flares' textures under textures/fx/ and the
# sprite-sheet tests' pictures under textures/test/, drawn by content/generators/textures.py.
set(zan_fx_picture_content textures/fx/smoke.png textures/fx/spark.png textures/fx/flare.png
  textures/fx/flare_ring.png textures/test/sprites_256x128.png textures/test/sprites_100x60.tga)
set(zan_fx_picture_files "")
foreach(file IN LISTS zan_fx_picture_content)
  list(APPEND zan_fx_picture_files "${ZAN_CONTENT_STAGING}/${file}")
endforeach()
add_custom_command(OUTPUT ${zan_fx_picture_files}
  COMMAND "${Python3_EXECUTABLE}" "${CMAKE_CURRENT_LIST_DIR}/textures.py" "${ZAN_CONTENT_STAGING}" fx
  DEPENDS "${CMAKE_CURRENT_LIST_DIR}/textures.py" "${CMAKE_CURRENT_LIST_DIR}/menuPictures.py"
  COMMENT "Drawing the effects' pictures"
  VERBATIM)
list(APPEND zan_generated_content ${zan_fx_picture_content})
list(APPEND zan_generated_files ${zan_fx_picture_files})

# The sky's cloud texture textures/sky/clouds.png, drawn by content/generators/textures.py.
set(zan_sky_picture_file "${ZAN_CONTENT_STAGING}/textures/sky/clouds.png")
add_custom_command(OUTPUT "${zan_sky_picture_file}"
  COMMAND "${Python3_EXECUTABLE}" "${CMAKE_CURRENT_LIST_DIR}/textures.py" "${ZAN_CONTENT_STAGING}" sky
  DEPENDS "${CMAKE_CURRENT_LIST_DIR}/textures.py"
  COMMENT "Drawing the sky's clouds"
  VERBATIM)
list(APPEND zan_generated_content "textures/sky/clouds.png")
list(APPEND zan_generated_files "${zan_sky_picture_file}")

# The water's refraction image textures/special/refractionmap.png, drawn by
# content/generators/textures.py.
set(zan_special_picture_file "${ZAN_CONTENT_STAGING}/textures/special/refractionmap.png")
add_custom_command(OUTPUT "${zan_special_picture_file}"
  COMMAND "${Python3_EXECUTABLE}" "${CMAKE_CURRENT_LIST_DIR}/textures.py" "${ZAN_CONTENT_STAGING}" special
  DEPENDS "${CMAKE_CURRENT_LIST_DIR}/textures.py"
  COMMENT "Drawing the water's refraction image"
  VERBATIM)
list(APPEND zan_generated_content "textures/special/refractionmap.png")
list(APPEND zan_generated_files "${zan_special_picture_file}")

# The start-up loading screens gfx/loadback.png and gfx/loadback2.png, drawn by
# content/generators/textures.py.
set(zan_loading_picture_content gfx/loadback.png gfx/loadback2.png)
set(zan_loading_picture_files "")
foreach(file IN LISTS zan_loading_picture_content)
  list(APPEND zan_loading_picture_files "${ZAN_CONTENT_STAGING}/${file}")
endforeach()
add_custom_command(OUTPUT ${zan_loading_picture_files}
  COMMAND "${Python3_EXECUTABLE}" "${CMAKE_CURRENT_LIST_DIR}/textures.py" "${ZAN_CONTENT_STAGING}" loading
  DEPENDS "${CMAKE_CURRENT_LIST_DIR}/textures.py"
  COMMENT "Drawing the loading screens"
  VERBATIM)
list(APPEND zan_generated_content ${zan_loading_picture_content})
list(APPEND zan_generated_files ${zan_loading_picture_files})
