/*
 * Runs scripted camera sequences as a state machine and turns the camera's state into a render
 * view. StartCinematic picks the first state; each Tick then advances the view tracks, takes the
 * origin from the final view, aims at the followed actor, lets the tremor decay and steps the
 * fade. SetupView builds the view from the result, and DrawFade lays the black quad and the bars
 * over the picture. The tracks write into the shared views array, of which SetFinalView chooses
 * the one that is shown.
 */
#include "game/view/camera.h"

#include "core/input.h"
#include "framework/log.h"
#include "game/base/gameInterface.h"
#include "game/base/hubProgress.h"
#include "game/base/managers.h"
#include "game/base/playerInterface.h"
#include "game/world/playerBody.h"
#include "game/world/worldObject.h"
#include "math/quat.h"
#include "math/zmath.h"
#include "renderer/matrixStack.h"
#include "renderer/renderUtils.h"
#include "renderer/renderView.h"
#include "renderer/scene/renderScene.h"
#include "renderer/texture.h"
#include "renderer/vertexBatch.h"
#include "rhi/rhi.h"
#include "rhi/rhiShader.h"
#include "rhi/rhiState.h"
#include "system/window.h"

#include <cmath>
#include <cstring>

namespace {

// Stands in for an unregistered sequence: Playing is false, so StepState skips Start, Update and
// Stop without a null test at each call.
class zanNoCameraSequence : public zanCameraSequence {
  public:
    bool Playing() const override { return false; }
    void Start(zanCamera *) override {}
    void Update(zanCamera *) override {}
    void Stop(zanCamera *) override {}
};

zanCamera localCamera;

// The draw distance of a level whose camera has no sector to read it from.
constexpr float DEFAULT_DRAW_DISTANCE = 1024.0f;

void SetPlayerLocked(bool locked) {
    if (zanGame::cPlayer != nullptr) {
        zanGame::cPlayer->SetLocked(locked);
    }
}

void KillAllEffects() {
    if (zanGame::cFxManager != nullptr) {
        zanGame::cFxManager->KillAll();
    }
}

// With bits 0 only the clear colour is set, for a later clear to use; other values clear those
// buffers at once.
void ClearToBlack(uint8_t bits) {
    if (zanRHI::cState != nullptr) {
        zanRHI::cState->SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        if (bits != 0) {
            zanRHI::cState->ClearBuffer(bits);
        }
    }
}

// A NaN fails both comparisons and comes back unchanged, so it has to be caught before this call.
float Clamp01(float t) {
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

// The yaw and pitch that look along d; a vertical d keeps yaw 0.
void AnglesOf(const zanVec3 &d, zanAngle &yaw, zanAngle &pitch) {
    yaw = d.ToYaw();
    pitch = -d.ToPitch();
}

} // namespace

zanCamera *zanGame::cCamera = nullptr;

zanCamera &zanGameView::Camera() {
    return localCamera;
}
zanCameraHost *zanGame::cCameraHost = nullptr;
zanCameraOverlay *zanGame::cCameraOverlay = nullptr;
zanCameraSequence *zanGame::cCameraSequence = nullptr;

zanCamera::zanCamera()
    : fov(DEFAULT_FOV), lookZOffset(0.0f), sector(nullptr), lookAtActor(nullptr), bInterrupted(false),
      bActive(false), cinematicState(CS_IDLE), fade(0.0f), flags(0), bRestoreAutomap(false),
      finalView(nullptr) {
    // Zeroed views have autoPlayMode 0, so UpdateView runs no track on them.
    memset(static_cast<void *>(views), 0, sizeof(views));
}

zanCamera::~zanCamera() {
    ClearLookAtActor();
}

// Changes the camera's own state and lets go of the followed actor. The player's lock and the
// overlay are left as they are.
void zanCamera::Reset() {
    bActive = false;
    bInterrupted = false;
    cinematicState = CS_IDLE;
    yaw = 0.0f;
    pitch = 0.0f;
    roll = 0.0f;
    fov = DEFAULT_FOV;
    lookZOffset = 0.0f;
    sector = nullptr;
    tremor = zanVec3::vecZero;
    bRestoreAutomap = false;
    fade = 0.0f;
    flags = 0;
    ClearViewTracks();
    ClearLookAtActor();
}

void zanCamera::StartCinematic(unsigned newFlags) {
    // A running sequence asked to change the map goes straight to the closing fade, where
    // StepState calls ChangeMapCheck once the screen is black. The rest of the setup is not
    // repeated.
    if ((newFlags & CMF_CHANGE_MAP_AFTER_FADE) != 0 && cinematicState == CS_RUNNING) {
        flags = newFlags;
        cinematicState = CS_FADEOUT_END;
        return;
    }
    tremor = zanVec3::vecZero;
    bRestoreAutomap = false;
    if (zanGame::cCameraOverlay != nullptr) {
        // Kept until the closing fade, which shows the overlay again only if it was showing here.
        bRestoreAutomap = zanGame::cCameraOverlay->HideForCamera();
    }
    fade = 0.0f;
    bInterrupted = false;
    cinematicState = CS_FADEOUT;
    flags = newFlags;
    zanWorldObject *body = zanGame::PlayerBody();
    // ZFar reads the fog distance from this sector's area; without a body it uses the default.
    sector = body != nullptr ? body->sector : nullptr;
    if ((flags & CMF_LOCK_PLAYER) != 0) {
        SetPlayerLocked(true);
        if (body != nullptr) {
            body->StopLoopingSounds();
        }
    }
    // Either flag skips the opening fade-out and begins fully black. If both are set,
    // CMF_INITIAL_FADEIN wins: the player's view fades in, bActive stays false and the sequence is
    // not started.
    if ((flags & (CMF_NO_INITIAL_FADEOUT | CMF_INITIAL_FADEIN)) != 0) {
        ClearToBlack(0);
        fade = 1.0f;
        if ((flags & CMF_INITIAL_FADEIN) != 0) {
            bActive = false;
            cinematicState = CS_FADEIN_PLAYER;
        } else {
            bActive = true;
            cinematicState = CS_FADEIN_CAMERA;
            // CS_FADEOUT, which otherwise starts the sequence, is skipped on this path, so the
            // start happens here.
            if (zanGame::cCameraSequence != nullptr && zanGame::cCameraSequence->Playing()) {
                zanGame::cCameraSequence->Start(this);
            }
        }
    }
    if ((flags & CMF_SHOW_CREDITS) != 0) {
        InitCredits();
    }
}

// Begins the end rather than completing it: StepState first fades to black, and only then stops
// the sequence and clears bActive.
void zanCamera::StopCinematic() {
    cinematicState = CS_FADEOUT_END;
    fade = 0.0f;
}

// A null or stale actor leaves the present target in place. The reference taken here is given back
// by ClearLookAtActor.
void zanCamera::SetLookAtActor(zanWorldObject *actor) {
    if (actor == nullptr || actor->IsStale()) {
        return;
    }
    ClearLookAtActor();
    lookAtActor = actor;
    lookAtActor->AddRef();
}

void zanCamera::ClearLookAtActor() {
    if (lookAtActor != nullptr) {
        lookAtActor->RemoveRef();
        lookAtActor = nullptr;
    }
}

bool zanCamera::ValidView(int i, const char *operation) const {
    if (i >= 0 && i < NUM_VIEWS) {
        return true;
    }
    zan::cLog->Warning("zanCamera::%s: view %i is outside 0 to %i, ignored\n", operation, i, NUM_VIEWS - 1);
    return false;
}

const zanCamera::cameraView_s *zanCamera::View(int i) const {
    return ValidView(i, "View") ? &views[i] : nullptr;
}

// finalView points into views, so later track updates show without another call. A bad index keeps
// the former choice.
void zanCamera::SetFinalView(int i) {
    if (ValidView(i, "SetFinalView")) {
        finalView = &views[i];
    }
}

void zanCamera::SetPositionTrack(int i, const zanVec3 &eyeStart, const zanVec3 &eyeEnd,
                                 const zanVec3 &focusStart, const zanVec3 &focusEnd) {
    if (!ValidView(i, "SetPositionTrack")) {
        return;
    }
    zanVec3 *track = views[i].positionTrack;
    track[0] = eyeStart;
    track[1] = eyeEnd;
    track[2] = focusStart;
    track[3] = focusEnd;
}

// The values are pairs of start and end, for angle, eye height, distance and focus height in that
// order. Angles are interpolated as plain numbers, so 0 to 2 pi makes one full turn.
void zanCamera::SetRotationTrack(int i, float r0, float r1, float r2, float r3, float r4, float r5, float r6,
                                 float r7) {
    if (!ValidView(i, "SetRotationTrack")) {
        return;
    }
    const float values[8] = {r0, r1, r2, r3, r4, r5, r6, r7};
    memcpy(views[i].rotationTrack, values, sizeof(values));
}

void zanCamera::TweenPositionTrack(int i, float t) {
    if (!ValidView(i, "TweenPositionTrack")) {
        return;
    }
    t = Clamp01(t);
    cameraView_s &view = views[i];
    // Through const references: the non-const Lerp moves the track's own start point.
    const zanVec3 *track = view.positionTrack;
    view.eye = track[0].Lerp(track[1], t);
    view.focus = track[2].Lerp(track[3], t);
}

// Places the eye on a circle around centre. With angle pi/2, distance 100, eye height 50 and focus
// height 10 about the origin, the eye is at (100, 0, 50) and the focus at (0, 0, 10).
void zanCamera::TweenRotationTrack(int i, const zanVec3 &centre, float t) {
    if (!ValidView(i, "TweenRotationTrack")) {
        return;
    }
    cameraView_s &view = views[i];
    const float *r = view.rotationTrack;
    float r0 = r[0];
    float r1 = r[1];
    // The actor's yaw is added to both ends, so the track's angles are relative to where the actor
    // faces.
    if (lookAtActor != nullptr) {
        r0 += lookAtActor->yaw;
        r1 += lookAtActor->yaw;
    }
    t = Clamp01(t);
    const float a = r0 + (r1 - r0) * t;
    const float d = r[4] + (r[5] - r[4]) * t;
    const float he = r[2] + (r[3] - r[2]) * t;
    const float hf = r[6] + (r[7] - r[6]) * t;
    view.trackValues[0] = a;
    view.trackValues[1] = d;
    view.trackValues[2] = he;
    view.trackValues[3] = hf;
    view.eye = zanVec3(centre.x + std::sin(a) * d, centre.y + std::cos(a) * d, centre.z + he);
    view.focus = zanVec3(centre.x, centre.y, centre.z + hf);
}

void zanCamera::BlendViews(int i, int a, int b, float t) {
    if (!ValidView(i, "BlendViews") || !ValidView(a, "BlendViews") || !ValidView(b, "BlendViews")) {
        return;
    }
    t = Clamp01(t);
    // Copies first: the target may be one of the two blended views.
    const cameraView_s from = views[a];
    const cameraView_s to = views[b];
    views[i].eye = from.eye.Lerp(to.eye, t);
    views[i].focus = from.focus.Lerp(to.focus, t);
}

// Only arms the track; UpdateView moves it on later tics. The duration is in seconds, since time
// grows by TIC_SECONDS. The mode stays set after the duration has passed, so the track goes on
// writing the view's eye and focus.
void zanCamera::AutoPlayPositionTrack(int i, float duration, int lerpType) {
    if (!ValidView(i, "AutoPlayPositionTrack")) {
        return;
    }
    views[i].time = 0.0f;
    views[i].duration = duration;
    views[i].lerpType = lerpType;
    views[i].autoPlayMode = 1;
}

void zanCamera::AutoPlayRotationTrack(int i, float duration, int lerpType) {
    if (!ValidView(i, "AutoPlayRotationTrack")) {
        return;
    }
    views[i].time = 0.0f;
    views[i].duration = duration;
    views[i].lerpType = lerpType;
    views[i].autoPlayMode = 2;
}

void zanCamera::AutoPlayBlendTrack(int i, int a, int b, float duration, int lerpType) {
    if (!ValidView(i, "AutoPlayBlendTrack") || !ValidView(a, "AutoPlayBlendTrack") ||
        !ValidView(b, "AutoPlayBlendTrack")) {
        return;
    }
    views[i].time = 0.0f;
    views[i].duration = duration;
    views[i].lerpType = lerpType;
    views[i].autoPlayMode = 3;
    // Indices are stored rather than copies, so the blend follows two views that may be moving
    // themselves.
    views[i].blendFrom = a;
    views[i].blendTo = b;
}

void zanCamera::ClearViewTracks() {
    finalView = nullptr;
    memset(static_cast<void *>(views), 0, sizeof(views));
}

void zanCamera::SetEyeView(const zanVec3 &v) {
    if (finalView != nullptr) {
        finalView->eye = v;
    }
}

void zanCamera::SetFocusView(const zanVec3 &v) {
    if (finalView != nullptr) {
        finalView->focus = v;
    }
}

// A zero vector also means that there is no final view; the result alone cannot tell the two
// apart.
zanVec3 zanCamera::GetEyeView() const {
    return finalView != nullptr ? finalView->eye : zanVec3::vecZero;
}

zanVec3 zanCamera::GetFocusView() const {
    return finalView != nullptr ? finalView->focus : zanVec3::vecZero;
}

void zanCamera::ZoomEyeViewToPosition(const zanVec3 &p, float speed) {
    if (finalView != nullptr) {
        ZoomVector(finalView->eye, p, speed);
    }
}

void zanCamera::ZoomFocusViewToPosition(const zanVec3 &p, float speed) {
    if (finalView != nullptr) {
        ZoomVector(finalView->focus, p, speed);
    }
}

// Each call covers speed times a quarter of the remaining way, so the approach slows: from 0 to
// 100 at speed 0.5 it reaches 12.5, then 23.4375. Speed 1 is a special case that jumps to the
// target at once.
void zanCamera::ZoomVector(zanVec3 &v, const zanVec3 &target, float speed) {
    if (speed == 1.0f) {
        v = target;
        return;
    }
    for (int k = 0; k < 3; k++) {
        const float step = (target[k] - v[k]) * speed * 0.25f;
        const float moved = v[k] + step;
        // Never past the target, from either side.
        if ((step > 0.0f && moved > target[k]) || (step < 0.0f && moved < target[k])) {
            v[k] = target[k];
        } else {
            v[k] = moved;
        }
    }
}

// Only records the interruption; the state machine here runs on unchanged. The result is true for
// every event, matched or not.
bool zanCamera::ProcessInput(const inputEvent_t *event) {
    if ((event->type == IE_KEYDOWN && event->data1 == KEY_ESCAPE) ||
        (event->type == IE_MOUSEDOWN && event->data1 == 1) || event->type == IE_PADDOWN) {
        bInterrupted = true;
    }
    return true;
}

void zanCamera::UpdateView(int index) {
    cameraView_s &view = views[index];
    if (view.autoPlayMode > 0) {
        view.time += TIC_SECONDS;
        float t = 0.0f;
        switch (view.lerpType) {
        case CMLT_NONE:
        case CMLT_LINEAR:
        case CMLT_LINEARLOOP:
            t = view.time / view.duration;
            if (view.lerpType == CMLT_LINEARLOOP && t > 1.0f) {
                t -= 1.0f;
            }
            break;
        case CMLT_COSINE:
        case CMLT_COSINE_POW:
            // Time is held at the duration, because beyond it the cosine would run back towards
            // the start.
            if (view.time > view.duration) {
                view.time = view.duration;
            }
            t = view.time / view.duration;
            if (view.lerpType == CMLT_COSINE_POW) {
                t = t * t * t;
            }
            // Eases in and out: 0.25 becomes about 0.146, and 0.5 stays 0.5. With the cube applied
            // first, 0.5 becomes 0.125 and then about 0.038.
            t = 0.5f - std::cos(zanMath::pi * t) * 0.5f;
            break;
        default:
            break;
        }
        // A zero duration gives no progress rather than a NaN that would stick in the view.
        if (!std::isfinite(t)) {
            t = 1.0f;
        }
        switch (view.autoPlayMode) {
        case 1:
            TweenPositionTrack(index, t);
            break;
        case 2:
            TweenRotationTrack(index, lookAtActor != nullptr ? lookAtActor->vOrigin : rotateEyeVector, t);
            break;
        case 3:
            // Tick updates the views in index order, so a source with a lower index has already
            // moved this tic, while a higher one still holds its last position.
            BlendViews(index, view.blendFrom, view.blendTo, t);
            break;
        default:
            break;
        }
    } else if (lookAtActor != nullptr) {
        // Reached only by views without an armed track; the others get their focus from the track.
        view.focus = lookAtActor->vOrigin + zanVec3(0.0f, 0.0f, 40.96f);
    }
}

// Aims the camera's own angles from origin, which is why Tick updates origin first. With a height
// of 100 and an offset of 10 the aim is 90 above the actor's origin. A final view makes SetupView
// replace these angles.
void zanCamera::LookAtTarget() {
    if (!bActive || lookAtActor == nullptr) {
        return;
    }
    const zanVec3 target =
        lookAtActor->vOrigin + zanVec3(0.0f, 0.0f, lookAtActor->height * 0.8f + lookZOffset);
    AnglesOf(target - origin, yaw, pitch);
}

// StepState calls this only once the fade has reached full black, so the change of level is
// hidden. Without a host or a game the change is skipped and the sequence goes on.
void zanCamera::ChangeMapCheck() {
    if ((flags & CMF_CHANGE_MAP_AFTER_FADE) == 0) {
        return;
    }
    ClearToBlack(RCB_ALL);
    if (zanGame::cCameraHost == nullptr || zanGame::cLocal == nullptr) {
        zan::cLog->DPrintf("zanCamera::Tick: no play loop to change the map for, skipped\n");
        return;
    }
    zanGame::cLocal->ChangeMap(zanGame::cCameraHost->ChangeMapName());
}

void zanCamera::Tick() {
    // Relies on the order of the enum: in states declared before CS_FADEIN_CAMERA the tracks'
    // clocks stand still.
    if (cinematicState >= CS_FADEIN_CAMERA) {
        for (int i = 0; i < NUM_VIEWS; i++) {
            UpdateView(i);
        }
    }
    if (finalView != nullptr) {
        origin = finalView->eye;
    }
    LookAtTarget();
    // Each tic keeps three quarters of the tremor: 1 becomes 0.75, then 0.5625.
    tremor += (zanVec3::vecZero - tremor) * 0.25f;
    StepState();
}

void zanCamera::StepState() {
    // Without a sequence registered, nothing rides on the camera.
    static zanNoCameraSequence none;
    zanCameraSequence *cinematic = zanGame::cCameraSequence != nullptr ? zanGame::cCameraSequence : &none;
    switch (cinematicState) {
    case CS_FADEOUT:
        fade += FADE_STEP;
        // The switch to the camera happens under a black screen. The sequence is started before
        // the state changes, because CS_FADEIN_CAMERA already calls its Update.
        if (fade > 1.0f) {
            ChangeMapCheck();
            bActive = true;
            KillAllEffects();
            if (cinematic->Playing()) {
                cinematic->Start(this);
            }
            cinematicState = CS_FADEIN_CAMERA;
            fade = 1.0f;
        }
        break;
    case CS_FADEIN_CAMERA:
        fade -= FADE_STEP;
        if (cinematic->Playing()) {
            cinematic->Update(this);
        }
        if (fade < 0.0f) {
            cinematicState = CS_RUNNING;
            fade = 0.0f;
        }
        break;
    case CS_RUNNING:
        if (cinematic->Playing()) {
            cinematic->Update(this);
        }
        if ((flags & CMF_SHOW_CREDITS) != 0) {
            UpdateCredits();
        }
        break;
    case CS_FADEOUT_END:
        fade += FADE_STEP;
        // The map change and the sequence's Stop come while bActive is still true; only then is
        // the camera released.
        if (fade > 1.0f) {
            ChangeMapCheck();
            if (cinematic->Playing()) {
                cinematic->Stop(this);
            }
            bActive = false;
            ClearLookAtActor();
            // Without this flag the player's lock and the hidden overlay outlast the sequence.
            if ((flags & CMF_UNLOCK_PLAYER_ON_FINISH) != 0) {
                SetPlayerLocked(false);
                if (bRestoreAutomap) {
                    bRestoreAutomap = false;
                    if (zanGame::cCameraOverlay != nullptr) {
                        zanGame::cCameraOverlay->ShowAfterCamera();
                    }
                }
            }
            cinematicState = CS_FADEIN_PLAYER;
            fade = 1.0f;
        }
        break;
    case CS_FADEIN_PLAYER:
        fade -= FADE_STEP;
        if (cinematic->Playing()) {
            cinematic->Update(this);
        }
        if (fade < 0.0f) {
            cinematicState = CS_FINISH;
            fade = 0.0f;
        }
        break;
    // Lasts a single tic; zanAutomap::Toggle works again only once the state is idle.
    case CS_FINISH:
        cinematicState = CS_IDLE;
        fade = 0.0f;
        break;
    default:
        break;
    }
}

float zanCamera::ZFar() const {
    // The scene's collision view ("showcollision") wants no far plane, but the scene renderer keeps
    // that switch to itself: the collision view is cut at this far plane too.
    const float drawDistance =
        sector != nullptr && sector->area != nullptr ? sector->area->fogFar : DEFAULT_DRAW_DISTANCE;
    const float maxDistance =
        zanGame::cLocal != nullptr ? zanGame::cLocal->Progress().GetMaxZDrawDistance() : 0.0f;
    // The parts add up: with no sector and no game, the far plane is 1024 plus the cvar.
    return drawDistance + maxDistance + zanRenderView::cvarZFarExtent.GetFloat();
}

void zanCamera::SetupView(zanRenderView &view) {
    view.zNear = 0.1f;
    view.zFar = ZFar();
    if (finalView != nullptr) {
        view.origin = finalView->eye;
        AnglesOf(finalView->focus - finalView->eye, view.yaw, view.pitch);
        view.roll = 0.0f;
        // Written back so that the camera keeps this place and these angles if the final view is
        // cleared later.
        origin = view.origin;
        yaw = view.yaw;
        pitch = view.pitch;
        roll = view.roll;
    } else {
        view.origin = origin;
        view.yaw = yaw;
        view.pitch = pitch;
        view.roll = roll;
    }
    // Added to the view only, after the write-back; in the camera's own angles the tremor would
    // pile up from frame to frame.
    view.yaw = view.yaw + zanAngle(tremor.x);
    view.pitch = view.pitch + zanAngle(tremor.y);
    view.roll = view.roll + zanAngle(tremor.z);
    view.FitToScreen();
    view.SetFOV(fov);
    view.orientation = zanQuat(zanAngle(view.yaw + zanMath::pi), zanVec3::vecUp) *
                       zanQuat(zanAngle(-static_cast<float>(view.pitch)), zanVec3::vecRight);
    view.SetupMatrices();
    view.MakeClipPlanes();
    if (zanRender::cScene != nullptr) {
        zanRender::cScene->SetupReflectiveView(view, zanQuat::identity);
    }
}

void zanCamera::DrawFade() {
    zanRHIState *state = zanRHI::cState;
    if (state == nullptr) {
        return;
    }
    zanRenderUtils::PushOrtho();
    state->SetBlend(true);
    state->SetCull(false);
    state->SetDepth(false);
    state->SetBlendFormula(RSB_SRC_ALPHA, RDB_ONE_MINUS_SRC_ALPHA, RSB_ZERO, RDB_ZERO);
    zanRHI::cShaders->SetDefaultShaders();
    zanTexture *white = zanRender::g_cWhiteTexture.GetTexture();
    if (white != nullptr) {
        state->BindTexture(white->GetRHITexture());
    }
    float width = 0.0f;
    float height = 0.0f;
    if (zan::cWindow != nullptr) {
        width = static_cast<float>(zan::cWindow->GetVideoWidth());
        height = static_cast<float>(zan::cWindow->GetVideoHeight());
    }
    zanColor black = zanColor::black;
    black.a = static_cast<uint8_t>(Clamp01(fade) * 255.0f);
    zanRender::cVertexBatch->AddQuad(0.0f, 0.0f, width, height, black);
    zanRender::cVertexBatch->DrawElements(true);
    zanRenderUtils::PopOrtho();
    if ((flags & CMF_SHOW_CREDITS) != 0) {
        DrawCredits();
        // The credits bind the font's texture; the bars are drawn in white again.
        if (white != nullptr) {
            state->BindTexture(white->GetRHITexture());
        }
        zanRHI::cShaders->SetDefaultShaders();
    }
    // Drawn last, so the bars cover the fade and the credits. At a height of 480 each bar takes
    // 96, leaving 288 between them.
    if (bActive && (flags & CMF_NO_LETTERBOX) == 0) {
        zanRenderUtils::PushOrtho();
        const float bar = height / 5.0f;
        zanRender::cVertexBatch->AddQuad(0.0f, 0.0f, width, bar, zanColor::black);
        zanRender::cVertexBatch->AddQuad(0.0f, height - bar, width, bar, zanColor::black);
        zanRender::cVertexBatch->DrawElements(true);
        zanRenderUtils::PopOrtho();
    }
}
