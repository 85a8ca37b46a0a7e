// The hubs read from the map definitions and the progress through them.
#include "game/base/hubProgress.h"

#include "core/cvar.h"
#include "core/defManager.h"
#include "game/base/gameDefs.h"

#include <cstring>

zanCvar zanHubProgress::cvarMaxDrawDistance(
    "g_extendeddrawdistance", CVF_BOOL | CVF_CONFIG, "0",
    "Extends the world draw distance by amount defined by the world's map definition");

void zanHubProgress::InitMapDefs(const zanIndexDefManager &defMapInfo) {
    static const char *const fileName = "defs/mapInfo.txt";
    hubs.Empty();
    // The highest number is 0 both for no block and for a lone block 0; the block itself tells.
    const int highest = defMapInfo.FindHighestIndex();
    if (highest == 0 && defMapInfo.GetEntry(0) == nullptr) {
        return;
    }
    // A refused number leaves hubs empty, since nothing has been pushed yet. The highest number
    // allowed is 4095.
    if (!zanGameDefs::AcceptTableNumber(fileName, "hub number", highest, MAX_HUBS - 1)) {
        return;
    }
    // All slots are made before one is filled, so that a hub's index equals its block number.
    // Blocks 1 and 3 alone give four hubs, of which 0 and 2 keep the defaults of hubInfo_t.
    for (int number = 0; number <= highest; number++) {
        hubs.Push(hubInfo_t());
    }
    for (int number = 0; number <= highest; number++) {
        const zanDict *block = defMapInfo.GetEntry(number);
        if (block == nullptr) {
            continue;
        }
        hubInfo_t &hub = hubs[static_cast<unsigned>(number)];
        hub.keyBits = 0;
        block->GetString("title", hub.title);
        block->GetInt("keys", hub.keys, 0);
        hub.keysLeft = hub.keys;
        block->GetStringList("map", hub.maps);
        block->GetStringList("script", hub.scripts);
        block->GetInt16List("mapid", hub.mapIDs);
        block->GetFloatList("maxDistance", hub.maxDistance);
        // The lists run in parallel, one place per map, but may differ in length. The longest of
        // the three sets the number of persistent records: 3 maps, 2 scripts and 4 map IDs give 4,
        // so every place in these lists has a record and a map value. The length of maxDistance
        // does not count.
        unsigned n = hub.maps.Length();
        n = hub.scripts.Length() > n ? hub.scripts.Length() : n;
        n = hub.mapIDs.Length() > n ? hub.mapIDs.Length() : n;
        for (unsigned i = 0; i < n; i++) {
            hub.persistData.Push(mapPersistData_t());
            hub.mapValues.Push(0);
        }
    }
}

zanStr zanHubProgress::GetHubTitleFromMapID(short id) const {
    for (unsigned h = 0; h < hubs.Length(); h++) {
        for (unsigned i = 0; i < hubs[h].mapIDs.Length(); i++) {
            // The first match wins, in hub order and then in list order, so an ID listed by two
            // hubs belongs to the lower one.
            if (hubs[h].mapIDs[i] == id) {
                return hubs[h].title;
            }
        }
    }
    // With no hubs at all there is no first title to fall back on, and the result is an empty
    // string.
    return hubs.Length() > 0 ? hubs[0].title : zanStr();
}

zanStr zanHubProgress::GetMapNameFromID(short id, const zanStr &fallback) const {
    for (unsigned h = 0; h < hubs.Length(); h++) {
        for (unsigned i = 0; i < hubs[h].mapIDs.Length(); i++) {
            if (hubs[h].mapIDs[i] == id) {
                // The ID list may be longer than the map list. An ID at index 4 of a hub with
                // three maps yields the fallback, and later hubs are not searched.
                return i < hubs[h].maps.Length() ? hubs[h].maps[i] : fallback;
            }
        }
    }
    return fallback;
}

bool zanHubProgress::GetHubKeyInfo(unsigned hub, int &keys, int &keysLeft, int &keyBits) const {
    // On false the three outputs are left as the caller had them.
    if (hub >= hubs.Length()) {
        return false;
    }
    keys = hubs[hub].keys;
    keysLeft = hubs[hub].keysLeft;
    keyBits = hubs[hub].keyBits;
    return true;
}

float zanHubProgress::GetMaxZDrawDistance() const {
    if (currentHub == nullptr || !cvarMaxDrawDistance.GetBool()) {
        return 0.0f;
    }
    for (unsigned i = 0; i < currentHub->mapIDs.Length(); i++) {
        // A matching ID with no distance at its index counts as no match, so a short maxDistance
        // list ends in 0 and is not read past its end.
        if (currentHub->mapIDs[i] == currentMapID && i < currentHub->maxDistance.Length()) {
            return currentHub->maxDistance[i];
        }
    }
    return 0.0f;
}

float zanHubProgress::GetMaxZDrawDistanceSquared() const {
    const float distance = GetMaxZDrawDistance();
    // The 0 that stands for no extension stays 0 when squared; a distance of 200 gives 40000.
    return distance * distance;
}

// The mask checks each index (a mask restored from an older save may be smaller than the map's
// actor array); an empty one is not asked at all.
void zanHubProgress::MarkMapActor(int recordIndex, bool clear) {
    if (currentPersistData == nullptr || currentPersistData->actors.GetSize() == 0) {
        return;
    }
    // With clear set the mark is taken back, and ActorMarked answers false for that record again.
    if (clear) {
        currentPersistData->actors.Clear(recordIndex);
    } else {
        currentPersistData->actors.Set(recordIndex);
    }
}

bool zanHubProgress::ActorMarked(int recordIndex) const {
    // Without a current map or a sized mask no actor counts as marked.
    if (currentPersistData == nullptr || currentPersistData->actors.GetSize() == 0) {
        return false;
    }
    return currentPersistData->actors.Test(recordIndex);
}

void zanHubProgress::ClearPersistentData() {
    for (unsigned h = 0; h < hubs.Length(); h++) {
        hubInfo_t &hub = hubs[h];
        // Only progress is reset: titles, maps and the key totals from the definitions stay, and
        // keysLeft is filled from the total again.
        hub.keysLeft = hub.keys;
        hub.keyBits = 0;
        for (unsigned i = 0; i < hub.mapValues.Length(); i++) {
            hub.mapValues[i] = 0;
        }
        for (unsigned i = 0; i < hub.persistData.Length(); i++) {
            // The masks are zeroed in place and keep their size. No array is resized either, so
            // currentHub and currentPersistData remain valid across the call.
            for (zanBitMask *mask : {&hub.persistData[i].actors, &hub.persistData[i].mappedSectors}) {
                if (mask->GetSize() > 0) {
                    memset(mask->GetMask(), 0, mask->GetSize());
                }
            }
        }
    }
}
