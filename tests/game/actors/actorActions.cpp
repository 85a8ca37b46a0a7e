// Frame actions as an actor's animation plays them, from the generated fixtures/anims/actions.bin:
// which numbers fire as frames step, loop and stop, what SetLastFrame runs, how lookup indices
// truncate, passages closed and opened on a generated map, and the owner's removal.
#include "game/anim/animState.h"

#include "core/qar/pakFile.h"
#include "game/actors/actor.h"
#include "game/anim/anim.h"
#include "game/anim/animManager.h"
#include "game/base/gameDefs.h"
#include "game/base/managers.h"
#include "game/base/soundShader.h"
#include "math/zmath.h"

#include "support/looseBase.h"
#include "support/printCapture.h"
#include "support/recordingFx.h"
#include "support/recordingScriptObject.h"
#include "support/recordingSounds.h"
#include "support/serviceSwap.h"
#include "support/testFolder.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string fixtures = ZAN_BUILD_DIR "/fixtures/anims/";

// The animations of actions.bin, by ID.
enum : int {
    ANIM_COUNTING = 1, // 10 frames, restart 0: sound n at every number n from 0 to 10
    ANIM_RESTART3 = 2, // the same, restarting at frame 3
    ANIM_PASSAGE = 3,  // 4 frames: closes the passage at 1, a footstep at 2, opens it at 3
    ANIM_REMOVE = 4,   // 3 frames: the owner goes at 1
    ANIM_INDICES = 5,  // 3 frames: sounds by the indices 2.9, -0.5, 3 and -1 at frame 1
};

class ActorActionsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(zanAnimManager::LoadBinaryAnim(&block, (fixtures + "actions.bin").c_str(), true));
        // Sound n of the counting animations is entry n, named by its number.
        SetSounds({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
    }

    void TearDown() override { zanGame::cLocal->Defs().soundLookup.Empty(); }

    static void SetSounds(const std::vector<std::string> &names) {
        zanArray<zanStr> &lookup = zanGame::cLocal->Defs().soundLookup;
        lookup.Empty();
        for (const std::string &name : names) {
            lookup.Push(zanStr(name.c_str()));
        }
    }

    const anim_s *Anim(int id) const {
        for (unsigned i = 0; i < block.anims.Length(); i++) {
            if (block.anims[i].animID == id) {
                return &block.anims[i];
            }
        }
        ADD_FAILURE() << "no animation " << id << " in actions.bin";
        return nullptr;
    }

    // The numbers the counting sounds gave over some tics.
    std::vector<std::string> Play(zanActor &owner, int tics) {
        for (int i = 0; i < tics; i++) {
            owner.animState->Update();
        }
        return sounds.Names();
    }

    static std::vector<std::string> Numbers(std::initializer_list<int> list) {
        std::vector<std::string> out;
        for (int n : list) {
            out.push_back(std::to_string(n));
        }
        return out;
    }

    animBlock_s block;
    zanTest::RecordingSounds sounds;
    zanTest::ServiceSwap<zanSoundShaderManager> soundSwap{zanGame::cSoundShaders, &sounds};
    zanActor owner;
};

TEST_F(ActorActionsTest, FramesFireTheirNumbersAsPlaybackStepsOntoThem) {
    struct Case {
        const char *name;
        int anim;
        int flags;
        int tics;
        std::vector<std::string> fired;
    };
    const Case cases[] = {
        // 10 fires as frame 9 wraps to 0, once; 0 never fires during playback.
        {"looping, restart 0", ANIM_COUNTING, ANF_LOOP, 23,
         Numbers({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10})},
        // The wrap from 9 to 3 passes 10, 1, 2 and 3 in one step.
        {"looping, restart 3", ANIM_RESTART3, ANF_LOOP, 20,
         Numbers({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 2, 3})},
        // It stops on its last frame: the number of its frame count never fires.
        {"not looping", ANIM_COUNTING, 0, 40, Numbers({1, 2, 3, 4, 5, 6, 7, 8, 9})},
    };
    for (const Case &c : cases) {
        sounds.plays.clear();
        owner.animState->Set(Anim(c.anim), 1.0f, c.flags);
        EXPECT_EQ(c.fired, Play(owner, c.tics)) << c.name;
    }
}

TEST_F(ActorActionsTest, NothingFiresWhilePausedAndTheNextFrameFiresAfterResume) {
    owner.animState->Set(Anim(ANIM_COUNTING), 1.0f, ANF_LOOP);
    EXPECT_EQ(Numbers({1, 2}), Play(owner, 3));
    owner.animState->Pause();
    EXPECT_EQ(Numbers({1, 2}), Play(owner, 10));
    owner.animState->Resume();
    EXPECT_EQ(Numbers({1, 2, 3}), Play(owner, 1));
}

TEST_F(ActorActionsTest, SetLastFrameRunsEveryActionOnceOnlyWhenAsked) {
    owner.animState->Set(Anim(ANIM_COUNTING), 1.0f, ANF_LOOP);
    owner.animState->SetLastFrame();
    EXPECT_TRUE(sounds.plays.empty());
    EXPECT_EQ(9, owner.animState->frame);
    EXPECT_TRUE(owner.animState->Stopped());

    owner.animState->SetLastFrame(true);
    EXPECT_EQ(Numbers({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), sounds.Names());

    // Without an owner nothing runs.
    zanAnimState loose;
    loose.Set(Anim(ANIM_COUNTING), 1.0f, 0);
    sounds.plays.clear();
    loose.SetLastFrame(true);
    EXPECT_TRUE(sounds.plays.empty());
}

TEST_F(ActorActionsTest, SoundIndicesTruncateTowardZeroAndOutOfRangeOnesAreIgnored) {
    SetSounds({"first", "second", "third"});
    owner.vOrigin = zanVec3(10.0f, 20.0f, 30.0f);
    owner.animState->Set(Anim(ANIM_INDICES), 1.0f, 0);
    // 2.9 plays entry 2, -0.5 entry 0; 3 is past the end and -1 before the start.
    EXPECT_EQ((std::vector<std::string>{"third", "first"}), Play(owner, 2));
    ASSERT_FALSE(sounds.plays.empty());
    EXPECT_EQ(&owner, sounds.plays.back().source);
    EXPECT_EQ(30.0f, sounds.plays.back().origin.z);

    sounds.plays.clear();
    owner.flags |= AF_IGNORESOUNDEVENTS;
    owner.animState->Set(Anim(ANIM_INDICES), 1.0f, 0);
    EXPECT_TRUE(Play(owner, 2).empty());
}

TEST_F(ActorActionsTest, TheRemovingActionRemovesTheOwner) {
    owner.animState->Set(Anim(ANIM_REMOVE), 1.0f, 0);
    owner.animState->Update();
    EXPECT_FALSE(owner.IsStale());
    owner.animState->Update();
    EXPECT_TRUE(owner.IsStale());
}

// A code the engine does not know is the owner's script's: without a script object nothing is
// said; with one, the script runs the code's method, and a code it has no method for is reported
// as unknown.
TEST_F(ActorActionsTest, UnknownCodesGoToTheOwnersScript) {
    anim_s custom;
    custom.numFrames = 3;
    custom.actions.Push(frameAction_t{1, 321, {0.0f, 0.0f, 0.0f, 0.0f}});
    custom.numActions = 1;
    zan::cvarDeveloper.Set("1");
    {
        PrintCapture printed;
        owner.animState->Set(&custom, 1.0f, 0);
        Play(owner, 2);
        EXPECT_EQ(std::string::npos, printed.Text().find("Unknown animation action")) << printed.Text();
    }
    zanTest::RecordingScriptObject script;
    owner.scriptObject = &script;
    for (bool handled : {true, false}) {
        script.handlesAnimActions = handled;
        script.animActions = 0;
        PrintCapture printed;
        owner.animState->Set(&custom, 1.0f, 0);
        Play(owner, 2);
        EXPECT_EQ(1, script.animActions);
        EXPECT_EQ(handled ? std::string::npos : 0u,
                  printed.Text().find("Unknown animation action type (321) for \n"))
            << printed.Text();
    }
    owner.scriptObject = nullptr;
    zan::cvarDeveloper.Set("0");
}

// collisionareas.map: a row of 128-unit squares along x, square i holding sectors 2i and 2i + 1;
// square 3 is shallow water (area 2), square 4 dry (area 0, as are the other even squares),
// square 5 an event area (area 3).
class ActorPassageTest : public ActorActionsTest {
  protected:
    void SetUp() override {
        ActorActionsTest::SetUp();
        zanTest::UseBaseFolder(base, true);
        base.Write("maps/collisionareas.map",
                   zanTest::ReadFile(ZAN_BUILD_DIR "/fixtures/maps/collisionareas.map"));
        ASSERT_TRUE(zanGame::cWorld->LoadMap("maps/collisionareas.map"));
    }
    void TearDown() override {
        owner.UnlinkArea();
        owner.sectorLink.Remove();
        zanGame::cWorld->UnloadMap();
        zan::cPakFiles->Shutdown();
        zan::cvarDeveloper.Set("0");
        ActorActionsTest::TearDown();
    }

    static bool Blocked(int square) {
        const sector_t *sectors = zanGame::cWorld->sectors;
        const bool a = (static_cast<uint16_t>(sectors[2 * square].flags) & AAF_BLOCK) != 0;
        const bool b = (static_cast<uint16_t>(sectors[2 * square + 1].flags) & AAF_BLOCK) != 0;
        EXPECT_EQ(a, b) << "square " << square;
        return a;
    }

    zanTestFolder base;
};

// The passage lies at (-128, 0, 0) in the owner's frame, which is its yaw turned half a circle.
TEST_F(ActorPassageTest, ClosingAndOpeningFloodTheAreaAtTheOwnersPoint) {
    struct Case {
        const char *name;
        float yaw;
        int square; // the square the passage's point falls in
    };
    const Case cases[] = {
        {"facing +y", 0.0f, 5},
        {"facing -y", zanMath::pi, 3},
    };
    for (const Case &c : cases) {
        owner.radius = 16.0f;
        owner.height = 64.0f;
        owner.yaw = c.yaw;
        owner.footStepSounds[0] = "step";
        owner.SetPosition(zanVec3(576.0f, 40.0f, 0.0f));
        owner.floorHeight = owner.GetFloorHeight();
        sounds.plays.clear();
        owner.animState->Set(Anim(ANIM_PASSAGE), 1.0f, 0);

        Play(owner, 2);
        EXPECT_TRUE(Blocked(c.square)) << c.name;
        // Only the sectors joined to it in its own area: the owner's square and the next dry
        // square (area 0 as well, but not joined through area 0) stay open.
        EXPECT_FALSE(Blocked(4)) << c.name;
        EXPECT_FALSE(Blocked(c.square == 5 ? 3 : 5)) << c.name;
        EXPECT_FALSE(Blocked(c.square == 5 ? 6 : 2)) << c.name;
        // The owner is where it was.
        EXPECT_EQ(576.0f, owner.vOrigin.x) << c.name;
        EXPECT_EQ(&zanGame::cWorld->sectors[8], owner.sector) << c.name;

        EXPECT_EQ((std::vector<std::string>{"step"}), Play(owner, 1)) << c.name;
        Play(owner, 1);
        EXPECT_FALSE(Blocked(c.square)) << c.name;
    }
}

TEST_F(ActorPassageTest, AnOwnerOffTheMapChangesNoArea) {
    owner.animState->Set(Anim(ANIM_PASSAGE), 1.0f, 0);
    Play(owner, 4);
    for (unsigned i = 0; i < zanGame::cWorld->numSectors / 2; i++) {
        // Square 15 is the map's own blocking square.
        EXPECT_EQ(i == 15, Blocked(static_cast<int>(i))) << "square " << i;
    }
}

// --- Effects of the Fx lookup ------------------------------------------------------------------

// Code 900 spawns the Fx lookup's entry args[0] (truncated toward zero) at the offset of the
// owner's frame; indices outside the lookup spawn nothing.
TEST_F(ActorActionsTest, EffectActionsSpawnTheirLookupEntryAtTheOwnersPoint) {
    zanTest::RecordingFx fx;
    zanTest::ServiceSwap<zanFXManager> swap(zanGame::cFxManager, &fx);
    zanArray<zanStr> &lookup = zanGame::cLocal->Defs().fxLookup;
    lookup.Empty();
    for (const char *name : {"fx/a.zfx", "fx/b.zfx", "fx/c.zfx"}) {
        lookup.Push(zanStr(name));
    }
    anim_s spawning;
    spawning.numFrames = 3;
    for (float index : {2.9f, -0.5f, 3.0f, -1.0f}) {
        spawning.actions.Push(frameAction_t{1, 900, {index, -10.0f, 0.0f, 5.0f}});
    }
    spawning.numActions = spawning.actions.Length();
    owner.vOrigin = zanVec3(100.0f, 0.0f, 0.0f);
    owner.animState->Set(&spawning, 1.0f, 0);
    Play(owner, 2);
    lookup.Empty();
    ASSERT_EQ(2u, fx.spawns.size());
    EXPECT_EQ("fx/c.zfx", fx.spawns[0].path);
    EXPECT_EQ("fx/a.zfx", fx.spawns[1].path);
    for (const zanTest::RecordingFx::spawn_t &s : fx.spawns) {
        EXPECT_EQ(&owner, s.source);
        // At yaw 0 the owner's frame is turned half a circle: its -x is the world's +x.
        EXPECT_NEAR(110.0f, s.origin.x, 1e-3f);
        EXPECT_NEAR(0.0f, s.origin.y, 1e-3f);
        EXPECT_NEAR(5.0f, s.origin.z, 1e-3f);
        EXPECT_EQ(owner.qRotation.w, s.rotation.w);
        EXPECT_TRUE(s.blood);
    }
}

} // namespace
