// Saving and loading a game, and one play tic of the demo level.
//
// The save benchmarks keep a game of 8 hubs of 8 maps, each map with the masks of a 20,000-sector
// level (2,500 bytes) and of 256 placed actors, 60 game variables and three weapons: writing the
// 23-block archive to a slot, and loading it (the checked read and the restore of the progress
// when the saved map loads; the map itself does not load).
//
// The tic benchmark plays the demo level (the content generator's output, read as a loose file of
// the build folder) through the game and its play loop: the level's own objects, and beside each
// placed actor an object that walks a little every tic through the collision model, as an actor
// on patrol does; the player's body stands at the player start. "ticked" counts both kinds.
#include "../tests/support/serviceSwap.h"
#include "core/cvar.h"
#include "core/qar/pakFile.h"
#include "framework/log.h"
#include "game/collision/cmodel.h"
#include "game/play/game.h"
#include "game/play/playLoop.h"
#include "game/world/worldLocal.h"
#include "math/zmath.h"
#include "support/benchMain.h"
#include "support/walkFlags.h"

#include "../tests/support/testPlayer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class AnyMap : public zanWorldLocal {
  public:
    bool LoadMap(const char *, mapPersistData_t *) override { return true; }
    void UnloadMap() override {}
};

std::string ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zan_bench_play_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        abort();
    }
    return pattern;
}

// The game of the save benchmarks, current while it lives.
class SavedGame {
  public:
    SavedGame() : base(ScratchFolder()) {
        zan::cvarBasePath.Set(base.c_str());
        zan::cvarDeveloper.Set("1");
        zan::cLog->SetDeveloperMode(false);
        game.requests.InitSaveFolder();
        game.userReady = false;
        for (int h = 0; h < 8; h++) {
            hubInfo_t hub;
            hub.title = zanStr::Format("Hub %i", h);
            hub.keys = 4;
            hub.keysLeft = 2;
            hub.keyBits = 3;
            for (int m = 0; m < 8; m++) {
                hub.maps.Push(zanStr::Format("maps/hub%i_%i.map", h, m));
                hub.mapIDs.Push(static_cast<short>(h * 8 + m + 1));
                hub.mapValues.Push(static_cast<uint16_t>(m * 100));
                mapPersistData_t data;
                data.mappedSectors.Allocate(20000 / 8);
                data.actors.Allocate(256 / 8);
                for (int bit = h + m; bit < 20000; bit += 7) {
                    data.mappedSectors.Set(bit);
                }
                data.actors.Set(m);
                hub.persistData.Push(data);
            }
            game.progress.hubs.Push(hub);
        }
        for (int i = 0; i < 60; i++) {
            game.defs.gameVars.SetAdd(zanStr::Format("g_var%02i", i), zanStr::Format("%i", i * 37));
        }
        game.states.mapName = game.progress.hubs[2].maps[3];
        game.progress.currentHub = &game.progress.hubs[2];
        game.progress.currentPersistData = &game.progress.hubs[2].persistData[3];
        game.progress.currentMapID = game.progress.hubs[2].mapIDs[3];
        game.states.state = GS_PLAY;
        player.state.health = 80;
        player.state.lives = 3;
        player.state.currentWeapon = 1;
        player.owned = {true, true, false};
        zanGame::cPlayloop->Init();
    }
    ~SavedGame() {
        game.saves.Release();
        std::error_code ignored;
        std::filesystem::remove_all(base, ignored);
    }

    std::string base;
    zanGameLocal game;
    zanTest::RecordPlayer player;
    zanTest::ServiceSwap<zanPlayer> playerSwap{zanGame::cPlayer, &player};
    AnyMap maps;

  private:
    zanTest::ServiceSwap<zanGameInterface> localSwap{zanGame::cLocal, &game};
    zanTest::ServiceSwap<zanWorld> worldSwap{zanGame::cWorld, &maps};
};

void BM_SaveGame(benchmark::State &state) {
    SavedGame saved;
    for (auto _ : state) {
        if (!saved.game.requests.SaveGame(3)) {
            state.SkipWithError("the game was not saved");
            break;
        }
    }
    state.counters["bytes"] =
        static_cast<double>(std::filesystem::file_size(saved.base + "/saves/save_03.sav"));
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMillisecond);

void BM_LoadGame(benchmark::State &state) {
    SavedGame saved;
    if (!saved.game.requests.SaveGame(3)) {
        state.SkipWithError("the game was not saved");
        return;
    }
    // The figure is worth something only if the load restores the progress.
    saved.game.progress.hubs[5].keyBits = 99;
    if (!saved.game.requests.LoadGame(3) ||
        (saved.game.LoadNewMap(), saved.game.progress.hubs[5].keyBits != 3)) {
        state.SkipWithError("the load did not restore the saved progress");
        return;
    }
    for (auto _ : state) {
        saved.game.states.state = GS_PLAY;
        if (!saved.game.requests.LoadGame(3)) {
            state.SkipWithError("the save was refused");
            break;
        }
        saved.game.LoadNewMap();
    }
}
BENCHMARK(BM_LoadGame)->Unit(benchmark::kMillisecond);

// A placed actor walking 2 units a tic with the player's walking flags, turning a little every
// tic and sharply after running into something.
class Walker : public zanWorldObject {
  public:
    void Tick() override {
        zanWorldObject::Tick();
        vMovement = zanVec3(zanMath::Sin(heading) * 2.0f, zanMath::Cos(heading) * 2.0f, -0.75f);
        zanGame::cCModel->MoveObject(this, zanBench::BODY_WALK_FLAGS | CF_USEWALLRADIUS);
        heading += (zanGame::cCModel->ClipResult() & (CR_WALL | CR_STATIC | CR_ACTOR)) ? 2.1f : 0.01f;
    }
    float heading = 0.0f;
};

void BM_PlayTicDemoMap(benchmark::State &state) {
    zan::cvarBasePath.Set(ZAN_BUILD_DIR "/content/staging");
    zan::cvarDeveloper.Set("1");
    zan::cLog->SetDeveloperMode(false);
    zanGameLocal game;
    zanTest::ServiceSwap<zanGameInterface> localSwap(zanGame::cLocal, &game);
    zanTest::RecordPlayer player;
    zanTest::ServiceSwap<zanPlayer> playerSwap(zanGame::cPlayer, &player);
    game.userReady = false;
    game.states.playLoop = zanGame::cPlayloop;
    hubInfo_t hub;
    hub.maps.Push("maps/demo.map");
    hub.mapIDs.Push(1);
    hub.mapValues.Push(0);
    hub.persistData.Push(mapPersistData_t());
    game.progress.hubs.Push(hub);
    zanGame::cPlayloop->Init();
    game.ChangeMap("maps/demo.map");
    game.Tick(); // the map loads
    zanWorld &world = *zanGame::cWorld;
    if (game.states.pendingState != GS_PLAY || world.numMapActors == 0) {
        state.SkipWithError("the demo map did not load");
        return;
    }
    const mapActor_t &start = world.mapActors[0];
    player.body.SetPosition(zanVec3(start.origin[0], start.origin[1], start.origin[2]));
    int objects = 0;
    for (uint32_t i = 1; i < world.numMapActors; i++) {
        const mapActor_t &placed = world.mapActors[i];
        Walker *walker = new Walker;
        walker->radius = placed.radius > 0.0f ? placed.radius : 16.0f;
        walker->height = placed.height > 0.0f ? placed.height : 64.0f;
        walker->heading = placed.yaw;
        walker->SetPosition(zanVec3(placed.origin[0], placed.origin[1], placed.origin[2]));
        walker->Spawn();
        objects++;
    }
    game.Tick(); // the play loop starts
    for (int i = 0; i < 5; i++) {
        game.Tick(); // the first tics of a level are frozen
    }
    for (auto _ : state) {
        game.Tick();
    }
    state.counters["objects"] = objects;
    state.counters["ticked"] = game.objects.NumObjects();
    state.counters["sectors"] = world.numSectors;
    if (game.states.state != GS_PLAY || game.objects.NumObjects() < objects) {
        state.SkipWithError("the level was not being played");
    }
    // The body is not one of the level's objects: it leaves the level's trees first.
    player.body.UnlinkArea();
    player.body.UnlinkSector();
    world.UnloadMap();
    zan::cPakFiles->Shutdown();
}
BENCHMARK(BM_PlayTicDemoMap);

} // namespace

int main(int argc, char **argv) {
    zanGame::WireRooms();
    return zanBench::RunBenchmarks(argc, argv);
}
