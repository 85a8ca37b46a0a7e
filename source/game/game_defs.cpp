// The game's definition tables and the data that outlives a level: hubs, environments, file
// lookups, game variables and the unlocked cheats.
#include "audio/music.h"
#include "core/cmd.h"
#include "core/parser/lexer.h"
#include "core/parser/parser.h"
#include "framework/binFile/binFile.h"
#include "framework/log.h"
#include "game/game.h"
#include "game/player.h"
#include "math/color.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// The cheat word is stored scrambled: its bytes reordered, then mixed with a constant, so that
// the value in config.cfg does not read as a list of cheats.
constexpr uint32_t CHEAT_XOR = 0x5A3CE1B7u;

// Moves byte 0 to position 1, byte 1 to 3, byte 2 to 0 and byte 3 to 2, then XORs the constant.
// With only cheat 0 set the word is 1: the move gives 0x00000100 and the XOR 0x5A3CE0B7.
uint32_t ScrambleCheats(uint32_t word) {
    const uint32_t b0 = word & 0xFF;
    const uint32_t b1 = (word >> 8) & 0xFF;
    const uint32_t b2 = (word >> 16) & 0xFF;
    const uint32_t b3 = (word >> 24) & 0xFF;
    return ((b2 | (b0 << 8) | (b3 << 16) | (b1 << 24))) ^ CHEAT_XOR;
}

// Undoes ScrambleCheats in reverse order, the XOR first and then the bytes, so the two must change
// together or stored values decode to other cheats. 0x5A3CE0B7 becomes 0x00000100, whose second
// byte is b0, which gives back 1.
uint32_t UnscrambleCheats(uint32_t stored) {
    const uint32_t word = stored ^ CHEAT_XOR;
    const uint32_t b2 = word & 0xFF;
    const uint32_t b0 = (word >> 8) & 0xFF;
    const uint32_t b3 = (word >> 16) & 0xFF;
    const uint32_t b1 = (word >> 24) & 0xFF;
    return b0 | (b1 << 8) | (b2 << 16) | (b3 << 24);
}

// The scrambled form of no cheats, as decimal text.
const char *DefaultCheatKey() {
    // Static because the returned pointer must outlive the call, and built on first use, so the
    // cvar below can ask for it during static initialisation.
    static const zanStr key = zanStr::ToStringU(ScrambleCheats(0), 10);
    return key.c_str();
}

void CheatPasswordChanged(zanCvar &) {
    zanGameLocal::InitCheats();
}

// A count or number from a definition file, bounded before anything is sized by it.
bool AcceptTableNumber(const char *file, const char *what, int value, int limit) {
    // Both ends are allowed: with a limit of 65535 the numbers 0 and 65535 pass, while -1 and
    // 65536 are warned about and refused.
    if (value < 0 || value > limit) {
        zan::cLog->Warning("%s: %s %i is outside 0 to %i, skipped\n", file, what, value, limit);
        return false;
    }
    return true;
}

// countFormat is passed on as a printf format, so it needs exactly one %i for the number of names.
void ListNames(const char *heading, const zanDefManager &defs, const char *countFormat) {
    zan::cLog->CPrintf(zanColor::cyan, "%s", heading);
    const zanArray<zanStr> &names = defs.GetNames();
    for (unsigned i = 0; i < names.Length(); i++) {
        zan::cLog->CPrintf(zanColor::green, "%s\n", names[i].c_str());
    }
    zan::cLog->CPrintf(zanColor::cyan, countFormat, static_cast<int>(names.Length()));
}

void FCmd_listammodefs() {
    ListNames("\nAmmos:\n", zanGame::cLocal->defAmmoInfo, "\n%i defined ammo types\n");
}
void FCmd_listweapondefs() {
    ListNames("\nWeapons:\n", zanGame::cLocal->defWeaponInfo, "\n%i defined weapon types\n");
}
void FCmd_listactordefs() {
    ListNames("\nActors:\n", zanGame::cLocal->defActors, "\n%i defined actor types\n");
}

void FCmd_listgamevars() {
    zan::cLog->CPrintf(zanColor::cyan, "\nGame Variables:\n");
    const zanDict &vars = zanGame::cLocal->gameVars;
    for (size_t bucket = 0; bucket < vars.BucketCount(); bucket++) {
        for (const zanHashKey *key = vars.Bucket(bucket); key != nullptr; key = key->Next()) {
            zan::cLog->CPrintf(zanColor::green, "%s: %s\n", key->GetKey().c_str(), key->GetValue().c_str());
        }
    }
}

zanCommandItem cmd_listammodefs("listammodefs", FCmd_listammodefs);
zanCommandItem cmd_listweapondefs("listweapondefs", FCmd_listweapondefs);
zanCommandItem cmd_listactordefs("listactordefs", FCmd_listactordefs);
zanCommandItem cmd_listgamevars("listgamevars", FCmd_listgamevars);

// The index -2 asks PlayMusic to start the remembered track again, which chooses its file anew by
// the changed setting.
void AltSoundTrackChanged(zanCvar &) {
    zanGame::cLocal->PlayMusic(-2);
}

} // namespace

unsigned char zanGameLocal::cheatsEnabled[NUM_CHEATS] = {};
zanCvar zanGameLocal::cvarCheatPassword("cm_password", CVF_STRING | CVF_CONFIG, DefaultCheatKey(),
                                        "It's a secret to everybody.", CheatPasswordChanged);
zanCvar zanGameLocal::cvarAltSoundTrack("g_altsoundtrack", CVF_BOOL | CVF_CONFIG, "0",
                                        "Select the classic or arranged version of the soundtrack",
                                        AltSoundTrackChanged);

void zanGameLocal::AddDefaultGameVars() {
    static const char *const defaults[][2] = {
        {"g_difficulty", "1"},     {"g_newgame", "0"},       {"g_startmap", "none"}, {"g_restartmap", "none"},
        {"g_trainingmap", "none"}, {"g_creditsmap", "none"}, {"g_hubmapid", "0"},    {"g_hubwarptid", "0"},
        {"g_resetboss", "0"},      {"g_timetrial", "0"},
    };
    for (const auto &pair : defaults) {
        gameVars.Add(pair[0], pair[1]);
    }
}

// Fills the tables that InitMapDefs, InitEnvironmentDefs and InitWeaponDefs read, so it has to run
// before them.
void zanGameLocal::LoadDefinitions() {
    defActors.LoadFilesInDirectory("defs/actors/", nullptr);
    defWeaponInfo.LoadFile("defs/weaponInfo.txt");
    defMapInfo.LoadFile("defs/mapInfo.txt");
    defBossWarps.LoadFile("defs/bossWarps.txt");
    defEnvironmentInfo.LoadFile("defs/environmentInfo.txt");
    defAnimActions.LoadFile("defs/animActions.txt");
    defAmmoInfo.LoadFile("defs/ammoInfo.txt");
    defDamageInfo.LoadFile("defs/damageInfo.txt");
    defFootstepInfo.LoadFile("defs/footstepInfo.txt");
    defHeadTrackInfo.LoadFile("defs/headTrackInfo.txt");
}

// Reads a table name (Sounds, Music or Fx) followed by a brace block of entries such as $5 =
// "music/title.ogg". The name selects the array and the block fills it; a brace met before any
// known name is ignored.
void zanGameLocal::InitFileLookups() {
    static const char *const fileName = "defs/fileLookup.txt";
    zanLexer *lexer = zan::cParser->Open(fileName, nullptr);
    if (lexer == nullptr) {
        return;
    }
    zanArray<zanStr> *table = nullptr;
    while (zan::cParser->Process(&lexer) && lexer->Find()) {
        if (lexer->GetTokenType() == zanLexer::TK_IDENTIFIER) {
            if (lexer->Matches("Sounds")) {
                table = &soundLookup;
            } else if (lexer->Matches("Music")) {
                table = &musicLookup;
            } else if (lexer->Matches("Fx")) {
                table = &fxLookup;
            }
            continue;
        }
        if (lexer->GetTokenType() != zanLexer::TK_LBRACE || table == nullptr) {
            continue;
        }
        while (zan::cParser->Process(&lexer) && lexer->Find() &&
               lexer->GetTokenType() != zanLexer::TK_RBRACE) {
            if (lexer->GetTokenType() != zanLexer::TK_DOLLAR) {
                continue;
            }
            const int number = lexer->GetNumber();
            lexer->ExpectNextToken(zanLexer::TK_EQUAL);
            lexer->GetString();
            // Checked only after the whole entry has been read, so a refused number leaves the
            // lexer ready for the next entry.
            if (!AcceptTableNumber(fileName, "lookup number", number, MAX_TABLE_ENTRIES)) {
                continue;
            }
            const unsigned index = static_cast<unsigned>(number);
            // Pads with empty names until the slot exists: number 5 in a table of 2 pushes 4
            // strings, making the length 6, and then slot 5 is written. Gaps stay empty, which
            // PlayMusic treats as no track, and a repeated number overwrites the earlier name.
            while (table->Length() <= index) {
                table->Push(zanStr());
            }
            (*table)[index] = lexer->GetStringToken();
        }
    }
    zan::cParser->Close();
}

void zanGameLocal::InitAmmoDefs() {
    static bool told = false;
    if (!told) {
        told = true;
        zan::cLog->DPrintf(
            "zanGameLocal::InitAmmoDefs: player weapons not available yet, %i ammo types kept in "
            "their table\n",
            static_cast<int>(defAmmoInfo.GetNames().Length()));
    }
}

void zanGameLocal::InitWeaponDefs() {
    const int count = static_cast<int>(defWeaponInfo.GetNames().Length());
    if (player != nullptr) {
        player->SizeWeapons(count);
    } else {
        zan::cLog->DPrintf("zanGameLocal::InitWeaponDefs: player not available yet, %i weapons not linked\n",
                           count);
    }
}

void zanGameLocal::InitMapDefs() {
    static const char *const fileName = "defs/mapInfo.txt";
    hubs.Empty();
    // The highest number is 0 both for no block and for a lone block 0; the block itself tells.
    const int highest = defMapInfo.FindHighestIndex();
    if (highest == 0 && defMapInfo.GetEntry(0) == nullptr) {
        return;
    }
    // With MAX_HUBS at 4096 the highest number allowed is 4095, because numbering starts at 0 and
    // highest + 1 hubs are created.
    if (!AcceptTableNumber(fileName, "hub number", highest, MAX_HUBS - 1)) {
        return;
    }
    // Each number up to the highest gets a hub before any is filled, which keeps the index equal
    // to the block number. Blocks 1 and 3 alone give four hubs, with 0 and 2 left at their
    // defaults.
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
        // The lists run in parallel by map, but a file may give them different lengths. The
        // longest of maps, scripts and mapIDs sets the number of persistent records: 3 maps with 4
        // ids give 4. maxDistance does not count here, so its reader checks its length.
        unsigned n = hub.maps.Length();
        n = hub.scripts.Length() > n ? hub.scripts.Length() : n;
        n = hub.mapIDs.Length() > n ? hub.mapIDs.Length() : n;
        for (unsigned i = 0; i < n; i++) {
            hub.persistData.Push(mapPersistData_t());
            hub.mapValues.Push(0);
        }
    }
}

void zanGameLocal::InitEnvironmentDefs() {
    environments.Empty();
    // Numbers must run on from 0 without a gap, since the first missing block ends the loop: with
    // 0, 1 and 3 defined, 3 is not loaded. This keeps each array index equal to its block number.
    for (int number = 0; number <= MAX_TABLE_ENTRIES; number++) {
        const zanDict *block = defEnvironmentInfo.GetEntry(number);
        if (block == nullptr) {
            break;
        }
        environmentInfo_t info;
        block->GetInt("randomFactor", info.randomFactor, 0);
        block->GetInt("reverbType", info.reverbType, -1);
        block->GetStringList("sound", info.sounds);
        environments.Push(info);
    }
}

// The first hub that lists the id wins. An unknown id falls back to the title of hub 0, or to an
// empty string without hubs, so getting a title does not prove that the id exists.
zanStr zanGameLocal::GetHubTitleFromMapID(short id) const {
    for (unsigned h = 0; h < hubs.Length(); h++) {
        for (unsigned i = 0; i < hubs[h].mapIDs.Length(); i++) {
            if (hubs[h].mapIDs[i] == id) {
                return hubs[h].title;
            }
        }
    }
    return hubs.Length() > 0 ? hubs[0].title : zanStr();
}

// maps and mapIDs share an index, but mapIDs may be longer; an id without a map entry, like an
// unknown id, yields the current mapName.
zanStr zanGameLocal::GetMapNameFromID(short id) const {
    for (unsigned h = 0; h < hubs.Length(); h++) {
        for (unsigned i = 0; i < hubs[h].mapIDs.Length(); i++) {
            if (hubs[h].mapIDs[i] == id) {
                return i < hubs[h].maps.Length() ? hubs[h].maps[i] : mapName;
            }
        }
    }
    return mapName;
}

// On false the three outputs are left untouched, so a caller has to check the result or set them
// first.
bool zanGameLocal::GetHubKeyInfo(unsigned hub, int &keys, int &keysLeft, int &keyBits) const {
    if (hub >= hubs.Length()) {
        return false;
    }
    keys = hubs[hub].keys;
    keysLeft = hubs[hub].keysLeft;
    keyBits = hubs[hub].keyBits;
    return true;
}

float zanGameLocal::GetMaxZDrawDistance() const {
    if (currentHub == nullptr || !cvarMaxDrawDistance.GetBool()) {
        return 0.0f;
    }
    // The position of the current map's id is also its position in maxDistance. A list too short
    // for it gives 0, the same as when the setting is off or no hub is current.
    for (unsigned i = 0; i < currentHub->mapIDs.Length(); i++) {
        if (currentHub->mapIDs[i] == currentMapID && i < currentHub->maxDistance.Length()) {
            return currentHub->maxDistance[i];
        }
    }
    return 0.0f;
}

float zanGameLocal::GetMaxZDrawDistanceSquared() const {
    const float distance = GetMaxZDrawDistance();
    return distance * distance;
}

// The mask checks each index (a mask restored from an older save may be smaller than the map's
// actor array); an empty one is not asked at all.
void zanGameLocal::MarkMapActor(int recordIndex, bool clear) {
    if (currentPersistData == nullptr || currentPersistData->actors.GetSize() == 0) {
        return;
    }
    if (clear) {
        currentPersistData->actors.Clear(recordIndex);
    } else {
        currentPersistData->actors.Set(recordIndex);
    }
}

bool zanGameLocal::ActorMarked(int recordIndex) const {
    if (currentPersistData == nullptr || currentPersistData->actors.GetSize() == 0) {
        return false;
    }
    return currentPersistData->actors.Test(recordIndex);
}

void zanGameLocal::PlayMusic(int index) {
    // Holds the track that -2 starts again. It takes the very first index passed in, even when
    // there is no music system yet; after that just -1 or a track with a path changes it.
    static int prevFileID = index;
    if (zan::cMusic == nullptr) {
        return;
    }
    // Stops before the index is examined, so an unknown index or an empty path leaves silence
    // while the remembered track stays as it was.
    zan::cMusic->Stop();
    if (index == -2) {
        index = prevFileID;
    }
    if (index == -1) {
        // Remembering -1 keeps a later -2 silent too, so switching the soundtrack does not bring
        // back music that was stopped.
        prevFileID = -1;
        return;
    }
    if (index < 0 || static_cast<unsigned>(index) >= musicLookup.Length()) {
        return;
    }
    const zanStr &path = musicLookup[static_cast<unsigned>(index)];
    if (path.Length() == 0) {
        return;
    }
    prevFileID = index;
    zanStr chosen = path;
    // Here music/title.ogg is tried as music/pc/title.ogg, and the plain path stays in use unless
    // that file exists. Existence is tested on the path FormatCheckedPath returns, while Play gets
    // the one built here.
    if (path.Contains("music/") && cvarAltSoundTrack.GetBool()) {
        zanStr folder = path;
        folder.StripFile();
        zanStr name = path;
        name.StripPath();
        zanStr alternative = zanStr::Format("%s/pc/", folder.c_str());
        alternative += name;
        alternative.NormalizeSlashesEx();
        zanStr full;
        if (zanStr::FormatCheckedPath(alternative.c_str(), full) && zanBinFile::Exists(full.c_str())) {
            chosen = alternative;
        }
    }
    zan::cMusic->Play(chosen.c_str(), true);
}

void zanGameLocal::InitCheats() {
    // Clearing first means that each early return below leaves all cheats locked.
    memset(cheatsEnabled, 0, sizeof(cheatsEnabled));
    const char *text = cvarCheatPassword.GetValue();
    if (text == nullptr) {
        return;
    }
    // A value that is not a whole number (a garbled config) unlocks nothing.
    errno = 0;
    char *end = nullptr;
    const unsigned long value = strtoul(text, &end, 10);
    // Rejects text without digits, trailing characters and numbers beyond 32 bits. errno catches
    // values too large for unsigned long, and the explicit limit is for platforms where that type
    // has 64 bits.
    if (end == text || *end != '\0' || errno == ERANGE || value > 0xFFFFFFFFul) {
        return;
    }
    if (static_cast<uint32_t>(value) == ScrambleCheats(0)) {
        return;
    }
    const uint32_t word = UnscrambleCheats(static_cast<uint32_t>(value));
    for (int i = 0; i < NUM_CHEATS; i++) {
        cheatsEnabled[i] = (word >> i) & 1u;
    }
}

// The inverse of InitCheats: a nonzero flag sets the bit of its index. Cheats 0 and 9 make 0x201,
// which scrambles to 0x583CE0B7 and is stored as decimal text, the form InitCheats parses.
void zanGameLocal::StoreCheats() {
    uint32_t word = 0;
    for (int i = 0; i < NUM_CHEATS; i++) {
        if (cheatsEnabled[i] != 0) {
            word |= 1u << i;
        }
    }
    cvarCheatPassword.Set(zanStr::ToStringU(ScrambleCheats(word), 10).c_str());
}
