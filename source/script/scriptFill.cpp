#include "script/scriptFill.h"

#include "framework/dict.h"
#include "framework/zstring.h"
#include "game/base/gameInterface.h"
#include "game/base/objectList.h"
#include "game/base/playView.h"
#include "script/scriptApi.h"

#include <angelscript.h>

#include <algorithm>

namespace {

// The size of the dictionary a script filled last, kept up by the script's own changes and
// counted anew once a tic or whenever its entries changed under it (a new game, a save loaded):
// a loop of small additions must not walk the whole table each time.
struct dictSize_s {
    const zanDict *dict = nullptr;
    size_t entries = 0;
    size_t bytes = 0;
    int32_t tic = -1;
};
dictSize_s known;

int32_t CurrentTic() {
    return zanGame::cPlayView != nullptr ? zanGame::cPlayView->GameTicks() : 0;
}

size_t DictBytes(const zanDict &dict) {
    const int32_t tic = CurrentTic();
    if (known.dict != &dict || known.entries != dict.Count() || known.tic != tic) {
        known.dict = &dict;
        known.entries = dict.Count();
        known.tic = tic;
        known.bytes = 0;
        for (size_t bucket = 0; bucket < dict.BucketCount(); bucket++) {
            for (const zanHashKey *key = dict.Bucket(bucket); key != nullptr; key = key->Next()) {
                known.bytes += zanScriptFill::ENTRY_BYTES + static_cast<size_t>(key->GetKey().Length()) +
                               static_cast<size_t>(key->GetValue().Length());
            }
        }
    }
    return known.bytes;
}

// The spawns scripts asked for in the tic under way.
struct ticSpawns_s {
    int32_t tic = -1;
    int sinceTic = 0;
};
ticSpawns_s spawns;

} // namespace

bool zanScriptFill::DictRoom(const zanDict &dict, int64_t growth) {
    const size_t bytes = DictBytes(dict);
    if (growth <= 0) {
        known.bytes = bytes - std::min(bytes, static_cast<size_t>(-growth));
        return true;
    }
    if (bytes > MAX_DICT_BYTES || static_cast<uint64_t>(growth) > MAX_DICT_BYTES - bytes) {
        zanScriptAPI::Raise(zanStr::Format("zDict full (%u MiB of keys and values)",
                                           static_cast<unsigned>(MAX_DICT_BYTES >> 20)));
        return false;
    }
    known.bytes = bytes + static_cast<size_t>(growth);
    return true;
}

bool zanScriptFill::DictRoomForEntry(const zanDict &dict, int64_t keyLength, int64_t valueLength) {
    if (!DictRoom(dict, static_cast<int64_t>(ENTRY_BYTES) + keyLength + valueLength)) {
        return false;
    }
    // The entry the caller adds now is one the size above holds already.
    known.entries++;
    return true;
}

bool zanScriptFill::ObjectRoom() {
    if (zanGame::cLocal == nullptr) {
        return true;
    }
    // The list counts its objects once a tic, as it ticks them: what scripts spawned since then
    // counts on top, or one loop of spawns would never see the level grow.
    const int32_t tic = CurrentTic();
    if (tic != spawns.tic) {
        spawns.tic = tic;
        spawns.sinceTic = 0;
    }
    if (zanGame::cLocal->Objects().NumObjects() + spawns.sinceTic >= MAX_LEVEL_OBJECTS) {
        zanScriptAPI::Raise(zanStr::Format("too many game objects (%i)", MAX_LEVEL_OBJECTS));
        return false;
    }
    spawns.sinceTic++;
    return true;
}
