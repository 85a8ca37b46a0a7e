/*
 * Drives a camera tic by tic and checks its cinematic states, fades, view tracks, input handling
 * and the render view it fills in. StartCinematic enters a numbered state, and Tick then moves it
 * on: 1 fades out from the player, 2 fades in on the camera view, 3 runs, 4 fades out, 5 fades in
 * on the player, 6 closes and 0 is idle. Position and rotation tracks write an eye and a focus
 * into one of three views, and the view picked with SetFinalView supplies the origin and angles.
 * The game, automap and render settings are reached through globals, so tests that change them put
 * the old values back or reset the camera between steps.
 */
#include "game/view/camera.h"

#include "core/cvar.h"
#include "core/input.h"
#include "math/zmath.h"
#include "support/cameraFixture.h"

#include "support/printCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using Camera = zanCameraTest;

// Compares each component with the relative tolerance of EXPECT_FLOAT_EQ. A mismatch is reported
// at these lines, not at the caller's.
void ExpectVec(const zanVec3 &expected, const zanVec3 &actual) {
    EXPECT_FLOAT_EQ(expected.x, actual.x);
    EXPECT_FLOAT_EQ(expected.y, actual.y);
    EXPECT_FLOAT_EQ(expected.z, actual.z);
}

// The first flag locks the player at the start. The second gives control back when the closing
// fade-out ends, which the first test checks after state 4.
constexpr unsigned LOCKED = CMF_LOCK_PLAYER | CMF_UNLOCK_PLAYER_ON_FINISH;

// Walks the whole state cycle. TicsInState ticks until the state number changes and returns the
// tics it took, so each call also leaves the camera at the start of the next state.
TEST_F(Camera, ALockedSequenceFadesOutInRunsAndFadesBack) {
    zanGame::cAutomap->bShown = true;
    camera.StartCinematic(LOCKED);
    EXPECT_TRUE(player.locked);
    EXPECT_EQ(1, player.body.loopingStopped);
    EXPECT_FALSE(zanGame::cAutomap->bShown);

    EXPECT_EQ(1, camera.CinematicState());
    EXPECT_EQ(24, TicsInState());
    // The switch to the camera view comes when the screen is fully black, so the jump away from
    // the player can't be seen.
    EXPECT_TRUE(camera.Active());
    EXPECT_TRUE(camera.ViewingFromCamera());
    EXPECT_FLOAT_EQ(1.0f, camera.Fade());
    EXPECT_EQ(2, camera.CinematicState());
    EXPECT_EQ(24, TicsInState());
    EXPECT_EQ(3, camera.CinematicState());
    EXPECT_FLOAT_EQ(0.0f, camera.Fade());
    // Running holds until the sequence is stopped.
    EXPECT_EQ(500, TicsInState(500));

    camera.StopCinematic();
    EXPECT_EQ(4, camera.CinematicState());
    EXPECT_EQ(24, TicsInState());
    // The return mirrors the opening: at the black end of state 4 the view, the player's control
    // and the automap hidden at the start all come back together, before state 5 fades in.
    EXPECT_FALSE(camera.Active());
    EXPECT_FALSE(player.locked);
    EXPECT_TRUE(zanGame::cAutomap->bShown);
    EXPECT_EQ(5, camera.CinematicState());
    EXPECT_EQ(24, TicsInState());
    EXPECT_EQ(6, camera.CinematicState());
    // State 6 lasts a single tic before the camera goes idle.
    EXPECT_EQ(1, TicsInState());
    EXPECT_EQ(0, camera.CinematicState());
    EXPECT_FLOAT_EQ(0.0f, camera.Fade());
}

TEST_F(Camera, FadeFlagsSkipTheFadeOut) {
    // Fade-in only: black at once, clear in 24 tics, the view never leaves the player.
    camera.StartCinematic(CMF_INITIAL_FADEIN);
    EXPECT_FLOAT_EQ(1.0f, camera.Fade());
    EXPECT_EQ(5, camera.CinematicState());
    // The checks come before each Tick, so they cover all 24 tics of state 5, including the first
    // one at full black.
    for (int tic = 0; tic < 24; tic++) {
        EXPECT_FALSE(camera.Active());
        EXPECT_FALSE(camera.ViewingFromCamera());
        camera.Tick();
    }
    EXPECT_EQ(6, camera.CinematicState());

    // No initial fade-out: black in the camera view at once.
    camera.Reset();
    // State 1 is skipped, so the camera view is active before any Tick, and the fade starts at 1
    // to clear during state 2.
    camera.StartCinematic(CMF_NO_INITIAL_FADEOUT | LOCKED);
    EXPECT_EQ(2, camera.CinematicState());
    EXPECT_TRUE(camera.Active());
    EXPECT_FLOAT_EQ(1.0f, camera.Fade());
    EXPECT_EQ(24, TicsInState());
    EXPECT_EQ(3, camera.CinematicState());
}

TEST_F(Camera, AChangeMapFadeAsksForTheStoredMapWhenItReachesBlack) {
    zanGameInterface &game = *zanGame::cLocal;
    // The game object is shared, so its pending state is saved here and put back after each
    // request.
    const int pending = game.PendingState();
    camera.StartCinematic(LOCKED);
    // These two calls pass through states 1 and 2, 24 tics each, to reach the running state.
    TicsInState();
    TicsInState();
    ASSERT_EQ(3, camera.CinematicState());
    // While running, the change skips straight to the closing fade-out.
    camera.StartCinematic(CMF_CHANGE_MAP_AFTER_FADE);
    EXPECT_EQ(4, camera.CinematicState());
    // One tic short of the 24-tic fade nothing may have been asked for yet. The 24th tic reaches
    // black and makes the request.
    for (int tic = 0; tic < 23; tic++) {
        camera.Tick();
    }
    EXPECT_EQ(pending, game.PendingState());
    camera.Tick();
    EXPECT_EQ(GS_CHANGEMAP, game.PendingState());
    EXPECT_STREQ("maps/next.map", game.MapName().c_str());
    // Without this the request from the first half would still be pending, and the check after the
    // idle start would pass by itself.
    game.SetPendingState(pending);

    // From idle it fades out for 24 tics and asks on reaching black.
    camera.Reset();
    camera.StartCinematic(CMF_CHANGE_MAP_AFTER_FADE);
    EXPECT_EQ(1, camera.CinematicState());
    EXPECT_EQ(24, TicsInState());
    EXPECT_EQ(GS_CHANGEMAP, game.PendingState());
    game.SetPendingState(pending);
}

TEST_F(Camera, ZoomVectorStepsAQuarterOfSpeedAndNeverOvershoots) {
    struct Case {
        float speed;
        float from;
        float to;
        float first;
        float second;
    };
    // At speed 0.5 each call covers an eighth of the distance left: 100 / 8 = 12.5, then 87.5 / 8
    // = 10.9375 more, giving 23.4375. At speed 1 and above the target is reached in one call.
    const Case cases[] = {
        {0.5f, 0.0f, 100.0f, 12.5f, 23.4375f},
        {1.0f, 0.0f, 100.0f, 100.0f, 100.0f},
        {8.0f, 0.0f, 100.0f, 100.0f, 100.0f},  // a step past the target stops on it
        {0.5f, 100.0f, 0.0f, 87.5f, 76.5625f}, // downwards alike
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.speed);
        zanVec3 v(c.from, c.from, 5.0f);
        const zanVec3 target(c.to, c.to, 5.0f);
        zanCamera::ZoomVector(v, target, c.speed);
        EXPECT_FLOAT_EQ(c.first, v.x);
        EXPECT_FLOAT_EQ(c.first, v.y);
        // z starts on its target and has to stay there while x and y move.
        EXPECT_FLOAT_EQ(5.0f, v.z);
        zanCamera::ZoomVector(v, target, c.speed);
        EXPECT_FLOAT_EQ(c.second, v.x);
    }
}

// An eye track from x 0 to x 100 over 2 seconds, played in the camera view.
TEST_F(Camera, EachEasingKindAtItsEndsAndMidpoint) {
    struct Case {
        int lerpType;
        int tics;
        float x;
    };
    // This is the cosine ease taken at 0.125, which is 0.5 cubed, instead of at 0.5. It gives
    // about 3.8, so this kind has barely moved at half time.
    const float cosPowMid = (0.5f - std::cos(zanMath::pi * 0.125f) * 0.5f) * 100.0f;
    // Two seconds are 120 tics, so 60 tics are the midpoint. The linear and cosine kinds hold 100
    // past the end. The loop kind is back at 50 after 180 tics, one and a half lengths, but is
    // expected to rest at 100 after 300. Type 99 matches no named kind here and leaves the eye at
    // its start.
    const Case cases[] = {
        {CMLT_NONE, 60, 50.0f},
        {CMLT_NONE, 120, 100.0f},
        {CMLT_LINEAR, 1, 100.0f / 120.0f},
        {CMLT_LINEAR, 60, 50.0f},
        {CMLT_LINEAR, 200, 100.0f},
        {CMLT_LINEARLOOP, 60, 50.0f},
        {CMLT_LINEARLOOP, 180, 50.0f},
        {CMLT_LINEARLOOP, 300, 100.0f},
        {CMLT_COSINE, 60, 50.0f},
        {CMLT_COSINE, 120, 100.0f},
        {CMLT_COSINE, 400, 100.0f},
        {CMLT_COSINE_POW, 60, cosPowMid},
        {CMLT_COSINE_POW, 120, 100.0f},
        {99, 60, 0.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.lerpType << " after " << c.tics << " tics");
        camera.Reset();
        // Tracks advance in the camera view, so skipping the opening fade-out makes the number of
        // tics equal the track's time.
        camera.StartCinematic(CMF_NO_INITIAL_FADEOUT);
        // The arguments are the eye's start and end, then the focus's start and end. Both run from
        // x 0 to x 100, so one expected x serves for the two checks.
        camera.SetPositionTrack(1, zanVec3(0, 0, 0), zanVec3(100, 0, 0), zanVec3(0, 50, 0),
                                zanVec3(100, 50, 0));
        camera.AutoPlayPositionTrack(1, 2.0f, c.lerpType);
        for (int tic = 0; tic < c.tics; tic++) {
            camera.Tick();
        }
        EXPECT_NEAR(c.x, camera.View(1)->eye.x, 0.01f);
        EXPECT_NEAR(c.x, camera.View(1)->focus.x, 0.01f);
    }
}

// The track is set to play before the sequence starts, yet its clock waits for the camera view. It
// covers 60 units in 60 tics, so the 24 tics of fade leave the eye at 0 and the 25th moves it to
// 1.
TEST_F(Camera, TracksOnlyPlayInTheCameraViewAndDriveTheOrigin) {
    camera.SetPositionTrack(0, zanVec3(0, 0, 0), zanVec3(60, 0, 0), zanVec3(), zanVec3());
    camera.AutoPlayPositionTrack(0, 1.0f, CMLT_LINEAR);
    camera.SetFinalView(0);
    camera.StartCinematic(LOCKED);
    for (int tic = 0; tic < 24; tic++) {
        camera.Tick();
    }
    EXPECT_FLOAT_EQ(0.0f, camera.View(0)->eye.x);
    camera.Tick();
    EXPECT_NEAR(1.0f, camera.View(0)->eye.x, 1e-4f);
    // The camera's origin follows the eye because view 0 was made the final view.
    EXPECT_NEAR(1.0f, camera.origin.x, 1e-4f);
}

TEST_F(Camera, RotationTracksCircleTheCentreAndTurnWithTheLookAtActor) {
    // The values are start and end pairs: angle, eye height, distance and focus height, the
    // heights being relative to the centre. At t 0.5 they give pi/2, 20, 150 and 6, hence an eye
    // at z 320 and a focus at z 306.
    const float r[8] = {0.0f, zanMath::pi, 10.0f, 30.0f, 100.0f, 200.0f, 4.0f, 8.0f};
    camera.SetRotationTrack(0, r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]);
    const zanVec3 centre(1000, 2000, 300);
    camera.TweenRotationTrack(0, centre, 0.5f);
    // A reference to the live view, so the checks after the second tween see its new values.
    const zanCamera::cameraView_s &v = *camera.View(0);
    // Angle pi/2 at distance 150: due +X of the centre.
    EXPECT_NEAR(1150.0f, v.eye.x, 1e-3f);
    EXPECT_NEAR(2000.0f, v.eye.y, 1e-3f);
    EXPECT_FLOAT_EQ(320.0f, v.eye.z);
    ExpectVec(zanVec3(1000, 2000, 306), v.focus);
    EXPECT_FLOAT_EQ(150.0f, v.trackValues[1]);

    // The look-at actor's yaw turns the whole track; t is held to 0..1.
    player.body.yaw = zanMath::pi / 2.0f;
    camera.SetLookAtActor(&player.body);
    // Held to 0, the track gives angle 0, height 10 and distance 100. The actor's yaw of pi/2 is
    // added to the angle, so the eye is again due +X, now at 1100.
    camera.TweenRotationTrack(0, centre, -3.0f);
    EXPECT_NEAR(1100.0f, v.eye.x, 1e-3f);
    EXPECT_NEAR(2000.0f, v.eye.y, 1e-3f);
    EXPECT_FLOAT_EQ(310.0f, v.eye.z);
}

TEST_F(Camera, TremorDecaysByAQuarterEachTic) {
    // Tremor() hands out a reference, so the shake is set by writing to it. No sequence is started
    // here: the decay belongs to every Tick, and 4 becomes 3, then 2.25.
    camera.Tremor() = zanVec3(4.0f, -8.0f, 16.0f);
    camera.Tick();
    ExpectVec(zanVec3(3.0f, -6.0f, 12.0f), camera.Tremor());
    camera.Tick();
    ExpectVec(zanVec3(2.25f, -4.5f, 9.0f), camera.Tremor());
}

TEST_F(Camera, ZFarIsTheAreaDrawDistancePlusTheExtents) {
    // Read from the current hub instead of being written as a number, so the sums below hold for
    // whatever distance it has.
    const float hubDistance = zanGame::cLocal->Progress().GetMaxZDrawDistance();
    zanRenderView::cvarZFarExtent.Set(100.0f);
    // Without a sector: 1024.
    player.hasBody = false;
    camera.StartCinematic(LOCKED);
    EXPECT_FLOAT_EQ(1024.0f + hubDistance + 100.0f, camera.ZFar());

    mapArea_t area{};
    area.fogFar = 3000.0f;
    sector_t sector;
    sector.area = &area;
    player.hasBody = true;
    player.body.sector = &sector;
    camera.Reset();
    camera.StartCinematic(LOCKED);
    EXPECT_FLOAT_EQ(3000.0f + hubDistance + 100.0f, camera.ZFar());
    zanRenderView view;
    camera.SetupView(view);
    EXPECT_FLOAT_EQ(camera.ZFar(), view.zFar);
    EXPECT_FLOAT_EQ(0.1f, view.zNear);
    camera.Reset();
    // The sector and area are locals of this test, so the body must not keep pointing at them. The
    // extent is a static setting that later tests would otherwise inherit.
    player.body.sector = nullptr;
    zanRenderView::cvarZFarExtent.Set(0.0f);
}

TEST_F(Camera, SetupViewLooksFromTheEyeAtTheFocusWithTheTremor) {
    // SetEyeView and SetFocusView take no view number and work on the final view, so that has to
    // be chosen first.
    camera.SetFinalView(2);
    camera.SetEyeView(zanVec3(10, 10, 100));
    camera.SetFocusView(zanVec3(110, 10, 0));
    // The x part is added to the yaw and the z part to the roll. The y part is zero, so the pitch
    // can be compared without any shake.
    camera.Tremor() = zanVec3(0.1f, 0.0f, 0.2f);
    zanRenderView view;
    camera.SetupView(view);
    ExpectVec(zanVec3(10, 10, 100), view.origin);
    EXPECT_NEAR(zanMath::pi / 2 + 0.1f, view.yaw, 1e-5f);
    // 45 degrees down; pitch is positive looking down.
    EXPECT_NEAR(zanMath::pi / 4, view.pitch, 2e-3f); // the fast square root
    EXPECT_NEAR(0.2f, view.roll, 1e-5f);
    // The camera keeps the angles without the tremor.
    EXPECT_NEAR(zanMath::pi / 2, camera.yaw, 1e-5f);
    EXPECT_FLOAT_EQ(74.0f, view.fov);

    // Without a final view the camera's own place and angles.
    camera.ClearFinalView();
    camera.Tremor() = zanVec3();
    camera.origin = zanVec3(1, 2, 3);
    camera.yaw = 0.5f;
    camera.pitch = -0.25f;
    camera.SetupView(view);
    ExpectVec(zanVec3(1, 2, 3), view.origin);
    EXPECT_FLOAT_EQ(0.5f, view.yaw);
    EXPECT_FLOAT_EQ(-0.25f, view.pitch);
    // With no final view there is no eye to report, and the zero vector comes back.
    ExpectVec(zanVec3(), camera.GetEyeView());
}

TEST_F(Camera, OutOfRangeViewsAreRefusedWithAWarning) {
    camera.SetPositionTrack(0, zanVec3(1, 1, 1), zanVec3(2, 2, 2), zanVec3(3, 3, 3), zanVec3(4, 4, 4));
    // Fills view 0 with values other than zero, so that a refused call which still wrote to or
    // cleared it would show in the comparison below.
    camera.TweenPositionTrack(0, 0.0f);
    zanCamera::cameraView_s before[3];
    for (int i = 0; i < 3; i++) {
        before[i] = *camera.View(i);
    }
    struct Case {
        const char *name;
        void (*call)(zanCamera &);
    };
    // Valid views are 0 to 2. The cases try both sides of that range, and the two blend calls put
    // the bad number in different places among valid ones. The name is also the method name
    // expected in the warning.
    const Case cases[] = {
        {"SetFinalView", [](zanCamera &c) { c.SetFinalView(3); }},
        {"SetFinalView", [](zanCamera &c) { c.SetFinalView(-1); }},
        {"SetPositionTrack",
         [](zanCamera &c) { c.SetPositionTrack(3, zanVec3(), zanVec3(), zanVec3(), zanVec3()); }},
        {"SetRotationTrack", [](zanCamera &c) { c.SetRotationTrack(-5, 1, 1, 1, 1, 1, 1, 1, 1); }},
        {"TweenPositionTrack", [](zanCamera &c) { c.TweenPositionTrack(1000, 0.5f); }},
        {"TweenRotationTrack", [](zanCamera &c) { c.TweenRotationTrack(3, zanVec3(), 0.5f); }},
        {"BlendViews", [](zanCamera &c) { c.BlendViews(0, 0, 7, 0.5f); }},
        {"AutoPlayPositionTrack", [](zanCamera &c) { c.AutoPlayPositionTrack(3, 1.0f, CMLT_LINEAR); }},
        {"AutoPlayRotationTrack", [](zanCamera &c) { c.AutoPlayRotationTrack(-1, 1.0f, CMLT_LINEAR); }},
        {"AutoPlayBlendTrack", [](zanCamera &c) { c.AutoPlayBlendTrack(0, -1, 1, 1.0f, CMLT_LINEAR); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so a warning from an earlier call can't satisfy this one.
        PrintCapture printed;
        c.call(camera);
        EXPECT_NE(std::string::npos, printed.Text().find(std::string("zanCamera::") + c.name + ": view "));
        EXPECT_EQ(nullptr, camera.FinalView());
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(0, memcmp(&before[i], camera.View(i), sizeof(before[i]))) << "view " << i;
        }
    }
    // A blend refused at the start never reads a stray view while the camera runs.
    camera.StartCinematic(CMF_NO_INITIAL_FADEOUT);
    // Thirty tics outlast the 24-tic fade-in and go on into the running state.
    for (int tic = 0; tic < 30; tic++) {
        camera.Tick();
    }
}

TEST_F(Camera, LockedInputIsConsumedAndOnlyTheInterruptingOnesCount) {
    struct Case {
        int type;
        int data1;
        bool interrupts;
    };
    // Pressing Escape, mouse button 1 or a pad button counts as an interruption. Releasing Escape,
    // other keys, mouse button 3 and mouse movement do not.
    const Case cases[] = {
        {IE_KEYDOWN, KEY_ESCAPE, true}, {IE_KEYDOWN, 'a', false}, {IE_KEYUP, KEY_ESCAPE, false},
        {IE_MOUSEDOWN, 1, true},        {IE_MOUSEDOWN, 3, false}, {IE_PADDOWN, 0, true},
        {IE_MOUSEMOTION, 5, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.data1);
        // Clears the interruption left by the case before, which would otherwise carry over into
        // this one.
        camera.Reset();
        camera.StartCinematic(LOCKED);
        inputEvent_t event = {c.type, c.data1, 0, 0, 0, -1};
        // Every event is consumed while the player is locked, including those that don't
        // interrupt, so none is left for the player to act on.
        EXPECT_TRUE(camera.ProcessInput(&event));
        EXPECT_EQ(c.interrupts, camera.UserInterrupted());
    }
}

TEST_F(Camera, TheLookAtActorIsCountedAndAStaleOneRefused) {
    const int refs = player.body.refCount;
    camera.SetLookAtActor(&player.body);
    EXPECT_EQ(refs + 1, player.body.refCount);
    // Setting the same actor again must not take a second reference, since Reset gives back just
    // one.
    camera.SetLookAtActor(&player.body);
    EXPECT_EQ(refs + 1, player.body.refCount);
    camera.Reset();
    EXPECT_EQ(refs, player.body.refCount);
    EXPECT_EQ(nullptr, camera.LookAtActor());

    zanTest::StillBody stale;
    stale.bStale = true;
    camera.SetLookAtActor(&stale);
    EXPECT_EQ(nullptr, camera.LookAtActor());
    EXPECT_EQ(0, stale.refCount);

    // While active the camera turns to look at the actor's upper body.
    player.body.vOrigin = zanVec3(0, 100, 0);
    player.body.height = 50.0f;
    camera.origin = zanVec3(0, 0, 40);
    camera.SetLookAtActor(&player.body);
    camera.StartCinematic(CMF_NO_INITIAL_FADEOUT);
    camera.Tick();
    EXPECT_NEAR(0.0f, camera.yaw, 1e-5f);
    EXPECT_NEAR(0.0f, camera.pitch, 1e-5f);
}

} // namespace
