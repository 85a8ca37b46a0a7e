// The world's one implementation, for the world's own files and its tests.
#pragma once

#include "framework/stack.h"
#include "game/world/visitStamps.h"
#include "game/world/world.h"

class zanWorldLocal : public zanWorld {
  public:
    zanWorldLocal() = default;
    ~zanWorldLocal() override;

    bool LoadMap(const char *path, mapPersistData_t *persist = nullptr) override;
    void UnloadMap() override;
    void GetCellPosFromOrigin(const zanVec3 &p, int &column, int &row) override;
    mapGridBound_t *GetGridCellFromOrigin(const zanVec3 &p) override;
    mapGridBound_t *GetGridCellFromCoordinates(int column, int row) override;
    zanActor *GetActorByTID(int tid, int type) const override;
    void TriggerRemoteEvent(zanActor *actor) override;
    bool TriggerActorsByTID(zanWorldObject *activator, int tid) override;
    bool TriggerActorsByTID(zanActor *activator, int tid) override;
    void ChangeSectorHeight(sector_t *sector, float height) override;
    void ChangeSectorHeight(int sector, float height) override;
    void FloodMatchingAreaFlags(sector_t *sector, unsigned bits, bool set) override;
    void FloodMatchingAreaFlags(int sector, unsigned bits, bool set) override;
    void FloodFillAreaFlags(sector_t *sector, unsigned bits, bool set) override;
    void FloodFillAreaFlags(int sector, unsigned bits, bool set) override;
    void FloodFillAreaFlags(const zanVec3 &p, unsigned bits, bool set) override;
    void ChangeAreaFlag(int area, unsigned bits, bool set) override;
    unsigned GetAreaFlags(int area) const override;
    void ChangeAreaWaterHeight(int area, float height) override;
    int GetAreaArg(int area, int arg) const override;
    void ChangeAreaArg(int area, int arg, short value) override;
    void EmitExplosion(zanWorldObject *source, zanVec3 &origin, float radius, zanDict *damage) override;
    void EmitExplosion(zanWorldObject *source, zanVec3 &origin, float radius,
                       const zanStr &damageName) override;
    void PlayEnvironmentSounds(sector_t *sector) override;
    void CheckMusic(sector_t *sector) override;
    void ClearSectorPVS() override;
    void MarkSectorInPVS(int sector) override;
    void MarkSectorInPVS(sector_t *sector) override;
    bool SectorInPVS(int sector) override;
    bool SectorInPVS(sector_t *sector) override;
    bool CheckMeshVisibility(sector_t *sector, staticMesh_t *mesh) override;
    const uint8_t *MeshVisibilityRows(int &stride) const override;
    sector_t *FindNextClosestSector(sector_t *excluded, const zanVec3 &p) override;
    void UpdateStaticMeshColors(bool random) override;

    // Loads a map image held by the caller (the fuzz target's input), as LoadMap loads a file.
    bool LoadMapFromMemory(const char *name, const unsigned char *data, size_t size,
                           mapPersistData_t *persist = nullptr);

    // Rebuilds the sector's wall planes and floor plane from its current corners.
    static void BuildSectorPlanes(sector_t &sector);

    uint8_t lastMusic = 255;
    zanBitMask sectorPVS;
    zanSDNode<sector_t> sectorTree;
    zanArchive *archive = nullptr; // the owned copy of the file image
    unsigned char *fileBuffer = nullptr;
    int32_t numStaticMeshes = 0;
    zanArchiveDataSet *visibilitySet = nullptr;

  private:
    // Each reader answers false for a block it cannot trust, before it uses anything of it.
    bool LoadFileBuffer(const char *path, size_t size, mapPersistData_t *persist);
    bool ReadSun();
    bool ReadMapText();
    bool LoadVertices();
    bool LoadAreas();
    bool LoadSectors();
    void LinkSectorBridges(const zanArray<sector_t *> &candidates);
    bool LoadGridBounds();
    bool LoadStaticMeshes();
    static zanVantorModel *LoadMeshModel(const char *path);
    void LoadVisibilitySet();
    void BuildAreaNodes();
    void BuildSectorNodes();
    bool LoadActors();
    // Releases each resource by itself, whatever step a load reached.
    void ReleaseLevel();

    // Starts a flood's work list with the start sector visited; false for a sector outside the map.
    bool BeginFlood(sector_t *start);
    // A new flagsRevision for a change of flags, while a map is loaded; a new sceneRevision always.
    void NoteFlagsChange();
    // The next value for flagsRevision, one no world had before.
    static uint32_t NewFlagsRevision();

    // The floods' and moving floors' visited set and work list.
    zanVisitStamps floodStamps;
    zanStack<sector_t *> floodStack{128};
    int32_t sectorsBuilt = 0; // sectors constructed in the zone, destroyed at unload
};

namespace zanGameWorld {
// The one World, which the wiring installs behind zanGame::cWorld.
zanWorld &World();
} // namespace zanGameWorld
