// Save games: the game's progress (map, game variables, the player's counters, owned weapons and
// ammunition, and per hub the keys, the map values and the persistent masks) in one archive of
// 23 blocks per slot. Saving is immediate; loading keeps the file, asks for the saved map, and
// restores everything from the kept file just before that map loads.
//
// Save files are user-writable, so the reader trusts nothing: a file is read twice, first only
// to check every block (counts, record sizes, terminated texts) and then to apply it; a damaged
// file is refused with a warning before anything changes. A file written with other definition
// files is cut to the game's tables (weapons, hubs, maps, mask sizes); a selected weapon outside
// them is the player's to replace with one it owns.
#include "game/play/game.h"

#include "core/archive.h"
#include "framework/binFile/binFile.h"
#include "framework/directory/directory.h"
#include "framework/diskFile.h"
#include "framework/heap.h"
#include "framework/log.h"
#include "game/base/playerInterface.h"
#include "game/play/playLoop.h"
#include "social/socialManager.h"
#include "system/system.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

constexpr int SAVE_BLOCKS = 23;
constexpr int SAVE_VERSION = 2;
constexpr int SAVE_REVISION = 0;
constexpr const char *CHEAT_WARNING = "Cheats have been enabled. All achievements will be disabled.\n";

enum saveBlock_e {
    SB_VERSION = 0,
    SB_DATE,
    SB_MAPID,
    SB_GAMETICS,
    SB_PLAYTICKS,
    SB_GAMEVARS,
    SB_HEALTH,
    SB_EXTRAHEALTH,
    SB_ARMOR,
    SB_COINS,
    SB_LIVES,
    SB_BACKPACK,
    SB_CHECKPOINT,
    SB_CHECKPOINTMAP,
    SB_WEAPON,
    SB_SECRETS,
    SB_CHEATS,
    SB_OWNEDWEAPONS,
    SB_AMMO,
    SB_KEYBITS,
    SB_KEYSLEFT,
    SB_MAPVALUES,
    SB_MASKS,
};

zanStr SlotName(int slot) {
    return zanStr::Format("saves/save_%02d.sav", slot);
}

bool SlotInRange(int slot) {
    return static_cast<unsigned>(slot) < static_cast<unsigned>(zanGameRequests::NUM_SAVE_SLOTS);
}

// The whole slot file, or null (nothing there, or empty).
unsigned char *ReadSlot(int slot, size_t &size) {
    size = 0;
    if (zan::cUserData == nullptr) {
        return nullptr;
    }
    zanStr name = SlotName(slot);
    unsigned char *data = zan::cUserData->ReadUserData(0, name, size);
    if (data != nullptr && size == 0) {
        zanFree(data);
        return nullptr;
    }
    return data;
}

void PutLE(unsigned char *at, uint32_t value, int width) {
    for (int i = 0; i < width; i++) {
        at[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

// A data set of one record of width bytes.
void AddValue(zanArchive &archive, int32_t value, int width) {
    zanArchiveDataSet set(width, 1);
    PutLE(set.GetChunk(nullptr), static_cast<uint32_t>(value), width);
    archive <<= set;
}

void AddImage(zanArchive &outer, const zanArchive &inner) {
    unsigned char *image = nullptr;
    int size = 0;
    inner.ToRawData(&image, &size);
    outer.AddChunk(image, size);
}

// A data set of the bytes, or the empty data set {0, 0} when there are none.
void AddBytes(zanArchive &archive, const unsigned char *bytes, size_t count) {
    zanArchiveDataSet set;
    set.Init();
    if (count > 0 && bytes != nullptr) {
        // One-byte records, sized once and copied whole: a mask holds thousands of them.
        set.SetChunkSize(1);
        set.SetChunkCount(static_cast<int>(count));
        memcpy(set.GetChunk(nullptr), bytes, count);
    }
    archive <<= set;
}

// Ammunition is read back as a 16-bit value by older readers: an amount beyond it is clamped
// rather than wrapped.
int32_t ClampAmmo(int64_t amount) {
    return static_cast<int32_t>(std::clamp<int64_t>(amount, -32768, 32767));
}

using dataSet_t = std::optional<zanArchiveDataSet>;
using nested_t = std::optional<zanArchive>;

// The data set of a block with records of size bytes (any size when size is 0; the empty set
// {0, 0} fits every size).
bool OpenDataSet(zanArchive &from, int block, int size, dataSet_t &out) {
    out.reset();
    if (!from.IsValid() || block < 0 || block >= from.GetBlockCount()) {
        return false;
    }
    int bytes = 0;
    unsigned char *chunk = from.GetChunk(block, &bytes);
    if (chunk == nullptr || bytes < 8) {
        return false;
    }
    out.emplace(chunk, static_cast<size_t>(bytes));
    if (!out->IsValid() || (size != 0 && out->GetChunkCount() > 0 && out->GetChunkSize() != size)) {
        out.reset();
        return false;
    }
    return true;
}

// A one-record value of 1, 2 or 4 bytes, sign-extended.
bool ReadValue(zanArchive &from, int block, int32_t &value) {
    dataSet_t set;
    if (!OpenDataSet(from, block, 0, set) || set->GetChunkCount() < 1) {
        return false;
    }
    switch (set->GetChunkSize()) {
    case 1:
        value = set->Read<int8_t>();
        return true;
    case 2:
        value = set->Read<int16_t>();
        return true;
    case 4:
        value = set->Read<int32_t>();
        return true;
    default:
        return false;
    }
}

// The text of a one-record data set, terminated within its record.
bool ReadText(zanArchive &from, int block, zanStr &text) {
    dataSet_t set;
    if (!OpenDataSet(from, block, 0, set) || set->GetChunkCount() < 1 || set->GetChunkSize() <= 0) {
        return false;
    }
    int bytes = 0;
    const unsigned char *record = set->GetChunk(&bytes);
    if (record == nullptr || memchr(record, 0, static_cast<size_t>(set->GetChunkSize())) == nullptr) {
        return false;
    }
    text = reinterpret_cast<const char *>(record);
    return true;
}

// The nested archive held by a block.
bool OpenNested(zanArchive &from, int block, nested_t &out) {
    out.reset();
    if (!from.IsValid() || block < 0 || block >= from.GetBlockCount()) {
        return false;
    }
    int bytes = 0;
    unsigned char *chunk = from.GetChunk(block, &bytes);
    if (chunk == nullptr || bytes <= 0) {
        return false;
    }
    out.emplace(chunk, static_cast<size_t>(bytes));
    return out->IsValid();
}

// The version test every reader applies first: 23 blocks and a block 0 of at least two 4-byte
// records. 1 the current version, 0 an older one, -2 anything else.
int VersionOf(zanArchive &save, int &version) {
    version = 0;
    if (!save.IsValid() || save.GetBlockCount() != SAVE_BLOCKS) {
        return -2;
    }
    dataSet_t header;
    if (!OpenDataSet(save, SB_VERSION, 4, header) || header->GetChunkCount() < 2) {
        return -2;
    }
    version = header->Read<int32_t>();
    const int revision = header->Read<int32_t>();
    if (version == SAVE_VERSION && revision == SAVE_REVISION) {
        return 1;
    }
    // A newer save read as an older one would be read wrongly.
    if (version < SAVE_VERSION) {
        return 0;
    }
    return -2;
}

bool MapIDListed(const zanArray<hubInfo_t> &hubs, int id) {
    for (unsigned h = 0; h < hubs.Length(); h++) {
        for (unsigned i = 0; i < hubs[h].mapIDs.Length(); i++) {
            if (hubs[h].mapIDs[i] == id) {
                return true;
            }
        }
    }
    return false;
}

// The game variables of block 5: the dictionary block of a version 2 save, or the key and
// value pairs of an older one.
bool ReadGameVars(zanArchive &from, int version, zanDict &vars) {
    nested_t nested;
    if (!OpenNested(from, SB_GAMEVARS, nested)) {
        return false;
    }
    if (version >= SAVE_VERSION) {
        return nested->GetBlockCount() >= 1 && (vars >>= *nested);
    }
    for (int i = 0; i < nested->GetBlockCount(); i++) {
        nested_t pair;
        zanStr key;
        zanStr value;
        if (!OpenNested(*nested, i, pair) || !ReadText(*pair, 0, key) || !ReadText(*pair, 1, value)) {
            return false;
        }
        vars.SetValue(key, value);
    }
    return true;
}

// The saved bytes into a mask: a mask without bytes gets the saved count, an allocated one
// takes what fits.
void RestoreMask(zanBitMask &mask, zanArchiveDataSet &set) {
    int count = 0;
    const unsigned char *bytes = set.GetChunk(&count);
    if (set.GetChunkCount() <= 0 || bytes == nullptr) {
        return;
    }
    if (mask.GetSize() == 0) {
        mask.Allocate(static_cast<size_t>(count));
    }
    memcpy(mask.GetMask(), bytes, std::min(static_cast<size_t>(count), mask.GetSize()));
}

} // namespace

void zanGameRequestsLocal::InitSaveFolder() {
    const zanStr path = zanStr::FormatPath("saves");
    game.saves = zanSaveBuffer();
    if (!zanDirectory::CheckExists(path.c_str()) && zanDirectory::MakeDirectory(path) != 0) {
        zan::cLog->Warning("Couldn't create %s. No save games will be stored.\n", path.c_str());
        return;
    }
    // A folder that leads out of the base folder is warned of here, once; its files are not the
    // game's to remove, and every write to it is refused.
    if (!zanDiskFile::CheckWriteFolder("zanGameLocal::InitSaveFolder",
                                       zanStr::FormatPath(SlotName(0).c_str()).c_str(), false)) {
        return;
    }
    // A temporary left by a save that was cut short is no save; nothing else would remove it.
    for (int slot = 0; slot < zanGameRequests::NUM_SAVE_SLOTS; slot++) {
        zanDiskFile::RemoveStaleTemporary(zanStr::FormatPath(SlotName(slot).c_str()).c_str());
    }
}

int zanGameRequestsLocal::SaveSlotExists(int slot) const {
    if (!SlotInRange(slot)) {
        return -1;
    }
    zanDirectory folder;
    const zanStr path = zanStr::FormatPath("saves");
    if (!zanDiskFile::IsInsideBase(path.c_str()) || !folder.OpenDirectory(path)) {
        return -1;
    }
    const zanStr wanted = zanStr::Format("save_%02d.sav", slot);
    while (folder.ReadDirectory()) {
        if (strcmp(folder.GetDirectory().c_str(), wanted.c_str()) == 0) {
            return 1;
        }
    }
    return 0;
}

bool zanGameRequestsLocal::GetSaveName(zanStr &title, zanStr &date, int slot) {
    if (!SlotInRange(slot)) {
        return false;
    }
    size_t size = 0;
    unsigned char *data = ReadSlot(slot, size);
    if (data == nullptr) {
        return false;
    }
    bool named = false;
    {
        zanArchive save(data, size);
        int version = 0;
        int32_t mapID = 0;
        zanStr text;
        if (VersionOf(save, version) != -2 && ReadText(save, SB_DATE, text) &&
            ReadValue(save, SB_MAPID, mapID)) {
            date = text;
            title = game.progress.GetHubTitleFromMapID(static_cast<short>(mapID));
            named = true;
        }
    }
    zanFree(data);
    return named;
}

bool zanGameRequestsLocal::SaveGame(int slot) {
    if (!SlotInRange(slot)) {
        return false;
    }
    // Outside every hub there is no map ID to come back to: the load would restore the progress
    // into whatever map runs then.
    if (game.progress.currentMapID < 0 || game.progress.currentPersistData == nullptr) {
        zan::cLog->Warning(
            "zanGameLocal::SaveGame: this map belongs to no hub; the game cannot be saved here\n");
        return false;
    }
    zanArchive save;
    save.Init();
    zanArchiveDataSet header(4, 2);
    PutLE(header.GetChunk(nullptr), SAVE_VERSION, 4);
    PutLE(header.GetChunk(nullptr) + 4, SAVE_REVISION, 4);
    save <<= header;
    zanSystem::dateAndTime_s now;
    zan::cSystem->GetDateAndTime(&now);
    {
        zanArchiveDataSet date;
        date.Init();
        date.AddChunk(reinterpret_cast<const unsigned char *>(now.text.c_str()), now.text.Length() + 1);
        save <<= date;
    }
    AddValue(save, game.progress.currentMapID, 2);
    AddValue(save, game.gameTics, 4);
    AddValue(save, zanGame::cPlayloop != nullptr ? zanGame::cPlayloop->ticks : 0, 4);
    {
        zanArchive vars;
        vars.Init();
        vars <<= game.defs.gameVars;
        AddImage(save, vars);
    }
    playerSaveState_t state;
    zanPlayer *player = zanGame::cPlayer;
    const int weapons = player != nullptr ? std::max(player->NumWeapons(), 0) : 0;
    if (player != nullptr) {
        player->GetSaveState(state);
    }
    AddValue(save, state.health, 2);
    AddValue(save, state.extraHealth, 2);
    AddValue(save, state.armor, 2);
    AddValue(save, state.coins, 4);
    AddValue(save, state.lives, 4);
    AddValue(save, state.bBackpack ? 1 : 0, 4);
    AddValue(save, state.currentCheckpoint, 4);
    AddValue(save, state.currentCheckpointMap, 4);
    AddValue(save, state.currentWeapon, 4);
    AddValue(save, state.secretCount, 2);
    AddValue(save, zanSocial::cManager != nullptr && zanSocial::cManager->CheatsUsed() ? 1 : 0, 4);
    {
        zanArchiveDataSet owned(1, weapons);
        zanArchiveDataSet ammo(4, 2 * weapons);
        if (weapons == 0) {
            owned.Init();
            ammo.Init();
        }
        for (int i = 0; i < weapons; i++) {
            owned.GetChunk(nullptr)[i] = player->OwnsWeapon(i) ? 1 : 0;
            for (int alt = 0; alt < 2; alt++) {
                const ammoInfo_t *record = player->Ammo(i, alt != 0);
                const int32_t amount = record != nullptr ? ClampAmmo(record->amount) : 0;
                PutLE(ammo.GetChunk(nullptr) + 4 * (2 * i + alt), static_cast<uint32_t>(amount), 4);
            }
        }
        save <<= owned;
        save <<= ammo;
    }
    {
        const int count = static_cast<int>(game.progress.hubs.Length());
        zanArchiveDataSet keyBits(4, count);
        zanArchiveDataSet keysLeft(4, count);
        if (count == 0) {
            keyBits.Init();
            keysLeft.Init();
        }
        zanArchive values;
        values.Init();
        zanArchive masks;
        masks.Init();
        for (int h = 0; h < count; h++) {
            const hubInfo_t &hub = game.progress.hubs[static_cast<unsigned>(h)];
            PutLE(keyBits.GetChunk(nullptr) + 4 * h, static_cast<uint32_t>(hub.keyBits), 4);
            PutLE(keysLeft.GetChunk(nullptr) + 4 * h, static_cast<uint32_t>(hub.keysLeft), 4);
            zanArchiveDataSet mapValues(4, static_cast<int>(hub.mapValues.Length()));
            if (hub.mapValues.Length() == 0) {
                mapValues.Init();
            }
            for (unsigned j = 0; j < hub.mapValues.Length(); j++) {
                PutLE(mapValues.GetChunk(nullptr) + 4 * j, hub.mapValues[j], 4);
            }
            values <<= mapValues;
            zanArchive mapped;
            mapped.Init();
            zanArchive actors;
            actors.Init();
            for (unsigned j = 0; j < hub.persistData.Length(); j++) {
                const mapPersistData_t &data = hub.persistData[j];
                AddBytes(mapped, data.mappedSectors.GetMask(), data.mappedSectors.GetSize());
                AddBytes(actors, data.actors.GetMask(), data.actors.GetSize());
            }
            zanArchive both;
            both.Init();
            AddImage(both, mapped);
            AddImage(both, actors);
            AddImage(masks, both);
        }
        save <<= keyBits;
        save <<= keysLeft;
        AddImage(save, values);
        AddImage(save, masks);
    }
    const zanStr name = SlotName(slot);
    if (save.GetBlockCount() != SAVE_BLOCKS || !save.WriteToFile(name, true)) {
        zan::cLog->Warning("zanGameLocal::SaveGame: Unable to save game to %s; the previous file is kept\n",
                           name.c_str());
        game.MessageBox("Save Game", "Unable to save game");
        return false;
    }
    return true;
}

int zanGameRequestsLocal::CheckSaveGameVersion(int slot) {
    if (!SlotInRange(slot)) {
        return -1;
    }
    size_t size = 0;
    unsigned char *data = ReadSlot(slot, size);
    if (data == nullptr) {
        return -1;
    }
    int result = 0;
    {
        zanArchive save(data, size);
        int version = 0;
        result = VersionOf(save, version);
    }
    zanFree(data);
    return result;
}

// Every block checked, and applied only when apply is set (the first pass checks, so that a
// damaged file changes nothing).
static bool ReadSave(zanGameLocal &game, unsigned char *data, size_t size, bool apply) {
    zanArchive a(data, size);
    int version = 0;
    if (VersionOf(a, version) < 0) {
        return false;
    }
    int32_t value = 0;
    if (!ReadValue(a, SB_MAPID, value)) {
        return false;
    }
    zanDict vars;
    if (version < SAVE_VERSION) {
        // The older layout adds to the variables there are.
        vars = game.defs.gameVars;
    }
    if (!ReadGameVars(a, version, vars)) {
        return false;
    }
    int32_t fields[SB_SECRETS - SB_HEALTH + 1] = {};
    for (int block = SB_HEALTH; block <= SB_SECRETS; block++) {
        if (!ReadValue(a, block, fields[block - SB_HEALTH])) {
            return false;
        }
    }
    int32_t cheats = 0;
    if (!ReadValue(a, SB_CHEATS, cheats)) {
        return false;
    }
    zanPlayer *player = zanGame::cPlayer;
    const int weapons = player != nullptr ? std::max(player->NumWeapons(), 0) : 0;
    dataSet_t owned;
    dataSet_t ammo;
    if (!OpenDataSet(a, SB_OWNEDWEAPONS, 1, owned) || !OpenDataSet(a, SB_AMMO, 4, ammo) ||
        ammo->GetChunkCount() != 2 * owned->GetChunkCount()) {
        return false;
    }
    dataSet_t keyBits;
    dataSet_t keysLeft;
    nested_t values;
    nested_t masks;
    if (!OpenDataSet(a, SB_KEYBITS, 4, keyBits) || !OpenDataSet(a, SB_KEYSLEFT, 4, keysLeft) ||
        !OpenNested(a, SB_MAPVALUES, values) || !OpenNested(a, SB_MASKS, masks)) {
        return false;
    }
    // Hubs the file lacks keep their cleared state; hubs it has beyond the game's are not read.
    const int hubs = std::min({static_cast<int>(game.progress.hubs.Length()), keyBits->GetChunkCount(),
                               keysLeft->GetChunkCount(), values->GetBlockCount(), masks->GetBlockCount()});
    for (int h = 0; h < hubs; h++) {
        dataSet_t mapValues;
        nested_t both;
        nested_t mapped;
        nested_t actors;
        if (!OpenDataSet(*values, h, 4, mapValues) || !OpenNested(*masks, h, both) ||
            !OpenNested(*both, 0, mapped) || !OpenNested(*both, 1, actors)) {
            return false;
        }
        hubInfo_t &hub = game.progress.hubs[static_cast<unsigned>(h)];
        const int maps = static_cast<int>(hub.persistData.Length());
        for (int j = 0; j < std::min(maps, mapped->GetBlockCount()); j++) {
            dataSet_t bytes;
            if (!OpenDataSet(*mapped, j, 1, bytes)) {
                return false;
            }
            if (apply) {
                RestoreMask(hub.persistData[static_cast<unsigned>(j)].mappedSectors, *bytes);
            }
        }
        for (int j = 0; j < std::min(maps, actors->GetBlockCount()); j++) {
            dataSet_t bytes;
            if (!OpenDataSet(*actors, j, 1, bytes)) {
                return false;
            }
            if (apply) {
                RestoreMask(hub.persistData[static_cast<unsigned>(j)].actors, *bytes);
            }
        }
        if (apply) {
            const int count = std::min(static_cast<int>(hub.mapValues.Length()), mapValues->GetChunkCount());
            for (int j = 0; j < count; j++) {
                hub.mapValues[static_cast<unsigned>(j)] = static_cast<uint16_t>(mapValues->Read<uint32_t>());
            }
            keyBits->SeekChunk(h);
            keysLeft->SeekChunk(h);
            hub.keyBits = keyBits->Read<int32_t>();
            hub.keysLeft = keysLeft->Read<int32_t>();
        }
    }
    if (!apply) {
        return true;
    }
    game.defs.gameVars = vars;
    // The owned weapons first: the player keeps a selection the file gives outside them to one it owns.
    const int count = std::min(weapons, owned->GetChunkCount());
    for (int i = 0; i < count; i++) {
        player->SetWeaponOwned(i, owned->Read<uint8_t>() != 0);
        for (int alt = 0; alt < 2; alt++) {
            ammo->SeekChunk(2 * i + alt);
            const int32_t amount = ClampAmmo(ammo->Read<int32_t>());
            if (ammoInfo_t *record = player->Ammo(i, alt != 0)) {
                record->amount = amount;
            }
        }
    }
    if (player != nullptr) {
        playerSaveState_t state;
        state.health = static_cast<int16_t>(fields[SB_HEALTH - SB_HEALTH]);
        state.extraHealth = static_cast<int16_t>(fields[SB_EXTRAHEALTH - SB_HEALTH]);
        state.armor = static_cast<int16_t>(fields[SB_ARMOR - SB_HEALTH]);
        state.coins = fields[SB_COINS - SB_HEALTH];
        state.lives = fields[SB_LIVES - SB_HEALTH];
        state.bBackpack = fields[SB_BACKPACK - SB_HEALTH] != 0;
        state.currentCheckpoint = fields[SB_CHECKPOINT - SB_HEALTH];
        state.currentCheckpointMap = fields[SB_CHECKPOINTMAP - SB_HEALTH];
        state.currentWeapon = fields[SB_WEAPON - SB_HEALTH];
        state.secretCount = static_cast<int16_t>(fields[SB_SECRETS - SB_HEALTH]);
        player->RestoreFromSaveFile(state);
    }
    if (zanSocial::cManager != nullptr) {
        if ((cheats & 0xFF) != 0) {
            if (!zanSocial::cManager->CheatsUsed()) {
                zan::cLog->Warning(CHEAT_WARNING);
                zanSocial::cManager->SetCheatsUsed(true);
            }
        } else {
            zanSocial::cManager->SetCheatsUsed(false);
        }
    }
    return true;
}

bool zanGameRequestsLocal::LoadGame(int slot) {
    if (!SlotInRange(slot)) {
        return false;
    }
    size_t size = 0;
    unsigned char *data = ReadSlot(slot, size);
    const zanStr name = SlotName(slot);
    if (data == nullptr) {
        zan::cLog->Warning("zanGameLocal::LoadGame: %s holds no save game; nothing loaded\n", name.c_str());
        return false;
    }
    int32_t mapID = -1;
    bool accepted = ReadSave(game, data, size, false);
    if (accepted) {
        zanArchive save(data, size);
        ReadValue(save, SB_MAPID, mapID);
        if (!MapIDListed(game.progress.hubs, mapID)) {
            zan::cLog->Warning("zanGameLocal::LoadGame: %s names map %i, which no hub lists; not loaded\n",
                               name.c_str(), mapID);
            zanFree(data);
            return false;
        }
    }
    if (!accepted) {
        zan::cLog->Warning("zanGameLocal::LoadGame: %s is damaged or not a save game; not loaded\n",
                           name.c_str());
        zanFree(data);
        return false;
    }
    const zanStr map = game.progress.GetMapNameFromID(static_cast<short>(mapID), game.states.mapName);
    if (!zanGameStates::MapCanLoad("zanGameLocal::LoadGame", map.c_str())) {
        zanFree(data);
        return false;
    }
    // A second load during the fade replaces the first one's file.
    game.saves.Release();
    // A death or a warp under way would overwrite the restored player at the next start.
    if (zanGame::cPlayloop != nullptr) {
        zanGame::cPlayloop->ClearPendingStates();
    }
    game.saves.Keep(data, size);
    game.gameFlags = 0;
    // From the title screen as from a level: nothing runs there that would fade out first.
    GoToMap(map);
    return true;
}

void zanSaveBuffer::Release() {
    if (data != nullptr) {
        zanFree(data);
    }
    data = nullptr;
    size = 0;
}

void zanGameRequestsLocal::LoadPersistentData() {
    zanSaveBuffer &saves = game.saves;
    if (saves.data == nullptr) {
        return;
    }
    game.progress.ClearPersistentData();
    // Checked when it was kept; checked again, since the tables may have changed since.
    if (!ReadSave(game, saves.data, saves.size, false) || !ReadSave(game, saves.data, saves.size, true)) {
        zan::cLog->Warning("zanGameLocal::LoadPersistentData: the kept save game is damaged; not restored\n");
    }
    saves.Release();
}
