/*
 * Answers level lookups by point or sector index, and gives bad input a harmless result: cell 0,
 * bridge -1 or a visible mesh.
 */
#include "renderer/sceneLevel.h"

#include "math/zmath.h"

void sceneLevel_t::CellPos(const zanVec3 &p, const zanVec2 &min, const zanVec2 &size, int columns, int rows,
                           int &column, int &row) {
    column = 0;
    row = 0;
    if (columns < 1 || rows < 1) {
        return;
    }
    // Every float-to-int conversion is range-checked: a point far outside the level (or a
    // degenerate box) must not turn into an undefined conversion.
    const auto toInt = [](float f) -> int {
        // Written as a negated range test so that NaN, which fails both comparisons, also takes
        // this branch and becomes -1000000000.
        if (!(f > -1e9f && f < 1e9f)) {
            return f > 0.0f ? 1000000000 : -1000000000;
        }
        return static_cast<int>(f);
    };
    const auto cell = [&](float position, float origin, float extent, int count) {
        const float cells = static_cast<float>(count);
        const float s = zanMath::Max(zanMath::Floor(2.0f * cells / extent), 1.0f);
        // Cells are whole units wide; an extent smaller than the count truncates to 0 and puts
        // everything in cell 0.
        const int divisor = extent > 0.0f ? toInt(extent / cells) : 0;
        if (divisor <= 0) {
            return 0;
        }
        // With extent 1000 and 10 cells, s is 1 and the bias 10, so 95 units in gives 105 / 100,
        // cell 1.
        const int64_t offset = int64_t(toInt(position)) - toInt(origin) + toInt(cells / s);
        const int64_t index = offset / divisor;
        return static_cast<int>(index < 0 ? 0 : (index > count - 1 ? count - 1 : index));
    };
    column = cell(p.x, min.x, size.x, columns);
    row = cell(p.y, min.y, size.y, rows);
}

int sceneLevel_t::Bridge(int sector, int k) const {
    const sceneSector_t *s = Sector(sector);
    if (s == nullptr || k < 0 || k >= s->numBridges) {
        return -1;
    }
    // Added in 64 bits so the sum cannot wrap before the bounds check.
    const int64_t at = int64_t(s->firstBridge) + k;
    return at >= 0 && static_cast<size_t>(at) < bridges.size() ? bridges[static_cast<size_t>(at)] : -1;
}

bool sceneLevel_t::MeshVisibleFrom(int sector, const sceneMesh_t &mesh) const {
    if (visibility == nullptr || sector < 0 || sector >= visibilityRows || mesh.visibilityBit < 0 ||
        mesh.visibilityBit / 8 >= visibilityStride) {
        return true;
    }
    const uint8_t *bits = visibility + int64_t(sector) * visibilityStride;
    // Bit 13 is bit 5 of the row's byte 1, lowest bit first.
    return ((bits[mesh.visibilityBit / 8] >> (mesh.visibilityBit % 8)) & 1) != 0;
}
