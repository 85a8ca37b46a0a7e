// What the scene renderer reads of the loaded level and of the game around it: the grid of
// cells with their placed static meshes, the sun, the sectors and areas (fog, water, sky, the
// collision view's colours) and where the viewer stands. The game sits above the renderer, so
// it implements this interface and the start-up wiring installs it behind zanRender::cSceneWorld; until it
// does (the renderer's own tests put a fake there), the scene finds no level and draws nothing.
//
//     zanRender::cSceneWorld = &gameSceneWorld;                    // the game, at start-up
//     if (zanRender::cSceneWorld->IsLoaded()) { ...walk the cells... }
//
// The records are plain copies filled on request; the mesh's model and matrices point into the
// level, valid until it unloads. Main thread only.
#pragma once

#include "math/bounds.h"
#include "math/matrix.h"
#include "math/vector.h"

#include <cstdint>
#include <functional>

class zanVantorModel;

// One placed static mesh.
struct sceneMesh_t {
    // The world's mesh flags the scene reads.
    static constexpr uint32_t MESH_CYLINDER = 0x1;          // collides as a cylinder
    static constexpr uint32_t MESH_HIDDENINCINEMATIC = 0x4; // hidden in camera sequences

    zanVec3 origin;
    const zanBound *bounds = nullptr; // world space
    const zanMatrix *transform = nullptr;
    zanVantorModel *model = nullptr; // null when it did not load
    uint32_t flags = 0;              // MESH_ bits
    int32_t textureNumber = 0;       // 1-based, 0 the material's own texture
    uint32_t drawMask = 0;
    float radius = 0.0f;
    float height = 0.0f;
};

// The values of an area the scene reads.
struct sceneArea_t {
    // The flags the sky, the sun, the water and the debug views read; the low ones are also a
    // sector's own (CEILING for a sector with a ceiling, ONESIDED for a one-sided one).
    static constexpr uint32_t AREA_WATER = 0x1;
    static constexpr uint32_t AREA_BLOCK = 0x2;
    static constexpr uint32_t AREA_CLIFF = 0x8;
    static constexpr uint32_t AREA_CLIMB = 0x10;
    static constexpr uint32_t AREA_ONESIDED = 0x20;
    static constexpr uint32_t AREA_CEILING = 0x40;
    static constexpr uint32_t AREA_CRAWL = 0x80;
    static constexpr uint32_t AREA_ENTERCRAWL = 0x100;
    static constexpr uint32_t AREA_NUMBERED = 0x800;
    static constexpr uint32_t AREA_RESTRICTED = 0x1000;
    static constexpr uint32_t AREA_SLOPETEST = 0x2000;
    static constexpr uint32_t AREA_DEATHPIT = 0x4000;
    static constexpr uint32_t AREA_EVENT = 0x10000;
    static constexpr uint32_t AREA_DAMAGE = 0x80000;
    static constexpr uint32_t AREA_DRAWSKY = 0x100000;
    static constexpr uint32_t AREA_ANTIGRAVITY = 0x1000000;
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

class zanSceneWorld {
  public:
    virtual ~zanSceneWorld() = default;

    virtual bool IsLoaded() = 0;
    virtual int GridColumns() = 0;
    virtual int GridRows() = 0;
    // The cell's grid coordinates of a point, clamped to the grid.
    virtual void GetCellPosFromOrigin(const zanVec3 &p, int &column, int &row) = 0;
    virtual zanBound CellBounds(int cell) = 0;
    virtual int CellMeshCount(int cell) = 0;
    virtual bool GetCellMesh(int cell, int mesh, sceneMesh_t &out) = 0;
    // True without a sector or without the level's visibility set.
    virtual bool CheckMeshVisibility(int sector, int cell, int mesh) = 0;
    virtual void GetSun(zanVec3 &direction, zanVec4 &lightColor, zanVec4 &ambientColor) = 0;
    virtual int NumSectors() = 0;
    virtual bool GetSector(int index, sceneSector_t &out) = 0;
    virtual bool GetArea(int index, sceneArea_t &out) = 0;
    virtual int NumBridges(int sector) = 0;
    virtual int GetBridge(int sector, int index) = 0;
    virtual sceneViewer_t GetViewer() = 0;

    // For the developer overlays: the origin of every world object of the game, in the game's
    // object list order; the bounds of the nodes of the world's object tree, in their array order,
    // and the node the player's body is linked into, -1 for none.
    virtual void ForEachObjectOrigin(const std::function<void(const zanVec3 &)> & /*visit*/) {}
    virtual int NumObjectNodes() { return 0; }
    virtual zanBound ObjectNodeBound(int /*node*/) { return zanBound(); }
    virtual int BodyObjectNode() { return -1; }
};

namespace zanRender {
extern zanSceneWorld *cSceneWorld;
} // namespace zanRender
