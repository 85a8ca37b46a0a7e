# The demo maps and the map test fixtures, made at build time by content/generators/mapContent.cpp,
# which writes them through the engine's archive writer (it links the core layer): maps/room.map,
# maps/demo.map with its architecture's models (models/level/) and maps/arena.map (the enemies'
# level, with its architecture's models) go into the staging folder
# ${ZAN_CONTENT_STAGING} for the package step, the test maps under fixtures/maps/ (the fuzz
# target's seeds too) and the large map of the loading benchmark under fixtures/mapbench/.
add_executable(zan_mapcontent "${CMAKE_CURRENT_LIST_DIR}/mapContent.cpp")
target_compile_options(zan_mapcontent PRIVATE ${ZAN_WARNINGS})
zan_link_subsystems(zan_mapcontent core)

# The training room's architecture is one model, for its one grid cell.
set(zan_map_content maps/room.map models/level/room_0.bin maps/demo.map maps/arena.map)
# The demo level's architecture, one model per grid cell of its 4 x 4 grid, built from its sectors.
foreach(cell RANGE 15)
  list(APPEND zan_map_content "models/level/demo_${cell}.bin")
endforeach()
# The arena's, one per cell of its 2 x 2 grid.
foreach(cell RANGE 3)
  list(APPEND zan_map_content "models/level/arena_${cell}.bin")
endforeach()
set(ZAN_MAP_FIXTURES "${CMAKE_BINARY_DIR}/fixtures/maps" CACHE INTERNAL "The folder of the generated test maps")
set(zan_map_fixture_files "")
foreach(name IN ITEMS room bridge sectors18 noactors cellshort novis visshort collisionareas cliffs landmoves playerevents watermoves lcorner meshes vis)
  list(APPEND zan_map_fixture_files "${ZAN_MAP_FIXTURES}/${name}.map")
endforeach()
set(ZAN_MAP_BENCH "${CMAKE_BINARY_DIR}/fixtures/mapbench/large.map" CACHE INTERNAL "The large map of the loading benchmark")
list(APPEND zan_map_fixture_files "${ZAN_MAP_BENCH}")
set(zan_map_files "")
foreach(file IN LISTS zan_map_content)
  list(APPEND zan_map_files "${ZAN_CONTENT_STAGING}/${file}")
endforeach()
add_custom_command(OUTPUT ${zan_map_files} ${zan_map_fixture_files}
  COMMAND zan_mapcontent "${ZAN_CONTENT_STAGING}" "${ZAN_MAP_FIXTURES}" "${CMAKE_BINARY_DIR}/fixtures/mapbench"
  DEPENDS zan_mapcontent
  COMMENT "Generating the maps"
  VERBATIM)
list(APPEND zan_generated_content ${zan_map_content})
list(APPEND zan_generated_files ${zan_map_files})
list(APPEND zan_loose_content ${zan_map_fixture_files})
