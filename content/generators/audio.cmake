# The package's sounds and the demo music, made at build time by content/generators/audioContent.cpp
# from generated waveforms: the WAVE sounds go into the staging folder ${ZAN_CONTENT_STAGING}
# (appended to zan_generated_content and zan_generated_files for the package step); the music
# is loose files of the base folder, music/demo.ogg and music/underwater.ogg beside the program
# (ZAN_DEMO_MUSIC, ZAN_UNDERWATER_MUSIC). A second, one-second mono piece under fixtures/ is test
# data for the music tests.
add_executable(zan_audiocontent "${CMAKE_CURRENT_LIST_DIR}/audioContent.cpp")
target_compile_options(zan_audiocontent PRIVATE ${ZAN_WARNINGS})
target_link_libraries(zan_audiocontent PRIVATE PkgConfig::VORBISENC PkgConfig::VORBIS PkgConfig::OGG m)

set(zan_sound_content sounds/click.wav sounds/tone.wav sounds/voice.wav localized/de/sounds/voice.wav
  sounds/ambience/wind.wav sounds/player/jump.wav sounds/player/land.wav sounds/player/splash1.wav
  sounds/player/splash2.wav sounds/player/splash3.wav sounds/player/climb1.wav sounds/player/climb2.wav
  sounds/weapons/pistol.wav sounds/player/step.wav sounds/player/fall.wav sounds/pickups/energy.wav sounds/warp.wav
  sounds/ambience/bird.wav sounds/ambience/gravel.wav sounds/doors/gate.wav)
set(zan_sound_files "")
foreach(file IN LISTS zan_sound_content)
  list(APPEND zan_sound_files "${ZAN_CONTENT_STAGING}/${file}")
endforeach()
add_custom_command(OUTPUT ${zan_sound_files}
  COMMAND zan_audiocontent sounds "${ZAN_CONTENT_STAGING}"
  DEPENDS zan_audiocontent
  COMMENT "Generating the sounds"
  VERBATIM)
list(APPEND zan_generated_content ${zan_sound_content})
list(APPEND zan_generated_files ${zan_sound_files})

set(ZAN_DEMO_MUSIC "${CMAKE_BINARY_DIR}/music/demo.ogg" CACHE INTERNAL "The demo music piece the build makes")
# The piece that plays while the body is under water (music entry 100): the melody, shorter and
# duller (mono at a low rate).
set(ZAN_UNDERWATER_MUSIC "${CMAKE_BINARY_DIR}/music/underwater.ogg" CACHE INTERNAL "The under-water music piece the build makes")
set(zan_music_fixture "${CMAKE_BINARY_DIR}/fixtures/music/tone_1s_mono.ogg")
add_custom_command(OUTPUT "${ZAN_DEMO_MUSIC}"
  COMMAND zan_audiocontent music "${ZAN_DEMO_MUSIC}" 8 44100 2 0
  DEPENDS zan_audiocontent
  COMMENT "Encoding the demo music"
  VERBATIM)
add_custom_command(OUTPUT "${ZAN_UNDERWATER_MUSIC}"
  COMMAND zan_audiocontent music "${ZAN_UNDERWATER_MUSIC}" 4 11025 1 0
  DEPENDS zan_audiocontent
  COMMENT "Encoding the under-water music"
  VERBATIM)
add_custom_command(OUTPUT "${zan_music_fixture}"
  COMMAND zan_audiocontent music "${zan_music_fixture}" 1 22050 1 1
  DEPENDS zan_audiocontent
  COMMENT "Encoding the music test piece"
  VERBATIM)
set(zan_loose_content "${ZAN_DEMO_MUSIC}" "${ZAN_UNDERWATER_MUSIC}" "${zan_music_fixture}")
