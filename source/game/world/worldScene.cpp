// The loaded level as the renderer's record of it (renderer/sceneLevel.h): copied once when a
// level's scene starts, its areas and sectors again after the world changed one of them.
#include "game/world/world.h"

namespace {

// Copies the values of an area that the scene holds. A field added here must also raise
// sceneRevision wherever the world changes it, as ChangeAreaWaterHeight does.
sceneArea_t SceneArea(const mapArea_t &a) {
    sceneArea_t out;
    out.flags = a.flags;
    for (int i = 0; i < 4; i++) {
        out.fogColor[i] = a.fogColor[i];
        out.waterFogColor[i] = a.waterFogColor[i];
    }
    // The far end of the fog doubles as the draw distance, above water and below.
    out.drawDistance = a.fogFar;
    out.waterDrawDistance = a.waterFogFar;
    out.fogNear = a.fogNear;
    out.waterFogNear = a.waterFogNear;
    out.waterHeight = a.waterHeight;
    out.skyHeight = a.skyHeight;
    out.fogTransitionTime = a.fogTransitionTime;
    out.meshMask = a.meshMask;
    return out;
}

// The sector's values but its bridges, which do not change after the load.
void FillSector(const zanWorld &world, const sector_t &s, sceneSector_t &out) {
    // The index comes from pointer distance, so the area must be an element of the world's own
    // array; -1 stands for no area.
    out.area = s.area != nullptr ? static_cast<int>(s.area - world.areas) : -1;
    // Goes through uint16_t so that a set top bit stays a single bit instead of becoming a
    // negative number.
    out.flags = static_cast<uint16_t>(s.flags);
    for (int i = 0; i < 3; i++) {
        const mapVertex_t *v = s.vertex[i];
        // A missing corner gets default values, so each of the three entries is filled.
        out.corners[i] = v != nullptr ? zanVec3(v->x, v->y, v->z) : zanVec3();
        out.ceilingZ[i] = v != nullptr ? v->ceilingZ : 0.0f;
        out.neighbors[i] = s.neighborIndex[i];
    }
    out.floorNormal = zanVec3(s.floorPlane.a, s.floorPlane.b, s.floorPlane.c);
    out.bounds = s.bounds;
    out.noMeshVisibility = s.bFloorMoved;
}

sceneMesh_t SceneMesh(const staticMesh_t &m) {
    sceneMesh_t out;
    out.origin = m.origin;
    out.bounds = m.bounds;
    out.transform = m.transform;
    out.model = m.model;
    out.flags = m.flags;
    out.textureNumber = m.textureNumber;
    out.drawMask = m.drawMask;
    out.radius = m.cylinderRadius;
    out.height = m.cylinderHeight;
    // The same index that CheckMeshVisibility uses to find the mesh's bit in a sector's row.
    out.visibilityBit = m.index;
    return out;
}

} // namespace

// Builds the whole record anew. It is emptied first, so a world that is not loaded leaves an empty
// level behind.
void zanWorld::FillSceneLevel(sceneLevel_t &level) const {
    level = sceneLevel_t();
    if (!bLoaded) {
        return;
    }
    // If either side is not positive, both become 0, so the cell count below is 0 and no negative
    // number is cast to size_t.
    level.columns = gridColumns > 0 && gridRows > 0 ? gridColumns : 0;
    level.rows = level.columns > 0 ? gridRows : 0;
    level.gridMin = gridMin;
    level.gridSize = gridSize;
    // A grid with fewer cells than its sides make keeps empty ones at the end: nothing is drawn
    // there, and every cell the grid names has an entry.
    level.cells.resize(static_cast<size_t>(level.columns) * static_cast<size_t>(level.rows));
    // Bounded by both counts: cells beyond columns * rows are left out.
    for (uint32_t c = 0; c < numGridCells && c < level.cells.size(); c++) {
        const mapGridBound_t &cell = gridCells[c];
        sceneCell_t &out = level.cells[c];
        out.bounds = cell.bounds;
        out.meshes.reserve(cell.numMeshes);
        for (uint32_t m = 0; m < cell.numMeshes; m++) {
            out.meshes.push_back(SceneMesh(cell.meshes[m]));
        }
    }
    level.areas.reserve(numAreas);
    for (uint32_t a = 0; a < numAreas; a++) {
        level.areas.push_back(SceneArea(areas[a]));
    }
    level.sectors.resize(numSectors);
    for (uint32_t s = 0; s < numSectors; s++) {
        const sector_t &sector = sectors[s];
        sceneSector_t &out = level.sectors[s];
        FillSector(*this, sector, out);
        // The bridges of all sectors lie in one list, and each sector notes where its run begins,
        // before its own are added. Sectors with 2, 0 and 3 bridges start at 0, 2 and 2.
        out.firstBridge = static_cast<int>(level.bridges.size());
        out.numBridges = static_cast<int>(sector.bridges.Length());
        for (unsigned b = 0; b < sector.bridges.Length(); b++) {
            level.bridges.push_back(SectorIndex(sector.bridges[b]));
        }
    }
    int stride = 0;
    // A pointer into the world's visibility set, not a copy, so the set must outlive its use
    // through this record.
    level.visibility = MeshVisibilityRows(stride);
    level.visibilityStride = level.visibility != nullptr ? stride : 0;
    level.visibilityRows = level.visibility != nullptr ? static_cast<int>(numSectors) : 0;
    level.sunDirection = zanVec3(sunDirection.x, sunDirection.y, sunDirection.z);
    level.sunLightColor = sunLightColor;
    level.sunAmbientColor = sunAmbientColor;
}

// Updates areas and sectors in place in a record that FillSceneLevel made; cells, bridges,
// visibility and sun stay as they were. The double bounds leave an empty record empty.
void zanWorld::RefreshSceneLevel(sceneLevel_t &level) const {
    for (uint32_t a = 0; a < numAreas && a < level.areas.size(); a++) {
        level.areas[a] = SceneArea(areas[a]);
    }
    for (uint32_t s = 0; s < numSectors && s < level.sectors.size(); s++) {
        FillSector(*this, sectors[s], level.sectors[s]);
    }
}
