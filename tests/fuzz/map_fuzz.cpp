// libFuzzer entry for the map loader: the input is a map file image, loaded as a map and, when
// it is accepted, asked the queries that walk its sectors, grid and visibility set before it is
// unloaded. Any read outside the image or the level's arrays is a finding; a damaged map must
// be refused. The test command seeds it with the generated test maps.
#include "game/world/worldLocal.h"

#include "fuzzSystem.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static zanWorldLocal world;
    zanFuzzSystem::Install();
    try {
        if (world.LoadMapFromMemory("maps/fuzz.map", data, size)) {
            for (uint32_t i = 0; i < world.numSectors && i < 64; i++) {
                const sector_t &s = world.sectors[i];
                const zanVec3 centre((s.vertex[0]->x + s.vertex[1]->x + s.vertex[2]->x) / 3.0f,
                                     (s.vertex[0]->y + s.vertex[1]->y + s.vertex[2]->y) / 3.0f,
                                     s.vertex[0]->z + 1.0f);
                world.FindNextClosestSector(nullptr, centre);
                world.GetGridCellFromOrigin(centre);
                for (uint32_t c = 0; c < world.numGridCells && c < 8; c++) {
                    for (uint32_t m = 0; m < world.gridCells[c].numMeshes; m++) {
                        world.CheckMeshVisibility(&world.sectors[i], &world.gridCells[c].meshes[m]);
                    }
                }
            }
            if (world.numSectors > 0) {
                world.FloodFillAreaFlags(0, AAF_WATER, true);
                world.FloodMatchingAreaFlags(0, AAF_HIDDEN, true);
                world.ChangeSectorHeight(0, 16.0f);
            }
        }
    } catch (const zanFuzzRefusal &) {
    }
    world.UnloadMap();
    return 0;
}
