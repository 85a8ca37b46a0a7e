// The body's view: the bob, the crawl height and the view offsets easing every tic, and the view
// built every frame (angle sums, eye, field of view, rotation, the underwater warp, the far plane
// and the death view into the model's head), on a body placed by hand in the generated room.
#include "game/player/puppet.h"

#include "core/cvar.h"
#include "core/object.h"
#include "game/anim/anim.h"
#include "game/anim/animState.h"
#include "game/base/gameInterface.h"
#include "game/base/objectList.h"
#include "game/player/puppetLocal.h"
#include "game/world/world.h"
#include "math/angle.h"
#include "math/matrix.h"
#include "math/zmath.h"
#include "renderer/model.h"
#include "renderer/renderModel.h"
#include "renderer/renderView.h"
#include "renderer/scene/renderScene.h"
#include "rhi/rhi.h"

#include "support/demoPackage.h"
#include "support/generatedMap.h"
#include "support/playView.h"
#include "support/serviceSwap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using zanPuppetLocal::Dying;
using zanPuppetLocal::ModelHeadNode;
using zanPuppetLocal::Movement;
using zanPuppetLocal::ViewOffsets;

// Turns degrees into radians, the unit of the angles checked here: 0.5f * DEG bounds a bob at half
// a degree.
constexpr float DEG = zanMath::rad;

// Leaves the level's lists before it goes, so that a test may free it before the map unloads.
struct puppetDelete_t {
    // Both unlinking steps work on the body's own links, so they have to run before the delete.
    // unique_ptr calls a deleter only for a non-null pointer, which is why there is no null check.
    void operator()(zanPuppet *body) const {
        body->UnlinkArea();
        body->sectorLink.Remove();
        delete body;
    }
};
using puppetPtr_t = std::unique_ptr<zanPuppet, puppetDelete_t>;

// The views the scene was handed for its reflection.
class RecordingScene : public zanRenderScene {
  public:
    // The three drawing hooks do nothing, as the tests read the finished zanRenderView and never
    // need a picture.
    void CleanUpData() override {}
    void DrawView(zanRenderView &, const sceneViewer_t &) override {}
    void InitScene(zanRenderView &, const sceneLevel_t &, const sceneViewer_t &) override {}
    void SetupReflectiveView(zanRenderView &view, const zanQuat &rotation) override {
        // Keeps the address and not a copy, so a test can check which view was handed over.
        // Reading through it later gives the view's state at that time, not at the time of the
        // call.
        views.push_back(&view);
        rotations.push_back(rotation);
    }
    // The two lists grow together, one entry for each call, so the same index in both belongs to
    // the same SetupReflectiveView.
    std::vector<const zanRenderView *> views;
    std::vector<zanQuat> rotations;
};

// Sets a cvar for a scope.
class CvarScope {
  public:
    // An unknown name fails the test but does not stop it, so the pointer is tested again here and
    // in the destructor. The old value goes into a string of its own before Set, and the restore
    // then doesn't depend on what Set does to the cvar's text.
    CvarScope(const char *name, const char *value) : cvar(zan::cCvars->Get(name)) {
        EXPECT_NE(nullptr, cvar) << name;
        if (cvar != nullptr) {
            previous = cvar->GetValue();
            cvar->Set(value);
        }
    }
    // Scopes end in reverse order, so one nested inside another puts back the value the outer one
    // had set.
    ~CvarScope() {
        if (cvar != nullptr) {
            cvar->Set(previous.c_str());
        }
    }

  private:
    zanCvar *cvar;
    std::string previous;
};

// a (x) b in Hamilton's order.
zanQuat Hamilton(const zanQuat &a, const zanQuat &b) {
    // Written out so that the expected rotation does not rest on zanQuat's own operator and its
    // order. The order shows in the sign: x (1,0,0,0) times y (0,1,0,0) gives z = +1, and swapped
    // it gives z = -1.
    zanQuat q;
    q.x = a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y;
    q.y = a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x;
    q.z = a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w;
    q.w = a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z;
    return q;
}

class PuppetView : public zanTest::GeneratedMapTest {
  protected:
    void SetUp() override {
        GeneratedMapTest::SetUp();
        Load("room.map");
        // The room's player start spawned a body of its own: the tests place theirs by hand.
        zanGame::cLocal->Objects().RemoveAllGameObjects();
        body.reset(new zanPuppet);
        // Standing and current heights start out equal, 80 and 80, 60 and 60, so nothing eases
        // until a test changes something.
        Movement(*body).standHeight = 80.0f;
        ViewOffsets(*body).standViewHeight = 60.0f;
        body->height = 80.0f;
        ViewOffsets(*body).viewHeight = 60.0f;
        Movement(*body).groundForwardSpeed = 10.24f;
        Movement(*body).groundBackwardSpeed = -10.24f;
        Movement(*body).moveMode = PMM_GROUND;
        // Puts the body into a sector, which the asserts below depend on. With the view height of
        // 60 this also fixes the eye at (512, 300, 60), which later tests use as a plain number.
        body->SetPosition(zanVec3(512.0f, 300.0f, 0.0f));
        ASSERT_NE(nullptr, body->sector);
        area = body->sector->area;
        ASSERT_NE(nullptr, area);
        // Both distances differ from the view's starting zFar of 1000, so a frame that moves the
        // far plane shows which of them it heads for.
        area->fogFar = 3000.0f;
        area->waterFogFar = 400.0f;
        view.zFar = 1000.0f;
    }
    void TearDown() override {
        // The deleter takes the body out of the level's lists, so this must come before the base
        // class unloads the map.
        body.reset();
        GeneratedMapTest::TearDown();
    }

    // Tics of the bob alone, with the actor's tic count running as the actor's tic runs it.
    void Tics(int count) {
        for (int i = 0; i < count; i++) {
            // UpdateBobbing is called directly and not through the body's Tick, so the count has
            // to be raised here, before each call.
            body->gameTicks++;
            zanPuppetView::UpdateBobbing(*body);
        }
    }

    puppetPtr_t body;
    mapArea_t *area = nullptr;
    zanRenderView view;
    zanTest::PlayLoopView play;
    zanTest::ServiceSwap<zanPlayView> playSwap{zanGame::cPlayView, &play};
    RecordingScene scene;
    zanTest::ServiceSwap<zanRenderScene> sceneSwap{zanRender::cScene, &scene};
};

TEST_F(PuppetView, StandingStillTheBobShrinksBySevenPercentATic) {
    ViewOffsets(*body).bobRoll = 0.02f;
    ViewOffsets(*body).bobPitch = -0.03f;
    ViewOffsets(*body).bobYaw = 0.01f;
    ViewOffsets(*body).bobBlend = 0.4f;
    // Each tic is compared with the values just before it, not with a power of 0.93, so rounding
    // does not add up over the tics.
    for (int tic = 0; tic < 5; tic++) {
        const float roll = ViewOffsets(*body).bobRoll;
        const float pitch = ViewOffsets(*body).bobPitch;
        const float yaw = ViewOffsets(*body).bobYaw;
        const float blend = ViewOffsets(*body).bobBlend;
        Tics(1);
        EXPECT_FLOAT_EQ(roll * 0.93f, ViewOffsets(*body).bobRoll) << tic;
        EXPECT_FLOAT_EQ(pitch * 0.93f, ViewOffsets(*body).bobPitch) << tic;
        EXPECT_FLOAT_EQ(yaw * 0.93f, ViewOffsets(*body).bobYaw) << tic;
        EXPECT_FLOAT_EQ(blend * 0.93f, ViewOffsets(*body).bobBlend) << tic;
    }
    // 0.93 to the power of 400 is about 2.5e-13, which leaves some 5e-15 of the pitch. The decay
    // has to run on toward zero and not stop at a small remainder.
    Tics(400);
    EXPECT_NEAR(0.0f, ViewOffsets(*body).bobPitch, 1e-12f);
}

TEST_F(PuppetView, WalkingBobSettlesAtItsWeightWithAPeriodOfTheSpeedSetting) {
    struct Case {
        const char *name;
        float moveSpeed;
        bool crawling;
        float blend;
    };
    // The weight depends on the size of the speed and is full from half the speed setting on: 5.12
    // of 10.24 already gives 0.44875, 2.56 gives half of that, and the sign does not matter.
    // Crawling halves it as well.
    static const Case cases[] = {
        {"full speed", 10.24f, false, 0.44875f},
        {"half speed", 5.12f, false, 0.44875f},
        {"quarter speed", 2.56f, false, 0.224375f},
        {"half speed backward", -5.12f, false, 0.44875f},
        {"crawling at full speed", 10.24f, true, 0.224375f},
    };
    for (const Case &c : cases) {
        // Every case starts from a still view and tic 0, so neither the blend nor the phase of the
        // case before reaches into it.
        ViewOffsets(*body).bobBlend = 0.0f;
        ViewOffsets(*body).bobPitch = 0.0f;
        ViewOffsets(*body).bobRoll = 0.0f;
        body->gameTicks = 0;
        Movement(*body).moveSpeed[1] = c.moveSpeed;
        body->PlayerFlags() = c.crawling ? PF_CRAWLING : 0u;
        // A hundred tics let the blend climb from 0 to its final weight, so the crossings below
        // are measured on a settled bob.
        Tics(100);
        EXPECT_NEAR(c.blend, ViewOffsets(*body).bobBlend, 1e-5f) << c.name;
        // The rate follows the forward speed setting, not the speed: a pitch cycle every
        // 2 pi x 48 / 10.24 tics, the roll at half that rate. Upward zero crossings, interpolated.
        std::vector<float> pitchUp;
        std::vector<float> rollUp;
        for (int tic = 0; tic < 600; tic++) {
            const float pitch = ViewOffsets(*body).bobPitch;
            const float roll = ViewOffsets(*body).bobRoll;
            Tics(1);
            if (pitch < 0.0f && ViewOffsets(*body).bobPitch >= 0.0f) {
                // A straight line between the two samples gives the fraction of the tic: from
                // -0.002 to 0.006 it is -0.002 / -0.008 = 0.25. The divisor cannot be zero,
                // because the first value is below zero and the second is not.
                pitchUp.push_back(static_cast<float>(tic) + pitch / (pitch - ViewOffsets(*body).bobPitch));
            }
            if (roll < 0.0f && ViewOffsets(*body).bobRoll >= 0.0f) {
                rollUp.push_back(static_cast<float>(tic) + roll / (roll - ViewOffsets(*body).bobRoll));
            }
        }
        // 600 tics hold about 20 pitch cycles of 29.45 tics and 10 roll cycles. The asserts also
        // guard the lines below, which call front and back and divide by the size less one.
        ASSERT_GE(pitchUp.size(), 10u) << c.name;
        ASSERT_GE(rollUp.size(), 5u) << c.name;
        // The mean over all the cycles: n crossings enclose n - 1 periods, so errors in single
        // crossings nearly vanish.
        const float pitchPeriod = (pitchUp.back() - pitchUp.front()) / static_cast<float>(pitchUp.size() - 1);
        const float rollPeriod = (rollUp.back() - rollUp.front()) / static_cast<float>(rollUp.size() - 1);
        EXPECT_NEAR(2.0f * zanMath::pi * 48.0f / 10.24f, pitchPeriod, 0.05f) << c.name;
        EXPECT_NEAR(2.0f * pitchPeriod, rollPeriod, 0.2f) << c.name;
        EXPECT_LE(std::fabs(ViewOffsets(*body).bobPitch), 0.5f * DEG) << c.name;
        EXPECT_LE(std::fabs(ViewOffsets(*body).bobRoll), 0.3f * DEG) << c.name;
    }
}

TEST_F(PuppetView, TheWalkingBobNeedsGroundWalkingAndTheSetting) {
    struct Case {
        const char *name;
        float moveSpeed;
        int moveMode;
        float z;
        const char *headBob;
    };
    // Each case breaks one condition and leaves the others met, so a failure names the condition
    // that was ignored.
    static const Case cases[] = {
        {"too slow", 0.05f, PMM_GROUND, 0.0f, "1"},
        {"jumping", 10.24f, PMM_JUMP, 0.0f, "1"},
        {"in the air", 10.24f, PMM_GROUND, 1.0f, "1"},
        {"g_headbob 0", 10.24f, PMM_GROUND, 0.0f, "0"},
    };
    for (const Case &c : cases) {
        CvarScope headBob("g_headbob", c.headBob);
        Movement(*body).moveSpeed[1] = c.moveSpeed;
        Movement(*body).moveMode = c.moveMode;
        body->vOrigin.z = c.z;
        // Nonzero starting values tell the two paths apart: the standing decay takes 0.4 to 0.372,
        // while a walking bob would pull the blend up toward 0.44875.
        ViewOffsets(*body).bobBlend = 0.4f;
        ViewOffsets(*body).bobPitch = 0.01f;
        Tics(1);
        EXPECT_FLOAT_EQ(0.4f * 0.93f, ViewOffsets(*body).bobBlend) << c.name;
        EXPECT_FLOAT_EQ(0.01f * 0.93f, ViewOffsets(*body).bobPitch) << c.name;
    }
}

TEST_F(PuppetView, CrawlingTakesHeightAndEyeToAQuarterAndBack) {
    body->PlayerFlags() = PF_CRAWLING;
    Tics(1);
    // Each tic covers an eighth of what is left: the height goes from 80 to 72.5 and the eye from
    // 60 to 54.375.
    EXPECT_FLOAT_EQ(80.0f + (20.0f - 80.0f) * 0.125f, body->height);
    EXPECT_FLOAT_EQ(60.0f + (15.0f - 60.0f) * 0.125f, ViewOffsets(*body).viewHeight);
    Tics(200);
    EXPECT_NEAR(20.0f, body->height, 1e-3f);
    EXPECT_NEAR(15.0f, ViewOffsets(*body).viewHeight, 1e-3f);
    body->PlayerFlags() = 0;
    Tics(1);
    // Standing up uses the same eighth, 20 to 27.5. The check allows a tolerance because the crawl
    // only came close to 20.
    EXPECT_NEAR(20.0f + 60.0f * 0.125f, body->height, 1e-3f);
    Tics(200);
    EXPECT_NEAR(80.0f, body->height, 1e-3f);
    EXPECT_NEAR(60.0f, ViewOffsets(*body).viewHeight, 1e-3f);
}

// These accessors share one signature so that the table below can name fields of different
// structures. They return references, as the test both writes the field and reads it back.
float &Roll(zanPuppet &body) {
    return body.roll;
}

float &RecoilPitch(zanPuppet &body) {
    return ViewOffsets(body).recoilPitch;
}

float &ClimbPitch(zanPuppet &body) {
    return ViewOffsets(body).climbPitch;
}

float &LandingOffset(zanPuppet &body) {
    return ViewOffsets(body).landingViewOffset;
}

TEST_F(PuppetView, ViewOffsetsDecayAtTheirModesRates) {
    struct Case {
        const char *name;
        float &(*field)(zanPuppet &);
        int moveMode;
        float rate;
    };
    static const Case cases[] = {
        {"roll on the ground", Roll, PMM_GROUND, 0.35f},
        {"roll climbing", Roll, PMM_CLIMB, 0.025f},
        {"roll under water", Roll, PMM_UNDERWATER, 0.025f},
        {"recoil pitch", RecoilPitch, PMM_CLIMB, 0.1f},
        {"climb pitch climbing", ClimbPitch, PMM_CLIMB, 0.05f},
        {"climb pitch jumping", ClimbPitch, PMM_JUMP, 0.125f},
        {"landing offset", LandingOffset, PMM_GROUND, 0.1f},
    };
    // Keeps the water's own bob out of the underwater case, so only the decay is at work.
    CvarScope waterBob("g_underwaterbob", "0");
    for (const Case &c : cases) {
        Movement(*body).moveMode = c.moveMode;
        c.field(*body) = 0.8f;
        Tics(1);
        // The rate is the share lost in a tic: roll 0.8 becomes 0.52 on the ground at 0.35, but
        // only 0.78 while climbing at 0.025.
        EXPECT_FLOAT_EQ(0.8f * (1.0f - c.rate), c.field(*body)) << c.name;
        // Cleared so that the next case starts with its own field as the only offset set here.
        c.field(*body) = 0.0f;
    }
}

TEST_F(PuppetView, WaterBobFollowsThePlayLoopsTicsAtTheModesFrequencies) {
    struct Case {
        int moveMode;
        float frequency[3];
    };
    // The frequencies are for roll, pitch and yaw in that order, the order of the bob array below.
    // Those under water are half the ones at the surface.
    static const Case cases[] = {
        {PMM_SWIM, {0.035f, 0.052f, 0.027f}},
        {PMM_UNDERWATER, {0.0175f, 0.026f, 0.0135f}},
    };
    static const float amplitude[3] = {0.011f, 0.014f, 0.018f};
    play.ticks = 100;
    for (const Case &c : cases) {
        Movement(*body).moveMode = c.moveMode;
        // Walking speed in water bobs only with the water.
        Movement(*body).moveSpeed[1] = 10.24f;
        ViewOffsets(*body).bobRoll = ViewOffsets(*body).bobPitch = ViewOffsets(*body).bobYaw = 0.0f;
        ViewOffsets(*body).bobBlend = 0.3f;
        // Called without Tics, so the body's own count stands still and the phase can only come
        // from play.ticks. For the swimmer's roll that is sin(100 * 0.035) * 0.011 * 0.5, about
        // -0.0019.
        zanPuppetView::UpdateBobbing(*body);
        const float *bob[3] = {&ViewOffsets(*body).bobRoll, &ViewOffsets(*body).bobPitch,
                               &ViewOffsets(*body).bobYaw};
        for (int i = 0; i < 3; i++) {
            EXPECT_FLOAT_EQ(std::sin(100.0f * c.frequency[i]) * amplitude[i] * 0.5f, *bob[i])
                << c.moveMode << " " << i;
        }
        // In water the walking blend is left alone: it neither decays to 0.279 nor climbs, despite
        // the walking speed set above.
        EXPECT_FLOAT_EQ(0.3f, ViewOffsets(*body).bobBlend) << c.moveMode;

        CvarScope off("g_underwaterbob", "0");
        // Read before the second call, which with the setting off shrinks this roll by the
        // standing rate instead of following the sine.
        const float roll = ViewOffsets(*body).bobRoll;
        zanPuppetView::UpdateBobbing(*body);
        EXPECT_FLOAT_EQ(roll * 0.93f, ViewOffsets(*body).bobRoll) << c.moveMode;
    }
}

TEST_F(PuppetView, ViewAnglesAddEveryOffsetAndWrapAfterEachSum) {
    struct Case {
        const char *name;
        float yaw, bobYaw;
        float pitch, jumpPitch, climbPitch, bobPitch, recoilPitch;
        float strafeRoll, roll, bobRoll;
        float viewYaw, viewPitch, viewRoll;
    };
    const float pi = zanMath::pi;
    // The pitch case crosses the limit twice when summed in the table's order: 3.0 + 0.3 wraps to
    // -2.983, adding 1.0 gives -1.983, taking 1.2 wraps to 3.1, and taking 0.2 ends at 2.9. The
    // roll case reaches -3.5, wraps to 2.783 and ends at 2.683.
    const Case cases[] = {
        {"small offsets", 1.0f, 0.01f, 0.1f, 0.2f, 0.05f, 0.01f, 0.02f, 0.03f, 0.1f, -0.01f, 1.01f, 0.38f,
         0.12f},
        {"yaw over pi", 3.0f, 0.3f, 0, 0, 0, 0, 0, 0, 0, 0, 3.3f - 2.0f * pi, 0, 0},
        {"pitch over pi and back", 0, 0, 3.0f, 0.3f, 1.0f, -1.2f, -0.2f, 0, 0, 0, 0, 2.9f, 0},
        {"roll under -pi", 0, 0, 0, 0, 0, 0, 0, -2.0f, -1.5f, -0.1f, 0, 0, -3.6f + 2.0f * pi},
    };
    for (const Case &c : cases) {
        body->yaw = c.yaw;
        ViewOffsets(*body).bobYaw = c.bobYaw;
        body->pitch = c.pitch;
        ViewOffsets(*body).jumpPitch = c.jumpPitch;
        ViewOffsets(*body).climbPitch = c.climbPitch;
        ViewOffsets(*body).bobPitch = c.bobPitch;
        ViewOffsets(*body).recoilPitch = c.recoilPitch;
        ViewOffsets(*body).strafeRoll = c.strafeRoll;
        body->roll = c.roll;
        ViewOffsets(*body).bobRoll = c.bobRoll;
        body->SetupView(view);
        EXPECT_NEAR(c.viewYaw, static_cast<float>(view.yaw), 1e-5f) << c.name;
        EXPECT_NEAR(c.viewPitch, static_cast<float>(view.pitch), 1e-5f) << c.name;
        EXPECT_NEAR(c.viewRoll, static_cast<float>(view.roll), 1e-5f) << c.name;
    }
}

TEST_F(PuppetView, TheEyeStandsAtTheViewHeightAndTheLandingDrop) {
    // The landing offset is negative for a drop and adds to the view height: 0 + 60 - 8 puts the
    // eye at 52.
    ViewOffsets(*body).landingViewOffset = -8.0f;
    body->SetupView(view);
    EXPECT_FLOAT_EQ(512.0f, view.origin.x);
    EXPECT_FLOAT_EQ(300.0f, view.origin.y);
    EXPECT_FLOAT_EQ(52.0f, view.origin.z);
    EXPECT_FLOAT_EQ(0.1f, view.zNear);
    // The scene keeps the finished view's mirror, with the counter tilt.
    ViewOffsets(*body).reflectTilt = zanQuat(0.2f, zanVec3::vecRight);
    body->SetupView(view);
    // One entry for each SetupView, so index 1 is the call made after the tilt was set.
    ASSERT_EQ(2u, scene.views.size());
    EXPECT_EQ(&view, scene.views[1]);
    EXPECT_FLOAT_EQ(ViewOffsets(*body).reflectTilt.x, scene.rotations[1].x);
    EXPECT_FLOAT_EQ(ViewOffsets(*body).reflectTilt.w, scene.rotations[1].w);
}

TEST_F(PuppetView, TheRotationIsPitchThenYawThenTheGroundTilt) {
    struct Case {
        float yaw, pitch;
        zanQuat tilt;
    };
    const Case cases[] = {
        {0.0f, 0.0f, zanQuat()},
        {0.7f, 0.3f, zanQuat()},
        {-2.5f, -0.4f, zanQuat(0.2f, zanVec3::vecRight)},
        {3.0f, 0.5f, zanQuat(-0.1f, zanVec3(0.6f, 0.8f, 0.0f))},
    };
    for (const Case &c : cases) {
        body->yaw = c.yaw;
        body->pitch = c.pitch;
        ViewOffsets(*body).groundTilt = c.tilt;
        body->SetupView(view);
        float a = c.yaw + zanMath::pi;
        // Wraps in place, and the comparison by components needs it: an angle and the same angle
        // less a full turn give quaternions of opposite sign. A yaw of 3.0 becomes 6.142 and then
        // -0.142.
        zanAngle::Normalize(a);
        const zanQuat qy(a, zanVec3::vecUp);
        const zanQuat qp(-c.pitch, zanVec3::vecRight);
        // The same rotation as in SetupView, built without zanQuat's operator: the pitch is the
        // left factor, the yaw comes next and the tilt is on the right.
        const zanQuat expected = Hamilton(Hamilton(qp, qy), c.tilt);
        EXPECT_NEAR(expected.x, view.orientation.x, 1e-6f) << c.yaw;
        EXPECT_NEAR(expected.y, view.orientation.y, 1e-6f) << c.yaw;
        EXPECT_NEAR(expected.z, view.orientation.z, 1e-6f) << c.yaw;
        EXPECT_NEAR(expected.w, view.orientation.w, 1e-6f) << c.yaw;
    }
    // Level and untilted, a point straight ahead of the body (yaw 0 faces +Y, yaw turns toward
    // +X) lies in the middle of the view, and one to its right on the right.
    for (float yaw : {0.0f, 0.9f, -2.0f}) {
        body->yaw = yaw;
        body->pitch = 0.0f;
        ViewOffsets(*body).groundTilt = zanQuat();
        body->SetupView(view);
        // Yaw 0 gives forward (0, 1, 0) and right (1, 0, 0). The two stay perpendicular at any
        // yaw.
        const zanVec3 forward(std::sin(yaw), std::cos(yaw), 0.0f);
        const zanVec3 right(std::cos(yaw), -std::sin(yaw), 0.0f);
        zanVec4 ndc;
        view.ProjectPoint(view.origin + forward * 200.0f, &ndc);
        EXPECT_NEAR(0.0f, ndc.x, 1e-4f) << yaw;
        EXPECT_NEAR(0.0f, ndc.y, 1e-4f) << yaw;
        // 50 to the side at 200 ahead. The bound of 0.1 only rules out a mirrored or centred point
        // and does not tie the test to a field of view.
        view.ProjectPoint(view.origin + forward * 200.0f + right * 50.0f, &ndc);
        EXPECT_GT(ndc.x, 0.1f) << yaw;
    }
}

TEST_F(PuppetView, TheFieldOfViewNarrowsByTheWarpFade) {
    CvarScope fov("r_fov", "90");
    body->SetupView(view);
    EXPECT_FLOAT_EQ(90.0f, view.fov);
    // The fade is taken off in degrees: 90 - 60 leaves 30.
    play.warpFade = 60.0f;
    body->SetupView(view);
    EXPECT_FLOAT_EQ(30.0f, view.fov);
}

TEST_F(PuppetView, UnderWaterTheProjectionBreathesWithTheWarpPhase) {
    // At the area's distance already, so that only the warp changes the projection.
    view.zFar = 3000.0f;
    // The body is still in ground mode, so this projection has no warp and serves as the measure
    // for the rest. It is copied because the same view is built again below.
    body->SetupView(view);
    const zanMatrix plain = view.projection;
    struct Case {
        float phase;
        float x, y;
    };
    const float halfTurnX = zanMath::pi / 0.015f; // cos(0.015 phase) = -1
    // The horizontal factor swings between 1 and 1.25 and the vertical one between 1 and 1.125,
    // each largest at phase 0. Their cosines run at 0.015 and 0.01 of the phase, so at half a turn
    // of the first the second is still on its way.
    const Case cases[] = {
        {0.0f, 1.25f, 1.125f},
        {halfTurnX, 1.0f, 1.0f + 0.125f * (1.0f + (std::cos(0.01f * halfTurnX) - 1.0f) / 2.0f)},
        {100.0f, 1.0f + 0.25f * (1.0f + (std::cos(1.5f) - 1.0f) / 2.0f),
         1.0f + 0.125f * (1.0f + (std::cos(1.0f) - 1.0f) / 2.0f)},
    };
    Movement(*body).moveMode = PMM_UNDERWATER;
    for (const Case &c : cases) {
        ViewOffsets(*body).warpPhase = c.phase;
        body->SetupView(view);
        EXPECT_NEAR(plain[0] * c.x, view.projection[0], 1e-5f) << c.phase;
        EXPECT_NEAR(plain[5] * c.y, view.projection[5], 1e-5f) << c.phase;
        // Only the two scale terms breathe. The depth term has to stay as it was.
        EXPECT_FLOAT_EQ(plain[10], view.projection[10]) << c.phase;
    }
    // Neither swimming nor with the setting off.
    ViewOffsets(*body).warpPhase = 0.0f;
    // Phase 0 is where the warp is strongest, so a warp applied by mistake would show as a factor
    // of 1.25. The first pass has the setting on but swims, the second is under water with the
    // setting off.
    for (bool swimming : {true, false}) {
        CvarScope off("g_underwaterbob", swimming ? "1" : "0");
        Movement(*body).moveMode = swimming ? PMM_SWIM : PMM_UNDERWATER;
        body->SetupView(view);
        EXPECT_FLOAT_EQ(plain[0], view.projection[0]) << swimming;
        EXPECT_FLOAT_EQ(plain[5], view.projection[5]) << swimming;
    }
}

TEST_F(PuppetView, TheFarPlaneGlidesTowardTheAreasDistance) {
    CvarScope extent("r_zfarextent", "100");
    body->SetupView(view);
    // The target is the fog distance plus the extent, 3100, and one frame covers a sixteenth of
    // the gap: 1000 + 131.25 = 1131.25.
    EXPECT_FLOAT_EQ(1000.0f + (3100.0f - 1000.0f) * 0.0625f, view.zFar);
    for (int frame = 0; frame < 300; frame++) {
        body->SetupView(view);
    }
    EXPECT_NEAR(3100.0f, view.zFar, 0.01f);
    // Another area: the plane glides there too, a sixteenth of the way a frame.
    mapArea_t other = *area;
    // Changed on a copy, so the level's own area keeps its distances. The new target is 600, and
    // one frame takes the plane from 3100 to 2943.75.
    other.fogFar = 500.0f;
    body->sector->area = &other;
    body->SetupView(view);
    EXPECT_NEAR(3100.0f + (600.0f - 3100.0f) * 0.0625f, view.zFar, 0.01f);
    // Fully submerged it is the area's distance under water.
    other.flags |= AAF_WATER;
    // The surface at 200 is well above the body's top at 80, so it counts as submerged. The target
    // is then waterFogFar plus the extent, 400 + 100 = 500, and no longer 600.
    other.waterHeight = 200.0f;
    const float before = view.zFar;
    body->SetupView(view);
    EXPECT_FLOAT_EQ(before + (500.0f - before) * 0.0625f, view.zFar);
    // The copy dies with this test while the sector lives on, so the level's area must be back
    // before the teardown.
    body->sector->area = area;
}

TEST_F(PuppetView, WithoutASectorOrWithShowCollisionThereIsNoFarPlane) {
    // A static flag shared by all scenes, so it is cleared right after the one frame that needs
    // it.
    zanRenderScene::bShowCollision = true;
    body->SetupView(view);
    zanRenderScene::bShowCollision = false;
    EXPECT_FLOAT_EQ(-0.999f, view.zFar);
    body->SetupView(view);
    // The next ordinary frame glides on from -0.999 like from any other distance, which gives
    // about 186.56, and does not jump to 3000.
    EXPECT_NEAR(-0.999f + (3000.0f + 0.999f) * 0.0625f, view.zFar, 1e-3f);

    // Put back at the end so that the body leaves the level from the sector it was placed in.
    sector_t *sector = body->sector;
    body->sector = nullptr;
    body->SetupView(view);
    EXPECT_FLOAT_EQ(-0.999f, view.zFar);
    body->sector = sector;
}

// The death view on the package's creature, posed without a GPU: its node 2 is the head, which
// a pose of the test's own lifts above the pelvis and turns by HEAD_TURN.
class PuppetDeathView : public PuppetView {
  protected:
    static constexpr float HEAD_TURN = 0.5f;

    void SetUp() override {
        PuppetView::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function. Without this check
        // the lines below would go on with a body that may not be set up.
        if (HasFatalFailure()) {
            return;
        }
        zanTest::MountDemoPackage();
        body->vScale = zanVec3(1.0f, 1.0f, 1.0f);
        body->SetModel("models/creature.bin", "anims/creature_anim.bin");
        ASSERT_TRUE(body->ModelValid());
        ASSERT_EQ(12, body->renderModel->NumNodes());
        // Both frames hold the same joints, so the head's place does not depend on the play time
        // and the tests can vary that time freely.
        pose.numFrames = 2;
        pose.numJoints = 12;
        for (unsigned j = 0; j < pose.numJoints; j++) {
            joint_s joint;
            if (j == 0) {
                joint.translation = zanVec3(0.0f, 0.0f, 30.0f);
            } else if (j == 2) {
                joint.translation = zanVec3(0.0f, -6.0f, 20.0f);
                joint.rotation = zanQuat(HEAD_TURN, zanVec3::vecUp);
            }
            // The joint goes into the initial pose and into both frames. The array for joint j is
            // pushed first, which is what makes the index j valid.
            pose.initial.Push(joint);
            pose.frameSet.Push(zanArray<joint_s>());
            pose.frameSet[j].Push(joint);
            pose.frameSet[j].Push(joint);
        }
        pose.frameYaw.Push(0.0f);
        pose.frameYaw.Push(0.0f);
        body->animState->Set(&pose, 4.0f, 0);
        ModelHeadNode(*body) = 2;
        Dying(*body) = true;
    }
    void TearDown() override {
        // The body goes before the purge so that it no longer holds the model then. The base
        // TearDown resets the pointer again, which does nothing on an empty one.
        body.reset();
        zanRender::cModels->PurgeUnusedModels();
        PuppetView::TearDown();
    }
    // The head node's place posed with the body unturned.
    zanVec3 HeadWithoutTurn() {
        // Poses the model with no rotation and then gives the body its turn back. The node
        // matrices are not updated again, so the one read below still belongs to the unturned
        // pose, with its place in the fourth row.
        const zanQuat turn = body->qRotation;
        body->qRotation = zanQuat();
        body->renderModel->Update();
        body->qRotation = turn;
        const zanMatrix &m = body->renderModel->nodeStates[2].matrix;
        return zanVec3(m.rows[3].x, m.rows[3].y, m.rows[3].z);
    }

    anim_s pose;
    // As a member it is in force before SetUp runs, so the model is loaded and posed with no
    // graphics state at all.
    zanTest::ServiceSwap<zanRHIState> noGPU{zanRHI::cState, nullptr};
};

TEST_F(PuppetDeathView, WithTheAnimationStoppedTheEyeSitsAtTheHead) {
    // Tilted as well as turned: the creature's head sits over its origin, where a turn alone
    // would not move it.
    const zanQuat turn = zanQuat(1.2f, zanVec3::vecUp) * zanQuat(0.6f, zanVec3::vecRight);
    body->qRotation = turn;
    body->yaw = 1.2f;
    body->animState->flags |= ANF_STOPPED;
    const zanVec3 head = HeadWithoutTurn();
    // The head is somewhere other than the eye, or the test shows nothing.
    ASSERT_GT(head.Distance(zanVec3(512.0f, 300.0f, 60.0f)), 1.0f);
    body->SetupView(view);
    EXPECT_NEAR(head.x, view.origin.x, 1e-3f);
    EXPECT_NEAR(head.y, view.origin.y, 1e-3f);
    EXPECT_NEAR(head.z, view.origin.z, 1e-3f);
    // The body's own turn is back for its drawing.
    EXPECT_FLOAT_EQ(turn.x, body->qRotation.x);
    EXPECT_FLOAT_EQ(turn.z, body->qRotation.z);
    EXPECT_FLOAT_EQ(turn.w, body->qRotation.w);
    // Half way to the head's turn, a quarter of the way from the death pitch to the head's level.
    EXPECT_NEAR(0.5f * HEAD_TURN, std::fabs(static_cast<float>(view.yaw) - 1.2f), 1e-4f);
    // Three quarters of the death pitch of -10 degrees are left, -7.5 degrees or about -0.131
    // radians.
    EXPECT_NEAR(-10.0f * DEG * 0.75f, static_cast<float>(view.pitch), 1e-4f);
    EXPECT_NEAR(0.0f, static_cast<float>(view.roll), 1e-4f);
}

TEST_F(PuppetDeathView, WhileTheAnimationPlaysTheEyeSlidesTowardTheHead) {
    struct Case {
        float playTime;
        float blend;
    };
    // The blend is half the play time, capped at 0.5: 0.25 gives 0.125, and 3.0 would give 1.5 but
    // stays at 0.5.
    static const Case cases[] = {{0.0f, 0.0f}, {0.25f, 0.125f}, {0.5f, 0.25f}, {3.0f, 0.5f}};
    const zanVec3 eye(512.0f, 300.0f, 60.0f);
    for (const Case &c : cases) {
        body->animState->flags &= ~ANF_STOPPED;
        body->animState->playTime = c.playTime;
        body->pitch = 0.0f;
        const zanVec3 head = HeadWithoutTurn();
        body->SetupView(view);
        // The eye moves by twice the blend, so the four cases put it at the start, a quarter of
        // the way, half way and at the head.
        const zanVec3 expected = eye + (head - eye) * (2.0f * c.blend);
        EXPECT_NEAR(expected.x, view.origin.x, 1e-3f) << c.playTime;
        EXPECT_NEAR(expected.y, view.origin.y, 1e-3f) << c.playTime;
        EXPECT_NEAR(expected.z, view.origin.z, 1e-3f) << c.playTime;
    }
    // A head node the model lacks leaves the eye where it is.
    ModelHeadNode(*body) = 40;
    // The model has 12 nodes, so 40 is out of range. The play time is still 3.0, where a valid
    // node would have pulled the eye all the way to the head.
    body->SetupView(view);
    EXPECT_FLOAT_EQ(60.0f, view.origin.z);
}

} // namespace
