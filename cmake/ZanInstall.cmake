# Installing the game: the program into <prefix>/bin, the demo package into <prefix>/share/zan,
# and the demo music and the intro movie, loose files of the base folder, into
# <prefix>/share/zan/music and <prefix>/share/zan/movies.
#
# Started without -basepath, the program takes its own folder as the base folder when game.qar
# lies beside it (the build tree), and otherwise <its folder>/../share/zan/ (this layout); see
# zanSystemSDL::BaseDirectoryFor. The two destinations below must stay in step with that rule.
# config.cfg and saves are written to the base folder, so a player whose installed base folder
# is not writable passes -basepath with a folder of their own.
#
# Include this file after source/ and content/ have been added.

if(NOT ZAN_GAME_PACKAGE)
  set(ZAN_GAME_PACKAGE "${CMAKE_BINARY_DIR}/game.qar")
endif()

if(TARGET zan)
  install(TARGETS zan RUNTIME DESTINATION bin)
endif()
install(FILES "${ZAN_GAME_PACKAGE}" DESTINATION share/zan)
if(ZAN_DEMO_MUSIC)
  install(FILES "${ZAN_DEMO_MUSIC}" "${ZAN_UNDERWATER_MUSIC}" DESTINATION share/zan/music)
endif()
if(ZAN_INTRO_MOVIE)
  install(FILES "${ZAN_INTRO_MOVIE}" DESTINATION share/zan/movies)
endif()
