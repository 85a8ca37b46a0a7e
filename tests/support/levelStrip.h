// A small level for the automap and cinematics tests, put straight into the world's records: a
// strip of triangles along +x, sector i across x i*128 .. (i+1)*128, each the neighbour of the
// one before (edge 0) and the one after (edge 1). The world's own records come back afterwards.
#pragma once

#include "game/world/world.h"

#include <vector>

// Builds the level in storage it owns, then points the world's record pointers and counts at it;
// the destructor puts the earlier ones back. The world, the sectors and their neighbour links all
// hold raw addresses into this object, so it must outlive their use and its vectors must not be
// resized. Both ends go through zanGame::cWorld, so the same world has to be behind that pointer
// at construction and destruction. Nested strips must end in reverse order, since each restores
// what it found.
class zanLevelStrip {
  public:
    // Both vectors get their full size here, so the addresses taken in the loop stay valid. A
    // negative count would turn into a huge size in the cast.
    explicit zanLevelStrip(int count)
        : vertices(static_cast<size_t>(count) * 3), sectors(static_cast<size_t>(count)) {
        areas[0] = mapArea_t{};
        areas[0].automapColor = 3;
        areas[0].fogFar = 2048.0f;
        areas[1] = mapArea_t{};
        areas[1].flags = AAF_HIDDEN;
        for (int i = 0; i < count; i++) {
            const float x = i * 128.0f;
            // Sectors share no vertices: sector 2 takes vertices 6 to 8 and spans x 256 to 384.
            mapVertex_t *v = &vertices[static_cast<size_t>(i) * 3];
            v[0] = {x, 0.0f, 0.0f, 256.0f};
            v[1] = {x + 128.0f, 0.0f, 0.0f, 256.0f};
            v[2] = {x + 64.0f, 100.0f, 0.0f, 256.0f};
            sector_t &s = sectors[static_cast<size_t>(i)];
            s.area = &areas[0];
            s.flags = 0;
            for (int k = 0; k < 3; k++) {
                s.vertex[k] = &v[k];
                s.neighbor[k] = nullptr;
                s.neighborIndex[k] = -1;
            }
            s.bounds.min = zanVec3(x, 0.0f, 0.0f);
            s.bounds.max = zanVec3(x + 128.0f, 100.0f, 0.0f);
            // Each sector links itself and its predecessor, so with three sectors, sector 1 gets
            // neighbour 0 now and neighbour 2 on the next pass. The outer ends and edge 2 keep
            // null and -1.
            if (i > 0) {
                s.neighbor[0] = &sectors[static_cast<size_t>(i) - 1];
                s.neighborIndex[0] = static_cast<int16_t>(i - 1);
                sectors[static_cast<size_t>(i) - 1].neighbor[1] = &s;
                sectors[static_cast<size_t>(i) - 1].neighborIndex[1] = static_cast<int16_t>(i);
            }
        }
        zanWorld &world = *zanGame::cWorld;
        // Must run before the assignments below, and the values follow the member order of
        // saved_t.
        saved = {world.numSectors, world.numAreas, world.numVertices, world.sectors,
                 world.areas,      world.vertices, world.bLoaded};
        world.numSectors = static_cast<uint32_t>(count);
        world.numAreas = 2;
        world.numVertices = static_cast<uint32_t>(vertices.size());
        world.sectors = sectors.data();
        world.areas = areas;
        world.vertices = vertices.data();
        world.bLoaded = true;
    }
    ~zanLevelStrip() {
        zanWorld &world = *zanGame::cWorld;
        world.numSectors = saved.numSectors;
        world.numAreas = saved.numAreas;
        world.numVertices = saved.numVertices;
        world.sectors = saved.sectors;
        world.areas = saved.areas;
        world.vertices = saved.vertices;
        world.bLoaded = saved.loaded;
    }
    zanLevelStrip(const zanLevelStrip &) = delete;
    zanLevelStrip &operator=(const zanLevelStrip &) = delete;

    sector_t &operator[](int i) { return sectors[static_cast<size_t>(i)]; }
    bool Mapped(int i) const {
        return (static_cast<uint16_t>(sectors[static_cast<size_t>(i)].flags) & AAF_MAPPED) != 0;
    }

    mapArea_t areas[2];
    std::vector<mapVertex_t> vertices;
    std::vector<sector_t> sectors;

  private:
    struct saved_t {
        uint32_t numSectors, numAreas, numVertices;
        sector_t *sectors;
        mapArea_t *areas;
        mapVertex_t *vertices;
        bool loaded;
    } saved{};
};
