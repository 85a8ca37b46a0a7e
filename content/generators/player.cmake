# The player's body, made at build time by content/generators/playerBody.cpp into the staging
# folder ${ZAN_CONTENT_STAGING}: the jointed figure models/player.bin and its animations
# anims/player_anim.bin, written through the engine's own animation writer (it links the
# animation room).
add_executable(zan_playerbody "${CMAKE_CURRENT_LIST_DIR}/playerBody.cpp")
target_compile_options(zan_playerbody PRIVATE ${ZAN_WARNINGS})
zan_link_subsystems(zan_playerbody game_anim system_sdl)
set(zan_player_content models/player.bin anims/player_anim.bin)
set(zan_player_files "${ZAN_CONTENT_STAGING}/models/player.bin" "${ZAN_CONTENT_STAGING}/anims/player_anim.bin")
add_custom_command(OUTPUT ${zan_player_files}
  COMMAND zan_playerbody "${ZAN_CONTENT_STAGING}"
  DEPENDS zan_playerbody
  COMMENT "Writing the player's body"
  VERBATIM)
list(APPEND zan_generated_content ${zan_player_content})
list(APPEND zan_generated_files ${zan_player_files})
