// The audio listener follows the player's body: the game's per-tic sound update writes the
// listener matrix, and the OpenAL back end's update hands it to the real openal-soft (null
// device), where it is read back. What a player hears is the position and the side a sound pans
// to: OpenAL's right-hand axis (at x up) is the body's right.
#include "audio/audio.h"
#include "game/base/gameObject.h"
#include "game/base/playerInterface.h"
#include "game/play/game.h"
#include "game/view/camera.h"
#include "math/vector.h"
#include "support/audioStart.h"
#include "support/serviceSwap.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

class StandingBody : public zanGameObject {
  public:
    void Tick() override {}
};

// Only the body is asked for.
class BodyOnlyPlayer : public zanPlayer {
  public:
    zanGameObject *Body() override { return &body; }
    void ForgetBody() override {}
    int BodySectorIndex() override { return -1; }
    void SetBodyPlacement(const zanVec3 &, int, float, float, float) override {}
    void Reset() override {}
    void ClearWeaponRefs() override {}
    void SetLocked(bool) override {}
    bool Locked() const override { return false; }
    bool TeleportToCheckpoint() override { return false; }
    void SizeWeapons(int) override {}
    void PrintInfo(FILE *) override {}
    void GetSaveState(playerSaveState_t &) override {}
    void RestoreFromSaveFile(const playerSaveState_t &) override {}
    int NumWeapons() override { return 0; }
    bool OwnsWeapon(int) override { return false; }
    void SetWeaponOwned(int, bool) override {}
    ammoInfo_t *Ammo(int, bool) override { return nullptr; }
    void Reborn() override {}
    void Ready() override {}
    void StartTick(const zanPlayerCmd &) override {}
    void Tick(const zanPlayerCmd &) override {}
    bool TakeLife() override { return false; }
    void RebornFromNewLife() override {}
    int CheckpointMap() override { return -1; }
    void TeleportBody(const zanVec3 &, float, int) override {}
    bool GiveWeapon(int, int) override { return false; }
    bool GiveAmmo(ammoInfo_t *, int) override { return false; }
    void ChangeWeapon(int) override {}
    void CancelSpiritualTime(float) override {}
    void RaiseWeapon() override {}

    StandingBody body;
};

class Listener : public ::testing::Test {
  protected:
    void SetUp() override {
        zanTest::StartAudio();
        ASSERT_TRUE(zan::cAudio->IsInitialized());
    }
    void TearDown() override { zan::cAudio->Shutdown(); }

    zanGameLocal game;
    BodyOnlyPlayer player;
    zanTest::ServiceSwap<zanPlayer> playerSwap{zanGame::cPlayer, &player};
};

TEST_F(Listener, OpenALHearsFromTheBodyWithItsRightHandSide) {
    const float pi = 3.14159265f;
    struct Case {
        float yaw;
        zanVec3 right; // yaw turns from +Y toward +X, so yaw 0 faces +Y with +X to the right
    };
    for (const Case &c :
         {Case{0.0f, zanVec3(1, 0, 0)}, Case{pi / 2, zanVec3(0, -1, 0)}, Case{pi, zanVec3(-1, 0, 0)}}) {
        SCOPED_TRACE(c.yaw);
        player.body.vOrigin = zanVec3(100.0f, -50.0f, 25.0f);
        player.body.yaw = c.yaw;
        zanGamePlay::UpdateSounds();
        zan::cAudio->Update();

        ALfloat position[3] = {};
        alGetListenerfv(AL_POSITION, position);
        EXPECT_FLOAT_EQ(100.0f, position[0]);
        EXPECT_FLOAT_EQ(-50.0f, position[1]);
        EXPECT_FLOAT_EQ(25.0f, position[2]);

        ALfloat orientation[6] = {};
        alGetListenerfv(AL_ORIENTATION, orientation);
        const zanVec3 at(orientation[0], orientation[1], orientation[2]);
        const zanVec3 up(orientation[3], orientation[4], orientation[5]);
        const zanVec3 right = at.Cross(up);
        EXPECT_NEAR(1.0f, right.Dot(c.right), 1e-4f) << right.x << " " << right.y << " " << right.z;
    }
}

// While a cinematic shows the level from the camera, the player hears from the camera.
TEST_F(Listener, OpenALHearsFromTheCameraWhileItShowsTheLevel) {
    zanCamera &camera = *zanGame::cCamera;
    player.body.vOrigin = zanVec3(100.0f, -50.0f, 25.0f);
    camera.Reset();
    camera.StartCinematic(CMF_NO_INITIAL_FADEOUT);
    ASSERT_TRUE(camera.ViewingFromCamera());
    camera.origin = zanVec3(-300.0f, 40.0f, 8.0f);
    camera.yaw = 3.14159265f / 2;
    zanGamePlay::UpdateSounds();
    zan::cAudio->Update();
    ALfloat position[3] = {};
    alGetListenerfv(AL_POSITION, position);
    EXPECT_FLOAT_EQ(-300.0f, position[0]);
    EXPECT_FLOAT_EQ(40.0f, position[1]);
    EXPECT_FLOAT_EQ(8.0f, position[2]);
    ALfloat orientation[6] = {};
    alGetListenerfv(AL_ORIENTATION, orientation);
    const zanVec3 right = zanVec3(orientation[0], orientation[1], orientation[2])
                              .Cross(zanVec3(orientation[3], orientation[4], orientation[5]));
    EXPECT_NEAR(-1.0f, right.y, 1e-4f);

    // Back with the player, the body is heard from again.
    camera.Reset();
    zanGamePlay::UpdateSounds();
    zan::cAudio->Update();
    alGetListenerfv(AL_POSITION, position);
    EXPECT_FLOAT_EQ(100.0f, position[0]);
}

} // namespace
