// What the particle pass reads of the live effects through zanRender::cSceneFx: the walk in the
// live list's order, the record of an effect and its definition (trails, draw matrix, muzzle
// offset), an effect without a definition, and the removal the pass asks for.
#include "game/fx/fxScene.h"

#include "framework/linklist.h"
#include "game/base/gameObject.h"
#include "game/fx/fx.h"
#include "game/fx/fxInfo.h"
#include "game/fx/fxManager.h"
#include "renderer/sprite.h"
#include "support/testPlayer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class SceneFx : public testing::Test {
  protected:
    void TearDown() override {
        for (zanFx *fx : {&first, &second}) {
            zanGameFx::Manager().UnlinkLive(fx);
        }
    }
    fxinfo_t entry;
    zanFx first;
    zanFx second;
};

} // namespace

TEST_F(SceneFx, TheWalkFollowsTheLiveList) {
    ASSERT_EQ(&zanGameFx::SceneFx(), zanRender::cSceneFx);
    zanSceneFx &scene = zanGameFx::SceneFx();
    zanLinklist<zanFx> &live = zanGameFx::Manager().LiveList();
    ASSERT_EQ(&live, live.Next()) << "no effect is live before the test";
    EXPECT_EQ(nullptr, scene.NextFx(nullptr));
    first.fxInfo = &entry;
    second.fxInfo = &entry;
    first.fxLink.Add(live);
    second.fxLink.Add(live);
    EXPECT_EQ(&second, scene.NextFx(nullptr));
    EXPECT_EQ(&first, scene.NextFx(&second));
    EXPECT_EQ(nullptr, scene.NextFx(&first));

    // The pass's removal marks the effect stale; it stays in the list for the game's update.
    scene.Remove(&second);
    sceneFx_t record;
    scene.GetFx(&second, record);
    EXPECT_TRUE(record.stale);
    EXPECT_EQ(&first, scene.NextFx(&second));
}

TEST_F(SceneFx, ARecordHoldsTheEffectAndWhatItsDefinitionSaysAboutDrawing) {
    zanSceneFx &scene = zanGameFx::SceneFx();
    entry.sprite = zanRender::cSpriteManager->GetDefaultSheet();
    entry.drawType = 4;
    entry.visibilityType = 2;
    entry.onCollideWall = 1;
    entry.bTextureWrapMirrorWidth = true;
    entry.bDepthBuffer = true;
    entry.bMuzzleEffect = true;
    entry.rotationPivotX = 3.0f;
    first.fxInfo = &entry;
    first.vOrigin = zanVec3(1, 2, 3);
    first.floorHeight = -4.0f;
    first.qRotation = zanQuat(0.5f, zanVec3::vecUp);
    first.scale = 40.0f;
    first.angle = 0.25f;
    first.color = zanVec4(0.1f, 0.2f, 0.3f, 0.4f);
    first.envColor = zanVec4(0.5f, 0.6f, 0.7f, 0.8f);
    first.frame = 3;
    first.bGreenBlood = true;
    first.vMuzzleOffset = zanVec3(0, 10, -2);

    sceneFx_t record;
    scene.GetFx(&first, record);
    ASSERT_TRUE(record.hasDefinition);
    EXPECT_EQ(nullptr, record.trails) << "no trails";
    EXPECT_EQ(2.0f, record.origin.y);
    EXPECT_EQ(-4.0f, record.floorHeight);
    EXPECT_EQ(40.0f, record.scale);
    EXPECT_EQ(0.25f, record.angle);
    EXPECT_EQ(0.3f, record.color[2]);
    EXPECT_EQ(0.4f, record.alpha);
    EXPECT_EQ(0.8f, record.environmentColor[3]);
    EXPECT_EQ(3u, record.frame);
    EXPECT_TRUE(record.greenBlood);
    EXPECT_EQ(entry.sprite, record.sprite);
    EXPECT_EQ(4, record.drawType);
    EXPECT_EQ(2, record.visibilityType);
    EXPECT_EQ(1, record.onCollideWall);
    EXPECT_TRUE(record.mirrorWidth);
    EXPECT_TRUE(record.depthTest);
    EXPECT_TRUE(record.muzzleEffect);
    EXPECT_EQ(3.0f, record.rotationPivotX);
    // Draw type 4 turns with the effect's rotation.
    const zanMatrix turned(first.qRotation);
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(turned[i], record.drawMatrix[i]) << i;
    }
    // Without a player the offset keeps its direction.
    EXPECT_NEAR(10.0f, record.muzzleOffset.y, 1e-5f);
    EXPECT_NEAR(-2.0f, record.muzzleOffset.z, 1e-5f);
    // A muzzle effect follows the shown weapon's sway halfway: a weapon turned a quarter about
    // the vertical turns the offset by an eighth (no body, so nothing more).
    class SwayedPlayer : public zanTest::RecordPlayer {
      public:
        zanQuat WeaponRotation() override { return zanQuat(1.5707964f, zanVec3::vecUp); }
    } player;
    zanPlayer *const saved = zanGame::cPlayer;
    zanGame::cPlayer = &player;
    scene.GetFx(&first, record);
    zanGame::cPlayer = saved;
    const zanVec3 expected = zanVec3(0, 10, -2) * zanQuat(0.7853982f, zanVec3::vecUp);
    // The engine's slerp is the fast kind, a little short of unit length halfway.
    EXPECT_NEAR(expected.x, record.muzzleOffset.x, 0.02f);
    EXPECT_NEAR(expected.y, record.muzzleOffset.y, 0.02f);
    EXPECT_NEAR(-2.0f, record.muzzleOffset.z, 0.02f);
    EXPECT_GT(std::fabs(record.muzzleOffset.x), 5.0f) << "turned";

    zanLinklist<zanGameObject> trail;
    trail.Add(first.attachedTrails);
    first.startDelay = 2.0f;
    first.fxInfo = nullptr;
    scene.GetFx(&first, record);
    EXPECT_FALSE(record.hasDefinition);
    EXPECT_EQ(nullptr, record.sprite) << "nothing of a definition it does not have";
    EXPECT_EQ(2.0f, record.startDelay);
    EXPECT_EQ(&first.attachedTrails, record.trails);
    trail.Remove();
}
