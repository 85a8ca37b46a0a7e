// The level as the scene renderer draws it: one plain record of its static scene (the grid of
// cells with their placed meshes, the floor sectors and their areas, the sun and the per-sector
// visibility set of the meshes) that the game fills once when a level starts and hands down to
// zanRenderScene::InitScene, and the viewer it hands with every frame. The game sits above the
// renderer, so the renderer declares these types and the game fills them; the area and mesh bits
// are defined here once, and the world's own names for them take their values from these.
//
//     sceneLevel_t level;                              // the game, when a level starts
//     ...fill the cells, meshes, sectors, areas...
//     zanRender::cScene->InitScene(view, level, viewer);
//     level.areas[a].flags = changedFlags;             // a change the game made at run time
//     zanRender::cScene->DrawView(view, viewer);       // each frame
//
// The record stays the caller's: the scene reads it, the main and the reflection pass alike,
// until CleanUpData, and the caller writes a changed entry (an area's flags, a moved floor) in
// place by its index when the level changes at run time, never the scene asking. The meshes'
// models and the visibility set point into the level, valid until it unloads. Main thread only.
#pragma once

#include "math/bounds.h"
#include "math/matrix.h"
#include "math/vector.h"

#include <cstdint>
#include <vector>

class zanVantorModel;

// One placed static mesh.
struct sceneMesh_t {
    // The mesh's bits: the scene reads the cylinder (the radius overlay) and the cinematic hiding.
    static constexpr uint32_t MESH_CYLINDER = 0x1;          // collides as a cylinder
    static constexpr uint32_t MESH_NOPOLYCOLLISION = 0x2;   // no triangle collision
    static constexpr uint32_t MESH_HIDDENINCINEMATIC = 0x4; // hidden in camera sequences

    zanVec3 origin;
    zanBound bounds; // world space
    zanMatrix transform;
    zanVantorModel *model = nullptr; // null when it did not load
    uint32_t flags = 0;              // MESH_ bits
    int32_t textureNumber = 0;       // 1-based, 0 the material's own texture
    uint32_t drawMask = 0;
    float radius = 0.0f;
    float height = 0.0f;
    int32_t visibilityBit = -1; // its bit in a sector's row of the visibility set, -1 for none
};

// One grid cell and the meshes placed in it.
struct sceneCell_t {
    zanBound bounds;
    std::vector<sceneMesh_t> meshes;
};

// The values of an area the scene reads.
struct sceneArea_t {
    // An area's 32-bit set of flags; the low 16 are also a sector's own (CEILING for a sector
    // with a ceiling, ONESIDED for a one-sided one). The scene reads the sky, the sun, the water
    // and the collision view's colours of them.
    static constexpr uint32_t AREA_WATER = 0x1;
    static constexpr uint32_t AREA_BLOCK = 0x2;
    static constexpr uint32_t AREA_TOGGLE = 0x4;
    static constexpr uint32_t AREA_CLIFF = 0x8;
    static constexpr uint32_t AREA_CLIMB = 0x10;
    static constexpr uint32_t AREA_ONESIDED = 0x20;
    static constexpr uint32_t AREA_CEILING = 0x40;
    static constexpr uint32_t AREA_CRAWL = 0x80;
    static constexpr uint32_t AREA_ENTERCRAWL = 0x100;
    static constexpr uint32_t AREA_HIDDEN = 0x200;
    static constexpr uint32_t AREA_ENTERED = 0x400;
    static constexpr uint32_t AREA_NUMBERED = 0x800;
    static constexpr uint32_t AREA_RESTRICTED = 0x1000;
    static constexpr uint32_t AREA_SLOPETEST = 0x2000;
    static constexpr uint32_t AREA_DEATHPIT = 0x4000;
    static constexpr uint32_t AREA_MAPPED = 0x8000;
    static constexpr uint32_t AREA_EVENT = 0x10000;
    static constexpr uint32_t AREA_REPEATABLE = 0x20000;
    static constexpr uint32_t AREA_TELEPORT = 0x40000;
    static constexpr uint32_t AREA_DAMAGE = 0x80000;
    static constexpr uint32_t AREA_DRAWSKY = 0x100000;
    static constexpr uint32_t AREA_TELEPORTAIR = 0x200000;
    static constexpr uint32_t AREA_LAVA = 0x400000;
    static constexpr uint32_t AREA_EVENTSOUND = 0x800000;
    static constexpr uint32_t AREA_ANTIGRAVITY = 0x1000000;
    static constexpr uint32_t AREA_LADDER = 0x2000000;
    static constexpr uint32_t AREA_CHECKPOINT = 0x4000000;
    static constexpr uint32_t AREA_SAVEGAME = 0x8000000;
    static constexpr uint32_t AREA_WARPRETURN = 0x10000000;
    static constexpr uint32_t AREA_SHALLOWWATER = 0x20000000;
    static constexpr uint32_t AREA_DRAWSUN = 0x40000000;

    uint32_t flags = 0;
    uint8_t fogColor[4] = {};
    uint8_t waterFogColor[4] = {};
    float drawDistance = 0.0f;
    float waterDrawDistance = 0.0f;
    float fogNear = 0.0f;
    float waterFogNear = 0.0f;
    float waterHeight = 0.0f;
    float skyHeight = 0.0f;
    float fogTransitionTime = 0.0f;
    uint8_t meshMask = 0xff;
};

// One floor triangle.
struct sceneSector_t {
    int area = -1;
    uint16_t flags = 0;
    zanVec3 corners[3]; // x, y and floor z
    float ceilingZ[3] = {};
    int neighbors[3] = {-1, -1, -1};
    zanVec3 floorNormal;
    zanBound bounds;
    bool noMeshVisibility = false; // the mesh visibility set does not apply in this sector
    // Its bridges: the sectors at bridges[firstBridge] on, numBridges of them.
    int firstBridge = 0;
    int numBridges = 0;
};

struct sceneLevel_t {
    // columns x rows cells, row by row: cells holds every one of them. The grid spans size from
    // min on the floor plane.
    int columns = 0;
    int rows = 0;
    zanVec2 gridMin;
    zanVec2 gridSize;
    std::vector<sceneCell_t> cells;
    std::vector<sceneSector_t> sectors;
    std::vector<sceneArea_t> areas;
    std::vector<int> bridges;
    // The visibility set: a row of visibilityStride bytes per sector, visibilityRows of them,
    // bit b of a row set when the mesh of that bit is seen from the sector; null without one.
    const uint8_t *visibility = nullptr;
    int visibilityStride = 0;
    int visibilityRows = 0;
    zanVec3 sunDirection;
    zanVec4 sunLightColor;
    zanVec4 sunAmbientColor;

    // The cell's grid coordinates of a point, clamped to the grid; 0, 0 without one. The world
    // places its points in cells through this same function, so both sides agree on every cell.
    static void CellPos(const zanVec3 &p, const zanVec2 &min, const zanVec2 &size, int columns, int rows,
                        int &column, int &row);
    void CellPos(const zanVec3 &p, int &column, int &row) const {
        CellPos(p, gridMin, gridSize, columns, rows, column, row);
    }
    int CellIndex(int column, int row) const { return row * columns + column; }
    // The entries at an index, null outside the record.
    const sceneSector_t *Sector(int index) const {
        return index >= 0 && static_cast<size_t>(index) < sectors.size()
                   ? &sectors[static_cast<size_t>(index)]
                   : nullptr;
    }
    const sceneArea_t *Area(int index) const {
        return index >= 0 && static_cast<size_t>(index) < areas.size() ? &areas[static_cast<size_t>(index)]
                                                                       : nullptr;
    }
    // The area of the sector, null for none.
    const sceneArea_t *SectorArea(int sector) const {
        const sceneSector_t *s = Sector(sector);
        return s != nullptr ? Area(s->area) : nullptr;
    }
    // The sector's bridge k, -1 outside its list.
    int Bridge(int sector, int k) const;
    // Whether the set shows the mesh from the sector: true without a set, without the sector's
    // row or without the mesh's bit in it.
    bool MeshVisibleFrom(int sector, const sceneMesh_t &mesh) const;
};

// Where the view is taken from this frame, as the game sees it.
struct sceneViewer_t {
    int sector = -1;      // the player's body's (or the active camera's) sector
    bool inWater = false; // the body is submerged
    bool locked = false;  // the player is locked
    bool viewingFromCamera = false;
    bool cameraShowsHidden = false;
    float spiritualTime = 0.0f;
    uint32_t gameFlags = 0;
    float extraDrawDistance = 0.0f;
};
