// Emitters and ambience sources: their classes and definition keys, the distance to the view that
// gates them (the extended draw distance included), the per-tic roll, what an emitter hands the
// effect manager, where an ambience source places its sounds and in which order it draws, and
// that dormancy does not stop them. The demo package's own emitter and ambience come last.
#include "game/actors/emitter.h"

#include "core/cvar.h"
#include "core/parser/parserFixture.h"
#include "core/qar/pakFile.h"
#include "game/base/gameDefs.h"
#include "game/base/gameInterface.h"
#include "game/base/hubProgress.h"
#include "game/base/objectList.h"
#include "game/base/playView.h"
#include "game/base/soundShader.h"
#include "game/world/actorFactoryInterface.h"
#include "math/random.h"
#include "renderer/renderView.h"

#include "support/levelStrip.h"
#include "support/playView.h"
#include "support/recordingFx.h"
#include "support/recordingSounds.h"
#include "support/serviceSwap.h"
#include "support/testPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

zanGameDefs &Defs() {
    return zanGame::cLocal->Defs();
}

const char *const definitions = R"(
smokeDefault 400 { classname "zanEmitter" fxModel "fx/test.zfx" flags.noMovement 1 }
smokeFar 401 { classname "zanEmitter" fxModel "fx/test.zfx" drawDistance 1024 flags.noMovement 1 }
smokeNever 402 { classname "zanEmitter" fxModel "fx/test.zfx" randomness 255 flags.noMovement 1 }
smokeHalf 403 { classname "zanEmitter" fxModel "fx/test.zfx" randomness 128 flags.noMovement 1 }
windSilent 410 { classname "zanAmbience" soundShader "sounds/shaders/test.zsnd" volume 0.5 flags.noMovement 1 }
windNear 411 {
    classname "zanAmbience" soundShader "sounds/shaders/test.zsnd" soundDistance 512 volume 0.5
    flags.noMovement 1
}
)";

class EmitterTest : public zanParserTest {
  protected:
    void SetUp() override {
        zanParserTest::SetUp();
        zanTest::zipWriter zip;
        zip.Add("defs/actors/test.txt", definitions);
        Mount(zip);
        Defs().defActors.LoadFile("defs/actors/test.txt");
        zanRand::SetSeed(1234);
    }

    void TearDown() override {
        zanGame::cLocal->Objects().RemoveAllGameObjects();
        Defs().Clear();
        zanParserTest::TearDown();
    }

    // An actor of the definition type, by default in sector 0 of the strip.
    template <class T> T *Spawn(int type, const zanVec3 &at = zanVec3(40.0f, 30.0f, 0.0f), int sector = 0) {
        zanWorldObject *object = zanGame::cActorFactory->Spawn(type, at.x, at.y, at.z, 0.0f, sector);
        EXPECT_TRUE(object != nullptr && object->InstanceOf(&T::info)) << type;
        return static_cast<T *>(object);
    }

    // The view at a distance from the point along +x.
    void ViewFrom(const zanVec3 &point, float distance) {
        view.view.origin = point + zanVec3(distance, 0.0f, 0.0f);
    }

    int SpawnsOver(zanEmitter &emitter, int tics) {
        const size_t before = fx.spawns.size();
        for (int i = 0; i < tics; i++) {
            emitter.Tick();
        }
        return static_cast<int>(fx.spawns.size() - before);
    }

    zanLevelStrip strip{3};
    zanTest::PlayLoopView view;
    zanTest::RecordingFx fx;
    zanTest::RecordingSounds sounds;
    zanTest::ServiceSwap<zanPlayView> viewSwap{zanGame::cPlayView, &view};
    zanTest::ServiceSwap<zanFXManager> fxSwap{zanGame::cFxManager, &fx};
    zanTest::ServiceSwap<zanSoundShaderManager> soundSwap{zanGame::cSoundShaders, &sounds};
};

// Objects made without a definition keep the construction values; a definition's missing float
// keys write 0 over them.
TEST_F(EmitterTest, TheClassesAreActorsWhoseDefinitionsReplaceTheConstructionValues) {
    for (const char *name : {"zanEmitter", "zanAmbience"}) {
        zanObject *object = zanObject::Create(name);
        ASSERT_NE(nullptr, object) << name;
        EXPECT_TRUE(object->InstanceOf(&zanActor::info)) << name;
        EXPECT_STREQ("zanActor", object->SuperName()) << name;
        delete object;
    }
    zanEmitter bare;
    EXPECT_FLOAT_EQ(1024.0f, bare.drawDistance);
    EXPECT_FLOAT_EQ(0.0f, bare.randomness);
    EXPECT_TRUE(bare.fxModel.IsEmpty());
    zanAmbience quiet;
    EXPECT_FLOAT_EQ(1024.0f, quiet.soundDistance);
    EXPECT_FLOAT_EQ(0.0f, quiet.volume);
    EXPECT_FLOAT_EQ(0.0f, quiet.randomness);
    EXPECT_TRUE(quiet.soundShader.IsEmpty());

    const zanEmitter *smoke = Spawn<zanEmitter>(400);
    EXPECT_FLOAT_EQ(0.0f, smoke->drawDistance);
    EXPECT_FLOAT_EQ(0.0f, smoke->randomness);
    EXPECT_STREQ("fx/test.zfx", smoke->fxModel.c_str());
    EXPECT_FLOAT_EQ(128.0f, Spawn<zanEmitter>(403)->randomness);
    const zanAmbience *silent = Spawn<zanAmbience>(410);
    EXPECT_FLOAT_EQ(0.0f, silent->soundDistance);
    EXPECT_FLOAT_EQ(0.5f, silent->volume);
    EXPECT_STREQ("sounds/shaders/test.zsnd", silent->soundShader.c_str());
    EXPECT_FLOAT_EQ(512.0f, Spawn<zanAmbience>(411)->soundDistance);
}

// The reach is (drawDistance + 1024)² plus the extended draw distance squared, compared with
// the squared distance from the view: a definition without drawDistance reaches 1024, not 2048.
TEST_F(EmitterTest, AnEmitterSpawnsOnlyWithinItsReachOfTheView) {
    hubInfo_t hub;
    hub.mapIDs.Push(5);
    hub.maxDistance.Push(2000.0f);
    zanHubProgress &progress = zanGame::cLocal->Progress();
    hubInfo_t *const previousHub = progress.currentHub;
    const short previousMap = progress.currentMapID;
    progress.currentHub = &hub;
    progress.currentMapID = 5;
    struct Case {
        int type;
        float distance;
        bool extended;
        bool spawns;
    };
    const Case cases[] = {
        {400, 0.0f, false, true},     {400, 1000.0f, false, true},  {400, 1023.9f, false, true},
        {400, 1024.0f, false, false}, {400, 2000.0f, false, false}, {401, 2000.0f, false, true},
        {401, 2048.0f, false, false}, {400, 2200.0f, true, true},   {400, 2300.0f, true, false},
    };
    for (const Case &c : cases) {
        zanHubProgress::cvarMaxDrawDistance.Set(c.extended ? "1" : "0");
        zanEmitter *emitter = Spawn<zanEmitter>(c.type);
        ViewFrom(emitter->vOrigin, c.distance);
        EXPECT_EQ(c.spawns ? 3 : 0, SpawnsOver(*emitter, 3)) << c.type << " at " << c.distance;
    }
    zanHubProgress::cvarMaxDrawDistance.Set("0");
    progress.currentHub = previousHub;
    progress.currentMapID = previousMap;

    // Without a play loop nothing says where the viewer is.
    zanEmitter *emitter = Spawn<zanEmitter>(400);
    zanTest::ServiceSwap<zanPlayView> noView(zanGame::cPlayView, nullptr);
    EXPECT_EQ(0, SpawnsOver(*emitter, 3));
}

// The effect starts at the emitter, in its sector, from it, without velocity or parent, turned
// by its pitch alone.
TEST_F(EmitterTest, TheEffectStartsAtTheEmitterTurnedByItsPitchAlone) {
    zanEmitter *emitter = Spawn<zanEmitter>(400, zanVec3(150.0f, 20.0f, 4.0f), 1);
    emitter->yaw = 1.0f;
    emitter->roll = 0.5f;
    emitter->pitch = 0.3f;
    ViewFrom(emitter->vOrigin, 10.0f);
    ASSERT_EQ(1, SpawnsOver(*emitter, 1));
    const zanTest::RecordingFx::spawn_t &s = fx.spawns.back();
    EXPECT_EQ("fx/test.zfx", s.path);
    EXPECT_EQ(emitter, s.source);
    EXPECT_EQ(0.0f, s.velocity.UnitSq());
    EXPECT_EQ(150.0f, s.origin.x);
    EXPECT_EQ(20.0f, s.origin.y);
    EXPECT_EQ(4.0f, s.origin.z);
    EXPECT_EQ(&strip[1], s.sector);
    EXPECT_EQ(emitter->sector, s.sector);
    EXPECT_EQ(nullptr, s.parent);
    EXPECT_TRUE(s.blood);
    const zanQuat pitchOnly(0.3f, zanVec3::vecRight);
    EXPECT_FLOAT_EQ(pitchOnly.x, s.rotation.x);
    EXPECT_FLOAT_EQ(pitchOnly.y, s.rotation.y);
    EXPECT_FLOAT_EQ(pitchOnly.z, s.rotation.z);
    EXPECT_FLOAT_EQ(pitchOnly.w, s.rotation.w);
}

// Each tic in range rolls once in [0, 255): randomness 0 always reaches it, 255 never does.
TEST_F(EmitterTest, TheRollSpawnsEveryTicAtRandomness0AndNeverAt255) {
    struct Case {
        int type;
        int least;
        int most;
    };
    const Case cases[] = {{400, 200, 200}, {402, 0, 0}, {403, 60, 140}};
    for (const Case &c : cases) {
        zanEmitter *emitter = Spawn<zanEmitter>(c.type);
        ViewFrom(emitter->vOrigin, 100.0f);
        const int spawned = SpawnsOver(*emitter, 200);
        EXPECT_GE(spawned, c.least) << c.type;
        EXPECT_LE(spawned, c.most) << c.type;
    }
}

// Dormancy follows the player's body, the rule the view: far from the body and near the view,
// both keep acting.
TEST_F(EmitterTest, DormantEmittersAndAmbienceStillActNearTheView) {
    zanTest::RecordPlayer player;
    zanTest::ServiceSwap<zanPlayer> playerSwap(zanGame::cPlayer, &player);
    zanEmitter *emitter = Spawn<zanEmitter>(400);
    zanAmbience *ambience = Spawn<zanAmbience>(411);
    player.body.vOrigin = emitter->vOrigin + zanVec3(20000.0f, 0.0f, 0.0f);
    ViewFrom(emitter->vOrigin, 50.0f);
    EXPECT_EQ(5, SpawnsOver(*emitter, 5));
    for (int i = 0; i < 5; i++) {
        ambience->Tick();
    }
    EXPECT_NE(0u, emitter->flags & AF_DORMANT);
    EXPECT_NE(0u, ambience->flags & AF_DORMANT);
    EXPECT_EQ(5u, sounds.plays.size());
}

// A removed emitter that its effects still hold goes on being ticked; it must not go on adding
// effects that hold it.
TEST_F(EmitterTest, RemovedSourcesStillHeldActNoMore) {
    zanEmitter *emitter = Spawn<zanEmitter>(400);
    zanAmbience *ambience = Spawn<zanAmbience>(411);
    ViewFrom(emitter->vOrigin, 50.0f);
    for (zanActor *actor : {static_cast<zanActor *>(emitter), static_cast<zanActor *>(ambience)}) {
        actor->AddRef();
        actor->Remove();
        actor->Tick();
    }
    EXPECT_TRUE(fx.spawns.empty());
    EXPECT_TRUE(sounds.plays.empty());
    emitter->RemoveRef();
    ambience->RemoveRef();
}

// Without soundDistance the squared distance is never below 0: the source stays silent even
// with the view on top of it. Within range it plays once a tic, never twice.
TEST_F(EmitterTest, AnAmbiencePlaysOnceATicWithinItsSoundDistanceOnly) {
    struct Case {
        int type;
        float distance;
        size_t plays;
    };
    const Case cases[] = {
        {410, 0.0f, 0}, {410, 10.0f, 0}, {411, 0.0f, 50}, {411, 511.9f, 50}, {411, 512.0f, 0},
    };
    for (const Case &c : cases) {
        zanAmbience *ambience = Spawn<zanAmbience>(c.type);
        ViewFrom(ambience->vOrigin, c.distance);
        sounds.plays.clear();
        for (int i = 0; i < 50; i++) {
            ambience->Tick();
        }
        EXPECT_EQ(c.plays, sounds.plays.size()) << c.type << " at " << c.distance;
    }
}

// The draws are the roll, r, then the direction's a, b and c: the sound lands within 102.4 units
// horizontally and between the origin's height and 102.4 above it.
TEST_F(EmitterTest, AnAmbienceSoundLandsAroundAndAboveTheSource) {
    zanAmbience *ambience = Spawn<zanAmbience>(411, zanVec3(60.0f, 40.0f, 8.0f));
    ViewFrom(ambience->vOrigin, 100.0f);
    const zanVec3 o = ambience->vOrigin;
    float highest = 0.0f;
    for (int tic = 0; tic < 300; tic++) {
        zanRand::SetSeed(tic);
        zanRand::Float(); // the roll
        const float r = zanRand::Range(0.0f, 1.0f);
        const float a = zanRand::CFloat();
        const float b = zanRand::CFloat();
        const float c = zanRand::CFloat();
        zanVec3 dir(a, b, c);
        dir.Normalize();
        const float rise = std::fmax(0.0f, 1.0f + r * (dir.z - 1.0f));

        zanRand::SetSeed(tic);
        sounds.plays.clear();
        ambience->Tick();
        ASSERT_EQ(1u, sounds.plays.size()) << tic;
        const zanTest::RecordingSounds::play_t &p = sounds.plays[0];
        EXPECT_FLOAT_EQ(o.x + dir.x * r * 102.4f, p.origin.x) << tic;
        EXPECT_FLOAT_EQ(o.y + dir.y * r * 102.4f, p.origin.y) << tic;
        EXPECT_FLOAT_EQ(o.z + rise * 102.4f, p.origin.z) << tic;
        EXPECT_GE(p.origin.z, o.z) << tic;
        EXPECT_LE(p.origin.z, o.z + 102.4f) << tic;
        // The approximate inverse square root may overshoot a unit length by a hair.
        const float dx = p.origin.x - o.x;
        const float dy = p.origin.y - o.y;
        EXPECT_LE(std::sqrt(dx * dx + dy * dy), 102.4f * 1.002f) << tic;
        highest = std::fmax(highest, p.origin.z - o.z);

        EXPECT_EQ("sounds/shaders/test.zsnd", p.name);
        EXPECT_FLOAT_EQ(0.5f, p.volume);
        EXPECT_EQ(ambience, p.source);
        EXPECT_FALSE(p.positioned);
        EXPECT_FALSE(p.steepRollOff);
    }
    EXPECT_GT(highest, 51.2f);
}

// The demo package's definitions: smoke from fx/smoke.zfx and wind from a shader of the package.
TEST_F(EmitterTest, TheDemoPackageHasASmokeEmitterAndAWindAmbience) {
    zan::cPakFiles->LoadZipFile(ZAN_BUILD_DIR "/game.qar", false, false);
    Defs().defActors.Clear();
    Defs().defActors.LoadFile("defs/actors/ambient.txt");
    const zanEmitter *smoke = Spawn<zanEmitter>(230);
    EXPECT_STREQ("fx/smoke.zfx", smoke->fxModel.c_str());
    EXPECT_GT(smoke->drawDistance, 0.0f);
    EXPECT_LT(smoke->randomness, 255.0f);
    const zanAmbience *wind = Spawn<zanAmbience>(231);
    EXPECT_STREQ("sounds/shaders/ambience/wind.zsnd", wind->soundShader.c_str());
    EXPECT_GT(wind->soundDistance, 0.0f);
    EXPECT_GT(wind->volume, 0.0f);
    EXPECT_LT(wind->randomness, 255.0f);
    for (const char *file :
         {"fx/smoke.zfx", "sounds/shaders/ambience/wind.zsnd", "sounds/ambience/wind.wav",
          "fx/object_dissolve.zfx", "fx/regeneration_start.zfx", "fx/regeneration_appearance.zfx"}) {
        EXPECT_TRUE(zan::cPakFiles->FileExists(file)) << file;
    }
}

} // namespace
