/*
 * Builds a uniform grid over the level in passes: the first picks each sector's stopping edges and
 * measures the level, the next counts edges per cell, and the last places them in one shared
 * array. Build and the header's Any both turn coordinates into cells through Column and Row, so
 * the two must keep rounding and clamping alike.
 */
#include "game/collision/wallCandidates.h"

#include "math/zmath.h"

#include <algorithm>

namespace {

// A level far larger than any map still gets a grid of bounded size: its cells grow instead.
constexpr int maxCellsPerSide = 1024;

} // namespace

// Clamped as a float before the cast, since converting an out-of-range float to int is undefined.
// With minX -128 and cell 64, x = 10 gives 2.16, so column 2.
int zanWallCandidates::Column(float x) const {
    const float at = (x - minX) / cell;
    // A NaN or a coordinate far outside the level lands on the border cell.
    return at > 0.0f ? int(std::min(at, float(columns - 1))) : 0;
}

int zanWallCandidates::Row(float y) const {
    const float at = (y - minY) / cell;
    return at > 0.0f ? int(std::min(at, float(rows - 1))) : 0;
}

// Zero columns make Any return before it indexes the emptied cellStart.
void zanWallCandidates::Free() {
    cellStart.Empty();
    edges.Empty();
    edgesThatMayStop.Empty();
    sectors = nullptr;
    numSectors = 0;
    revision = 0;
    columns = rows = 0;
}

void zanWallCandidates::Build(const zanWorld &world, bool (*mayStop)(const sector_t *sector, int edge)) {
    Free();
    sectors = world.sectors;
    numSectors = world.sectors != nullptr ? world.numSectors : 0;
    revision = world.flagsRevision;
    if (numSectors == 0) {
        return;
    }
    float maxX = -zanMath::infinity;
    float maxY = -zanMath::infinity;
    minX = minY = zanMath::infinity;
    edgesThatMayStop.Reallocate(numSectors);
    for (uint32_t i = 0; i < numSectors; i++) {
        const sector_t &s = sectors[i];
        uint8_t stops = 0;
        for (int k = 0; k < 3; k++) {
            stops |= mayStop(&s, k) ? uint8_t(1 << k) : uint8_t(0);
        }
        edgesThatMayStop.Push(stops);
        minX = std::min(minX, s.bounds.min.x);
        minY = std::min(minY, s.bounds.min.y);
        maxX = std::max(maxX, s.bounds.max.x);
        maxY = std::max(maxY, s.bounds.max.y);
    }
    const float extent = std::max(maxX - minX, maxY - minY);
    // Written as a negated range test so that a NaN extent fails it too.
    if (!(extent >= 0.0f && extent < zanMath::infinity)) {
        Free(); // bounds no grid can hold: every walk is walked
        return;
    }
    // Dividing by 1023 leaves room for the + 1 below: an extent of 130944 gives cells of 128 and
    // 1023 + 1 = 1024 columns, which also fits edge_t's int16_t.
    cell = std::max(cellSize, extent / float(maxCellsPerSide - 1));
    columns = int((maxX - minX) / cell) + 1;
    rows = int((maxY - minY) / cell) + 1;

    // Counted first, then placed: each cell's edges lie together, in sector order.
    const unsigned cells = unsigned(columns * rows);
    cellStart.Reallocate(cells + 1);
    for (unsigned c = 0; c <= cells; c++) {
        cellStart.Push(0);
    }
    const auto eachCell = [&](const sector_t &s, auto &&visit) {
        for (int y = Row(s.bounds.min.y); y <= Row(s.bounds.max.y); y++) {
            for (int x = Column(s.bounds.min.x); x <= Column(s.bounds.max.x); x++) {
                visit(unsigned(y * columns + x));
            }
        }
    };
    for (uint32_t i = 0; i < numSectors; i++) {
        const unsigned count = unsigned(__builtin_popcount(edgesThatMayStop[i]));
        if (count > 0) {
            // Counted one slot up, so that the running sum turns counts into starts: counts 2, 0,
            // 3 are stored as 0, 2, 0, 3 and become 0, 2, 2, 5.
            eachCell(sectors[i], [&](unsigned c) { cellStart[c + 1] += count; });
        }
    }
    for (unsigned c = 0; c < cells; c++) {
        cellStart[c + 1] += cellStart[c];
    }
    edges.Reallocate(cellStart[cells]);
    for (unsigned i = 0; i < cellStart[cells]; i++) {
        edges.Push(edge_t{nullptr, 0, 0, 0});
    }
    // Each cell's write position, kept apart because cellStart must still hold the starts
    // afterwards.
    zanArray<unsigned> next;
    next.Reallocate(cells);
    for (unsigned c = 0; c < cells; c++) {
        next.Push(cellStart[c]);
    }
    for (uint32_t i = 0; i < numSectors; i++) {
        const uint8_t stops = edgesThatMayStop[i];
        if (stops == 0) {
            continue;
        }
        const auto column = int16_t(Column(sectors[i].bounds.min.x));
        const auto row = int16_t(Row(sectors[i].bounds.min.y));
        eachCell(sectors[i], [&](unsigned c) {
            for (int k = 0; k < 3; k++) {
                if (stops & (1 << k)) {
                    edges[next[c]++] = edge_t{&sectors[i], k, column, row};
                }
            }
        });
    }
}
