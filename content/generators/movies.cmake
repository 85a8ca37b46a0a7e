# The demo's intro movie and the movie test pieces, made at build time by
# content/generators/movieContent.cpp from generated pictures and tones. The intro movie is a
# loose file of the base folder, movies/Duskward.ogv beside the program (ZAN_INTRO_MOVIE), where
# start-up looks for it; the test pieces go under fixtures/movies/.
add_executable(zan_moviecontent "${CMAKE_CURRENT_LIST_DIR}/movieContent.cpp")
target_compile_options(zan_moviecontent PRIVATE ${ZAN_WARNINGS})
target_link_libraries(zan_moviecontent PRIVATE PkgConfig::THEORAENC PkgConfig::VORBISENC PkgConfig::VORBIS
                                               PkgConfig::OGG m)

set(ZAN_INTRO_MOVIE "${CMAKE_BINARY_DIR}/movies/Duskward.ogv" CACHE INTERNAL "The intro movie the build makes")
add_custom_command(OUTPUT "${ZAN_INTRO_MOVIE}"
  COMMAND zan_moviecontent "${ZAN_INTRO_MOVIE}" 640 360 6 av 420 intro
  DEPENDS zan_moviecontent
  COMMENT "Encoding the intro movie"
  VERBATIM)

# name: file, width, height, seconds, streams, pixel format, picture[, share of bytes kept]
set(zan_movie_fixtures
  "redblue_160x90|160|90|2|av|420|redblue"
  "redblue_160x120|160|120|2|av|420|redblue"
  "video_only|160|120|1|v|420|redblue"
  "audio_only|160|120|1|a|420|redblue"
  "odd_161x91|161|91|1|av|420|redblue"
  "yuv444|160|120|1|av|444|red"
  "truncated|160|120|2|av|420|redblue|75"
  "red_long|160|120|10|av|420|red")
set(zan_movie_fixture_files "")
foreach(entry IN LISTS zan_movie_fixtures)
  string(REPLACE "|" ";" fields "${entry}")
  list(POP_FRONT fields name)
  set(file "${CMAKE_BINARY_DIR}/fixtures/movies/${name}.ogv")
  add_custom_command(OUTPUT "${file}"
    COMMAND zan_moviecontent "${file}" ${fields}
    DEPENDS zan_moviecontent
    COMMENT "Encoding the movie test piece ${name}"
    VERBATIM)
  list(APPEND zan_movie_fixture_files "${file}")
endforeach()
if(ZAN_BUILD_BENCH)
  set(file "${CMAKE_BINARY_DIR}/fixtures/movies/intro_1280x720.ogv")
  add_custom_command(OUTPUT "${file}"
    COMMAND zan_moviecontent "${file}" 1280 720 2 av 420 intro
    DEPENDS zan_moviecontent
    COMMENT "Encoding the movie benchmark piece"
    VERBATIM)
  list(APPEND zan_movie_fixture_files "${file}")
endif()
# The test pieces alone, for builds that make only some test programs.
add_custom_target(movie_fixtures DEPENDS ${zan_movie_fixture_files})
list(APPEND zan_loose_content "${ZAN_INTRO_MOVIE}" ${zan_movie_fixture_files})
