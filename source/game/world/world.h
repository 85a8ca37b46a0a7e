// The world: the loaded level and the questions asked about it. zanGame::cWorld loads a map
// file (an archive of the sun, the floor triangles with their areas, a grid of cells holding
// the static meshes, the actor placements and an optional per-sector visibility set of the
// meshes) into the records below, which the collision model, the automap and the actors read
// directly and the game copies into the renderer's level record, and answers the queries: which
// sector holds a point, which grid cell, floods of area flags over connected sectors, moving
// floors, the per-sector bit mask.
//
//     if (!zanGame::cWorld->LoadMap("maps/room.map", persist)) { ...warned; nothing is loaded... }
//     sector_t *s = zanGame::cWorld->FindNextClosestSector(nullptr, point);
//     zanGame::cWorld->UnloadMap();
//
// Map files are outside input (mods ship them), so the loader checks every count, record size
// and index before it uses one and refuses the map with a warning that names what is wrong;
// a refused map leaves nothing loaded. All per-map memory lives in the "world" heap zone and
// goes in one purge at unload. The objects linked into a level's sectors and trees must be gone
// before it unloads: the game removes them first. Main thread only.
#pragma once

#include "core/archive.h"
#include "core/cvar.h"
#include "framework/array.h"
#include "framework/bitMask.h"
#include "framework/linklist.h"
#include "framework/zstring.h"
#include "game/world/actorBuckets.h"
#include "game/world/sdNode.h"
#include "math/bounds.h"
#include "math/matrix.h"
#include "math/plane.h"
#include "math/quat.h"
#include "math/shapes.h"
#include "math/vector.h"
#include "renderer/sceneLevel.h"

#include <cstddef>
#include <cstdint>

class zanActor;
class zanDict;
class zanVantorModel;
class zanWorldObject;
struct mapPersistData_t;

// Area flags: one 32-bit set per area; a sector's 16-bit flags use the low bits. The values are
// the scene's (renderer/sceneLevel.h), which reads them from its copy of the level.
enum EnumAreaFlags : uint32_t {
    AAF_WATER = sceneArea_t::AREA_WATER,
    AAF_BLOCK = sceneArea_t::AREA_BLOCK,
    AAF_TOGGLE = sceneArea_t::AREA_TOGGLE,
    AAF_CLIFF = sceneArea_t::AREA_CLIFF,
    AAF_CLIMB = sceneArea_t::AREA_CLIMB,
    AAF_ONESIDED = sceneArea_t::AREA_ONESIDED,
    AAF_CEILING = sceneArea_t::AREA_CEILING,
    AAF_CRAWL = sceneArea_t::AREA_CRAWL,
    AAF_ENTERCRAWL = sceneArea_t::AREA_ENTERCRAWL,
    AAF_HIDDEN = sceneArea_t::AREA_HIDDEN,
    AAF_ENTERED = sceneArea_t::AREA_ENTERED,
    AAF_NUMBERED = sceneArea_t::AREA_NUMBERED, // areas numbered in file order through arg 5
    AAF_RESTRICTED = sceneArea_t::AREA_RESTRICTED,
    AAF_SLOPETEST = sceneArea_t::AREA_SLOPETEST,
    AAF_DEATHPIT = sceneArea_t::AREA_DEATHPIT,
    AAF_MAPPED = sceneArea_t::AREA_MAPPED,
    AAF_EVENT = sceneArea_t::AREA_EVENT,
    AAF_REPEATABLE = sceneArea_t::AREA_REPEATABLE,
    AAF_TELEPORT = sceneArea_t::AREA_TELEPORT,
    AAF_DAMAGE = sceneArea_t::AREA_DAMAGE,
    AAF_DRAWSKY = sceneArea_t::AREA_DRAWSKY,
    AAF_TELEPORTAIR = sceneArea_t::AREA_TELEPORTAIR,
    AAF_LAVA = sceneArea_t::AREA_LAVA,
    AAF_EVENTSOUND = sceneArea_t::AREA_EVENTSOUND,
    AAF_ANTIGRAVITY = sceneArea_t::AREA_ANTIGRAVITY,
    AAF_LADDER = sceneArea_t::AREA_LADDER,
    AAF_CHECKPOINT = sceneArea_t::AREA_CHECKPOINT,
    AAF_SAVEGAME = sceneArea_t::AREA_SAVEGAME,
    AAF_WARPRETURN = sceneArea_t::AREA_WARPRETURN,
    AAF_SHALLOWWATER = sceneArea_t::AREA_SHALLOWWATER,
    AAF_DRAWSUN = sceneArea_t::AREA_DRAWSUN,
};

struct mapVertex_t {
    float x;
    float y;
    float z;        // floor
    float ceilingZ; // ceiling

    zanVec3 Floor() const { return zanVec3(x, y, z); }
    zanVec3 Ceiling() const { return zanVec3(x, y, ceilingZ); }
};

struct mapArea_t {
    uint32_t flags;
    uint8_t fogColor[4];
    uint8_t waterFogColor[4];
    float fogFar; // also the draw distance
    float waterFogFar;
    float fogNear;
    float waterFogNear;
    float waterHeight;
    float skyHeight;
    // The record's two words after the sky height, decoded once at load.
    uint32_t unusedWord;     // stored, never read
    float fogTransitionTime; // the fog blend: 1/(15 t) of the way a frame; 0 or less jumps
    int16_t args[6];
    uint8_t footstepType;
    uint8_t wallImpactType;
    uint8_t ambienceSet; // 1-based, 0 = none
    uint8_t automapColor;
    uint8_t musicIndex; // 255 = stop the music
    uint8_t meshMask;   // the static meshes drawn in this area, tested against their draw masks
};

// The corners each edge of a sector runs between: edge k from corner sectorEdgeCorners[k][0] to
// corner sectorEdgeCorners[k][1]. The edge lines, the wall planes and the automap's lines all
// follow this one table, so that neighbour k is the sector across the line drawn for edge k.
inline constexpr int sectorEdgeCorners[3][2] = {{0, 2}, {1, 0}, {2, 1}};

struct sector_t {
    mapArea_t *area;
    int16_t flags;
    mapVertex_t *vertex[3];   // counter-clockwise seen from above
    int16_t neighborIndex[3]; // across edge 0, 1, 2; -1 for a wall
    zanPlane wallPlane[3];    // vertical, normal pointing into the triangle
    zanLine edge[3];          // edge 0 c0->c2, edge 1 c1->c0, edge 2 c2->c1
    sector_t *neighbor[3];
    zanPlane floorPlane;
    // Its normal points down, into the open space under the ceiling, so that a move is heading
    // into the ceiling exactly when it runs against the normal, as with a floor.
    zanPlane ceilingPlane;
    zanLinklist<zanWorldObject> objects; // the world objects standing in this sector
    zanBound bounds;                     // the corners' x, y and floor z
    zanArray<sector_t *> bridges;        // sectors linked to this one as bridges
    zanLinklist<sector_t> nodeLink{this};
    zanSDNodeObj<sector_t> *node = nullptr;
    bool bFloorMoved = false;
    int16_t automapGroup = 0;

    // Whether p (x, y) lies inside the triangle, on its edges included.
    bool Contains(float x, float y) const;
    // The floor and ceiling height at x, y, from the plane through the first corner (the
    // corners' average when the plane is vertical).
    float FloorHeightAt(float x, float y) const;
    float CeilingHeightAt(float x, float y) const;
    // The floor's slope angle from a to b, in radians: positive where it rises towards b,
    // negative where it falls or is level, 0 for one point.
    float GetSlope(const zanVec3 &a, const zanVec3 &b) const;
    // The corners edge k runs from and to.
    const mapVertex_t *EdgeFrom(int k) const { return vertex[sectorEdgeCorners[k][0]]; }
    const mapVertex_t *EdgeTo(int k) const { return vertex[sectorEdgeCorners[k][1]]; }
};

struct staticMesh_t {
    zanVec3 origin;
    zanVec3 scale;
    zanQuat rotation;
    zanBound bounds; // world space
    // The record's six words, decoded once at load.
    int32_t textureNumber; // 1-based; 0: none
    uint32_t flags;        // SMF_ bits
    uint32_t unusedWord;   // stored, never read
    float cylinderRadius;  // with SMF_CYLINDER, the collision cylinder
    float cylinderHeight;
    uint32_t drawMask; // tested against the renderer's pass mask
    zanMatrix transform;
    // The model's path, and the model the world holds a reference to while the level is loaded:
    // null when it did not load or no renderer is up (the level data needs no GPU).
    const char *modelName;
    zanVantorModel *model = nullptr;
    int32_t index; // the mesh's bit in the visibility set

    // The stored rotation, normalised unless its length is 0 (which is kept as it is).
    static zanQuat NormalizedRotation(const zanQuat &stored);
    // The placement's model matrix: the rotation's matrix with its 3 x 3 part transposed, row i
    // scaled by the scale's component i, translated to the origin. The loader and the visibility
    // baker both place meshes through it, so both see a mesh at the same place.
    static zanMatrix PlacementTransform(const zanVec3 &origin, const zanVec3 &scale, const zanQuat &rotation);
};

enum EnumStaticMeshFlags : uint32_t {
    SMF_CYLINDER = sceneMesh_t::MESH_CYLINDER,
    SMF_NOPOLYCOLLISION = sceneMesh_t::MESH_NOPOLYCOLLISION,
    SMF_HIDDENINCINEMATIC = sceneMesh_t::MESH_HIDDENINCINEMATIC,
};

struct mapGridBound_t {
    zanBound bounds;
    uint32_t numMeshes;
    staticMesh_t *meshes;
    bool bDrawn; // the renderer's per-frame mark
};

// An actor placement, exactly as stored in the file; a spawned actor keeps a pointer to its record.
struct mapActor_t {
    int32_t type;
    float origin[3];
    float scale[3];
    float yaw;
    int32_t sector; // negative: none
    float bounds[6];
    uint32_t unused1[6];
    float radius;
    float wallRadius;
    float height;
    float stepHeight;
    uint32_t unused2[2];
    int32_t triggerAnim;
    uint32_t unused3;
    int32_t spawnFlags1;
    int32_t spawnFlags2;
    int16_t spawnFlags3;
    int16_t health;
    int16_t TID;
    int16_t targetTID;
    int16_t spawnParam3;
    uint8_t spawnParam4;
    uint8_t spawnParam1;
    int8_t modelVariation;
    int8_t spawnParam5;
    int8_t spawnParam7;
    int8_t spawnParam6;
};
static_assert(sizeof(mapActor_t) == 140, "an actor placement is its 140-byte file record");
static_assert(offsetof(mapActor_t, radius) == 84 && offsetof(mapActor_t, spawnFlags1) == 116 &&
              offsetof(mapActor_t, TID) == 128 && offsetof(mapActor_t, spawnParam6) == 139);

class zanWorld {
  public:
    virtual ~zanWorld() = default;

    // "g_environmentsounds", saved: PlayEnvironmentSounds plays nothing while it is below 1. The
    // gameplay menu binds it by name.
    static zanCvar cvarEnvironmentSounds;

    // The map's persistent data (the sectors seen, the actors used up), when given, is sized to
    // the map and shows its seen sectors as mapped.
    virtual bool LoadMap(const char *path, mapPersistData_t *persist = nullptr) = 0;
    virtual void UnloadMap() = 0;
    virtual void GetCellPosFromOrigin(const zanVec3 &p, int &column, int &row) = 0;
    virtual mapGridBound_t *GetGridCellFromOrigin(const zanVec3 &p) = 0;
    virtual mapGridBound_t *GetGridCellFromCoordinates(int column, int row) = 0;
    // The cell at a position inside the grid (0 <= column < gridColumns, 0 <= row < gridRows),
    // without the clamping of GetGridCellFromCoordinates: null without cells, and the last cell
    // for a position past a grid that has fewer cells than its sides make.
    mapGridBound_t *GridCellInside(int column, int row) const {
        if (gridCells == nullptr || numGridCells == 0) {
            return nullptr;
        }
        const int64_t index = int64_t(row) * gridColumns + column;
        return &gridCells[index >= int64_t(numGridCells) ? numGridCells - 1 : uint32_t(index)];
    }
    virtual zanActor *GetActorByTID(int tid, int type) const = 0;
    virtual void TriggerRemoteEvent(zanActor *actor) = 0;
    virtual bool TriggerActorsByTID(zanWorldObject *activator, int tid) = 0;
    virtual bool TriggerActorsByTID(zanActor *activator, int tid) = 0;
    virtual void ChangeSectorHeight(sector_t *sector, float height) = 0;
    virtual void ChangeSectorHeight(int sector, float height) = 0;
    virtual void FloodMatchingAreaFlags(sector_t *sector, unsigned bits, bool set) = 0;
    virtual void FloodMatchingAreaFlags(int sector, unsigned bits, bool set) = 0;
    virtual void FloodFillAreaFlags(sector_t *sector, unsigned bits, bool set) = 0;
    virtual void FloodFillAreaFlags(int sector, unsigned bits, bool set) = 0;
    virtual void FloodFillAreaFlags(const zanVec3 &p, unsigned bits, bool set) = 0;
    virtual void ChangeAreaFlag(int area, unsigned bits, bool set) = 0;
    virtual unsigned GetAreaFlags(int area) const = 0;
    virtual void ChangeAreaWaterHeight(int area, float height) = 0;
    virtual int GetAreaArg(int area, int arg) const = 0;
    virtual void ChangeAreaArg(int area, int arg, short value) = 0;
    virtual void EmitExplosion(zanWorldObject *source, zanVec3 &origin, float radius, zanDict *damage) = 0;
    virtual void EmitExplosion(zanWorldObject *source, zanVec3 &origin, float radius,
                               const zanStr &damageName) = 0;
    virtual void PlayEnvironmentSounds(sector_t *sector) = 0;
    virtual void CheckMusic(sector_t *sector) = 0;
    virtual void ClearSectorPVS() = 0;
    virtual void MarkSectorInPVS(int sector) = 0;
    virtual void MarkSectorInPVS(sector_t *sector) = 0;
    virtual bool SectorInPVS(int sector) = 0;
    virtual bool SectorInPVS(sector_t *sector) = 0;
    virtual bool CheckMeshVisibility(sector_t *sector, staticMesh_t *mesh) = 0;
    // The visibility set's rows, one of stride bytes per sector with a mesh's bit at its index;
    // null (and a stride of 0) without a set. Valid until the map unloads.
    virtual const uint8_t *MeshVisibilityRows(int &stride) const = 0;
    virtual sector_t *FindNextClosestSector(sector_t *excluded, const zanVec3 &p) = 0;
    virtual void UpdateStaticMeshColors(bool random) = 0;

    // The sector's position in the sector array, -1 for null or a pointer outside it. Inline,
    // with SectorAt: every sector walk asks them.
    int SectorIndex(const sector_t *sector) const {
        if (sector == nullptr || sectors == nullptr || sector < sectors || sector >= sectors + numSectors) {
            return -1;
        }
        return int(sector - sectors);
    }
    // The sector at that position in the sector array, null outside it.
    sector_t *SectorAt(int index) const {
        return index >= 0 && uint32_t(index) < numSectors ? &sectors[index] : nullptr;
    }
    // The loaded map as the renderer's record (empty without one): its grid cells and their
    // meshes, sectors, areas, sun and visibility set. The meshes' models and the set stay the
    // map's, valid until it unloads.
    void FillSceneLevel(sceneLevel_t &level) const;
    // The record's areas and sectors written again from the map's, after sceneRevision moved.
    void RefreshSceneLevel(sceneLevel_t &level) const;
    // Sizes the loaded map's persistent masks (actors used up, sectors seen) when they have no
    // bytes yet, and shows the sectors seen before as mapped. The map load calls it.
    void ApplyPersistentMasks(mapPersistData_t *persist);

    // Moves to a value it never had before with each map load and each change of a sector's or
    // an area's flags through the calls above (the automap's mark of a sector seen excepted), and
    // is 0 while no map is loaded. A cache of what the flags decide is current while this stays;
    // records put in place by hand keep 0, and such a cache is then not used.
    uint32_t flagsRevision = 0;
    // Moves with every change of what the renderer's copy of the level holds: an area's or a
    // sector's flags, a floor's height, an area's water height (the automap's mark of a sector
    // seen excepted). Records put in place by hand move it too.
    uint32_t sceneRevision = 0;

    uint32_t numVertices = 0;
    uint32_t numAreas = 0;
    uint32_t numSectors = 0;
    uint32_t numGridCells = 0;
    uint32_t numMapActors = 0;
    mapVertex_t *vertices = nullptr;
    mapArea_t *areas = nullptr;
    sector_t *sectors = nullptr;
    mapGridBound_t *gridCells = nullptr;
    mapActor_t *mapActors = nullptr;
    zanVec4 sunLightColor;
    zanVec4 sunAmbientColor;
    zanVec4 sunDirection;
    zanStr mapText;
    int32_t gridColumns = 0;
    int32_t gridRows = 0;
    zanVec2 gridMin;
    zanVec2 gridMax;
    zanVec2 gridSize;
    zanVec2 gridInvSize;
    bool bLoaded = false;
    zanSDNode<zanWorldObject> areaTree;
    // The actors by where they stand, built and freed with the object tree.
    zanActorBuckets actorBuckets;
};

namespace zanGame {
extern zanWorld *cWorld;
}
