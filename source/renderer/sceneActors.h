// What the renderer reads of the game's actors: where a render model's owner stands, how big it
// is drawn, the poses its animation state mixes this frame and its head tracking; and, for the
// scene, the walk over every actor of the game with a plain record of what it draws of each.
// The game sits above the renderer, so it implements this interface over its actors and the
// start-up wiring installs it behind zanRender::cSceneActors; until it does, render models pose
// nothing and start no animation, and the scene draws no actor.
//
//     zanRender::cSceneActors = &gameSceneActors;                  // the game, at start-up
//     if (cSceneActors->GetAnimFrame(owner, frame)) { ...mix the joints' keys... }
//     for (zanActor *a = cSceneActors->NextActor(nullptr); a != nullptr; a = cSceneActors->NextActor(a)) {
//         cSceneActors->GetActor(a, record);
//     }
//
// The actor is opaque here: the renderer only hands back the pointer it was given. Main thread
// only.
#pragma once

#include "framework/zstring.h"
#include "math/bounds.h"
#include "math/quat.h"
#include "math/vector.h"

#include <cstdint>

class zanActor;
class zanGameObject;
class zanRenderModel;
struct animBlock_s;
template <class T> class zanLinklist;

// The owner's animation state as the node walk reads it this frame.
struct sceneAnimFrame_t {
    float deltaTime = 0.0f;  // 0 to 1 between the frame and the next frame
    float blend = 0.0f;      // the blend's progress, 0 to 1
    bool blending = false;   // a blend from a previous animation runs
    bool rootMotion = false; // the root joint's travel moves the owner instead of the model
    bool prevRootMotion = false;
    bool stationary = false; // the owner keeps its model's travel (AF_STATIONARY)
};

// One joint's poses in the frames the node walk mixes; the previous animation's only while a
// blend runs.
struct sceneJointKeys_t {
    zanQuat rotation[2]; // at the frame and at the next frame
    zanVec3 translation[2];
    zanQuat prevRotation[2]; // the previous animation at its frame and its next frame
    zanVec3 prevTranslation[2];
    zanVec3 firstTranslation; // at frame 0 of the current animation
};

// Per head node: how the turn and the tilt rotate it (the definition's headTrack node flags).
enum headTrackNodeFlags_e : uint32_t {
    HTF_REVERSECONCAT = 0x1, // turn then tilt instead of tilt then turn
    HTF_TURNFLIPDIR = 0x2,
    HTF_TURNAXIS_X = 0x4,
    HTF_TURNAXIS_Y = 0x8,
    HTF_TURNAXIS_Z = 0x10,
    HTF_TILTFLIPDIR = 0x20,
    HTF_TILTAXIS_X = 0x40,
    HTF_TILTAXIS_Y = 0x80,
    HTF_TILTAXIS_Z = 0x100,
};

// The owner's head tracking, for the model nodes minNode to maxNode.
struct sceneHeadTrack_t {
    int minNode = 0;
    int maxNode = -1;
    const uint32_t *nodeFlags = nullptr; // HTF_ bits, entry n - minNode; missing ones are none
    int numNodeFlags = 0;
    float bigHeadScale = 1.0f;
    bool bigHeads = false; // the big-heads game flag is on
    float turn = 0.0f;     // radians
    float tilt = 0.0f;
    float blend = 0.0f; // 0 to 1
};

// The bits of the actor's flag words the scene reads; the values are the game's (AF_ names).
constexpr uint32_t SAF_CASTSHADOW = 0x20;
constexpr uint32_t SAF_HIDDEN = 0x80;
constexpr uint32_t SAF_DISABLED = 0x200;
constexpr uint32_t SAF_NODRAW = 0x40000;
// spawnFlags3: not drawn while the cinematic camera shows the view, unless it shows hidden objects.
constexpr int32_t SSF3_HIDDENINCAMERA = 0x800;

// One actor as the scene draws it this frame.
struct sceneActor_t {
    uint32_t flags = 0;
    int32_t spawnFlags3 = 0;
    zanVec3 origin;
    zanBound bound; // relative to the origin
    float radius = 0.0f;
    float height = 0.0f;
    float baseHeight = 0.0f; // the height it spawned with
    float floorHeight = 0.0f;
    float verticalOffset = 0.0f; // how far its animation lifts it above the origin
    zanRenderModel *renderModel = nullptr;
    bool modelValid = false; // a render model whose model has at least one node
    int32_t modelVariation = 0;
    bool weapon = false;    // the player's first-person weapon
    bool body = false;      // the player's body: the collision overlay draws no cylinders for it
    bool marker = false;    // a warp or checkpoint point (definition 4000): always outlined
    bool enemy = false;     // an AI: its decay and its taller occlusion box apply
    float decayTime = 0.0f; // grows after an enemy's death; a fade starts above 1
    // The trails on its model's nodes, for the trail pass; null while there are none.
    const zanLinklist<zanGameObject> *trails = nullptr;
    float fxColor[3] = {}; // the actor effect's tint, 0 to 255, and its intensity
    float fxColorStrength = 0.0f;
    float fxTrans = 255.0f; // 255 is opaque
};

class zanSceneActors {
  public:
    virtual ~zanSceneActors() = default;

    // The model-to-world inputs: the origin, the rotation and the drawn scale (an actor effect's
    // scale while one drives it, the tiny-enemies cheat and a corpse's decay applied).
    virtual void GetPlacement(const zanActor *owner, zanVec3 &origin, zanQuat &rotation, zanVec3 &scale) = 0;
    // The texture entry a new model's nodes start with: the spawn record's 1-based texture byte
    // minus 1, -1 for none or without a spawn record.
    virtual int InitialTexture(const zanActor *owner) = 0;
    // The index into each model node's variation list.
    virtual int ModelVariation(const zanActor *owner) = 0;
    // The cached animation block of the file; null when it does not load.
    virtual animBlock_s *LoadAnimations(const char *file) = 0;
    // Starts the block's first animation on the owner (looping, with root motion when the
    // spawn record asks for it); nothing for a block that did not read or a disabled owner.
    virtual void StartFirstAnimation(zanActor *owner, const animBlock_s *block) = 0;
    // False while the owner has no current animation or its frame is past the animation's end.
    virtual bool GetAnimFrame(const zanActor *owner, sceneAnimFrame_t &out) = 0;
    // The joint's keys for the frame GetAnimFrame gave; a joint the animation lacks is at rest.
    virtual void GetJointKeys(const zanActor *owner, int joint, sceneJointKeys_t &out) = 0;
    // False for an owner without head tracking.
    virtual bool GetHeadTrack(const zanActor *owner, sceneHeadTrack_t &out) = 0;
    // Attaches a trail to the model's node, unless the owner's animation has stopped.
    virtual void SpawnTrail(zanActor *owner, zanRenderModel *model, const zanStr &definition, int node) = 0;
    // Removes every trail in the owner's trail list and empties it.
    virtual void RemoveTrails(zanActor *owner) = 0;
    virtual int NumTrails(const zanActor *owner) = 0;

    // The scene's walk: the actor after previous in the game's object list (null: the first);
    // null after the last. An implementation that only serves render models has no actors.
    virtual zanActor *NextActor(zanActor * /*previous*/) { return nullptr; }
    virtual void GetActor(const zanActor * /*actor*/, sceneActor_t &out) { out = sceneActor_t(); }
    // The floor's turn under the actor while it stands on it, else the identity.
    virtual zanQuat GetGroundRotation(const zanActor * /*actor*/) { return zanQuat(); }
};

namespace zanRender {
extern zanSceneActors *cSceneActors;
} // namespace zanRender
