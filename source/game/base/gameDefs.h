// The game's definition tables and the data read with them: the numbered and named definition
// blocks under "defs/", the Sounds, Music and Fx file lookups that data refers to by number, the
// environments of the areas and the game variables that save games keep. The game object loads
// them once at its start and owns them; everything else reads them through zanGame::cLocal->Defs().
//
//     const zanDict *weapon = zanGame::cLocal->Defs().defWeaponInfo.GetEntry( 3 );
//
// Main thread only.
#pragma once

#include "core/defManager.h"
#include "framework/array.h"
#include "framework/dict.h"
#include "framework/hashList.h"
#include "framework/zstring.h"

struct environmentInfo_t {
    int randomFactor = 0;
    int reverbType = -1;
    zanArray<zanStr> sounds;
};

struct ammoInfo_t {
    int amount = 0;
    int max = 1;
    int initialAmount = 0;
    int maxBackpack = 1;
    float offset = 0.0f;
    float yoffset = 0.0f;
    float iconWidth = 0.0f;
    float iconHeight = 0.0f;
    zanStr icon;
};

class zanGameDefs {
  public:
    // The game variables every game starts with ("g_difficulty", "g_startmap", ...).
    void AddDefaultGameVars();
    void LoadDefinitions();
    void InitFileLookups();
    // One record in ammoRecords per block of "defs/ammoInfo.txt"; the records of an earlier
    // start go first.
    void InitAmmoDefs();
    // Sizes the player's weapon tables from the weapon definitions: one slot per number up to the
    // highest, so that a gap in the numbering leaves an empty slot.
    void InitWeaponDefs();
    void InitEnvironmentDefs();
    // Empties the lookups and every table (the game stops).
    void Clear();

    zanIndexDefManager defActors;
    zanIndexDefManager defWeaponInfo;
    zanIndexDefManager defMapInfo;
    zanIndexDefManager defEnvironmentInfo;
    zanIndexDefManager defAnimActions;
    zanIndexDefManager defBossWarps;
    zanDefManager defAmmoInfo;
    zanDefManager defDamageInfo;
    zanDefManager defFootstepInfo;
    zanDefManager defHeadTrackInfo;

    // Numbered sound, music and effect names.
    zanArray<zanStr> soundLookup;
    zanArray<zanStr> musicLookup;
    zanArray<zanStr> fxLookup;
    zanArray<environmentInfo_t> environments;
    zanDict gameVars;

    // The ammunition records by block name, shared by the weapons, the pickups and the HUD; they
    // live in the static zone, constant-initialised, so the weapons' tables can point at them.
    static zanHashList<ammoInfo_t> ammoRecords;

    // The largest count or number a definition file may give a table.
    static constexpr int MAX_TABLE_ENTRIES = 65535;

    // A count or number from a definition file, bounded before anything is sized by it; out of
    // range it is skipped with a warning naming the file.
    static bool AcceptTableNumber(const char *file, const char *what, int value, int limit);
};
