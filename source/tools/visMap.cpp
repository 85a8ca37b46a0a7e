/*
 * Reads from a map archive what the visibility bake needs, the floor sectors with their areas'
 * draw distances and the static meshes of each grid cell, and builds a copy of the map with the
 * baked records added. Read empties the old contents, then takes geometry and meshes in turn and
 * gives up at the first invalid part. Both open nested archives by block index and check a table's
 * record size before reading its fields in stored order. WithVisibility works only on its
 * arguments and needs no earlier Read.
 */
#include "tools/visMap.h"

#include "framework/log.h"
#include "game/world/world.h"
#include "math/quat.h"

#include <cstring>
#include <memory>

namespace {

// Record sizes the baker reads at least: a vertex's x, y, floor and ceiling heights; an area up
// to its draw distance; a sector's area, flags and three vertex indices; a mesh's origin,
// scale, rotation and bound.
constexpr int VERTEX_RECORD = 16;
// The 12 bytes before the draw distance plus its own 4.
constexpr int AREA_RECORD = 16;
constexpr int AREA_DRAW_DISTANCE = 12;
constexpr int SECTOR_RECORD = 10;
// The grid records are only counted, to learn the number of cells; their fields are not read.
constexpr int GRID_CELL_RECORD = 8;
constexpr int MESH_RECORD = 64;

// Block indices of the map and of its nested archives.
constexpr int BLOCK_GEOMETRY = 3;
constexpr int BLOCK_GRID = 4;
constexpr int BLOCK_CELLS = 5;
constexpr int GEOMETRY_VERTICES = 0;
constexpr int GEOMETRY_AREAS = 1;
constexpr int GEOMETRY_SECTORS = 2;
constexpr int GRID_MINIMA = 1;
constexpr int CELL_MESHES = 0;
constexpr int CELL_MODEL_NAMES = 1;

// Block of the archive wrapped as a nested archive; invalid when there is no such block.
zanArchive Nested(zanArchive &archive, int block) {
    // An invalid parent gives an invalid child, so callers can chain lookups and check only the
    // last result.
    if (!archive.IsValid() || block < 0 || block >= archive.GetBlockCount()) {
        return zanArchive();
    }
    int size = 0;
    unsigned char *chunk = archive.GetChunk(block, &size);
    return chunk != nullptr ? zanArchive(chunk, size_t(size)) : zanArchive();
}

// Block of the archive as a data set whose records hold at least minSize bytes; null when it
// is missing or malformed.
std::unique_ptr<zanArchiveDataSet> Records(zanArchive &archive, int block, int minSize) {
    // A table without records passes whatever its record size. Records longer than minSize pass
    // too, as the readers seek to each record and leave the rest of it unread.
    if (!archive.IsValid() || block < 0 || block >= archive.GetBlockCount()) {
        return nullptr;
    }
    int size = 0;
    unsigned char *chunk = archive.GetChunk(block, &size);
    if (chunk == nullptr) {
        return nullptr;
    }
    auto set = std::make_unique<zanArchiveDataSet>(chunk, size_t(size));
    if (!set->IsValid() || (set->GetChunkCount() > 0 && set->GetChunkSize() < minSize)) {
        return nullptr;
    }
    return set;
}

// Three statements rather than three arguments, because C++ does not fix the order in which
// arguments are evaluated and each read moves the position on.
zanVec3 ReadVector(zanArchiveDataSet &set) {
    const float x = set.Read<float>();
    const float y = set.Read<float>();
    const float z = set.Read<float>();
    return zanVec3(x, y, z);
}

} // namespace

// After a false return the lists may hold the part read before the fault; they are complete only
// when it returns true.
bool zanVisMap::Read(const char *name, zanArchive &map) {
    file = name;
    sectors.clear();
    cells.clear();
    drawDistances.clear();
    meshCount = 0;
    if (!map.IsValid() || map.GetBlockCount() < MAP_BLOCKS) {
        zan::cLog->Warning("buildvis: %s is not a map file\n", name);
        return false;
    }
    return ReadGeometry(map) && ReadMeshes(map);
}

bool zanVisMap::ReadGeometry(zanArchive &map) {
    zanArchive geometry = Nested(map, BLOCK_GEOMETRY);
    std::unique_ptr<zanArchiveDataSet> vertices = Records(geometry, GEOMETRY_VERTICES, VERTEX_RECORD);
    std::unique_ptr<zanArchiveDataSet> areas = Records(geometry, GEOMETRY_AREAS, AREA_RECORD);
    std::unique_ptr<zanArchiveDataSet> records = Records(geometry, GEOMETRY_SECTORS, SECTOR_RECORD);
    if (vertices == nullptr || areas == nullptr || records == nullptr) {
        zan::cLog->Warning("buildvis: %s: invalid vertices, areas or sectors\n", file);
        return false;
    }
    for (int a = 0; a < areas->GetChunkCount(); a++) {
        areas->SeekChunk(a);
        for (int skip = 0; skip < AREA_DRAW_DISTANCE; skip += 4) {
            areas->Read<uint32_t>();
        }
        drawDistances.push_back(areas->Read<float>());
    }
    const int numVertices = vertices->GetChunkCount();
    sectors.reserve(size_t(records->GetChunkCount()));
    for (int s = 0; s < records->GetChunkCount(); s++) {
        records->SeekChunk(s);
        visSector_t sector;
        sector.area = records->Read<int16_t>();
        sector.flags = records->Read<uint16_t>();
        int corners[3];
        for (int &v : corners) {
            v = records->Read<int16_t>();
        }
        // The area number indexes drawDistances, which has one entry per area: with 5 areas, 0 to
        // 4 pass.
        if (sector.area < 0 || size_t(sector.area) >= drawDistances.size()) {
            zan::cLog->Warning("buildvis: %s: sector %d names area %d of %zu\n", file, s, sector.area,
                               drawDistances.size());
            return false;
        }
        for (int k = 0; k < 3; k++) {
            if (corners[k] < 0 || corners[k] >= numVertices) {
                zan::cLog->Warning("buildvis: %s: sector %d names vertex %d of %d\n", file, s, corners[k],
                                   numVertices);
                return false;
            }
            // Corners come in any order, so each one seeks first; the ceiling height is the float
            // right after the floor point.
            vertices->SeekChunk(corners[k]);
            sector.corners[k] = ReadVector(*vertices);
            sector.ceilingZ[k] = vertices->Read<float>();
        }
        sectors.push_back(sector);
    }
    return true;
}

bool zanVisMap::ReadMeshes(zanArchive &map) {
    zanArchive grid = Nested(map, BLOCK_GRID);
    std::unique_ptr<zanArchiveDataSet> minima = Records(grid, GRID_MINIMA, GRID_CELL_RECORD);
    zanArchive cellBlocks = Nested(map, BLOCK_CELLS);
    if (minima == nullptr || !cellBlocks.IsValid() || cellBlocks.GetBlockCount() < minima->GetChunkCount()) {
        zan::cLog->Warning("buildvis: %s: invalid grid cells\n", file);
        return false;
    }
    cells.resize(size_t(minima->GetChunkCount()));
    for (int c = 0; c < minima->GetChunkCount(); c++) {
        zanArchive cell = Nested(cellBlocks, c);
        if (!cell.IsValid()) {
            zan::cLog->Warning("buildvis: %s: invalid grid cell %d\n", file, c);
            return false;
        }
        // An empty cell keeps its place in cells, so that later cells stay at their own index.
        if (cell.GetBlockCount() == 0) {
            continue;
        }
        std::unique_ptr<zanArchiveDataSet> meshes = Records(cell, CELL_MESHES, MESH_RECORD);
        zanArchive names = Nested(cell, CELL_MODEL_NAMES);
        if (meshes == nullptr || !names.IsValid() || names.GetBlockCount() < meshes->GetChunkCount()) {
            zan::cLog->Warning("buildvis: %s: invalid static meshes in grid cell %d\n", file, c);
            return false;
        }
        for (int m = 0; m < meshes->GetChunkCount(); m++) {
            std::unique_ptr<zanArchiveDataSet> name = Records(names, m, 0);
            int bytes = 0;
            const unsigned char *text = name != nullptr ? name->GetChunk(&bytes) : nullptr;
            const int length = name != nullptr && name->GetChunkCount() > 0 ? name->GetChunkSize() : 0;
            // The text is used as a C string below, so a zero must lie within its record: four
            // bytes "rock" fail, five with the ending zero pass. An empty set or record means an
            // empty name.
            if (name == nullptr || (length > 0 && memchr(text, 0, size_t(length)) == nullptr)) {
                zan::cLog->Warning("buildvis: %s: invalid model name of mesh %d in grid cell %d\n", file, m,
                                   c);
                return false;
            }
            meshes->SeekChunk(m);
            const zanVec3 origin = ReadVector(*meshes);
            const zanVec3 scale = ReadVector(*meshes);
            zanQuat rotation;
            rotation.x = meshes->Read<float>();
            rotation.y = meshes->Read<float>();
            rotation.z = meshes->Read<float>();
            rotation.w = meshes->Read<float>();
            const zanVec3 boundMin = ReadVector(*meshes);
            const zanVec3 boundMax = ReadVector(*meshes);
            visMesh_t mesh;
            // The stored bound is relative to the mesh's origin: a minimum x of -10 with the
            // origin at x = 100 becomes 90.
            mesh.bound = zanBound(boundMin, boundMax) + origin;
            mesh.model = length > 0 ? reinterpret_cast<const char *>(text) : "";
            mesh.transform =
                staticMesh_t::PlacementTransform(origin, scale, staticMesh_t::NormalizedRotation(rotation));
            // Stored order is kept within the cell, as the baker numbers its mask bits by it.
            cells[size_t(c)].push_back(mesh);
            meshCount++;
        }
    }
    return true;
}

// Only the first MAP_BLOCKS blocks are copied, so a map that already has visibility gets the new
// records in place of the old. Each block must land at its own index and the records right after
// them; on a later failure out is left partly filled.
bool zanVisMap::WithVisibility(zanArchive &map, const zanArchiveDataSet &records, zanArchive &out) {
    if (!map.IsValid() || map.GetBlockCount() < MAP_BLOCKS) {
        return false;
    }
    out.Init();
    for (int block = 0; block < MAP_BLOCKS; block++) {
        if (out.CopyChunk(map, block) != block) {
            return false;
        }
    }
    return (out <<= records) == MAP_BLOCKS;
}
