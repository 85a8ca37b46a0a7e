// The game: the single object behind zanGame::cLocal that start-up initialises and the session
// drives once a tic and once a frame. It is itself a game loop and holds a current loop: the
// idle loop while no level is loaded, the play loop while one runs. It owns the state machine
// that switches between them (every change waits for the next tic as a pending state), the map
// changes and new games, the stack of open menus and the menu input bits, the cheat flags, the
// game speed, the game's start-up (configuration, packages, definition tables, the intro movie
// and the loading screen) and the list of every live game object (newest first).
//
//     zanGame::cLocal->ChangeMap( "maps/demo.map" );  // loaded by the next tic
//     zanGame::cLocal->SetMenu( MENU_PAUSE );
//     object->Spawn();                                 // links it into zanGame::cLocal->objectList
//
// The definition tables, hubs, file lookups, game variables and cheats are in game_defs.cpp;
// the object list, the audio listener and the diagnostics in game_objects.cpp. Main thread only.
#pragma once

#include "core/cvar.h"
#include "core/defManager.h"
#include "core/gameLoop.h"
#include "framework/array.h"
#include "framework/bitMask.h"
#include "framework/dict.h"
#include "framework/linklist.h"
#include "framework/zstring.h"
#include "game/menu.h"

#include <cstdint>

class zanGameObject;
class zanFont;
class zanPlayer;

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

enum gameState_e : int { GS_START = 0, GS_IDLE = 1, GS_PLAY = 2, GS_CHANGEMAP = 3 };

enum menuActionFlags_e : int {
    MA_UP = 0x1,
    MA_RIGHT = 0x2,
    MA_DOWN = 0x4,
    MA_LEFT = 0x8,
    MA_SELECT = 0x10,
    MA_CANCEL = 0x20,
    MA_BACK = 0x40,
    MA_ACTIVATE = 0x80,
    MA_SELECTARG1 = 0x100,
};

enum gameFlags_e : int {
    GF_BIGHEADS = 0x1,
    GF_TINYENEMIES = 0x2,
    GF_INFINITEAMMO = 0x4,
    GF_RAINBOWCOLORS = 0x8,
    GF_SPIRITMODE = 0x10,
    GF_INVINCIBILITY = 0x20,
    GF_FLY = 0x40,
    GF_DISCOMODE = 0x80,
    GF_INFINITELIVES = 0x100,
    GF_MAPALL = 0x200,
    GF_SHOWENEMIES = 0x400,
};

class zanGameLocal : public zanGameLoop {
  public:
    zanGameLocal();

    void Init() override;
    void Start() override;
    void Stop() override;
    void Draw() override;
    void Tick() override;
    void PrintInfo(FILE *file) override;
    bool ProcessInput(const inputEvent_t *event) override;

    void ChangeMap(const char *file);
    void ChangeMap(short mapID);
    void LoadNewMap();
    void BeginNewGameAtMap(const zanStr &varName);
    void NewGame();
    void Training(bool timeTrial);
    void Restart(bool unused);
    void SetMenu(menus_t id);
    void ClearMenu(bool all);
    void MessageBox(const zanStr &title, const zanStr &text);
    void ConfirmMenu(const zanStr &title, const zanStr &text, void (*onYes)());
    int GetDifficulty() const;
    void SetGameSpeed(float target, float tics);

    // Definition tables and game data (game_defs.cpp).
    void LoadDefinitions();
    void AddDefaultGameVars();
    void InitFileLookups();
    void InitAmmoDefs();
    void InitWeaponDefs();
    void InitMapDefs();
    void InitEnvironmentDefs();
    zanStr GetHubTitleFromMapID(short id) const;
    zanStr GetMapNameFromID(short id) const;
    bool GetHubKeyInfo(unsigned hub, int &keys, int &keysLeft, int &keyBits) const;
    float GetMaxZDrawDistance() const;
    float GetMaxZDrawDistanceSquared() const;
    // Actor records by their index in the world's array; negative indices do nothing.
    void MarkMapActor(int recordIndex, bool clear);
    bool ActorMarked(int recordIndex) const;
    void PlayMusic(int index);
    static void InitCheats();
    static void StoreCheats();

    // Save games (saveGame.cpp). Slots are 0 to 15, "saves/save_%02d.sav" under the base folder.
    static constexpr int NUM_SAVE_SLOTS = 16;
    void InitSaveFolder();
    // -1 slot out of range or the folder cannot be listed, 1 the file is there, 0 it is not.
    int SaveSlotExists(int slot) const;
    bool GetSaveName(zanStr &title, zanStr &date, int slot);
    // False (with a warning and the message box) when nothing was written; the old file stays.
    bool SaveGame(int slot);
    // -1 slot out of range or nothing to read, -2 not a save this game can read, 1 the current
    // version, 0 an older one.
    int CheckSaveGameVersion(int slot);
    // Reads and checks the file, keeps it and asks for the saved map; false when refused.
    bool LoadGame(int slot);
    void ClearPersistentData();
    // Restores the progress from the kept file before the saved map loads, and releases it.
    void LoadPersistentData();
    // Drops a kept save (a refused or failed load).
    void ReleaseSaveBuffer();

    // The object list (game_objects.cpp).
    zanGameObject *ConstructObject(const char *className);
    void UpdateGameObjects();
    void RemoveGameObject(zanGameObject *object);
    void RemoveAllGameObjects();
    void StopSounds();
    void UpdateSounds();
    void PlaySound(const char *shader);
    void PrintStats();

    zanFont *smallFont;
    zanFont *bigFont;
    zanFont *ttfFont;
    int gameTics;
    int state;
    int pendingState;
    zanGameLoop idleLoop;
    zanGameLoop *currentLoop;
    int menuActionFlags;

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

    // File lookups: numbered sound, music and effect names that data refers to by number.
    zanArray<zanStr> soundLookup;
    zanArray<zanStr> musicLookup;
    zanArray<zanStr> fxLookup;
    zanDict gameVars;

    float gameSpeed;
    float targetGameSpeed;
    float gameSpeedTime;
    zanMenu *currentMenu;
    zanMenu *fadingMenu;
    zanArray<menus_t> menuStack;
    zanArray<bool> cursorStateStack;

    // The game objects, linked through their objectLink, newest first.
    zanLinklist<zanGameObject> objectList;
    // Objects ticked by the last update.
    int numObjects;

    zanStr mapName;
    zanArray<hubInfo_t> hubs;
    zanArray<environmentInfo_t> environments;
    hubInfo_t *currentHub;
    mapPersistData_t *currentPersistData;
    short currentMapID;
    unsigned char *saveBuffer;
    size_t saveBufferSize;
    bool loadingSave;
    zanPlayer *player;
    int gameFlags;
    bool loopBlocked;
    bool userReady;
    bool storageChecked;
    int inputHoldTics;

    // The play loop, once it exists; until then a map that loads runs in the idle loop.
    zanGameLoop *playLoop;

    static zanMenu *menus[NUM_MENUS];
    static constexpr int NUM_CHEATS = 26;
    static unsigned char cheatsEnabled[NUM_CHEATS];
    static zanCvar cvarCheatPassword;
    static zanCvar cvarShowMovieIntro;
    static zanCvar cvarShowGameIntro;
    static zanCvar cvarShowDeathCinematics;
    static zanCvar cvarAutoSwitchNewWeapon;
    static zanCvar cvarEnvironmentSounds;
    static zanCvar cvarAllowPerPolyParticleCollision;
    static zanCvar cvarMaxDrawDistance;
    static zanCvar cvarHeadBob;
    static zanCvar cvarTurnBob;
    static zanCvar cvarViewGroundTrack;
    static zanCvar cvarUnderwaterBob;
    static zanCvar cvarViolenceLevel;
    static zanCvar cvarAltSoundTrack;

    static bool bShowSoundStats;
    static bool bShowObjectStats;
    static bool bFreezeObjects;

    // The largest count or number a definition file may give a table.
    static constexpr int MAX_TABLE_ENTRIES = 65535;
    static constexpr int MAX_HUBS = 4096;

  private:
    bool configurationRead;

    void ChangeState();
    void StopAllAudioSources();
    void DrawLoadingScreen();
    // The loop a pending state of 2 starts: the play loop, else the idle loop.
    zanGameLoop *PlayLoopOrIdle();
};

namespace zanGame {
extern zanGameLocal *cLocal;
}
