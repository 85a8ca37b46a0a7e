// The hubs and the player's progress through them: per hub its title, maps, map IDs and keys,
// per map the persistent state a save game keeps (the map actors used up, the sectors seen, the
// secret mask), and which hub and map are current. The game object fills the hubs from
// "defs/mapInfo.txt", selects the current map at each load and writes and reads the progress
// in save games; the world marks actors, the automap marks sectors through it.
//
//     mapPersistData_t *persist = zanGame::cLocal->Progress().currentPersistData;
//
// Main thread only.
#pragma once

#include "framework/array.h"
#include "framework/bitMask.h"
#include "framework/zstring.h"

#include <cstdint>

class zanCvar;
class zanIndexDefManager;

// Persistent state of one map: the map actor records used up and the sectors seen.
struct mapPersistData_t {
    zanBitMask actors;
    zanBitMask mappedSectors;
};

struct hubInfo_t {
    zanStr title;
    zanArray<zanStr> maps;
    zanArray<zanStr> scripts;
    zanArray<short> mapIDs;
    zanArray<uint16_t> mapValues;
    int keys = 0;
    int keysLeft = 0;
    int keyBits = 0;
    zanArray<float> maxDistance;
    zanArray<mapPersistData_t> persistData;
};

class zanHubProgress {
  public:
    // One hub per block number of the map definitions, each map with empty persistent data.
    void InitMapDefs(const zanIndexDefManager &defMapInfo);
    // The hub of the map ID, else the first hub's title.
    zanStr GetHubTitleFromMapID(short id) const;
    // The map file of the ID; fallback when no hub lists it.
    zanStr GetMapNameFromID(short id, const zanStr &fallback) const;
    bool GetHubKeyInfo(unsigned hub, int &keys, int &keysLeft, int &keyBits) const;
    // The extra draw distance the current hub gives the current map, 0 while
    // g_extendeddrawdistance is off.
    float GetMaxZDrawDistance() const;
    float GetMaxZDrawDistanceSquared() const;
    // Actor records by their index in the world's array; negative indices do nothing.
    void MarkMapActor(int recordIndex, bool clear);
    bool ActorMarked(int recordIndex) const;
    // Every hub's keys and every map's persistent data back to a new game's.
    void ClearPersistentData();

    zanArray<hubInfo_t> hubs;
    hubInfo_t *currentHub = nullptr;
    mapPersistData_t *currentPersistData = nullptr;
    short currentMapID = -1;

    static constexpr int MAX_HUBS = 4096;
    static zanCvar cvarMaxDrawDistance;
};
