// The game the save fuzzer and its seed writer share: two hubs (maps 1 and 2, then map 7) with
// their persistent data, a player record of three weapons, and a world whose maps always load
// without touching a file, so that a load runs to the restore of the progress. The base folder
// is the caller's; the game is the current one while it lives.
#pragma once

#include "core/cvar.h"
#include "game/play/game.h"
#include "game/play/playLoop.h"
#include "game/world/worldLocal.h"
#include "support/serviceSwap.h"
#include "support/testPlayer.h"

#include <string>

class zanSaveGameSetup {
  public:
    class AnyMap : public zanWorldLocal {
      public:
        bool LoadMap(const char *, mapPersistData_t *) override { return true; }
        void UnloadMap() override {}
    };

    explicit zanSaveGameSetup(const std::string &base) {
        zanGame::cLocal = &game;
        zanGame::cWorld = &maps;
        zan::cvarBasePath.Set(base.c_str());
        game.requests.InitSaveFolder();
        Reset();
    }

    // A fresh game at the first map, with nothing gained yet.
    void Reset() {
        game.saves.Release();
        game.saves.loading = false;
        game.progress.hubs.Empty();
        game.defs.gameVars.Empty();
        const char *names[] = {"maps/a.map", "maps/b.map", "maps/c.map"};
        const short ids[] = {1, 2, 7};
        for (int h = 0; h < 2; h++) {
            hubInfo_t hub;
            hub.title = h == 0 ? "First" : "Second";
            hub.keys = 3;
            hub.keysLeft = 3;
            for (int m = h == 0 ? 0 : 2; m < (h == 0 ? 2 : 3); m++) {
                hub.maps.Push(names[m]);
                hub.mapIDs.Push(ids[m]);
                hub.persistData.Push(mapPersistData_t());
                hub.mapValues.Push(0);
            }
            game.progress.hubs.Push(hub);
        }
        player.state = playerSaveState_t();
        player.owned.assign(player.owned.size(), false);
        for (ammoInfo_t &record : player.records) {
            record.amount = 0;
        }
        game.states.mapName = "maps/a.map";
        game.progress.currentHub = &game.progress.hubs[0];
        game.progress.currentPersistData = &game.progress.hubs[0].persistData[0];
        game.progress.currentMapID = 1;
        game.states.state = GS_PLAY;
        game.states.pendingState = 0;
        game.gameFlags = 0;
        zanGame::cPlayloop->Init();
    }

    // Progress in every saved block: variables, keys, map values, both masks, the player's
    // counters, weapons and ammunition.
    void Progress() {
        game.defs.gameVars.SetAdd("g_newgame", "0");
        game.defs.gameVars.SetAdd("g_story", "chapter two");
        game.progress.hubs[0].keyBits = 5;
        game.progress.hubs[0].keysLeft = 1;
        game.progress.hubs[1].mapValues[0] = 300;
        game.progress.hubs[0].persistData[1].actors.Allocate(16);
        game.progress.hubs[0].persistData[1].actors.Set(9);
        game.progress.hubs[1].persistData[0].mappedSectors.Allocate(8);
        game.progress.hubs[1].persistData[0].mappedSectors.Set(60);
        player.state.health = 75;
        player.state.lives = 2;
        player.state.coins = 1234;
        player.state.currentCheckpoint = 3;
        player.state.currentCheckpointMap = 2;
        player.state.currentWeapon = 2;
        player.state.secretCount = 4;
        player.state.bBackpack = true;
        player.owned = {true, false, true};
        player.records[0].amount = 50;
        player.records[3].amount = 7;
    }

    zanGameLocal game;
    zanTest::RecordPlayer player;
    zanTest::ServiceSwap<zanPlayer> playerSwap{zanGame::cPlayer, &player};
    AnyMap maps;
};
