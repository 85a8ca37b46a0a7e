# The world's content, made at build time into the staging folder ${ZAN_CONTENT_STAGING}: the
# demo textures that content/generators/textures.py draws (the demo level's architecture's under
# textures/level/) and the ".bin" models that
# content/generators/models.cpp writes (the demo cube, the demo level's crate and pillar, the
# creature, the first-person weapon and knife and the models the renderer's tests load).
# Appends the files' names relative to the staging folder to zan_generated_content and their full
# paths to zan_generated_files, for the package step.
set(zan_texture_content textures/demo/floor.png textures/demo/grate.png textures/demo/glass.png
  textures/demo/water_0.png textures/demo/water_1.png textures/demo/water_2.png textures/demo/water_3.png
  textures/level/floor.png textures/level/wall.png textures/level/water_edge.png textures/level/trim.png)
set(zan_texture_files "")
foreach(file IN LISTS zan_texture_content)
  list(APPEND zan_texture_files "${ZAN_CONTENT_STAGING}/${file}")
endforeach()
add_custom_command(OUTPUT ${zan_texture_files}
  COMMAND "${Python3_EXECUTABLE}" "${CMAKE_CURRENT_LIST_DIR}/textures.py" "${ZAN_CONTENT_STAGING}"
  DEPENDS "${CMAKE_CURRENT_LIST_DIR}/textures.py"
  COMMENT "Drawing the demo textures"
  VERBATIM)

add_executable(zan_models "${CMAKE_CURRENT_LIST_DIR}/models.cpp")
target_compile_options(zan_models PRIVATE ${ZAN_WARNINGS})
set(zan_model_content models/demo/cube.bin models/crate.bin models/pillar.bin models/torch.bin models/pickup.bin models/test/unitcube.bin
  models/test/glasscube.bin models/test/gratecube.bin models/test/triangle.bin models/test/tree.bin models/test/morph.bin models/test/notriangles.bin
  models/test/novertices.bin models/test/nomeshobjects.bin models/creature.bin models/weapon.bin
  models/knife.bin)
set(zan_model_files "")
foreach(file IN LISTS zan_model_content)
  list(APPEND zan_model_files "${ZAN_CONTENT_STAGING}/${file}")
endforeach()
add_custom_command(OUTPUT ${zan_model_files}
  COMMAND zan_models "${ZAN_CONTENT_STAGING}"
  DEPENDS zan_models
  COMMENT "Writing the models"
  VERBATIM)

list(APPEND zan_generated_content ${zan_texture_content} ${zan_model_content})
list(APPEND zan_generated_files ${zan_texture_files} ${zan_model_files})
