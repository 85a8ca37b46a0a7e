/*
 * Keeps one actor's drawable model: the shared model data, plus a state per node with its matrix,
 * texture, visibility and hidden surfaces. A successful SetModel comes first, because it allocates
 * those states and the node setters ignore any index NumNodes does not cover. Update then builds
 * the actor's world matrix and walks the node tree from node 0, leaving a world matrix in each
 * node it reaches. Placement, animation keys and head tracking are asked of the scene through
 * cSceneActors, by owner. The morph variant has no tree walk and puts the whole transform into a
 * single state.
 */
#include "renderer/renderModel.h"

#include "framework/heap.h"
#include "framework/zstring.h"
#include "math/angle.h"
#include "math/zmath.h"
#include "renderer/model.h"
#include "renderer/sceneActors.h"
#include "rhi/rhi.h"
#include "rhi/rhiQuery.h"
#include "rhi/rhiState.h"

#include <utility>

ZAN_DEFINE_CLASS(zanRenderModel, zanObject);
ZAN_DEFINE_CLASS(zanRenderModelMorph, zanRenderModel);

// Null until something sets it. Users here test it first, except Walk, which relies on
// UpdateNodeJoints passing it no frame when the scene or the owner is absent.
zanSceneActors *zanRender::cSceneActors = nullptr;

namespace {

// a (x) b in Hamilton's order; zanQuat's own product composes the other way round.
zanQuat Hamilton(const zanQuat &a, const zanQuat &b) {
    zanQuat q;
    q.x = a.w * b.x + b.w * a.x + a.y * b.z - a.z * b.y;
    q.y = a.w * b.y + b.w * a.y + a.z * b.x - a.x * b.z;
    q.z = a.w * b.z + b.w * a.z + a.x * b.y - a.y * b.x;
    q.w = a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z;
    return q;
}

zanVec3 Lerp(const zanVec3 &u, const zanVec3 &v, float b) {
    return u + (v - u) * b;
}

bool InHeadRange(const sceneHeadTrack_t *head, int node) {
    // Refusing an inverted range also keeps the node count that HeadTurn divides by at 1 or more.
    return head != nullptr && head->maxNode >= head->minNode && node >= head->minNode &&
           node <= head->maxNode;
}

// The turn by twice the half angle about the flagged axes (xBit and the two bits above it).
// Without a flagged axis it is no turn: the cosine alone, or two axes at once, would make a
// quaternion off unit length, which scales the node (down to nothing for a far turn).
zanQuat AxisTurn(uint32_t flags, uint32_t xBit, float halfAngle) {
    const uint32_t yBit = xBit << 1;
    const uint32_t zBit = xBit << 2;
    if ((flags & (xBit | yBit | zBit)) == 0) {
        return zanQuat::identity;
    }
    const float s = zanMath::Sin(halfAngle);
    zanQuat q;
    q.x = (flags & xBit) ? s : 0.0f;
    q.y = (flags & yBit) ? s : 0.0f;
    q.z = (flags & zBit) ? s : 0.0f;
    q.w = zanMath::Cos(halfAngle);
    // One flagged axis already gives unit length; this matters for two or three. With x and y
    // flagged and a half angle of a quarter turn, (1, 1, 0, 0) has length 1.414 and becomes
    // (0.707, 0.707, 0, 0).
    return q.NormalizeExact();
}

// The turn and tilt spread evenly over the head nodes, by the node's axis and direction bits.
zanQuat HeadTurn(const sceneHeadTrack_t &head, int node) {
    const int entry = node - head.minNode;
    // A node without a flag entry gets 0, which names no axis, so both turns below become the
    // identity and the node keeps its animated pose.
    const uint32_t f = (head.nodeFlags != nullptr && entry < head.numNodeFlags) ? head.nodeFlags[entry] : 0u;
    const float turn = (f & HTF_TURNFLIPDIR) ? -head.turn : head.turn;
    const float tilt = (f & HTF_TILTFLIPDIR) ? -head.tilt : head.tilt;
    // Both ends of the range count. For nodes 3 to 5 and a turn of 0.6, c is 3, each node takes
    // 0.2, and AxisTurn receives the half angle 0.1.
    const float c = static_cast<float>(head.maxNode - head.minNode + 1);
    const zanQuat qTurn = AxisTurn(f, HTF_TURNAXIS_X, turn / c / 2.0f);
    const zanQuat qTilt = AxisTurn(f, HTF_TILTAXIS_X, tilt / c / 2.0f);
    const zanQuat combination = (f & HTF_REVERSECONCAT) ? Hamilton(qTurn, qTilt) : Hamilton(qTilt, qTurn);
    // The blend fades the head turn in from nothing: 0 leaves the node as animated, 1 applies its
    // full share.
    return zanQuat::identity.Slerp(combination, head.blend);
}

renderNodeState_t DefaultState(int texture) {
    renderNodeState_t state;
    state.rotationOffset = zanQuat::identity;
    state.matrix = zanMatrix();
    state.visible = 1;
    state.texture = texture;
    state.hiddenSurfaces = 0;
    return state;
}

} // namespace

// The bounds start inside out, minimum above maximum, as an empty box; SetModel replaces them with
// the model's own.
zanRenderModel::zanRenderModel() : bounds(zanVec3(1e30f, 1e30f, 1e30f), zanVec3(-1e30f, -1e30f, -1e30f)) {
    if (zanRHI::cState != nullptr) {
        occlusionQuery = zanRHI::cState->AllocateOcclusionQuery();
    }
}

zanRenderModel::~zanRenderModel() {
    // Node states belong to Destroy, but an owner that never called it must not leak them.
    FreeNodeStates();
}

// Without a model or states NumNodes returns 0, so later node calls on this object do nothing.
// FreeNodeStates clears its pointer, so the destructor running afterwards frees nothing twice.
void zanRenderModel::Destroy() {
    FreeNodeStates();
    model = nullptr;
    occlusionQuery = nullptr;
}

void zanRenderModel::FreeNodeStates() {
    if (nodeStates != nullptr) {
        zanFree(nodeStates);
        nodeStates = nullptr;
    }
    numNodeStates = 0;
}

// Replaces the whole array, so rotation offsets, textures, visibility and hidden surfaces set
// earlier are lost. A count of 0 or less leaves no array at all.
void zanRenderModel::AllocNodeStates(int count) {
    FreeNodeStates();
    if (count <= 0) {
        return;
    }
    const int texture = (owner != nullptr && zanRender::cSceneActors != nullptr)
                            ? zanRender::cSceneActors->InitialTexture(owner)
                            : -1;
    nodeStates = static_cast<renderNodeState_t *>(
        zanCalloc(sizeof(renderNodeState_t) * static_cast<size_t>(count), zan::hb_static));
    // Zeroed memory is not a usable state: the node would be invisible, with an all-zero rotation
    // offset.
    for (int i = 0; i < count; i++) {
        nodeStates[i] = DefaultState(texture);
    }
    numNodeStates = count;
}

// Takes the smaller count so that an index below it fits both the model's nodes and the states.
// They can differ: a morph model allocates one state whatever its node count, so a model of 12
// nodes still gives 1.
int zanRenderModel::NumNodes() const {
    if (!model || nodeStates == nullptr) {
        return 0;
    }
    const int nodes = static_cast<int>(model->nodes.Length());
    return nodes < numNodeStates ? nodes : numNodeStates;
}

// Anything out of range falls back to mesh object 0, even for a node that has no mesh objects, so
// the caller must still check the result against the node's list.
int zanRenderModel::DrawnMeshObject(const zanVantorModel &model, int node, int variation) {
    if (node < 0 || static_cast<unsigned>(node) >= model.nodes.Length()) {
        return 0;
    }
    const modelNode_t &n = model.nodes[static_cast<unsigned>(node)];
    if (variation < 0 || static_cast<unsigned>(variation) >= n.variations.Length()) {
        return 0;
    }
    const int mesh = n.variations[static_cast<unsigned>(variation)];
    return (mesh < 0 || static_cast<unsigned>(mesh) >= n.meshObjects.Length()) ? 0 : mesh;
}

void zanRenderModel::SetModel(const zanStr &modelPath, const zanStr &animationFile) {
    // Without an owner nothing changes, so the model and its node states never disagree.
    if (owner == nullptr) {
        return;
    }
    // A path shorter than two characters keeps the current model but still resets its node states
    // and animation. A failed load returns before anything has changed.
    if (modelPath.Length() >= 2) {
        zanVantorModel *loaded =
            zanRender::cModels != nullptr ? zanRender::cModels->Load(modelPath.c_str(), false) : nullptr;
        // A file that failed once comes back as its cached empty model: it failed again.
        if (loaded == nullptr || !loaded->IsValid()) {
            return;
        }
        model = loaded;
    } else if (!model) {
        return;
    }
    offset = zanVec3(0.0f, 0.0f, 0.0f);
    AllocNodeStates(static_cast<int>(model->nodes.Length()));
    bounds = model->bounds;

    // The old animation block is dropped even when no new file is named.
    animBlock = nullptr;
    if (animationFile.Length() > 0 && zanRender::cSceneActors != nullptr) {
        animBlock = zanRender::cSceneActors->LoadAnimations(animationFile.c_str());
        if (animBlock != nullptr) {
            zanRender::cSceneActors->StartFirstAnimation(owner, animBlock);
        }
    }
}

void zanRenderModel::UpdateTransform(zanMatrix &out) {
    zanVec3 origin(0.0f, 0.0f, 0.0f);
    zanQuat rotation;
    zanVec3 scale(1.0f, 1.0f, 1.0f);
    if (owner != nullptr && zanRender::cSceneActors != nullptr) {
        zanRender::cSceneActors->GetPlacement(owner, origin, rotation, scale);
    }
    // Matrices here act on row vectors, with the translation in row 3, so the left factor applies
    // first: the half turn, then the actor's rotation.
    out = zanMatrix(zanMath::pi, 2) * zanMatrix(rotation);
    const float s[3] = {scale.x, scale.y, scale.z};
    // Scaling whole rows stretches the model along its own axes before it is rotated. Row 3 is
    // left out, so the position is not scaled.
    for (int row = 0; row < 3; row++) {
        out.rows[row].x *= s[row];
        out.rows[row].y *= s[row];
        out.rows[row].z *= s[row];
    }
    const zanVec3 at = origin + offset;
    out.rows[3].x += at.x;
    out.rows[3].y += at.y;
    out.rows[3].z += at.z;
}

void zanRenderModel::Update() {
    if (owner == nullptr || NumNodes() == 0) {
        return;
    }
    zanMatrix world;
    UpdateTransform(world);
    sceneAnimFrame_t frame;
    const bool animated =
        zanRender::cSceneActors != nullptr && zanRender::cSceneActors->GetAnimFrame(owner, frame);
    // Without an animation frame each node reached simply takes the actor's world matrix.
    UpdateNodeJoints(0, animated ? &frame : nullptr, world);
}

void zanRenderModel::UpdateNodeJoints(int node, const sceneAnimFrame_t *frame, const zanMatrix &parent) {
    if (owner == nullptr || zanRender::cSceneActors == nullptr) {
        frame = nullptr;
    }
    sceneHeadTrack_t head;
    const bool tracked = frame != nullptr && zanRender::cSceneActors->GetHeadTrack(owner, head);
    Walk(node, frame, tracked ? &head : nullptr, parent);
}

// Parents are finished before their children, whose matrices are built on them. An index outside
// the states ends that branch.
void zanRenderModel::Walk(int node, const sceneAnimFrame_t *frame, const sceneHeadTrack_t *head,
                          const zanMatrix &parent) {
    if (node < 0 || node >= NumNodes()) {
        return;
    }
    renderNodeState_t &state = nodeStates[node];
    if (frame == nullptr) {
        state.matrix = parent;
    } else {
        sceneJointKeys_t keys;
        zanRender::cSceneActors->GetJointKeys(owner, node, keys);
        const float dt = frame->deltaTime;
        zanQuat q = keys.rotation[0].Slerp(keys.rotation[1], dt);
        zanVec3 t = Lerp(keys.translation[0], keys.translation[1], dt);
        // Each key pair is first blended from the previous animation, then the result is blended
        // again towards the new pose, so the change is not linear in b. If both previous
        // translations are 0 and both new ones 10, b = 0.5 gives 5 and then 7.5; b = 1 gives
        // exactly the new pose.
        if (frame->blending) {
            const float b = frame->blend;
            const zanQuat qA = keys.prevRotation[0].Slerp(keys.rotation[0], b);
            const zanQuat qB = keys.prevRotation[1].Slerp(keys.rotation[1], b);
            const zanVec3 tA = Lerp(keys.prevTranslation[0], keys.translation[0], b);
            const zanVec3 tB = Lerp(keys.prevTranslation[1], keys.translation[1], b);
            q = qA.Slerp(qB, b).Slerp(q, b);
            t = Lerp(Lerp(tA, tB, b), t, b);
        }
        // The root's travel moves the actor, so the model keeps only the root's height; coming
        // out of an animation without root motion, the old travel fades out over the frame.
        if (node == 0 && frame->rootMotion && !frame->stationary) {
            if (frame->blending && !frame->prevRootMotion) {
                // With a first x of 8 and dt at 0.25 the root stands at 6; at dt 1 it reaches 0,
                // where the branch below holds it.
                t.x = (1.0f - dt) * keys.firstTranslation.x;
                t.y = (1.0f - dt) * keys.firstTranslation.y;
            } else {
                t.x = 0.0f;
                t.y = 0.0f;
            }
        }
        const bool headNode = InHeadRange(head, node);
        if (headNode) {
            q = Hamilton(HeadTurn(*head, node), q);
        }
        // The swaps below transpose this product, which reverses its factors: the animated
        // rotation acts first, then the rotation offset, in the parent's axes.
        zanMatrix r = zanMatrix(state.rotationOffset) * zanMatrix(q);
        // The scale is uniform, so the transpose does not disturb it. It stays in the node's
        // matrix and therefore carries on to the children.
        if (headNode && head->bigHeads) {
            for (int row = 0; row < 3; row++) {
                r.rows[row].x *= head->bigHeadScale;
                r.rows[row].y *= head->bigHeadScale;
                r.rows[row].z *= head->bigHeadScale;
            }
        }
        // Transposes the 3x3 part in place, which for a rotation is its inverse; the translation
        // in row 3 is not involved.
        std::swap(r.rows[0].y, r.rows[1].x);
        std::swap(r.rows[0].z, r.rows[2].x);
        std::swap(r.rows[1].z, r.rows[2].y);
        r.rows[3].x += t.x;
        r.rows[3].y += t.y;
        r.rows[3].z += t.z;
        state.matrix = r * parent;
    }
    const zanMatrix &world = state.matrix;
    const modelNode_t &n = model->nodes[static_cast<unsigned>(node)];
    for (unsigned c = 0; c < n.children.Length(); c++) {
        Walk(n.children[c], frame, head, world);
    }
}

// The axis must have unit length, since nothing here normalises it. A quarter turn about x gives
// (0.707, 0, 0, 0.707). The offset replaces the earlier one and shows only while the actor is
// animated, because Walk otherwise copies the parent's matrix.
void zanRenderModel::SetRotationOffset(int node, float angle, float x, float y, float z) {
    if (node < 0 || node >= NumNodes()) {
        return;
    }
    zanAngle::Normalize(angle);
    const float s = zanMath::Sin(angle * 0.5f);
    zanQuat q;
    q.x = x * s;
    q.y = y * s;
    q.z = z * s;
    q.w = zanMath::Cos(angle * 0.5f);
    nodeStates[node].rotationOffset = q;
}

void zanRenderModel::SetRotationOffset(int node, const zanQuat &rotation) {
    if (node >= 0 && node < NumNodes()) {
        nodeStates[node].rotationOffset = rotation;
    }
}

void zanRenderModel::SetTexture(int node, int texture) {
    if (node >= 0 && node < NumNodes()) {
        // Callers count textures from 1 and the state from 0: 3 is stored as 2, while 0 or less
        // stores -1, the value a state also gets when there is no scene to ask.
        nodeStates[node].texture = texture <= 0 ? -1 : texture - 1;
    }
}

void zanRenderModel::SetVisibility(int node, bool visible) {
    if (node >= 0 && node < NumNodes()) {
        nodeStates[node].visible = visible ? 1 : 0;
    }
}

// Surfaces are bits of a 32-bit mask, hence the limit of 31; surface 3 is bit value 8. The index
// is checked against the mesh of the actor's current variation, but the mask belongs to the node
// and is not cleared when the variation changes.
void zanRenderModel::HideSection(int node, int surface, bool hide) {
    if (owner == nullptr || node < 0 || node >= NumNodes() || surface < 0 || surface > 31) {
        return;
    }
    const int variation =
        zanRender::cSceneActors != nullptr ? zanRender::cSceneActors->ModelVariation(owner) : 0;
    const modelNode_t &n = model->nodes[static_cast<unsigned>(node)];
    const int mesh = DrawnMeshObject(*model, node, variation);
    // Catches the 0 that DrawnMeshObject returns for a node without mesh objects.
    if (static_cast<unsigned>(mesh) >= n.meshObjects.Length() ||
        static_cast<unsigned>(surface) >= n.meshObjects[static_cast<unsigned>(mesh)].surfaces.Length()) {
        return;
    }
    const uint32_t bit = 1u << surface;
    if (hide) {
        nodeStates[node].hiddenSurfaces |= bit;
    } else {
        nodeStates[node].hiddenSurfaces &= ~bit;
    }
}

void zanRenderModel::AddTrailEffect(const zanStr &definition, int node) {
    // A trail reads its node's matrix every tic, so a node the model lacks is refused here.
    if (owner != nullptr && node >= 0 && node < NumNodes() && zanRender::cSceneActors != nullptr) {
        zanRender::cSceneActors->SpawnTrail(owner, this, definition, node);
    }
}

void zanRenderModel::RemoveTrailEffect() {
    if (owner != nullptr && zanRender::cSceneActors != nullptr) {
        // Only the owner is passed, so this cannot single out the trail of one node.
        zanRender::cSceneActors->RemoveTrails(owner);
    }
}

int zanRenderModel::GetNumAttachedTrails() const {
    return (owner != nullptr && zanRender::cSceneActors != nullptr)
               ? zanRender::cSceneActors->NumTrails(owner)
               : 0;
}

// Needs no owner, unlike the base version, and ignores the animation file.
void zanRenderModelMorph::SetModel(const zanStr &modelPath, const zanStr &) {
    if (modelPath.Length() < 2) {
        return;
    }
    zanVantorModel *loaded =
        zanRender::cModels != nullptr ? zanRender::cModels->Load(modelPath.c_str(), true) : nullptr;
    if (loaded == nullptr || !loaded->IsValid()) {
        return;
    }
    model = loaded;
    bounds = model->bounds;
    // An existing state is kept, so a texture or visibility set earlier survives a change of
    // model.
    if (nodeStates == nullptr) {
        AllocNodeStates(1);
    }
}

void zanRenderModelMorph::Update() {
    if (nodeStates != nullptr && model && model->IsValid()) {
        // Writes the state directly, so rotation offsets and head tracking have no effect on a
        // morph model here.
        UpdateTransform(nodeStates[0].matrix);
    }
}
