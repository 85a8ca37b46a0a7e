// The player's body on the generated maps: its spawn from the player start and binding to the
// player, the definition's player keys, damage through armour and spirit time, the deaths with and
// without their sequences, the fall into a death pit, the teleport, the warp-area flag, the fly
// cheat, the reverb it hands to the sound back end, leaving the world, the noises the enemies
// hear, and an actor falling asleep and waking up as the body moves away and back.
#include "game/player/puppet.h"

#include "audio/audio.h"
#include "core/cvar.h"
#include "framework/dict.h"
#include "game/actors/actorFactoryLocal.h"
#include "game/ai/ai.h"
#include "game/anim/animManager.h"
#include "game/anim/animState.h"
#include "game/base/gameDefs.h"
#include "game/base/gameInterface.h"
#include "game/base/objectList.h"
#include "game/base/playerHost.h"
#include "game/player/playerLocal.h"
#include "game/sound/soundShaderLocal.h"
#include "game/world/world.h"
#include "math/angle.h"
#include "math/zmath.h"
#include "renderer/model.h"
#include "renderer/renderModel.h"

#include "game/ai/aiFixture.h"
#include "game/player/puppetLocal.h"
#include "support/demoPackage.h"
#include "support/generatedMap.h"
#include "support/recordingPlayerHost.h"
#include "support/recordingScriptObject.h"
#include "support/serviceSwap.h"
#include "support/testPlayer.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using zanPuppetLocal::Dying;
using zanPuppetLocal::LastArea;
using zanPuppetLocal::ModelHeadNode;
using zanPuppetLocal::Movement;
using zanPuppetLocal::ViewOffsets;

// collisionareas.map: a strip of 128-unit squares along +x at floor 0, dry on the even columns;
// column 7 is a restricted area (area 4), column 13 a death pit.
constexpr float SQUARE = 128.0f;
constexpr int RESTRICTED_AREA = 4;

zanVec3 Square(int column) {
    return zanVec3(column * SQUARE + 64.0f, 64.0f, 0.0f);
}

using RecordingHost = zanTest::RecordingPlayerHost;

// The sound back end as far as the reverb goes: the sets handed over, in order.
class ReverbAudio : public zanAudio {
  public:
    void Init() override {}
    void Shutdown() override {}
    void Update() override {}
    void UpdateSource(int, float, const zanVec3 &) override {}
    int Play(const char *, const zanVec3 &, float, float, float, float, int) override { return -1; }
    int Play(zanAudioWave *, const zanVec3 &, float, float, float, float, int) override { return -1; }
    void Stop(int) override {}
    bool Playing(int) override { return false; }
    bool Looping(int) override { return false; }
    int NumSources() override { return 0; }
    void SetVolume(int, float) override {}
    float GetVolume(int) override { return 0.0f; }
    void SetPitch(int, float) override {}
    void SetPosition(int, const zanVec3 &) override {}
    uint32_t GetIDForHandle(int) override { return 0; }
    void UpdateLowPassFilter() override {}
    void SetGlobalEffect(const reverbEffectInfo_t *effect) override { handed.push_back(effect); }
    void SetEffect(const reverbEffectInfo_t *, int) override {}
    bool HookToMovieAudioStream(zanMovieAudioStream *, int, int) override { return false; }
    void UnHookMovieAudioStream() override {}
    std::vector<const reverbEffectInfo_t *> handed;
};

// An actor that counts its sleeps and wakes.
class sleeper_t : public zanActor {
  public:
    void OnSleep() override {
        sleeps++;
        zanActor::OnSleep();
    }
    void OnWake() override {
        wakes++;
        zanActor::OnWake();
    }
    int sleeps = 0;
    int wakes = 0;
};

class Puppet : public zanTest::GeneratedMapTest {
  protected:
    void SetUp() override {
        GeneratedMapTest::SetUp();
        zanAI::ClearEvents();
        zanPlayerLocal &player = zanGamePlayer::Local();
        player.armor = 0;
        player.health = 100;
        player.spiritualTime = 0.0f;
        player.bLocked = false;
        Load("collisionareas.map");
        // Each test spawns the bodies it needs; the map's own goes.
        zanGame::cLocal->Objects().RemoveAllGameObjects();
    }

    void TearDown() override {
        zanGame::cLocal->Objects().RemoveAllGameObjects();
        zanGamePlayer::Local().bLocked = false;
        zanGame::cLocal->SetGameFlags(0);
        zanAI::ClearEvents();
        GeneratedMapTest::TearDown();
    }

    // The player start's body, as the level loader spawns it, standing at p.
    zanPuppet *Spawn(const zanVec3 &p, float yaw = 0.0f) {
        zanWorldObject *object = zanGame::cActorFactory->Spawn(0, p.x, p.y, p.z, yaw, -1);
        EXPECT_TRUE(object != nullptr && object->InstanceOf(&zanPuppet::info));
        zanPuppet *body = static_cast<zanPuppet *>(object);
        body->SetPosition(p);
        body->OnBeginLevel();
        return body;
    }

    // Gives the body a model with the death animations.
    void GiveModel(zanPuppet &body) {
        if (!deathAnims.loaded) {
            zanTestAI::FillBlock(deathAnims, {34, 2508});
        }
        body.renderModel = static_cast<zanRenderModel *>(zanObject::Create("zanRenderModel"));
        body.renderModel->owner = &body;
        body.renderModel->animBlock = &deathAnims;
    }

    static zanCvar &Cvar(const char *name) {
        zanCvar *cvar = zan::cCvars->Get(name);
        EXPECT_NE(nullptr, cvar) << name;
        return *cvar;
    }

    RecordingHost host;
    zanTest::ServiceSwap<zanPlayerHost> hostSwap{zanGame::cPlayerHost, &host};
    animBlock_s deathAnims;
};

TEST_F(Puppet, ThePlayerStartSpawnsABodyBoundToThePlayer) {
    zanPlayerLocal &player = zanGamePlayer::Local();
    zanPuppet *body = Spawn(Square(0));
    EXPECT_STREQ("zanPuppet", body->ClassName());
    EXPECT_EQ(&player, body->Player());
    EXPECT_EQ(body, player.actor);
    EXPECT_EQ(body, player.Body());
    // Without a definition every field is zero or the identity, and Reset stands the body up.
    EXPECT_EQ(0.0f, Movement(*body).groundForwardSpeed);
    EXPECT_EQ(0.0f, Movement(*body).swimDeaccel);
    EXPECT_EQ(0.0f, ViewOffsets(*body).viewHeight);
    EXPECT_EQ(0.0f, ViewOffsets(*body).groundTilt.x + ViewOffsets(*body).groundTilt.y +
                        ViewOffsets(*body).groundTilt.z);
    EXPECT_EQ(1.0f, ViewOffsets(*body).groundTilt.w);
    EXPECT_EQ(1.0f, ViewOffsets(*body).reflectTilt.w);
    EXPECT_EQ(1.0f, Movement(*body).verticalDamping);
    EXPECT_EQ(PMM_GROUND, Movement(*body).moveMode);
    EXPECT_EQ(body->height, Movement(*body).standHeight);
    // The level's begin copies the player's health in and notes the area it starts in.
    EXPECT_EQ(100, body->health);
    EXPECT_EQ(body->sector->area, LastArea(*body));
    // A body that goes lets go of the player.
    zanGame::cLocal->Objects().RemoveAllGameObjects();
    EXPECT_EQ(nullptr, player.actor);
}

TEST_F(Puppet, SpawnReadsThePlayerKeysWithTheirDefaults) {
    zanDict definition;
    definition.Add("player.viewHeight", "51.2");
    definition.Add("player.modelHeadNode", "3");
    definition.Add("player.groundForwardSpeed", "6");
    definition.Add("height", "61.44");
    zanPuppet *body = static_cast<zanPuppet *>(zanObject::Create("zanPuppet"));
    ASSERT_NE(nullptr, body);
    body->definition = &definition;
    body->Spawn();
    struct Case {
        const char *field;
        float value;
        float expected;
    };
    const Case cases[] = {
        {"viewHeight", ViewOffsets(*body).viewHeight, 51.2f},
        {"standViewHeight", ViewOffsets(*body).standViewHeight, 51.2f},
        {"standHeight", Movement(*body).standHeight, 61.44f},
        {"modelHeadNode", static_cast<float>(ModelHeadNode(*body)), 3.0f},
        {"groundForwardSpeed", Movement(*body).groundForwardSpeed, 6.0f},
        {"groundBackwardSpeed", Movement(*body).groundBackwardSpeed, -10.24f},
        {"groundStrafeSpeed", Movement(*body).groundStrafeSpeed, 10.24f},
        {"groundForwardAccel", Movement(*body).groundForwardAccel, 0.05f},
        {"groundBackwardAccel", Movement(*body).groundBackwardAccel, 0.05f},
        {"groundStrafeAccel", Movement(*body).groundStrafeAccel, 0.05f},
        {"groundDeaccel", Movement(*body).groundDeaccel, 0.5f},
        {"swimForwardSpeed", Movement(*body).swimForwardSpeed, 10.24f},
        {"swimBackwardSpeed", Movement(*body).swimBackwardSpeed, -10.24f},
        {"swimStrafeSpeed", Movement(*body).swimStrafeSpeed, 10.24f},
        {"swimForwardAccel", Movement(*body).swimForwardAccel, 0.05f},
        {"swimBackwardAccel", Movement(*body).swimBackwardAccel, 0.05f},
        {"swimStrafeAccel", Movement(*body).swimStrafeAccel, 0.05f},
        {"swimDeaccel", Movement(*body).swimDeaccel, 0.5f},
    };
    for (const Case &c : cases) {
        EXPECT_FLOAT_EQ(c.expected, c.value) << c.field;
    }
    body->definition = nullptr;
}

TEST_F(Puppet, ArmourTakesTheWholeBlowUntilItIsGone) {
    zanPlayerLocal &player = zanGamePlayer::Local();
    zanPuppet *body = Spawn(Square(0));
    player.armor = 5;
    body->OnDamage(nullptr, nullptr, 20);
    EXPECT_EQ(100, body->health);
    EXPECT_EQ(-15, player.armor);
    // Armour absorbs silently; the next blow reaches health, and one from nowhere is heard.
    EXPECT_EQ(0u, zanAI::aiEvents.Count());
    body->OnDamage(nullptr, nullptr, 1);
    EXPECT_EQ(99, body->health);
    EXPECT_EQ(-15, player.armor);
    ASSERT_EQ(1u, zanAI::aiEvents.Count());
    EXPECT_EQ(AIE_LOUD, zanAI::aiEvents[0].type);
    EXPECT_EQ(body->AreaID(), zanAI::aiEvents[0].value);
    // A blow far beyond the armour's 16 bits leaves it negative.
    player.armor = 1;
    body->OnDamage(nullptr, nullptr, 999999);
    EXPECT_EQ(INT16_MIN, player.armor);
}

TEST_F(Puppet, BlowsAreFilteredByDeathGodLockAndSpiritTime) {
    zanPlayerLocal &player = zanGamePlayer::Local();
    struct Case {
        const char *what;
        uint32_t playerFlags;
        bool locked;
        float spiritualTime;
        int amount;
        int16_t health;
    };
    const Case cases[] = {
        {"plain", 0, false, 0.0f, 10, 90},
        {"spirit time in its last tic", 0, false, 0.016f, 10, 90},
        {"spirit time above one tic", 0, false, 0.02f, 10, 100},
        {"dead", PF_DEAD, false, 0.0f, 10, 100},
        {"god", PF_GOD, false, 0.0f, 10, 100},
        {"locked", 0, true, 0.0f, 10, 100},
        // Healing is no blow: nothing filters it.
        {"healing while locked", 0, true, 0.02f, -5, 105},
    };
    for (const Case &c : cases) {
        zanPuppet *body = Spawn(Square(0));
        body->PlayerFlags() = c.playerFlags;
        player.bLocked = c.locked;
        player.spiritualTime = c.spiritualTime;
        body->OnDamage(nullptr, nullptr, c.amount);
        EXPECT_EQ(c.health, body->health) << c.what;
    }
}

TEST_F(Puppet, TheArmourCallbackHearsOfAnActorOrElseTheBody) {
    zanTest::RecordingScriptObjects scripts;
    zanPlayerLocal &player = zanGamePlayer::Local();
    zanPuppet *body = Spawn(Square(0));
    // No script object: the call is refused.
    EXPECT_FALSE(zanPuppetEvents::OnArmorDamage(*body, nullptr, nullptr, 1));
    body->ConstructScriptObject("Body");
    ASSERT_EQ(1u, scripts.kinds.size());
    EXPECT_EQ(zanScriptObject::SO_PLAYER, scripts.kinds[0]);
    EXPECT_EQ(body, scripts.Last().owner);
    EXPECT_EQ("Body", scripts.Last().constructed);

    zanTest::StillBody effect;
    zanActor *enemy = static_cast<zanActor *>(zanObject::Create("zanActor"));
    ASSERT_NE(nullptr, enemy);
    enemy->Spawn();
    zanDict damage;
    struct Case {
        const char *what;
        zanWorldObject *source;
        zanActor *attacker;
    };
    const Case cases[] = {
        {"an enemy", enemy, enemy},
        {"an effect", &effect, body},
        {"nothing", nullptr, body},
    };
    for (const Case &c : cases) {
        player.armor = 50;
        body->OnDamage(c.source, &damage, 7);
        const zanTest::RecordingScriptObject::call_s *call = scripts.Last().LastCall();
        ASSERT_NE(nullptr, call) << c.what;
        EXPECT_EQ(zanScriptObject::SCB_ONARMORDAMAGE, call->callback) << c.what;
        ASSERT_EQ(2u, call->handles.size()) << c.what;
        EXPECT_EQ(static_cast<void *>(c.attacker), call->handles[0]) << c.what;
        EXPECT_EQ(static_cast<void *>(&damage), call->handles[1]) << c.what;
        EXPECT_EQ(std::vector<int>{7}, call->ints) << c.what;
    }

    // The answers: a class without the method lets the blow pass, a refused or failed call does not.
    zanTest::RecordingScriptObject &script = scripts.Last();
    script.failExecute = true;
    EXPECT_FALSE(zanPuppetEvents::OnArmorDamage(*body, nullptr, nullptr, 1));
    script.failExecute = false;
    script.refusePrepare = true;
    EXPECT_FALSE(zanPuppetEvents::OnArmorDamage(*body, nullptr, nullptr, 1));
    script.refusePrepare = false;
    EXPECT_TRUE(zanPuppetEvents::OnArmorDamage(*body, nullptr, nullptr, 1));
    script.missing[zanScriptObject::SCB_ONARMORDAMAGE] = true;
    EXPECT_TRUE(zanPuppetEvents::OnArmorDamage(*body, nullptr, nullptr, 1));
}

TEST_F(Puppet, PickupsAndWaterReachTheScriptOfALivingBody) {
    zanTest::RecordingScriptObjects scripts;
    zanPuppet *body = Spawn(Square(0));
    zanActor pickup;
    body->OnPickup(&pickup); // no script object yet
    body->ConstructScriptObject("Body");
    zanTest::RecordingScriptObject &script = scripts.Last();
    body->OnPickup(nullptr);
    body->OnPickup(&pickup);
    zanPuppetMove::OnEnterWater(*body);
    ASSERT_EQ(2u, script.calls.size());
    EXPECT_EQ(zanScriptObject::SCB_ONPICKUP, script.calls[0].callback);
    EXPECT_EQ(std::vector<void *>{&pickup}, script.calls[0].handles);
    EXPECT_EQ(1, script.finished);
    EXPECT_EQ(zanScriptObject::SCB_ONENTERWATER, script.calls[1].callback);
    // A failed call is not finished; a dead body picks nothing up.
    script.failExecute = true;
    body->OnPickup(&pickup);
    EXPECT_EQ(1, script.finished);
    body->PlayerFlags() |= PF_DEAD;
    body->OnPickup(&pickup);
    EXPECT_EQ(3u, script.calls.size());
}

TEST_F(Puppet, ThePreventDeathCamFlagIsUsedUpByOneDeath) {
    zanCvar &showDeath = Cvar("g_showplayerdeath");
    showDeath.Set("1");
    zanPlayerLocal &player = zanGamePlayer::Local();
    zanPuppet *body = Spawn(Square(0));
    body->PlayerFlags() |= PF_PREVENTDEATHCAM;
    body->OnDeath(nullptr, nullptr);
    EXPECT_TRUE(body->PlayerFlags() & PF_DEAD);
    EXPECT_FALSE(body->PlayerFlags() & PF_PREVENTDEATHCAM);
    EXPECT_TRUE(host.runs.empty());
    EXPECT_FALSE(player.bLocked);
    EXPECT_FALSE(Dying(*body));
    body->OnDeath(nullptr, nullptr);
    ASSERT_EQ(1u, host.runs.size());
    EXPECT_EQ(PCS_DEATH, host.runs[0].first);
    EXPECT_EQ(12u, host.runs[0].second);
}

TEST_F(Puppet, ADeathRunsItsSequenceOrPlaysItsAnimation) {
    zanCvar &showDeath = Cvar("g_showplayerdeath");
    zanPlayerLocal &player = zanGamePlayer::Local();
    struct Case {
        int moveMode;
        const char *showDeath;
        int sequence; // -1: the animation instead
        int anim;
        float sinkSpeed;
    };
    const Case cases[] = {
        {PMM_GROUND, "1", PCS_DEATH, -1, 0.0f},
        {PMM_SWIM, "1", PCS_DROWN, -1, 0.1024f},
        {PMM_UNDERWATER, "1", PCS_DROWN, -1, 0.1024f},
        {PMM_JUMP, "0", -1, 34, 0.0f},
        {PMM_SWIM, "0", -1, 2508, 0.1024f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.moveMode << " " << c.showDeath);
        showDeath.Set(c.showDeath);
        host.runs.clear();
        player.bLocked = false;
        zanPuppet *body = Spawn(Square(0));
        GiveModel(*body);
        Movement(*body).moveMode = c.moveMode;
        body->OnDeath(nullptr, nullptr);
        EXPECT_FLOAT_EQ(c.sinkSpeed, Movement(*body).sinkSpeed);
        if (c.sequence >= 0) {
            ASSERT_EQ(1u, host.runs.size());
            EXPECT_EQ(c.sequence, host.runs[0].first);
            EXPECT_FALSE(Dying(*body));
        } else {
            EXPECT_TRUE(host.runs.empty());
            EXPECT_TRUE(player.bLocked);
            EXPECT_TRUE(Dying(*body));
            EXPECT_EQ(c.anim, body->animState->PlayingID());
            EXPECT_EQ(ANF_NOINTERRUPT | ANF_ROOTMOTION, body->animState->flags);
        }
    }
    showDeath.Set("1");
}

TEST_F(Puppet, FallingBelowADeathPitsFloorRunsTheFallDeathOnce) {
    zanPuppet *body = Spawn(Square(13));
    ASSERT_TRUE(body->sector->area->flags & AAF_DEATHPIT);
    // Standing on the pit's floor is not falling in.
    body->UpdateMovement();
    EXPECT_TRUE(host.runs.empty());
    EXPECT_EQ(PMM_GROUND, Movement(*body).moveMode);

    body->vOrigin.z = -1.0f;
    body->vVelocity = zanVec3(0.0f, 0.0f, -2.0f);
    body->UpdateMovement();
    EXPECT_TRUE(body->PlayerFlags() & PF_FALLDEATH);
    EXPECT_EQ(PMM_FALLDEATH, Movement(*body).moveMode);
    ASSERT_EQ(1u, host.runs.size());
    EXPECT_EQ(PCS_FALLDEATH, host.runs[0].first);
    EXPECT_EQ(12u, host.runs[0].second);
    // The fall goes on through the floor, and the sequence is not started again.
    body->UpdateMovement();
    EXPECT_FLOAT_EQ(-3.0f, body->vOrigin.z);
    EXPECT_EQ(1u, host.runs.size());
    // Leaving the world during the fall is not a second death.
    body->OnOutOfBounds();
    EXPECT_TRUE(host.deaths.empty());

    // Flying or without clipping the pit holds nobody.
    for (uint32_t cheat : {static_cast<uint32_t>(PF_NOCLIP), static_cast<uint32_t>(PF_FLY)}) {
        zanPuppet *flier = Spawn(Square(13));
        flier->PlayerFlags() |= cheat;
        flier->vOrigin.z = -1.0f;
        flier->UpdateMovement();
        EXPECT_FALSE(flier->PlayerFlags() & PF_FALLDEATH) << cheat;
    }
    EXPECT_EQ(1u, host.runs.size());
}

TEST_F(Puppet, LeavingTheWorldHandsTheDeathToThePlayLoopUnlessLocked) {
    zanPuppet *body = Spawn(Square(0));
    body->OnOutOfBounds();
    EXPECT_EQ(std::vector<bool>{false}, host.deaths);
    zanGamePlayer::Local().bLocked = true;
    body->OnOutOfBounds();
    EXPECT_EQ(1u, host.deaths.size());
}

TEST_F(Puppet, ATeleportOutsideTheSectorLandsAtItsMiddleFacingBack) {
    zanPuppet *body = Spawn(Square(0));
    body->vVelocity = zanVec3(3.0f, 4.0f, 5.0f);
    body->pitch = 0.4f;
    body->roll = 0.2f;
    sector_t *target = zanGame::cWorld->sectors + 5;
    body->TeleportToLocation(zanVec3(5000.0f, 5000.0f, 0.0f), 0.5f, target);
    EXPECT_EQ(target, body->sector);
    const float x = (target->vertex[0]->x + target->vertex[1]->x + target->vertex[2]->x) / 3.0f;
    const float y = (target->vertex[0]->y + target->vertex[1]->y + target->vertex[2]->y) / 3.0f;
    EXPECT_FLOAT_EQ(x, body->vOrigin.x);
    EXPECT_FLOAT_EQ(y, body->vOrigin.y);
    EXPECT_FLOAT_EQ(0.5f - zanMath::pi, body->yaw);
    EXPECT_EQ(0.0f, body->pitch);
    EXPECT_EQ(0.0f, body->roll);
    EXPECT_EQ(0.0f, body->vVelocity.UnitSq());
    EXPECT_EQ(target->area, LastArea(*body));

    // A point inside the sector is kept.
    const zanVec3 inside(x + 1.0f, y, 0.0f);
    body->TeleportToLocation(inside, 0.0f, target);
    EXPECT_FLOAT_EQ(inside.x, body->vOrigin.x);
    EXPECT_FLOAT_EQ(zanMath::pi, zanMath::Fabs(body->yaw));
}

TEST_F(Puppet, TheWarpFlagFollowsATeleportAreaOnTheTicItChanges) {
    zanGame::cWorld->ChangeAreaFlag(RESTRICTED_AREA, AAF_TELEPORT, true);
    zanPuppet *body = Spawn(Square(6));
    body->UpdateMovement();
    EXPECT_FALSE(body->PlayerFlags() & PF_INWARPAREA);
    const zanVec3 steps[] = {Square(7), Square(6), Square(7), Square(6)};
    bool inside = true;
    for (const zanVec3 &p : steps) {
        body->SetPosition(p);
        body->UpdateMovement();
        EXPECT_EQ(inside, (body->PlayerFlags() & PF_INWARPAREA) != 0) << p.x;
        inside = !inside;
    }
    // The area's flags changing under a body that stays count as a change too.
    body->SetPosition(Square(7));
    body->UpdateMovement();
    zanGame::cWorld->ChangeAreaFlag(RESTRICTED_AREA, AAF_TELEPORT, false);
    body->UpdateMovement();
    EXPECT_FALSE(body->PlayerFlags() & PF_INWARPAREA);
}

TEST_F(Puppet, TurningFlyOffPutsTheBodyInTheSectorUnderIt) {
    zanPuppet *body = Spawn(Square(0));
    sector_t *start = body->sector;
    body->vVelocity = zanVec3(1.0f, 2.0f, 3.0f);
    body->SetFlyingState(true);
    EXPECT_TRUE(body->PlayerFlags() & PF_FLY);
    EXPECT_EQ(0.0f, body->vVelocity.UnitSq());
    const zanVec3 away = Square(4);
    body->vOrigin = away;
    EXPECT_EQ(start, body->sector);
    body->SetFlyingState(false);
    EXPECT_FALSE(body->PlayerFlags() & PF_FLY);
    ASSERT_NE(nullptr, body->sector);
    EXPECT_TRUE(body->sector->Contains(away.x, away.y));

    // The cheats of the game's flag word reach the body on its tic.
    zanGame::cLocal->SetGameFlags(GF_FLY | GF_INVINCIBILITY);
    body->health = 0;
    body->Tick();
    EXPECT_TRUE(body->PlayerFlags() & PF_FLY);
    EXPECT_TRUE(body->PlayerFlags() & PF_GOD);
    EXPECT_EQ(1, body->health);
    zanGame::cLocal->SetGameFlags(0);
    body->Tick();
    EXPECT_FALSE(body->PlayerFlags() & PF_FLY);
    // Invincibility is not taken back by the tic.
    EXPECT_TRUE(body->PlayerFlags() & PF_GOD);
}

TEST_F(Puppet, TheReverbComesFromTheAreasEnvironmentAndIsHandedOverOnChange) {
    zanArray<environmentInfo_t> &environments = zanGame::cLocal->Defs().environments;
    for (int type : {0, 1, 2, 3, 4, 5, 6, -1}) {
        environmentInfo_t entry;
        entry.reverbType = type;
        environments.Push(entry);
    }
    zanPuppet *body = Spawn(Square(0));
    mapArea_t &area = *body->sector->area;
    struct Case {
        int set;
        const reverbEffectInfo_t *expected;
    };
    const Case cases[] = {
        {0, nullptr},
        {1, &zanPuppet::reverbEffects[0]},
        {4, &zanPuppet::reverbEffects[3]},
        {6, &zanPuppet::reverbEffects[5]},
        {7, nullptr}, // reverbType 6: beyond the six sets
        {8, nullptr}, // reverbType -1
        {9, nullptr}, // beyond the table
    };
    for (const Case &c : cases) {
        area.ambienceSet = static_cast<uint8_t>(c.set);
        EXPECT_EQ(c.expected, zanPuppetEvents::ChooseReverb(*body)) << c.set;
    }
    // Under water and in spirit time the place does not matter.
    area.ambienceSet = 1;
    zanGamePlayer::Local().spiritualTime = 2.0f;
    EXPECT_EQ(&zanPuppet::reverbEffects[5], zanPuppetEvents::ChooseReverb(*body));
    Movement(*body).moveMode = PMM_UNDERWATER;
    EXPECT_EQ(&zanPuppet::reverbEffects[2], zanPuppetEvents::ChooseReverb(*body));
    Movement(*body).moveMode = PMM_GROUND;
    zanGamePlayer::Local().spiritualTime = 0.0f;

    ReverbAudio audio;
    zanTest::ServiceSwap<zanAudio> audioSwap(zan::cAudio, &audio);
    body->SetFlyingState(true); // keeps the body where it is
    zanGame::cLocal->SetGameFlags(GF_FLY);
    for (int tic = 0; tic < 3; tic++) {
        body->Tick();
    }
    area.ambienceSet = 7;
    body->Tick();
    body->Tick();
    EXPECT_EQ((std::vector<const reverbEffectInfo_t *>{&zanPuppet::reverbEffects[0], nullptr}), audio.handed);
    // With the setting off nothing is handed over.
    zanAudio::cvarHardwareReverb.Set("0");
    area.ambienceSet = 1;
    body->Tick();
    zanAudio::cvarHardwareReverb.Set("1");
    EXPECT_EQ(2u, audio.handed.size());
    environments.Empty();
    area.ambienceSet = 0;
}

TEST_F(Puppet, TheBodysNoisesReachTheEnemiesEventStack) {
    zanPuppet *body = Spawn(Square(2));
    body->QuietNoiseAlert();
    body->LoudNoiseAlert();
    ASSERT_EQ(2u, zanAI::aiEvents.Count());
    EXPECT_EQ(AIE_QUIET, zanAI::aiEvents[0].type);
    EXPECT_EQ(AIE_LOUD, zanAI::aiEvents[1].type);
    EXPECT_FLOAT_EQ(Square(2).x, zanAI::aiEvents[1].origin.x);
    EXPECT_EQ(body->AreaID(), zanAI::aiEvents[1].value);
}

TEST_F(Puppet, AnActorSleepsFarFromTheBodyAndWakesNearIt) {
    zanPuppet *body = Spawn(Square(0));
    sleeper_t actor;
    actor.vOrigin = body->vOrigin + zanVec3(4096.0f, 0.0f, 0.0f);
    actor.Tick();
    actor.Tick();
    EXPECT_TRUE(actor.flags & AF_DORMANT);
    body->vOrigin.x += 1.0f;
    actor.Tick();
    actor.Tick();
    EXPECT_FALSE(actor.flags & AF_DORMANT);
    EXPECT_EQ(1, actor.sleeps);
    EXPECT_EQ(1, actor.wakes);
}

// With the body in the level, an enemy needs no target of its own: it finds the body when it
// faces it within its sight range, and not from just beyond it.
TEST_F(Puppet, AnEnemyFacingTheBodyFindsItWithinItsSightRange) {
    zanPuppet *body = Spawn(Square(0));
    struct Case {
        float distance;
        bool seen;
    };
    for (const Case &c : {Case{999.0f, true}, Case{1001.0f, false}}) {
        zanAI *enemy = static_cast<zanAI *>(zanObject::Create("zanAI"));
        ASSERT_NE(nullptr, enemy);
        enemy->Spawn();
        enemy->senses.sightRange = 1000.0f * 1000.0f;
        enemy->senses.sightFOV = 0.5f;
        enemy->health = 10;
        enemy->SetPosition(body->vOrigin + zanVec3(c.distance, 0.0f, 0.0f));
        enemy->yaw = -0.5f * zanMath::pi; // facing -x, towards the body
        zanAIThink::Behave(*enemy, 0);
        EXPECT_EQ(c.seen, (enemy->aiFlags & AIF_SEETARGET) != 0) << c.distance;
        EXPECT_EQ(c.seen ? body : nullptr, enemy->Target()) << c.distance;
        EXPECT_EQ(c.seen ? 299 : 0, enemy->mood.agitation) << c.distance;
    }
}

// The demo package's player start: a body whose definition names its class, a model whose
// animations have both deaths, and the sounds the land movement plays, each on a wave the
// package carries.
TEST_F(Puppet, TheDemoPackageCarriesTheBodysDefinitionAnimationsAndSounds) {
    zanTest::MountDemoPackage();
    zanGameDefs &defs = zanGame::cLocal->Defs();
    defs.defActors.LoadFilesInDirectory("defs/actors/", nullptr);
    zanDict *definition = defs.defActors.GetEntry(0);
    ASSERT_NE(nullptr, definition);
    zanPuppet *body = static_cast<zanPuppet *>(zanObject::Create("zanPuppet"));
    ASSERT_NE(nullptr, body);
    body->definition = definition;
    body->Spawn();
    zanStr className;
    zanStr animation;
    definition->GetString("classname", className);
    definition->GetString("initialAnim", animation);
    EXPECT_STREQ("zanPuppet", className.c_str());
    EXPECT_GT(ViewOffsets(*body).viewHeight, 0.0f);
    EXPECT_LT(ViewOffsets(*body).viewHeight, body->height);
    EXPECT_GT(Movement(*body).groundForwardSpeed, 0.0f);
    EXPECT_LT(Movement(*body).groundBackwardSpeed, 0.0f);
    EXPECT_GT(body->gravity, 0.0f);
    EXPECT_GT(body->friction, 0.0f);
    // Hidden in the first person; the sequences show it.
    EXPECT_TRUE(body->flags & AF_NODRAW);
    animBlock_s *anims = zanGame::cAnimManager->Load(animation.c_str());
    ASSERT_NE(nullptr, anims);
    for (int id : {34, 2508}) {
        bool found = false;
        for (unsigned i = 0; i < anims->animIDs.Length(); i++) {
            found = found || anims->animIDs[i] == id;
        }
        EXPECT_TRUE(found) << id;
    }
    body->definition = nullptr;
    defs.Clear();
    // The model goes with the body; the manager keeps it until purged.
    zanGame::cLocal->Objects().RemoveAllGameObjects();
    zanRender::cModels->PurgeUnusedModels();

    for (const char *shader :
         {"generic_21_vantor_jump", "generic_22_vantor_land", "water_splash_1", "water_splash_2",
          "water_splash_3", "generic_23_vantor_climb_1", "generic_24_vantor_climb_2"}) {
        soundShaderBlock_s *block =
            zanSoundShaderManagerLocal::Get().Load(zanStr("sounds/shaders/") + shader + ".zsnd");
        ASSERT_NE(nullptr, block) << shader;
        EXPECT_TRUE(block->loaded) << shader;
        ASSERT_EQ(1u, block->sounds.Length()) << shader;
        EXPECT_TRUE(zan::cPakFiles->FileExists(block->sounds[0].wavefile.c_str())) << shader;
    }
}

} // namespace

// The rooms below know the body by its kind, and the collision model asks it whether it touches
// the touchable actors it walks into: only while it lives.
TEST(PuppetBody, ALivingBodyTouchesActorsAndADeadOneDoesNot) {
    zanPuppet body;
    EXPECT_EQ(zanWorldObject::kind_t::player, body.Kind());
    EXPECT_TRUE(body.KeepsFullSpeed());
    EXPECT_TRUE(body.TouchesActors());
    body.PlayerFlags() |= PF_DEAD;
    EXPECT_FALSE(body.TouchesActors());
}
