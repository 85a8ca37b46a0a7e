// What the visibility baker reads of a map file: the sectors' floor triangles with their area's
// draw distance, and the static meshes of the grid cells, numbered from 0 cell by cell as the
// world loader numbers them (the bit of mesh n in a sector's record is bit n & 7 of byte n / 8).
// The map is outside input, so every block, record size and index is checked before it is
// used; a map that fails is refused with a warning naming the file and what is wrong.
//
//     zanArchive image(bytes, size);
//     zanVisMap map;
//     if (!map.Read("maps/demo.map", image)) { return; }
//     zanArchive out;
//     zanVisMap::WithVisibility(image, records, out);   // blocks 0-6, then the records
//
// Main thread only.
#pragma once

#include "core/archive.h"
#include "framework/zstring.h"
#include "math/bounds.h"
#include "math/matrix.h"
#include "math/vector.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct visSector_t {
    int area;
    uint16_t flags;
    zanVec3 corners[3]; // x, y and floor height
    float ceilingZ[3];
};

struct visMesh_t {
    zanBound bound; // world space: the record's bound moved by the origin
    zanStr model;
    zanMatrix transform;
};

class zanVisMap {
  public:
    // The blocks a map has before its visibility set, which is block 7.
    static constexpr int MAP_BLOCKS = 7;

    // Reads the wrapped map image; name is the file, for the warnings.
    bool Read(const char *name, zanArchive &map);

    int MeshCount() const { return meshCount; }
    // The draw distance of the sector's area.
    float DrawDistance(const visSector_t &sector) const { return drawDistances[size_t(sector.area)]; }

    // The map's first seven blocks followed by the records as block 7: a map that has a
    // visibility set already gets the new one in its place, never a second one after it (the
    // loader reads block 7 only). False when the map has fewer blocks or a copy fails.
    static bool WithVisibility(zanArchive &map, const zanArchiveDataSet &records, zanArchive &out);

    std::vector<visSector_t> sectors;
    // Per grid cell, its meshes in map order.
    std::vector<std::vector<visMesh_t>> cells;

  private:
    bool ReadGeometry(zanArchive &map);
    bool ReadMeshes(zanArchive &map);

    const char *file = "";
    std::vector<float> drawDistances;
    int meshCount = 0;
};
