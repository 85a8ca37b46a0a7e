// The game's definition tables, file lookups, environments and game variables, and the list
// commands that print them.
#include "game/base/gameDefs.h"

#include "core/cmd.h"
#include "core/parser/lexer.h"
#include "core/parser/parser.h"
#include "framework/log.h"
#include "game/base/gameInterface.h"
#include "game/base/playerInterface.h"
#include "math/color.h"

// Loads the text definition tables under "defs/" and turns some of them into ready-to-use data:
// ammo records, the size of the player's weapon tables, and the environment list. LoadDefinitions
// must run before InitAmmoDefs, InitWeaponDefs and InitEnvironmentDefs, because these read the
// tables it fills, while InitFileLookups parses a file of its own. Numbers taken from the lookup
// file and the weapon blocks pass through AcceptTableNumber before they size anything. The console
// commands at the top print what was loaded, reaching it through zanGame::cLocal, so they need a
// live game object.
zanHashList<ammoInfo_t> zanGameDefs::ammoRecords;

namespace {

// countFormat is itself the format string, so it must contain exactly one %i for the number of
// names. Names go through "%s" instead, so a percent sign in a definition name prints as it is.
void ListNames(const char *heading, const zanDefManager &defs, const char *countFormat) {
    zan::cLog->CPrintf(zanColor::cyan, "%s", heading);
    const zanArray<zanStr> &names = defs.GetNames();
    for (unsigned i = 0; i < names.Length(); i++) {
        zan::cLog->CPrintf(zanColor::green, "%s\n", names[i].c_str());
    }
    zan::cLog->CPrintf(zanColor::cyan, countFormat, static_cast<int>(names.Length()));
}

void FCmd_listammodefs() {
    ListNames("\nAmmos:\n", zanGame::cLocal->Defs().defAmmoInfo, "\n%i defined ammo types\n");
}
void FCmd_listweapondefs() {
    ListNames("\nWeapons:\n", zanGame::cLocal->Defs().defWeaponInfo, "\n%i defined weapon types\n");
}
void FCmd_listactordefs() {
    ListNames("\nActors:\n", zanGame::cLocal->Defs().defActors, "\n%i defined actor types\n");
}

void FCmd_listgamevars() {
    zan::cLog->CPrintf(zanColor::cyan, "\nGame Variables:\n");
    const zanDict &vars = zanGame::cLocal->Defs().gameVars;
    // Walks the hash buckets directly, so the variables come out in bucket order, neither sorted
    // nor in the order they were added.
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

} // namespace

bool zanGameDefs::AcceptTableNumber(const char *file, const char *what, int value, int limit) {
    // The limit itself is accepted: with a limit of 65535, 65535 passes while 65536 and -1 are
    // refused.
    if (value < 0 || value > limit) {
        zan::cLog->Warning("%s: %s %i is outside 0 to %i, skipped\n", file, what, value, limit);
        return false;
    }
    return true;
}

void zanGameDefs::AddDefaultGameVars() {
    static const char *const defaults[][2] = {
        {"g_difficulty", "1"},     {"g_newgame", "0"},       {"g_startmap", "none"}, {"g_restartmap", "none"},
        {"g_trainingmap", "none"}, {"g_creditsmap", "none"}, {"g_hubmapid", "0"},    {"g_hubwarptid", "0"},
        {"g_resetboss", "0"},      {"g_timetrial", "0"},
    };
    for (const auto &pair : defaults) {
        gameVars.Add(pair[0], pair[1]);
    }
}

void zanGameDefs::LoadDefinitions() {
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

void zanGameDefs::InitFileLookups() {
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
        // A brace opens a block only after a heading has chosen a table, which keeps the loop
        // below from writing through a null pointer.
        if (lexer->GetTokenType() != zanLexer::TK_LBRACE || table == nullptr) {
            continue;
        }
        while (zan::cParser->Process(&lexer) && lexer->Find() &&
               lexer->GetTokenType() != zanLexer::TK_RBRACE) {
            if (lexer->GetTokenType() != zanLexer::TK_DOLLAR) {
                continue;
            }
            // Reads a whole entry of the form $5 = name before the number is checked, so a refused
            // entry is already consumed and parsing goes on at the next one.
            const int number = lexer->GetNumber();
            lexer->ExpectNextToken(zanLexer::TK_EQUAL);
            lexer->GetString();
            if (!AcceptTableNumber(fileName, "lookup number", number, MAX_TABLE_ENTRIES)) {
                continue;
            }
            const unsigned index = static_cast<unsigned>(number);
            // Grows the table with empty names up to the index: entry 5 in an empty table pushes
            // six slots, leaving 0 to 4 empty until their own entries come. A number given twice
            // keeps the later name.
            while (table->Length() <= index) {
                table->Push(zanStr());
            }
            (*table)[index] = lexer->GetStringToken();
        }
    }
    zan::cParser->Close();
}

void zanGameDefs::InitAmmoDefs() {
    // Has to come first: a record left from an earlier start would be found by the duplicate check
    // below and keep its old values. Pointers to the earlier records are invalid after this.
    ammoRecords.DeleteAll();
    const zanArray<zanStr> &names = defAmmoInfo.GetNames();
    for (unsigned i = 0; i < names.Length(); i++) {
        const zanDict *block = defAmmoInfo.GetEntry(names[i]);
        // A repeated name is listed twice but is one block, the later one.
        if (block == nullptr || ammoRecords.Find(names[i].c_str()) != nullptr) {
            continue;
        }
        ammoInfo_t *record = ammoRecords.Add(names[i].c_str(), zan::hb_static);
        // The amount and initialAmount fields are not read from the block and keep their default
        // of 0.
        block->GetInt("max", record->max, 1);
        block->GetInt("maxBackpack", record->maxBackpack, 1);
        block->GetFloat("offset", record->offset, 0.0f);
        block->GetFloat("yoffset", record->yoffset, 0.0f);
        block->GetFloat("icon_width", record->iconWidth, 0.0f);
        block->GetFloat("icon_height", record->iconHeight, 0.0f);
        block->GetString("icon", record->icon);
    }
}

void zanGameDefs::InitWeaponDefs() {
    int count = 0;
    if (defWeaponInfo.GetNames().Length() > 0) {
        const int highest = defWeaponInfo.FindHighestIndex();
        // Slots are indexed by weapon number, hence the plus one: weapons 1, 2 and 7 give eight
        // slots. If the highest number is refused, the count of names is used, so three blocks
        // numbered up to 70000 give three slots.
        count = AcceptTableNumber("defs/weaponInfo.txt", "weapon number", highest, MAX_TABLE_ENTRIES)
                    ? highest + 1
                    : static_cast<int>(defWeaponInfo.GetNames().Length());
    }
    zanGame::cPlayer->SizeWeapons(count);
}

void zanGameDefs::InitEnvironmentDefs() {
    environments.Empty();
    // Stops at the first missing number, so that an environment's position in the array equals its
    // block number. Blocks 0, 1 and 3 yield two environments, and block 3 is not loaded.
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

void zanGameDefs::Clear() {
    soundLookup.Empty();
    musicLookup.Empty();
    // The blocks live in the static zone, which shutdown purges next.
    for (zanDefManager *table :
         {static_cast<zanDefManager *>(&defActors), static_cast<zanDefManager *>(&defWeaponInfo),
          static_cast<zanDefManager *>(&defMapInfo), static_cast<zanDefManager *>(&defEnvironmentInfo),
          static_cast<zanDefManager *>(&defAnimActions), static_cast<zanDefManager *>(&defBossWarps),
          &defAmmoInfo, &defDamageInfo, &defFootstepInfo, &defHeadTrackInfo}) {
        // The casts in the list above give its elements one common type, which a braced list in a
        // range loop needs, since the tables are of two classes.
        table->Clear();
    }
    // The records' icon names are heap strings: each node's destructor frees its own.
    ammoRecords.DeleteAll();
}
