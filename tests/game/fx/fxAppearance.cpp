// The effect's appearance: the colour jitter's integer arithmetic and the system generator it
// draws from, green blood, the fade in and out, the sprite animation of every animation type,
// the scale, and the draw and orientation matrices with their caches.
#include "game/fx/fx.h"

#include "core/cvar.h"
#include "core/parser/parserFixture.h"
#include "game/base/gameInterface.h"
#include "game/base/objectList.h"
#include "game/base/playView.h"
#include "game/fx/fxInfo.h"
#include "game/fx/fxManager.h"
#include "game/world/world.h"
#include "math/random.h"
#include "renderer/renderView.h"
#include "renderer/sprite.h"
#include "support/playView.h"
#include "support/serviceSwap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

bool Same(const zanVec3 &a, const zanVec3 &b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

bool Same(const zanMatrix &a, const zanMatrix &b) {
    for (int i = 0; i < 16; i++) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

::testing::AssertionResult Near(const zanVec3 &expected, const zanVec3 &actual) {
    const float e = 1e-5f;
    if (std::fabs(expected.x - actual.x) < e && std::fabs(expected.y - actual.y) < e &&
        std::fabs(expected.z - actual.z) < e) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "expected (" << expected.x << ", " << expected.y << ", " << expected.z << ") got (" << actual.x
           << ", " << actual.y << ", " << actual.z << ")";
}

zanVec3 Rgb(const zanVec4 &c) {
    return zanVec3(c.x, c.y, c.z);
}

// A sheet of count frames, made in place.
struct sheet_t {
    explicit sheet_t(int count) {
        for (int i = 0; i < count; i++) {
            spriteInfo_t frame{};
            frame.index = i;
            sprite.sprites.Push(frame);
        }
    }
    zanSprite sprite;
};

class ViolenceLevel {
  public:
    explicit ViolenceLevel(const char *level) : cvar(zan::cCvars->Get("g_violencelevel")) {
        previous = cvar->GetValue();
        cvar->Set(level);
    }
    ~ViolenceLevel() { cvar->Set(previous.c_str()); }

  private:
    zanCvar *cvar;
    std::string previous;
};

TEST(FxAppearance, TheJitterWorksOnIntegerChannels) {
    enum kind_e { HUE, SATURATION, BRIGHTNESS };
    struct Case {
        kind_e kind;
        zanVec3 in;
        int amount;
        zanVec3 out;
    };
    const Case cases[] = {
        {HUE, {255, 0, 0}, 85, {0, 0, 255}},
        {HUE, {255, 0, 0}, -85, {0, 255, 0}},
        // Past +-85 the hue holds the permutation reached there.
        {HUE, {255, 0, 0}, 100, {0, 0, 255}},
        {HUE, {255, 0, 0}, -100, {0, 255, 0}},
        // 135 and 120 parts of red: the blue channel 120 * 255 * 255 / (135 * 255), truncated.
        {HUE, {255, 0, 0}, 40, {255, 0, 226}},
        // The amount is a signed byte: 200 turns as -56 does.
        {HUE, {255, 0, 0}, 200, {132, 255, 0}},
        {HUE, {255, 0, 0}, 256, {255, 0, 0}},
        // No weight on any channel: copied, floats and all.
        {HUE, {0, 0, 0}, 40, {0, 0, 0}},
        {HUE, {12.5f, 0.25f, 3}, 0, {12.5f, 0.25f, 3}},
        {SATURATION, {100, 50, 0}, 10, {135, 87, 39}},
        // The low byte of each channel: 356 reads as 100.
        {SATURATION, {356, 50, 0}, 10, {135, 87, 39}},
        {SATURATION, {100.5f, 50, 0}, 0, {100.5f, 50, 0}},
        {BRIGHTNESS, {100, 50, 0}, 51, {80, 40, 0}},
        // A negative amount brightens.
        {BRIGHTNESS, {100, 50, 0}, -51, {120, 60, 0}},
        {BRIGHTNESS, {100.5f, 50, 0}, 0, {100.5f, 50, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " amount " << c.amount);
        zanVec3 out(-1, -1, -1);
        zanVec3 inPlace = c.in;
        if (c.kind == HUE) {
            zanFx::SetHue(out, c.amount, c.in);
            zanFx::SetHue(inPlace, c.amount, inPlace);
        } else if (c.kind == SATURATION) {
            zanFx::SetSaturation(out, c.amount, c.in);
            zanFx::SetSaturation(inPlace, c.amount, inPlace);
        } else {
            zanFx::SetBrightness(out, c.amount, c.in);
            zanFx::SetBrightness(inPlace, c.amount, inPlace);
        }
        EXPECT_TRUE(Same(c.out, out)) << out.x << " " << out.y << " " << out.z;
        // RandomizeColors passes one vector as both.
        EXPECT_TRUE(Same(c.out, inPlace)) << inPlace.x << " " << inPlace.y << " " << inPlace.z;
    }
}

TEST(FxAppearance, GreenBloodSwapsRedAndGreenAtViolenceLevelOne) {
    struct Case {
        const char *level;
        bool blood;
        bool green;
    };
    const Case cases[] = {{"0", true, false}, {"1", true, true}, {"2", true, false}, {"1", false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " blood " << c.blood);
        ViolenceLevel level(c.level);
        fxinfo_t info;
        info.bBlood = c.blood;
        info.whiteColor = zanVec3(0.8f, 0.1f, 0.1f);
        info.blackColor = zanVec3(0.2f, 0.5f, 0.3f);
        zanFx fx;
        fx.fxInfo = &info;
        fx.color.w = 0.5f;
        fx.RandomizeColors();
        // Without jitter the colours are copied as floats, so the swap is exact.
        EXPECT_TRUE(Same(c.green ? zanVec3(0.1f, 0.8f, 0.1f) : info.whiteColor, Rgb(fx.color)));
        EXPECT_TRUE(Same(c.green ? zanVec3(0.5f, 0.2f, 0.3f) : info.blackColor, Rgb(fx.envColor)));
        EXPECT_EQ(c.green, fx.bGreenBlood);
        EXPECT_EQ(0.5f, fx.color.w) << "the alpha is InitializeFxData's";
    }
}

// Every colour a draw can give is one of the hue and brightness steps of the ranges, both colours
// take the same draws, and the game generator's sequence does not move.
TEST(FxAppearance, TheJitterDrawsFromTheSystemGeneratorWithinItsRanges) {
    fxinfo_t info;
    info.whiteColor = zanVec3(1.0f, 0.0f, 0.0f);
    info.blackColor = info.whiteColor;
    info.hueRandom = 0.5f;        // 127: hues -63 .. 63
    info.brightnessRandom = 0.2f; // 51: 0 .. 50
    std::set<std::tuple<float, float, float>> possible;
    for (int h = -63; h <= 63; h++) {
        for (int v = 0; v <= 50; v++) {
            zanVec3 c(255, 0, 0);
            zanFx::SetHue(c, h, c);
            if (v != 0) {
                zanFx::SetBrightness(c, v, c);
            }
            possible.insert({c.x / 255.0f, c.y / 255.0f, c.z / 255.0f});
        }
    }
    zanRand::SetSeed(11);
    const int first = zanRand::Int();
    const int second = zanRand::Int();
    zanRand::SetSeed(11);
    std::set<std::tuple<float, float, float>> seen;
    for (int i = 0; i < 300; i++) {
        zanFx fx;
        fx.fxInfo = &info;
        fx.RandomizeColors();
        const std::tuple<float, float, float> white(fx.color.x, fx.color.y, fx.color.z);
        ASSERT_EQ(1u, possible.count(white)) << fx.color.x << " " << fx.color.y << " " << fx.color.z;
        ASSERT_TRUE(Same(Rgb(fx.color), Rgb(fx.envColor)));
        seen.insert(white);
    }
    EXPECT_GT(seen.size(), 20u) << "the draws vary";
    EXPECT_EQ(first, zanRand::Int());
    EXPECT_EQ(second, zanRand::Int());
}

// The updates of one running tic, in the tic's order, and the life it loses.
void RunTic(zanFx &fx) {
    fx.UpdateAnimation(zanGame::GameSpeed());
    fx.UpdateScaling(zanGame::GameSpeed());
    fx.UpdateFade();
    fx.lifeTime -= 0.25f;
}

int Alpha(const zanFx &fx) {
    return static_cast<int>(std::lround(fx.color.w * 255.0f));
}

TEST(FxAppearance, FadeInRisesByHalfItsStepAndReaches255OnTic24) {
    fxinfo_t info;
    info.lifeTime = 100;
    info.fadeInTime = 10;
    info.scaleDest = 1.0f;
    zanFx fx;
    fx.fxInfo = &info;
    fx.lifeTime = 100.0f;
    for (int tic = 1; tic <= 30; tic++) {
        RunTic(fx);
        // 255 / 11 = 23, halved.
        ASSERT_EQ(std::min(11 * tic, 255), Alpha(fx)) << "tic " << tic;
        ASSERT_EQ(fx.color.w, fx.envColor.w);
    }
}

TEST(FxAppearance, FadeOutFollowsTheLifeLeft) {
    struct Case {
        float lifeLeft;
        int alpha;
    };
    // (int)(life * 255 / 21); at 20 frames and more it is not fading yet.
    const Case cases[] = {{10.0f, 121}, {19.75f, 239}, {20.0f, 255}, {0.0f, 0}, {-1.0f, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lifeLeft);
        fxinfo_t info;
        info.lifeTime = 20;
        info.fadeOutTime = 20;
        zanFx fx;
        fx.fxInfo = &info;
        fx.color.w = 1.0f;
        fx.lifeTime = c.lifeLeft;
        fx.UpdateFade();
        EXPECT_EQ(c.alpha, Alpha(fx));
        EXPECT_EQ(fx.color.w, fx.envColor.w);
    }
}

// The largest int as a fade time: the step's divisor does not overflow, and a fade that long
// barely moves the alpha.
TEST(FxAppearance, TheLargestFadeTimesStepWithoutOverflow) {
    fxinfo_t info;
    info.lifeTime = 100;
    info.fadeInTime = INT32_MAX;
    info.fadeOutTime = INT32_MAX;
    zanFx fx;
    fx.fxInfo = &info;
    fx.lifeTime = 100.0f;
    fx.UpdateFade();
    EXPECT_EQ(0, Alpha(fx)) << "100 tics of a fade-out of 2^31";
}

// A time of -1 in the file would divide by zero (a fade-in whose effect got more life than its
// entry, a fade-out below -1 frames); the alpha stays as it is.
TEST(FxAppearance, AFadeTimeOfMinusOneLeavesTheAlpha) {
    fxinfo_t info;
    info.lifeTime = 10;
    info.fadeInTime = -1;
    info.fadeOutTime = -1;
    zanFx fx;
    fx.fxInfo = &info;
    fx.color.w = 1.0f;
    fx.lifeTime = 15.0f;
    fx.UpdateFade();
    EXPECT_EQ(255, Alpha(fx));
    fx.lifeTime = -3.0f;
    fx.UpdateFade();
    EXPECT_EQ(255, Alpha(fx));
}

// The frame after each tic on a 4-frame sheet with animSpeed 30: a step every second tic.
TEST(FxAppearance, EachAnimationTypeStepsItsWay) {
    struct Case {
        int animType;
        bool renew;
        std::vector<int> frames; // after tics 1 .. 10; -1 a draw of zanRand::Max(4)
        int stopsOnTic;          // bAnimating false from this tic, 0 never
    };
    const Case cases[] = {
        {2, false, {0, 1, 1, 2, 2, 3, 3, 0, 0, 1}, 0},
        {1, false, {0, 1, 1, 2, 2, 3, 3, 3, 3, 3}, 8},
        // The ping-pong type never advances the frame it is given.
        {3, false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
        {4, false, {0, -1, -1, -1, -1, -1, -1, -1, -1, -1}, 0},
        {5, false, {0, 1, 1, 2, 2, 3, 3, -1, -1, -1}, 8},
        {6, false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
        // Renewed: back to 0 with the ticker still run out, so the next tic steps again.
        {0, true, {0, 1, 1, 2, 2, 3, 3, 0, 1, 1}, 0},
        {9, true, {0, 1, 1, 2, 2, 3, 3, 0, 1, 1}, 0},
    };
    sheet_t sheet(4);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "animType " << c.animType);
        fxinfo_t info;
        info.sprite = &sheet.sprite;
        info.animType = c.animType;
        info.animSpeed = 30;
        info.lifeTime = 100;
        zanFx fx;
        fx.fxInfo = &info;
        fx.lifeTime = 100.0f;
        fx.bAnimating = true;
        fx.bRenew = c.renew;
        fx.animTicker = info.animSpeed;
        zanRand::SetSeed(3);
        std::vector<int> draws;
        for (int i = 0; i < 10; i++) {
            draws.push_back(zanRand::Max(4));
        }
        zanRand::SetSeed(3);
        size_t drawn = 0;
        int expectedRandom = -1;
        for (int tic = 1; tic <= 10; tic++) {
            fx.UpdateAnimation(zanGame::GameSpeed());
            int expected = c.frames[tic - 1];
            if (expected == -1) {
                // A random type draws on the tics it steps.
                const bool steps = c.animType == 4 ? tic % 2 == 0 : tic == 8;
                if (steps) {
                    expectedRandom = draws[drawn++];
                }
                expected = expectedRandom;
            }
            ASSERT_EQ(expected, static_cast<int>(fx.frame)) << "tic " << tic;
            ASSERT_EQ(c.stopsOnTic == 0 || tic < c.stopsOnTic, fx.bAnimating) << "tic " << tic;
            ASSERT_FALSE(fx.IsStale()) << "tic " << tic;
        }
        EXPECT_FALSE(fx.bRenew);
    }
}

TEST(FxAppearance, AFrameLastsAnimSpeedOverFifteenTicsRoundedUp) {
    struct Case {
        int animSpeed;
        int ticsPerFrame;
    };
    const Case cases[] = {{10, 1}, {15, 1}, {20, 2}, {30, 2}, {45, 3}, {0, 1}};
    sheet_t sheet(4);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.animSpeed);
        fxinfo_t info;
        info.sprite = &sheet.sprite;
        info.animType = 2;
        info.animSpeed = c.animSpeed;
        zanFx fx;
        fx.fxInfo = &info;
        fx.bAnimating = true;
        fx.animTicker = info.animSpeed;
        for (int tic = 1; tic <= 12; tic++) {
            fx.UpdateAnimation(zanGame::GameSpeed());
            EXPECT_EQ((tic / c.ticsPerFrame) % 4, static_cast<int>(fx.frame)) << "tic " << tic;
        }
    }
}

// With animFriction the rate follows the speed: a still effect never steps, one at half the
// friction's pace steps at 7 a tic, a fast one at the full 15.
TEST(FxAppearance, AnimFrictionSlowsTheAnimationWithTheSpeed) {
    struct Case {
        zanVec3 velocity;
        int firstStepTic; // 0 never within 12 tics
    };
    const Case cases[] = {{{0, 0, 0}, 0}, {{0, 1, 0}, 5}, {{0, 4, 0}, 2}, {{30, 0, 40}, 2}};
    sheet_t sheet(4);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.velocity.y);
        fxinfo_t info;
        info.sprite = &sheet.sprite;
        info.animType = 2;
        info.animSpeed = 30;
        info.animFriction = 60.0f;
        zanFx fx;
        fx.fxInfo = &info;
        fx.vVelocity = c.velocity;
        fx.bAnimating = true;
        fx.animTicker = info.animSpeed;
        int firstStep = 0;
        for (int tic = 1; tic <= 12 && firstStep == 0; tic++) {
            fx.UpdateAnimation(zanGame::GameSpeed());
            if (fx.frame != 0) {
                firstStep = tic;
            }
        }
        EXPECT_EQ(c.firstStepTic, firstStep);
    }
}

TEST(FxAppearance, WithoutASpriteNothingAnimates) {
    fxinfo_t info;
    info.animType = 2;
    info.animSpeed = 1;
    zanFx fx;
    fx.fxInfo = &info;
    fx.bAnimating = true;
    for (int tic = 0; tic < 4; tic++) {
        fx.UpdateAnimation(zanGame::GameSpeed());
    }
    EXPECT_EQ(0u, fx.frame);
    EXPECT_FALSE(fx.IsStale());
}

TEST(FxAppearance, ScaleGrowsLinearlyWithScaleLerpAndEasesWithout) {
    struct Case {
        bool lerp;
        float scale;
        float scaleDest;
        std::vector<float> after; // after tics 1, 2, 3
    };
    const Case cases[] = {
        {true, 100.0f, -4.0f, {100.0f - 10.24f, 100.0f - 2 * 10.24f, 100.0f - 3 * 10.24f}},
        {true, 4000.0f, 1000.0f, {4096.0f, 4096.0f, 4096.0f}},
        // A quarter of the way to scaleDest x scale each tic.
        {false, 100.0f, 0.0f, {75.0f, 56.25f, 42.1875f}},
        {false, 1.0f, 2.0f, {1.25f, 1.5625f, 1.953125f}},
        // The target is held to 4096.
        {false, 100.0f, 100.0f, {1099.0f, 1848.25f, 2410.1875f}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "lerp " << c.lerp << " from " << c.scale << " by " << c.scaleDest);
        fxinfo_t info;
        info.bScaleLerp = c.lerp;
        zanFx fx;
        fx.fxInfo = &info;
        fx.scale = c.scale;
        fx.scaleDest = c.scaleDest;
        for (float expected : c.after) {
            fx.UpdateScaling(zanGame::GameSpeed());
            EXPECT_NEAR(expected, fx.scale, 1e-3f);
        }
    }
}

TEST(FxAppearance, ALerpedScaleOf100ShrinkingBy4ReachesZeroOnTheTenthTic) {
    fxinfo_t info;
    info.bScaleLerp = true;
    zanFx fx;
    fx.fxInfo = &info;
    fx.scale = 100.0f;
    fx.scaleDest = -4.0f;
    for (int tic = 1; tic <= 10; tic++) {
        fx.UpdateScaling(zanGame::GameSpeed());
        EXPECT_EQ(tic == 10, fx.scale <= 0.0f) << "tic " << tic << " scale " << fx.scale;
    }
}

TEST(FxAppearance, TheCameraFacingTypesTurnByThePlayView) {
    zanTest::PlayLoopView play;
    play.view.yawRotation = zanMatrix(0.5f, 2);
    play.view.pitchYawRotation = zanMatrix(0.25f, 0.5f, 0.0f);
    struct Case {
        int drawType;
        const zanMatrix *matrix;
    };
    const Case cases[] = {{0, &play.view.pitchYawRotation},
                          {3, &play.view.pitchYawRotation},
                          {5, &play.view.yawRotation},
                          {7, &play.view.pitchYawRotation},
                          {-1, &play.view.pitchYawRotation}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.drawType);
        fxinfo_t info;
        info.drawType = c.drawType;
        zanFx fx;
        fx.fxInfo = &info;
        {
            zanTest::ServiceSwap<zanPlayView> swap(zanGame::cPlayView, &play);
            EXPECT_EQ(c.matrix, &fx.GetDrawMatrix()) << "the view's own matrix, not a copy";
        }
        zanTest::ServiceSwap<zanPlayView> none(zanGame::cPlayView, nullptr);
        EXPECT_TRUE(Same(zanMatrix(), fx.GetDrawMatrix()));
    }
}

TEST(FxAppearance, TheFlatTypeIsAQuarterTurnAboutX) {
    fxinfo_t info;
    info.drawType = 1;
    zanFx a;
    zanFx b;
    a.fxInfo = &info;
    b.fxInfo = &info;
    EXPECT_EQ(&a.GetDrawMatrix(), &b.GetDrawMatrix()) << "one matrix for every effect";
    // The sprite's up (Y) turns to the world's up (Z): it lies flat.
    EXPECT_TRUE(Near(zanVec3(0, 0, 1), a.GetDrawMatrix().TransformPoint(zanVec3(0, 1, 0))));
    EXPECT_TRUE(Near(zanVec3(1, 0, 0), a.GetDrawMatrix().TransformPoint(zanVec3(1, 0, 0))));
}

// Two effects of the rotation type, each with a rotation that never changes, build their matrix
// on the first request only: a marker written over the cache afterwards comes back.
TEST(FxAppearance, TheRotationTypeBuildsItsMatrixOnceEach) {
    fxinfo_t info;
    info.drawType = 4;
    zanFx a;
    zanFx b;
    a.fxInfo = &info;
    b.fxInfo = &info;
    a.qRotation = zanQuat(0.5f, zanVec3(0, 0, 1));
    b.qRotation = zanQuat(-1.25f, zanVec3(1, 0, 0));
    EXPECT_TRUE(Same(zanMatrix(a.qRotation), a.GetDrawMatrix()));
    EXPECT_TRUE(Same(zanMatrix(b.qRotation), b.GetDrawMatrix()));
    EXPECT_EQ(&a.drawMatrix, &a.GetDrawMatrix());
    const zanMatrix marker(3.0f, 1);
    a.drawMatrix = marker;
    b.drawMatrix = marker;
    for (int i = 0; i < 3; i++) {
        EXPECT_TRUE(Same(marker, a.GetDrawMatrix()));
        EXPECT_TRUE(Same(marker, b.GetDrawMatrix()));
    }
    // A turn rebuilds it.
    a.qRotation = zanQuat(0.75f, zanVec3(0, 0, 1));
    EXPECT_TRUE(Same(zanMatrix(a.qRotation), a.GetDrawMatrix()));
    EXPECT_TRUE(Same(marker, b.GetDrawMatrix()));
    EXPECT_EQ(a.qRotation.z, a.cachedRotation.z);
    EXPECT_EQ(a.qRotation.w, a.cachedRotation.w);
}

TEST(FxAppearance, TheFloorTypeFollowsTheSectorsFloorPlane) {
    fxinfo_t info;
    info.drawType = 2;
    zanFx fx;
    fx.fxInfo = &info;
    // No sector yet: the identity it started with.
    EXPECT_TRUE(Same(zanMatrix(), fx.GetDrawMatrix()));
    sector_t sector;
    const float c = std::sqrt(0.5f);
    sector.floorPlane = zanPlane(c, 0.0f, c, 16.0f);
    fx.sector = &sector;
    const zanMatrix ortho(90.0f * 0.017453292f, 0);
    EXPECT_TRUE(Same(ortho * zanMatrix(sector.floorPlane.ToQuat()), fx.GetDrawMatrix()));
    EXPECT_EQ(sector.floorPlane.d, fx.cachedPlane.d);
    // The sprite's up follows the floor's normal.
    EXPECT_TRUE(Near(sector.floorPlane.Normal(), fx.GetDrawMatrix().TransformPoint(zanVec3(0, 1, 0))));
    const zanMatrix marker(3.0f, 1);
    fx.drawMatrix = marker;
    EXPECT_TRUE(Same(marker, fx.GetDrawMatrix())) << "an unchanged plane is not rebuilt";
    // Any of the four floats changing rebuilds it.
    sector.floorPlane.d = 17.0f;
    EXPECT_TRUE(Same(ortho * zanMatrix(sector.floorPlane.ToQuat()), fx.GetDrawMatrix()));
    // Without a sector again it keeps what it had.
    fx.drawMatrix = marker;
    fx.sector = nullptr;
    EXPECT_TRUE(Same(marker, fx.GetDrawMatrix()));
}

// The in-plane angle turns about the pivot, then the draw matrix lays the sprite down: the pivot
// itself stays at the origin.
TEST(FxAppearance, TheOrientationMatrixTurnsAboutThePivot) {
    const float halfPi = 1.5707964f;
    struct Case {
        float angle;
        float pivotX;
        float pivotY;
        zanVec3 point;
        zanVec3 expected;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, {0, 1, 0}, {0, 0, 1}},
        {0.0f, 2.0f, 3.0f, {2, 3, 0}, {0, 0, 0}},
        {0.0f, 2.0f, 3.0f, {3, 3, 0}, {1, 0, 0}},
        {0.0f, 2.0f, 3.0f, {2, 4, 0}, {0, 0, 1}},
        // -angle about Y turns the sprite's X onto Z, which the quarter turn lays onto -Y.
        {halfPi, 0.0f, 0.0f, {1, 0, 0}, {0, -1, 0}},
        {halfPi, 2.0f, 3.0f, {2, 3, 0}, {0, 0, 0}},
        {halfPi, 2.0f, 3.0f, {3, 3, 0}, {0, -1, 0}},
        {halfPi, 2.0f, 0.0f, {2, 0, 0}, {0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "angle " << c.angle << " pivot " << c.pivotX << ", " << c.pivotY);
        fxinfo_t info;
        info.drawType = 1;
        info.rotationPivotX = c.pivotX;
        info.rotationPivotY = c.pivotY;
        zanFx fx;
        fx.fxInfo = &info;
        fx.angle = c.angle;
        EXPECT_TRUE(Near(c.expected, fx.GetOrientationMatrix().TransformPoint(c.point)));
    }
}

// A one-shot animation ends the effect when the step after its last frame is due, firing
// onExpire: its child effect comes up in the manager's live list.
class FxAppearanceExpiry : public zanParserTest {
  protected:
    void TearDown() override {
        zanGameFx::Manager().KillAll();
        zanGame::cLocal->Objects().RemoveAllGameObjects();
        zanParserTest::TearDown();
    }
};

TEST_F(FxAppearanceExpiry, AOneShotAnimationExpiresFiringOnExpire) {
    zanTest::zipWriter zip;
    zip.Add("fx/test/expired.zfx", "fx[1] = { { instances = 1 lifeTime = 100 } }\n");
    Mount(zip);
    zanArray<fxinfo_t> *child = zanGameFx::Manager().Load("fx/test/expired.zfx");
    ASSERT_NE(nullptr, child);
    ASSERT_EQ(1u, child->Length());

    sheet_t sheet(4);
    fxinfo_t info;
    info.sprite = &sheet.sprite;
    info.animType = 0;
    info.animSpeed = 30;
    info.lifeTime = 100;
    info.onExpire.fx = "fx/test/expired.zfx";
    zanFx fx;
    fx.fxInfo = &info;
    fx.lifeTime = 100.0f;
    fx.bAnimating = true;
    fx.animTicker = info.animSpeed;
    for (int tic = 1; tic <= 7; tic++) {
        fx.UpdateAnimation(zanGame::GameSpeed());
        ASSERT_FALSE(fx.IsStale()) << "tic " << tic;
    }
    EXPECT_EQ(3u, fx.frame);
    EXPECT_EQ(0, (*child)[0].liveCount);
    fx.UpdateAnimation(zanGame::GameSpeed());
    EXPECT_TRUE(fx.IsStale());
    EXPECT_EQ(3u, fx.frame);
    EXPECT_EQ(1, (*child)[0].liveCount) << "the onExpire effect";
    bool found = false;
    zanLinklist<zanFx> &live = zanGameFx::Manager().LiveList();
    for (zanLinklist<zanFx> *node = live.Next(); node != &live; node = node->Next()) {
        found = found || node->Owner()->fxInfo == &(*child)[0];
    }
    EXPECT_TRUE(found);
}

} // namespace
