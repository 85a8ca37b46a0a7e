# The animations, made at build time by content/generators/animContent.cpp through the engine's
# own writer (it links the animation room): the creatures' anims/creature_anim.bin and
# anims/creature2_anim.bin and the weapon's anims/weapon_anim.bin into the staging folder ${ZAN_CONTENT_STAGING} for the package step,
# and the test files, valid ones and damaged copies, under fixtures/anims/, where the animation
# tests find them.
add_executable(zan_animcontent "${CMAKE_CURRENT_LIST_DIR}/animContent.cpp")
target_compile_options(zan_animcontent PRIVATE ${ZAN_WARNINGS})
zan_link_subsystems(zan_animcontent game_anim system_sdl)

set(ZAN_ANIM_FIXTURES "${CMAKE_BINARY_DIR}/fixtures/anims" CACHE INTERNAL "The folder of the generated test animations")
set(zan_anim_fixture_files "")
foreach(name IN ITEMS set empty small truncated counts trackindex fewpairs actions)
  list(APPEND zan_anim_fixture_files "${ZAN_ANIM_FIXTURES}/${name}.bin")
endforeach()
set(zan_anim_content anims/creature_anim.bin anims/creature2_anim.bin anims/weapon_anim.bin)
set(zan_anim_files "${ZAN_CONTENT_STAGING}/anims/creature_anim.bin"
  "${ZAN_CONTENT_STAGING}/anims/creature2_anim.bin" "${ZAN_CONTENT_STAGING}/anims/weapon_anim.bin")
add_custom_command(OUTPUT ${zan_anim_files} ${zan_anim_fixture_files}
  COMMAND zan_animcontent "${ZAN_CONTENT_STAGING}" "${ZAN_ANIM_FIXTURES}"
  DEPENDS zan_animcontent
  COMMENT "Writing the animations"
  VERBATIM)
list(APPEND zan_generated_content ${zan_anim_content})
list(APPEND zan_generated_files ${zan_anim_files})
list(APPEND zan_loose_content ${zan_anim_fixture_files})
