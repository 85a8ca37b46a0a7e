// The enemies' level of the demo package, maps/arena.map: its wall, water, death pit and
// restricted area as the world loads them, its enemies spawned as zanAI with their placements'
// parameters once the level starts, and a decaying corpse fading out of the drawn level. Under
// the GL test window, so that the enemies' models load and the level can be drawn.
#include "game/ai/ai.h"

#include "core/cvar.h"
#include "game/base/gameDefs.h"
#include "game/base/gameInterface.h"
#include "game/base/objectList.h"
#include "game/world/spawnFlags.h"
#include "game/world/world.h"
#include "math/random.h"
#include "math/zmath.h"
#include "renderer/model.h"
#include "renderer/render2DFixture.h"
#include "renderer/renderView.h"
#include "renderer/scene/renderScene.h"
#include "renderer/sceneLevel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

namespace {

class Arena : public zan2DTest {
  public:
    Arena() {
        windowWidth = 320;
        windowHeight = 240;
    }

  protected:
    void SetUp() override {
        zan2DTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        zanGameDefs &defs = zanGame::cLocal->Defs();
        defs.defActors.LoadFilesInDirectory("defs/actors/", nullptr);
        defs.defFootstepInfo.LoadFile("defs/footstepInfo.txt");
        defs.defHeadTrackInfo.LoadFile("defs/headTrackInfo.txt");
        zanRand::SetSeed(31);
        ASSERT_TRUE(zanGame::cWorld->LoadMap("maps/arena.map"));
    }
    void TearDown() override {
        if (sceneStarted) {
            zanRender::cScene->CleanUpData();
        }
        if (zanGame::cWorld->bLoaded) {
            // The level's actors are linked into the sectors and trees about to be freed.
            zanGame::cLocal->Objects().RemoveAllGameObjects();
            zanGame::cWorld->UnloadMap();
        }
        zanGame::cLocal->Defs().Clear();
        zanRender::cModels->PurgeUnusedModels();
        zan2DTest::TearDown();
    }

    // The actors' level hooks, as the play loop runs them when a level starts.
    static void StartLevel() {
        zanLinklist<zanGameObject> &list = zanGame::cLocal->Objects().List();
        for (void (zanActor::*hook)() : {&zanActor::OnBeginLevel, &zanActor::OnPostBeginLevel}) {
            for (zanLinklist<zanGameObject> *n = list.Next(); n != &list; n = n->Next()) {
                if (n->Owner()->InstanceOf(&zanActor::info)) {
                    (static_cast<zanActor *>(n->Owner())->*hook)();
                }
            }
        }
    }

    // The scene from the player start's eye, facing +y as the start does.
    void StartScene() {
        view.FitToScreen();
        view.SetFOV(zanRenderView::cvarFOV.GetFloat());
        view.origin = zanVec3(START_X, START_Y, 64.0f);
        view.yaw = 0.0f;
        view.pitch = 0.0f;
        // The view faces -y unturned.
        view.orientation = zanQuat(zanMath::pi, zanVec3::vecUp);
        view.SetupMatrices();
        view.MakeClipPlanes();
        // The level's record and the viewer standing at the start, as the game hands them.
        zanGame::cWorld->FillSceneLevel(level);
        viewer.sector = zanGame::cWorld->SectorIndex(SectorAt(START_X, START_Y));
        zanRender::cScene->InitScene(view, level, viewer);
        sceneStarted = true;
    }

    static const sector_t *SectorAt(float x, float y) {
        const zanWorld &world = *zanGame::cWorld;
        for (uint32_t s = 0; s < world.numSectors; s++) {
            if (world.sectors[s].Contains(x, y)) {
                return &world.sectors[s];
            }
        }
        return nullptr;
    }

    // The enemy spawned from the first placement of the type.
    static zanAI *EnemyOfType(int type) {
        zanLinklist<zanGameObject> &list = zanGame::cLocal->Objects().List();
        for (zanLinklist<zanGameObject> *n = list.Next(); n != &list; n = n->Next()) {
            zanGameObject *object = n->Owner();
            if (object->InstanceOf(&zanAI::info) && static_cast<zanAI *>(object)->defType == type) {
                return static_cast<zanAI *>(object);
            }
        }
        return nullptr;
    }

    static constexpr float START_X = 1216.0f;
    static constexpr float START_Y = 400.0f;
    zanRenderView view;
    sceneLevel_t level;
    sceneViewer_t viewer;
    bool sceneStarted = false;
};

TEST_F(Arena, TheLevelHasItsWallWaterPitAndRestrictedArea) {
    struct Case {
        const char *what;
        float x, y;
        uint32_t areaFlags;
        float floor;
        float waterHeight;
    };
    const Case cases[] = {
        {"the floor under the player start", START_X, START_Y, 0u, 0.0f, 0.0f},
        {"the restricted area", 448.0f, 384.0f, AAF_RESTRICTED, 0.0f, 0.0f},
        {"the bottom of the death pit", 448.0f, 1984.0f, AAF_DEATHPIT, -1024.0f, 0.0f},
        {"the deep water", 1984.0f, 2112.0f, AAF_WATER, -256.0f, 32.0f},
        {"the shallow water", 1984.0f, 1664.0f, AAF_WATER | AAF_SHALLOWWATER, 0.0f, 32.0f},
    };
    for (const Case &c : cases) {
        const sector_t *sector = SectorAt(c.x, c.y);
        ASSERT_NE(nullptr, sector) << c.what;
        // Every area lies open to the sky.
        EXPECT_EQ(c.areaFlags | AAF_DRAWSKY | AAF_DRAWSUN, sector->area->flags) << c.what;
        // A sector carries its area's flags in its low 15 bits.
        EXPECT_EQ(static_cast<int16_t>(c.areaFlags & 0x7FFF), sector->flags) << c.what;
        EXPECT_FLOAT_EQ(c.floor, sector->FloorHeightAt(c.x, c.y)) << c.what;
        EXPECT_FLOAT_EQ(c.waterHeight, sector->area->waterHeight) << c.what;
    }
    // The wall is floor left out, with floor on both sides of it.
    EXPECT_EQ(nullptr, SectorAt(1216.0f, 1280.0f));
    EXPECT_NE(nullptr, SectorAt(1088.0f, 1280.0f));
    EXPECT_NE(nullptr, SectorAt(1344.0f, 1280.0f));
}

TEST_F(Arena, TheEnemiesStartWithTheirPlacementsParameters) {
    StartLevel();
    // The ranges as the placements store them, squared; none squared again at the start.
    struct Case {
        const char *what;
        int type;
        int health;
        float sight, fov, loud, quiet, attack, melee, leash;
        int attackChance;
        int attackBits;
        int meleeAttackBits;
        bool canTeleport;
    };
    const Case cases[] = {
        {"melee", 110, 50, 2048.0f, 1.2f, 1536.0f, 204.8f, 819.2f, 92.16f, 1536.0f, 75, 0, 0x1, false},
        {"ranged", 111, 40, 2560.0f, 0.785f, 2048.0f, 307.2f, 1024.0f, 81.92f, 2048.0f, 100, 0x3, 0, false},
        {"teleporter", 112, 45, 2048.0f, 0.785f, 1536.0f, 204.8f, 512.0f, 81.92f, 2048.0f, 60, 0, 0x1, true},
        {"swimmer", 113, 35, 1536.0f, 0.785f, 1536.0f, 204.8f, 819.2f, 81.92f, 1024.0f, 100, 0, 0x1, false},
        {"regenerating", 114, 70, 2048.0f, 0.785f, 1536.0f, 204.8f, 819.2f, 81.92f, 2048.0f, 100, 0, 0x1,
         false},
    };
    for (const Case &c : cases) {
        zanAI *ai = EnemyOfType(c.type);
        ASSERT_NE(nullptr, ai) << c.what;
        EXPECT_STREQ("zanAI", ai->ClassName()) << c.what;
        ASSERT_NE(nullptr, ai->mapActor) << c.what;
        EXPECT_EQ(c.health, ai->health) << c.what;
        EXPECT_FLOAT_EQ(c.sight * c.sight, ai->senses.sightRange) << c.what;
        EXPECT_FLOAT_EQ(c.fov, ai->senses.sightFOV) << c.what;
        EXPECT_FLOAT_EQ(c.loud * c.loud, ai->senses.loudRange) << c.what;
        EXPECT_FLOAT_EQ(c.quiet * c.quiet, ai->senses.quietRange) << c.what;
        EXPECT_FLOAT_EQ(c.attack * c.attack, ai->combat.attackRange) << c.what;
        EXPECT_FLOAT_EQ(c.melee * c.melee, ai->combat.meleeRange) << c.what;
        EXPECT_FLOAT_EQ(c.leash * c.leash, ai->senses.leashRadius) << c.what;
        EXPECT_EQ(c.attackChance, ai->combat.attackChance) << c.what;
        EXPECT_EQ(c.attackBits, ai->combat.attackBits) << c.what;
        EXPECT_EQ(c.meleeAttackBits, ai->combat.meleeAttackBits) << c.what;
        EXPECT_EQ(c.canTeleport, ai->teleport.bCanTeleport) << c.what;
        EXPECT_TRUE(ai->ModelValid()) << c.what;
        if (c.type != 114) {
            EXPECT_EQ(0, ai->regen.regenerate) << c.what;
        }
    }
    // The swimmer starts in the deep water; the teleporter's placement asks for teleporting.
    const zanAI *swimmer = EnemyOfType(113);
    ASSERT_NE(nullptr, swimmer->sector);
    EXPECT_EQ(AAF_WATER, swimmer->sector->area->flags & ~(AAF_DRAWSKY | AAF_DRAWSUN));
    EXPECT_NE(0, EnemyOfType(112)->spawnFlags1 & SF1_CANTELEPORT);

    // The regenerating one: the placement's count of 2 wins over its definition's 3.
    zanAI *revenant = EnemyOfType(114);
    EXPECT_NE(0, revenant->spawnFlags1 & SF1_REGENERATES);
    EXPECT_GE(revenant->regen.regenerate, 0);
    EXPECT_LE(revenant->regen.regenerate, 2);
    std::set<int> counts;
    for (int seed = 0; seed < 64; seed++) {
        zanRand::SetSeed(seed);
        zanAIDamage::ResetRegenerate(*revenant);
        counts.insert(revenant->regen.regenerate);
    }
    EXPECT_EQ((std::set<int>{0, 1, 2}), counts);
}

TEST_F(Arena, ADecayingCorpseFadesOutAndIsGoneAtDecayTime60) {
    StartLevel();
    StartScene();
    // A query's answer from one frame would hide the corpse in the next.
    zan::cCvars->Set("r_useocclusionquery", "0");
    // The melee enemy lies dead before the player start, which faces +y.
    zanAI *corpse = EnemyOfType(110);
    ASSERT_NE(nullptr, corpse);
    corpse->SetPosition(zanVec3(START_X, START_Y + 180.0f, 0.0f));
    ASSERT_NE(nullptr, corpse->sector);
    corpse->health = 0;
    corpse->flags |= AF_DEAD;
    // Only the model's fade is compared: its blob shadow on the floor is the shadows' own.
    corpse->flags &= ~AF_CASTSHADOW;

    const auto frame = [&] {
        Clear(Green);
        zanRender::cScene->DrawView(view, viewer);
        std::vector<rgb_t> pixels;
        for (int y = 0; y < windowHeight; y++) {
            const std::vector<rgb_t> row = Row(y);
            pixels.insert(pixels.end(), row.begin(), row.end());
        }
        return pixels;
    };
    // From the level drawn without the corpse: the pixels that differ, and the sum of every
    // pixel's difference (overlapping translucent parts may brighten single pixels, so the total
    // is what shows the fade).
    struct difference_t {
        int pixels = 0;
        int64_t total = 0;
    };
    const auto compare = [](const std::vector<rgb_t> &a, const std::vector<rgb_t> &b) {
        difference_t d;
        for (size_t i = 0; i < a.size(); i++) {
            const int delta =
                std::abs(a[i].r - b[i].r) + std::abs(a[i].g - b[i].g) + std::abs(a[i].b - b[i].b);
            d.total += delta;
            if (delta > 6) {
                d.pixels++;
            }
        }
        return d;
    };

    corpse->flags |= AF_HIDDEN;
    const std::vector<rgb_t> without = frame();
    corpse->flags &= ~AF_HIDDEN;
    struct Case {
        float decayTime;
        difference_t seen;
    };
    Case cases[] = {{0.0f, {}}, {2.0f, {}}, {30.0f, {}}, {59.0f, {}}, {60.0f, {}}};
    for (Case &c : cases) {
        corpse->regen.decayTime = c.decayTime;
        c.seen = compare(frame(), without);
    }
    zan::cCvars->Set("r_useocclusionquery", "1");

    EXPECT_GT(cases[0].seen.pixels, 100) << "the corpse is in view";
    EXPECT_GT(cases[1].seen.pixels, 100) << "barely faded";
    // Half faded and flattened: still there, but blended with what lies behind it.
    EXPECT_GT(cases[2].seen.pixels, 0);
    EXPECT_LT(cases[2].seen.pixels, cases[1].seen.pixels);
    EXPECT_LT(cases[2].seen.total * 4, cases[1].seen.total * 3);
    EXPECT_LT(cases[3].seen.total * 10, cases[2].seen.total);
    EXPECT_EQ(0, cases[4].seen.pixels) << "gone at 60";
}

} // namespace
