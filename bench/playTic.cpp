// One game tic of the demo level played as the program plays it: the game wired as the program's
// start-up wires it, its definitions, core scripts and managers started, a new game begun at the
// demo level (maps/demo.map with its map scripts, scripts/maps/demo.txt). The player's body stands
// at the player start in god mode (the enemies strike it, it never dies), and every run starts
// from a fresh load of the level.
// - Tic/withoutActors: the tic of the level with the player's body and weapons alone, the level's
//   placed actors and effects removed; the map scripts run on. The floor under the others.
// - Tic/tenEnemies: the level's placed actors (the torch's script class ticks its flicker; the
//   emitters and the pickups' glows spawn effects) and ten enemies, two of each demo enemy
//   definition (defs/actors/enemies.txt 110 to 114), each spawned through the actor factory from a
//   copy of its placement in maps/arena.map moved to a ring around the body, awake, agitated to
//   the full and chasing the body.
// - Tic/200actors: the same with as many enemies as bring the level's actors (the body, its
//   weapons and the placed actors included) to 200, in rows around the body.
// - Crowd/buckets/N and Crowd/lists/N: the same for 50, 100, 200 and 300 actors, the collision
//   model finding the actors near each move through its crowd buckets, and, as the reference,
//   walking the whole sector and tree lists (both meet the same actors in the same order: the
//   state hashes of a pair match).
// - Tic/tenEnemiesScriptChecksOff: Tic/tenEnemies with the script checks taken out of the tic by
//   the benchmark alone (uncheckedScripts_t below): no collector steps, and no budget callback on
//   the shared context or the queued map scripts' contexts. Against Tic/tenEnemies, what the
//   checks cost a tic.
// "actors" is the number of actors, "effects" the live effects at the end of a run, "chasing" the
// enemies still agitated with the body as their target; "allocs_per_tic" counts the engine's
// allocations over the measured tics; "state" is a 24-bit hash of the enemies' final origins,
// rotations, health and flags and of the body's origin, which shows whether a change meant only
// to be faster moved anything. The game seeds its generator from the clock whenever a level
// starts, as the program does, and the first tics of a run draw from it before the run seeds
// it: hashes differ from run to run until that seed is fixed in both builds compared, and then
// they match repetition for repetition. The level, the definitions and the scripts are read from
// the build's game.qar without a GPU; run from anywhere:
//
//     ./bench/bench_playTic
#include "core/cvar.h"
#include "core/qar/pakFile.h"
#include "framework/log.h"
#include "game/ai/ai.h"
#include "game/base/objectList.h"
#include "game/collision/cmodel.h"
#include "game/fx/fx.h"
#include "game/play/game.h"
#include "game/play/playLoop.h"
#include "game/player/pWeapon.h"
#include "game/player/playerLocal.h"
#include "game/player/puppet.h"
#include "game/ui/uiWiring.h"
#include "game/world/actorFactoryInterface.h"
#include "game/world/world.h"
#include "math/random.h"
#include "math/zmath.h"
#include "renderer/model.h"
#include "script/scriptManager.h"
#include "script/scriptObjectLocal.h"

#include "support/allocationCount.h"
#include "support/benchMain.h"
#include "support/brief.h"

#include <angelscript.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using zanBench::EngineAllocations;

constexpr int FIRST_ENEMY_TYPE = 110;
constexpr int NUM_ENEMY_TYPES = 5;
constexpr int TEN_ENEMIES = 10;
constexpr int ACTORS = 200;
constexpr int MAX_CROWD = 300;
constexpr int MAX_ENEMIES = MAX_CROWD;
// Long enough for the enemies to close in and for the effects of the start to settle.
constexpr int WARM_UP = 120;
constexpr int TICS = 600;
// The hall's open floor around the player start: the low room, the crawl space, the event areas,
// the pool, the warp and the pit lie outside it or are refused by the sector test below.
constexpr float HALL_MIN_X = 96.0f;
constexpr float HALL_MAX_X = 1240.0f;
constexpr float HALL_MIN_Y = 420.0f;
constexpr float HALL_MAX_Y = 1240.0f;
constexpr float SPACING = 56.0f;

struct level_t {
    // The arena's placement of each enemy definition, by type from FIRST_ENEMY_TYPE.
    mapActor_t arenaRecords[NUM_ENEMY_TYPES] = {};
    // The enemies' own records; reserved once, so the actors' pointers into it stay valid.
    std::vector<mapActor_t> records;
    std::vector<zanAI *> enemies;
    zanPuppet *body = nullptr;
};
level_t *level = nullptr;

// The game the benchmark plays, installed behind zanGame::cLocal over the program's wiring; made
// once the rooms are wired, since a game takes the play loop's pointer when it is made.
zanGameLocal &Game() {
    static zanGameLocal game;
    return game;
}

// The script host with the script checks taken out of the tic, for Tic/tenEnemiesScriptChecksOff:
// the collector's steps a tic takes are not run, and the budget's line callback is cleared from
// the shared context and from every queued map script's context before the map scripts run (a
// record the tic itself queues has it until the next tic). What stays is a few instructions a
// call: the count of the script zone's live blocks and the budget's entry and exit.
class uncheckedScripts_t : public zanScriptManager {
  public:
    void Init() override { Host().Init(); }
    void CallCommand(const char *declaration) override { Host().CallCommand(declaration); }
    void DrawGCStats() override { Host().DrawGCStats(); }
    bool LoadLevelScript(const char *path) override { return Host().LoadLevelScript(path); }
    void CallMapScript(int number, zanActor *instigator) override {
        Host().CallMapScript(number, instigator);
    }
    void CallDelayedMapScript(int number, zanActor *instigator, float delay) override {
        Host().CallDelayedMapScript(number, instigator, delay);
    }
    void UpdateLevelScripts() override {
        zanScriptManagerLocal &host = Host();
        host.Context()->ClearLineCallback();
        const zanLinklist<mapScriptInfo_s> &records = host.MapScripts().Records();
        for (const zanLinklist<mapScriptInfo_s> *node = records.Next(); node != &records;
             node = node->Next()) {
            if (node->Owner()->context != nullptr) {
                node->Owner()->context->ClearLineCallback();
            }
        }
        host.MapScripts().UpdateLevelScripts(host.LevelModule());
    }
    void DestroyLevelScripts() override { Host().DestroyLevelScripts(); }
    void CollectGarbage() override { Host().CollectGarbage(); }

  private:
    static zanScriptManagerLocal &Host() { return zanScript::Manager(); }
};

// FNV-1a over the bytes of plain values, bit for bit: float results count exactly as stored.
struct stateHash_t {
    uint32_t hash = 2166136261u;
    template <typename T> void Add(const T &value) {
        unsigned char bytes[sizeof value];
        memcpy(bytes, &value, sizeof value);
        for (unsigned char b : bytes) {
            hash = (hash ^ b) * 16777619u;
        }
    }
    // Folded to 24 bits, which a counter's double holds and prints whole.
    double Counter() const { return static_cast<double>((hash >> 24 ^ hash) & 0xffffffu); }
};

double StateHash(const level_t &l) {
    stateHash_t h;
    for (const zanAI *ai : l.enemies) {
        h.Add(ai->vOrigin);
        h.Add(ai->qRotation);
        h.Add(ai->health);
        h.Add(ai->flags);
    }
    h.Add(l.body->vOrigin);
    return h.Counter();
}

// The program's start-up: the game's own Init and Start, as the session runs them, and the
// arena's enemy placements read once.
level_t &Level() {
    if (level != nullptr) {
        return *level;
    }
    level = new level_t;
    level->records.reserve(MAX_ENEMIES);
    zan::cvarBasePath.Set(ZAN_BUILD_DIR);
    zan::cvarDeveloper.Set("1");
    zan::cLog->SetDeveloperMode(false);
    zan::cPakFiles->Init();
    zanGameLocal &game = Game();
    game.Init();
    game.userReady = false;
    // The intro movie needs the GPU, and a new game starts after it anyway.
    zanGamePlay::cvarShowMovieIntro.Set("0");
    game.Start();
    zanWorld &world = *zanGame::cWorld;
    if (!world.LoadMap("maps/arena.map")) {
        abort();
    }
    bool found[NUM_ENEMY_TYPES] = {};
    for (uint32_t i = 0; i < world.numMapActors; i++) {
        const int slot = world.mapActors[i].type - FIRST_ENEMY_TYPE;
        if (slot >= 0 && slot < NUM_ENEMY_TYPES) {
            level->arenaRecords[slot] = world.mapActors[i];
            found[slot] = true;
        }
    }
    world.UnloadMap();
    for (bool f : found) {
        if (!f) {
            abort();
        }
    }
    return *level;
}

void FreeLevel() {
    if (level == nullptr) {
        return;
    }
    zanGameLocal &game = Game();
    game.Stop();
    zanGamePlay::UnloadLevel(game.objects);
    // The script engine goes after the level's objects, and the strings its scripts hold with it.
    zanScript::Manager().Shutdown();
    delete level;
    level = nullptr;
    zanRender::cModels->PurgeUnusedModels();
    zan::cPakFiles->Shutdown();
}

bool IsPlayers(const zanGameObject *object, const zanPlayerLocal &player) {
    if (object == player.Actor()) {
        return true;
    }
    for (unsigned i = 0; i < player.weapons.Length(); i++) {
        if (object == player.weapons[i]) {
            return true;
        }
    }
    return false;
}

int CountActors() {
    int actors = 0;
    zanLinklist<zanGameObject> &objects = Game().objects.List();
    for (zanLinklist<zanGameObject> *node = objects.Next(); node != &objects; node = node->Next()) {
        actors += node->Owner()->InstanceOf(&zanActor::info) && !node->Owner()->Removing() ? 1 : 0;
    }
    return actors;
}

// The open hall floor under the point: the hall's area, level ground.
int HallSectorAt(float x, float y) {
    const zanWorld &world = *zanGame::cWorld;
    for (uint32_t s = 0; s < world.numSectors; s++) {
        const sector_t &sector = world.sectors[s];
        if (sector.Contains(x, y)) {
            const bool hall = sector.area == &world.areas[0];
            const bool level = sector.FloorHeightAt(x, y) == 0.0f && sector.CeilingHeightAt(x, y) > 512.0f;
            return hall && level ? static_cast<int>(s) : -1;
        }
    }
    return -1;
}

// An enemy of the slot's definition at (x, y) from a copy of its arena placement; null when the
// spot is blocked (a crate, a pillar, another actor) and the enemy was taken back.
zanAI *SpawnEnemy(level_t &l, int slot, float x, float y, int sector) {
    l.records.push_back(l.arenaRecords[slot]);
    mapActor_t &record = l.records.back();
    record.origin[0] = x;
    record.origin[1] = y;
    record.origin[2] = 0.0f;
    record.sector = sector;
    record.yaw = zanMath::ATan2(l.body->vOrigin.x - x, l.body->vOrigin.y - y);
    zanWorldObject *spawned = zanGame::cActorFactory->SpawnMapActor(&record, nullptr, nullptr);
    if (spawned == nullptr || !spawned->InstanceOf(&zanAI::info)) {
        abort();
    }
    zanAI *ai = static_cast<zanAI *>(spawned);
    static const zanVec3 probes[] = {
        {6.0f, 0.0f, 0.0f}, {-6.0f, 0.0f, 0.0f}, {0.0f, 6.0f, 0.0f}, {0.0f, -6.0f, 0.0f}};
    for (const zanVec3 &probe : probes) {
        if (!ai->CheckPosition(ai->vOrigin + probe)) {
            ai->Remove();
            l.records.pop_back();
            return nullptr;
        }
    }
    // As the level's start makes every placed actor ready, then woken towards the body.
    ai->OnBeginLevel();
    ai->SetTarget(l.body);
    ai->mood.IncreaseAgitation(300, 300);
    return ai;
}

// Spots for the enemies: a ring around the body for a few, rows across the hall for many, the
// nearest first.
std::vector<zanVec3> Spots(const zanVec3 &centre, int count) {
    std::vector<zanVec3> spots;
    if (count <= TEN_ENEMIES) {
        for (int i = 0; i < 24; i++) {
            const float a = zanMath::pi * 2.0f * static_cast<float>(i) / 24.0f;
            spots.push_back(centre + zanVec3(zanMath::Sin(a) * 320.0f, zanMath::Cos(a) * 320.0f, 0.0f));
        }
        return spots;
    }
    for (float y = HALL_MIN_Y; y <= HALL_MAX_Y; y += SPACING) {
        for (float x = HALL_MIN_X; x <= HALL_MAX_X; x += SPACING) {
            spots.push_back(zanVec3(x, y, 0.0f));
        }
    }
    return spots;
}

// A fresh game of the demo level, ticked past its frozen start, with the body in god mode; then
// the actors the benchmark asks for. False when the level is not being played.
bool StartLevel(level_t &l, bool keepPlacedActors, int actorsWanted, int enemiesWanted) {
    zanGameLocal &game = Game();
    l.enemies.clear();
    // The first run begins a new game from the title screen; the later ones load the level again
    // at the next tic, as the console's map command does (a new game from a level waits for the
    // fade).
    if (game.states.state != GS_PLAY) {
        game.requests.NewGame();
    } else {
        const zanStr map = game.states.mapName;
        game.ChangeMap(map.c_str());
    }
    game.Tick(); // the level loads
    for (int i = 0; i < 20 && (game.states.pendingState != 0 || game.states.state != GS_PLAY ||
                               zanGame::cPlayloop->ticks < 6);
         i++) {
        game.Tick();
    }
    zanPlayerLocal &player = zanGamePlayer::Local();
    l.body = player.Actor();
    if (game.states.state != GS_PLAY || l.body == nullptr) {
        return false;
    }
    l.body->PlayerFlags() |= PF_GOD;
    // The play loop's start seeds from the clock; every run plays the same numbers.
    zanRand::SetSeed(31);
    l.records.clear();
    if (!keepPlacedActors) {
        zanLinklist<zanGameObject> &objects = game.objects.List();
        for (zanLinklist<zanGameObject> *node = objects.Next(); node != &objects; node = node->Next()) {
            if (!IsPlayers(node->Owner(), player)) {
                node->Owner()->Remove();
            }
        }
        game.objects.UpdateGameObjects();
    }
    if (actorsWanted > 0) {
        enemiesWanted = actorsWanted - CountActors();
    }
    const std::vector<zanVec3> spots = Spots(l.body->vOrigin, enemiesWanted);
    for (size_t i = 0; i < spots.size() && static_cast<int>(l.enemies.size()) < enemiesWanted; i++) {
        const int sector = HallSectorAt(spots[i].x, spots[i].y);
        if (sector < 0 || spots[i].DistanceSq(l.body->vOrigin) < 64.0f * 64.0f) {
            continue;
        }
        const int slot = static_cast<int>(l.enemies.size()) % NUM_ENEMY_TYPES;
        if (zanAI *ai = SpawnEnemy(l, slot, spots[i].x, spots[i].y, sector)) {
            l.enemies.push_back(ai);
        }
    }
    // The refused spots' enemies leave the list before the tics.
    game.objects.UpdateGameObjects();
    return static_cast<int>(l.enemies.size()) == enemiesWanted &&
           (actorsWanted == 0 || CountActors() == actorsWanted);
}

void Run(benchmark::State &state, bool keepPlacedActors, int actorsWanted, int enemiesWanted,
         bool buckets = true) {
    level_t &l = Level();
    zanGame::cCModel->UseCrowdBuckets(buckets);
    if (!StartLevel(l, keepPlacedActors, actorsWanted, enemiesWanted)) {
        state.SkipWithError("the demo level was not played with the actors asked for");
        return;
    }
    zanGameLocal &game = Game();
    for (int i = 0; i < WARM_UP; i++) {
        game.Tick();
    }
    uint64_t allocations = 0;
    for (auto _ : state) {
        const uint64_t before = EngineAllocations();
        game.Tick();
        allocations += EngineAllocations() - before;
        benchmark::DoNotOptimize(l.body->vOrigin);
    }
    zanGame::cCModel->UseCrowdBuckets(true);
    if (game.states.state != GS_PLAY || zanGamePlayer::Local().Actor() != l.body) {
        state.SkipWithError("the level ended during the run");
        return;
    }
    int chasing = 0;
    for (const zanAI *ai : l.enemies) {
        chasing += (ai->mood.GetAgitationLevel() == 2 && ai->Target() == l.body) ? 1 : 0;
    }
    int effects = 0;
    zanLinklist<zanGameObject> &objects = game.objects.List();
    for (zanLinklist<zanGameObject> *node = objects.Next(); node != &objects; node = node->Next()) {
        effects += node->Owner()->InstanceOf(&zanFx::info) ? 1 : 0;
    }
    state.counters["actors"] = CountActors();
    state.counters["enemies"] = static_cast<double>(l.enemies.size());
    state.counters["chasing"] = chasing;
    state.counters["effects"] = effects;
    state.counters["state"] = StateHash(l);
    state.counters["allocs_per_tic"] = static_cast<double>(allocations) /
                                       static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);
}

void BM_TicWithoutActors(benchmark::State &state) {
    Run(state, false, 0, 0);
}
BENCHMARK(BM_TicWithoutActors)
    ->Name("Tic/withoutActors")
    ->Iterations(zanBench::Iterations(TICS))
    ->Repetitions(zanBench::Repetitions(5))
    ->Unit(benchmark::kMicrosecond);

void BM_TicTenEnemies(benchmark::State &state) {
    Run(state, true, 0, TEN_ENEMIES);
}
BENCHMARK(BM_TicTenEnemies)
    ->Name("Tic/tenEnemies")
    ->Iterations(zanBench::Iterations(TICS))
    ->Repetitions(zanBench::Repetitions(5))
    ->Unit(benchmark::kMicrosecond);

void BM_TicTenEnemiesScriptChecksOff(benchmark::State &state) {
    static uncheckedScripts_t unchecked;
    zanScriptManagerLocal &host = zanScript::Manager();
    zanGame::cScriptManager = &unchecked;
    Run(state, true, 0, TEN_ENEMIES);
    zanGame::cScriptManager = &host;
    host.Budget().Watch(host.Context());
}
BENCHMARK(BM_TicTenEnemiesScriptChecksOff)
    ->Name("Tic/tenEnemiesScriptChecksOff")
    ->Iterations(zanBench::Iterations(TICS))
    ->Repetitions(zanBench::Repetitions(5))
    ->Unit(benchmark::kMicrosecond);

void BM_Tic200Actors(benchmark::State &state) {
    Run(state, true, ACTORS, 0);
}
BENCHMARK(BM_Tic200Actors)
    ->Name("Tic/200actors")
    ->Iterations(zanBench::Iterations(TICS))
    ->Repetitions(zanBench::Repetitions(5))
    ->Unit(benchmark::kMicrosecond);

void BM_TicCrowd(benchmark::State &state) {
    Run(state, true, static_cast<int>(state.range(0)), 0, state.range(1) != 0);
}

void CrowdSizes(benchmark::internal::Benchmark *b) {
    for (int actors : {50, 100, 200, MAX_CROWD}) {
        b->Args({actors, 1});
        b->Args({actors, 0});
    }
}
BENCHMARK(BM_TicCrowd)
    ->Name("Crowd")
    ->ArgNames({"actors", "buckets"})
    ->Apply(CrowdSizes)
    ->Iterations(zanBench::Iterations(TICS))
    ->Repetitions(zanBench::Repetitions(5))
    ->Unit(benchmark::kMicrosecond);

} // namespace

// The program's wiring (source/startup.cpp): the game's rooms and front end, then the script host.
int main(int argc, char **argv) {
    zanGameUI::WireGame();
    zanGame::cLocal = &Game();
    zanGame::cScriptManager = &zanScript::Manager();
    zanScriptObjectLocal::Install();
    const int status = zanBench::RunBenchmarks(argc, argv);
    FreeLevel();
    return status;
}
