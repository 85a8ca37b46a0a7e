// The edges of a level that may stop a wall-radius walk, found by the cells of a grid over the
// level's ground plan. Every other edge lets the walk across at once, whatever the move, so a
// walk whose box holds none of these edges that the move could touch changes nothing, and the
// collision model need not walk it.
//
//     if (!candidates.Matches(world)) { candidates.Build(world, EdgeMayStop); }
//     if (!candidates.Any(box, startSector, [&](const zanLine &edge) { return MayTouch(edge); })) {
//         ...no walk...
//     }
//
// The edges are the world's own; the grid holds only where they are. Built for one level and
// one revision of its flags (zanWorld::flagsRevision): a change of flags makes it stale.
#pragma once

#include "framework/array.h"
#include "game/world/world.h"
#include "math/bounds.h"

#include <algorithm>
#include <cstdint>

class zanWallCandidates {
  public:
    // The side of a cell; a level too large for 1024 cells a side gets larger ones.
    static constexpr float cellSize = 64.0f;

    // Whether the grid was built from the world's records as they stand.
    bool Matches(const zanWorld &world) const {
        return world.flagsRevision == revision && world.sectors == sectors && world.numSectors == numSectors;
    }
    // The edges mayStop picks, each under the cells its sector's box covers.
    void Build(const zanWorld &world, bool (*mayStop)(const sector_t *sector, int edge));
    void Free();

    // Whether test is true for an edge of a sector whose box meets box (seen from above), or for
    // an edge of start, which a walk visits wherever its box lies.
    template <class Test> bool Any(const zanBound &box, const sector_t *start, const Test &test) const {
        if (start != nullptr && StartMayStop(start, test)) {
            return true;
        }
        if (columns == 0) {
            return false;
        }
        const int x0 = Column(box.min.x);
        const int x1 = Column(box.max.x);
        const int y0 = Row(box.min.y);
        const int y1 = Row(box.max.y);
        for (int y = y0; y <= y1; y++) {
            for (int x = x0; x <= x1; x++) {
                const unsigned cell = unsigned(y * columns + x);
                for (unsigned i = cellStart[cell]; i < cellStart[cell + 1]; i++) {
                    const edge_t &e = edges[i];
                    // A sector's edges stand in every cell its box covers; each is tried once,
                    // in the first of those cells that the searched box covers too.
                    if (x != std::max(x0, int(e.column)) || y != std::max(y0, int(e.row))) {
                        continue;
                    }
                    const zanBound &b = e.sector->bounds;
                    if (b.min.x <= box.max.x && box.min.x <= b.max.x && b.min.y <= box.max.y &&
                        box.min.y <= b.max.y && test(e.sector->edge[e.edge])) {
                        return true;
                    }
                }
            }
        }
        return false;
    }

  private:
    struct edge_t {
        const sector_t *sector;
        int edge;
        // The first cell the sector's box covers (a grid has at most 1024 a side).
        int16_t column;
        int16_t row;
    };

    template <class Test> bool StartMayStop(const sector_t *start, const Test &test) const {
        const int index = int(start - sectors);
        if (index < 0 || uint32_t(index) >= numSectors) {
            return true; // not the grid's level: nothing is known of its edges
        }
        const uint8_t stops = edgesThatMayStop[unsigned(index)];
        for (int k = 0; k < 3; k++) {
            if ((stops & (1 << k)) && test(start->edge[k])) {
                return true;
            }
        }
        return false;
    }
    int Column(float x) const;
    int Row(float y) const;

    const sector_t *sectors = nullptr;
    uint32_t numSectors = 0;
    uint32_t revision = 0;
    float minX = 0.0f;
    float minY = 0.0f;
    float cell = cellSize;
    int columns = 0;
    int rows = 0;
    // Cell c's edges are edges[cellStart[c]] up to edges[cellStart[c + 1]].
    zanArray<unsigned> cellStart;
    zanArray<edge_t> edges;
    // Per sector, bit k set when its edge k may stop a walk.
    zanArray<uint8_t> edgesThatMayStop;
};
