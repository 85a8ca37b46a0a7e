// The cinematic camera: while a camera sequence runs it takes the view away from the player's
// body. It fades the screen to black, shows the level from an animated viewpoint with letterbox
// bars, optionally rolls the credits or changes the map, and fades back to the player. The
// viewpoint is the camera's own origin and angles, or one of three animated views whose eye and
// focus follow position tracks, orbit an actor on rotation tracks, or blend two other views.
//
//     zanGame::cCamera->StartCinematic(CMF_LOCK_PLAYER | CMF_UNLOCK_PLAYER_ON_FINISH);
//     zanGame::cCamera->SetFinalView(0);
//     zanGame::cCamera->AutoPlayPositionTrack(0, 4.0f, CMLT_COSINE);
//     ...                                       // the play loop: Tick() once per play tic,
//     zanGame::cCamera->StopCinematic();        // SetupView() and DrawFade() when it draws
//
// The state (0 idle, 1 to 6 fading, running, fading back) decides whether the play loop, the HUD,
// the renderer and the menus see the player's view or the camera's. Fades step 1/24 per tic, so a
// full fade takes 24 tics each way. View indices come from scripts and data: one outside 0..2 is
// refused with a warning and nothing is read or written. What the camera needs of the play loop
// (the map name of a change, the end of the credits) it asks through zanGame::cCameraHost, which
// the wiring installs the play loop behind; until then those steps are skipped. Main thread only.
#pragma once

#include "math/angle.h"
#include "math/vector.h"

#include <cstdint>

class zanRenderView;
class zanWorldObject;
struct inputEvent_t;
struct sector_t;

enum EnumCameraFlags : unsigned {
    CMF_NO_INITIAL_FADEOUT = 1,
    CMF_NO_LETTERBOX = 2,
    CMF_LOCK_PLAYER = 4,
    CMF_UNLOCK_PLAYER_ON_FINISH = 8,
    CMF_INITIAL_FADEIN = 16,
    CMF_SHOW_CREDITS = 32,
    CMF_CHANGE_MAP_AFTER_FADE = 64,
    CMF_SHOW_HIDDEN_OBJECTS = 128,
};

enum EnumCameraLerpType : int {
    CMLT_NONE = 0,
    CMLT_LINEAR = 1,
    CMLT_LINEARLOOP = 2,
    CMLT_COSINE = 3,
    CMLT_COSINE_POW = 4,
};

class zanCamera;

// A view the camera hides while a sequence holds the screen and shows again when the sequence
// hands control back to the player (the automap); registered behind zanGame::cCameraOverlay.
class zanCameraOverlay {
  public:
    virtual ~zanCameraOverlay() = default;
    // Hides it; true when it was shown.
    virtual bool HideForCamera() = 0;
    virtual void ShowAfterCamera() = 0;
};

// A sequence that rides on the camera (the player's cinematics), registered behind
// zanGame::cCameraSequence: the camera starts it when its fade reaches the camera view, updates
// it once a tic while it shows and stops it when it has faded back out.
class zanCameraSequence {
  public:
    virtual ~zanCameraSequence() = default;
    virtual bool Playing() const = 0;
    virtual void Start(zanCamera *camera) = 0;
    virtual void Update(zanCamera *camera) = 0;
    virtual void Stop(zanCamera *camera) = 0;
};

// What the camera, the cinematics and the automap ask of the play loop, which the wiring installs
// behind zanGame::cCameraHost.
class zanCameraHost {
  public:
    virtual ~zanCameraHost() = default;
    // The map the play loop stored for the change that a fade ends in.
    virtual const char *ChangeMapName() const = 0;
    virtual void HandlePlayerDeath(bool cinematic) = 0;
    virtual void GameOver() = 0;
    // The hub's key messages after a key sequence.
    virtual void CheckKeys() = 0;
    // The view the play loop draws the level with this frame: the camera's or the player's eye.
    virtual const zanRenderView &PlayView() const = 0;
};

class zanCamera {
  public:
    struct cameraView_s {
        float time;
        float duration;
        zanVec3 eye;
        zanVec3 focus;
        float trackValues[4]; // angle, distance, eye height, focus height
        int autoPlayMode;     // 0 none, 1 position track, 2 rotation track, 3 blend of two views
        int lerpType;
        float rotationTrack[8];
        zanVec3 positionTrack[4]; // eye start, eye end, focus start, focus end
        int blendFrom;
        int blendTo;
    };

    enum cinematicState_e : int {
        CS_IDLE = 0,
        CS_FADEOUT = 1,
        CS_FADEIN_CAMERA = 2,
        CS_RUNNING = 3,
        CS_FADEOUT_END = 4,
        CS_FADEIN_PLAYER = 5,
        CS_FINISH = 6,
    };

    static constexpr int NUM_VIEWS = 3;
    static constexpr float FADE_STEP = 1.0f / 24.0f;
    static constexpr float TIC_SECONDS = 1.0f / 60.0f;
    static constexpr float DEFAULT_FOV = 74.0f;

    zanCamera();
    ~zanCamera();
    zanCamera(const zanCamera &) = delete;
    zanCamera &operator=(const zanCamera &) = delete;

    void Reset();
    void StartCinematic(unsigned flags);
    void StopCinematic();
    int CinematicState() const { return cinematicState; }
    bool ViewingFromCamera() const {
        return cinematicState >= CS_FADEIN_CAMERA && cinematicState <= CS_FADEOUT_END;
    }
    // True from the start of a fade that ends in a map change until the change.
    bool ChangingMap() const {
        return (flags & CMF_CHANGE_MAP_AFTER_FADE) != 0 &&
               (cinematicState == CS_FADEOUT || cinematicState == CS_FADEOUT_END);
    }
    bool Active() const { return bActive; }
    bool UserInterrupted() const { return bInterrupted; }
    zanVec3 &Tremor() { return tremor; }
    float Fade() const { return fade; }
    unsigned Flags() const { return flags; }

    void SetLookAtActor(zanWorldObject *actor);
    void ClearLookAtActor();
    zanWorldObject *LookAtActor() const { return lookAtActor; }
    void SetRotateEyeVector(const zanVec3 &v) { rotateEyeVector = v; }

    void SetFinalView(int i);
    void ClearFinalView() { finalView = nullptr; }
    const cameraView_s *FinalView() const { return finalView; }
    // The view, null (and a warning naming the caller) for an index outside 0..2.
    const cameraView_s *View(int i) const;
    void SetPositionTrack(int i, const zanVec3 &eyeStart, const zanVec3 &eyeEnd, const zanVec3 &focusStart,
                          const zanVec3 &focusEnd);
    void SetRotationTrack(int i, float r0, float r1, float r2, float r3, float r4, float r5, float r6,
                          float r7);
    void TweenPositionTrack(int i, float t);
    void TweenRotationTrack(int i, const zanVec3 &centre, float t);
    void BlendViews(int i, int a, int b, float t);
    void AutoPlayPositionTrack(int i, float duration, int lerpType);
    void AutoPlayRotationTrack(int i, float duration, int lerpType);
    void AutoPlayBlendTrack(int i, int a, int b, float duration, int lerpType);
    void ClearViewTracks();

    void SetEyeView(const zanVec3 &v);
    void SetFocusView(const zanVec3 &v);
    zanVec3 GetEyeView() const;
    zanVec3 GetFocusView() const;
    void ZoomEyeViewToPosition(const zanVec3 &p, float speed);
    void ZoomFocusViewToPosition(const zanVec3 &p, float speed);
    static void ZoomVector(zanVec3 &v, const zanVec3 &target, float speed);

    // Takes every event while a locked sequence runs; Escape, the left mouse button and any
    // game-controller button interrupt it.
    bool ProcessInput(const inputEvent_t *event);
    void Tick();
    void SetupView(zanRenderView &view);
    // The far distance SetupView gives the view.
    float ZFar() const;
    void DrawFade();

    // The credits roll (credits.cpp).
    void InitCredits();
    void UpdateCredits();
    void DrawCredits();

    zanVec3 origin;
    zanAngle yaw;
    zanAngle pitch;
    zanAngle roll;
    float fov;
    float lookZOffset;

  private:
    // Writes refused view indices off with a warning naming the operation.
    bool ValidView(int i, const char *operation) const;
    void UpdateView(int index);
    void LookAtTarget();
    void ChangeMapCheck();
    void StepState();

    sector_t *sector;
    zanWorldObject *lookAtActor;
    zanVec3 tremor;
    bool bInterrupted;
    bool bActive;
    int cinematicState;
    float fade;
    unsigned flags;
    bool bRestoreAutomap;
    zanVec3 rotateEyeVector;
    cameraView_s *finalView;
    cameraView_s views[NUM_VIEWS];
};

namespace zanGame {
extern zanCameraOverlay *cCameraOverlay;
extern zanCameraSequence *cCameraSequence;
extern zanCamera *cCamera;
extern zanCameraHost *cCameraHost;
} // namespace zanGame

namespace zanGameView {
// The one Camera, which the wiring installs behind zanGame::cCamera.
zanCamera &Camera();
} // namespace zanGameView
