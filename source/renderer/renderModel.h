// Render models: an actor's own instance of a shared model, with one state per model node (the
// node's world matrix after posing, a rotation scripts add, visibility, a texture choice and a
// mask of hidden surfaces), the animation block the actor plays and the occlusion query the
// scene tests the actor with. Update turns the owner's placement and animation state into a
// world matrix per node by walking the node tree from node 0; the scene draws each visible
// node's mesh object with it. zanRenderModelMorph serves vertex-morph models: one state, no
// skeleton.
//
//     zanRenderModel *rm = static_cast<zanRenderModel *>(zanObject::Create("zanRenderModel"));
//     rm->owner = actor;
//     rm->SetModel("models/creature.bin", "anims/creature_anim.bin");
//     rm->Update();   // once per drawn frame
//
// The owner is read through zanRender::cSceneActors (renderer/sceneActors.h). Every node
// operation ignores a node outside the model's nodes; a render model without a model has none.
// Main thread only.
#pragma once

#include "core/object.h"
#include "math/bounds.h"
#include "math/matrix.h"
#include "math/quat.h"
#include "math/vector.h"
#include "rhi/rhiResource.h"

#include <cstdint>

class zanActor;
class zanRHIOcclusionQuery;
class zanStr;
class zanVantorModel;
struct animBlock_s;
struct sceneAnimFrame_t;
struct sceneHeadTrack_t;

struct renderNodeState_t {
    zanQuat rotationOffset;
    zanMatrix matrix; // the node's world matrix from the last Update
    uint8_t visible;
    int32_t texture;         // -1 for none, else the texture-set entry of the node's surfaces
    uint32_t hiddenSurfaces; // bit s hides surface s of the node's drawn mesh object
};

class zanRenderModel : public zanObject {
    ZAN_DECLARE_CLASS(zanRenderModel);

  public:
    zanRenderModel();
    // Releases the model and the query; Destroy frees the node states.
    ~zanRenderModel() override;

    // Poses every node for this frame.
    virtual void Update();
    // Frees the node states and releases the model and the query; the owner calls it before
    // deleting the render model.
    virtual void Destroy();
    // The owner's model-to-world matrix.
    virtual void UpdateTransform(zanMatrix &out);
    // Loads the model (a path under 2 characters keeps the current one), resets the node
    // states and, with an animation file, starts its first animation on the owner. Without an
    // owner, or for a model that does not load (missing, broken or cached empty), nothing changes.
    virtual void SetModel(const zanStr &modelPath, const zanStr &animationFile);
    // The angle (radians, wrapped into [-pi, pi]) about the axis, which is not normalised.
    virtual void SetRotationOffset(int node, float angle, float x, float y, float z);
    virtual void SetRotationOffset(int node, const zanQuat &rotation);

    // A negative texture or 0 gives none (-1); otherwise entry texture - 1.
    void SetTexture(int node, int texture);
    void SetVisibility(int node, bool visible);
    // Nothing without an owner, for a surface outside 0..31 or one the node's drawn mesh object
    // does not have.
    void HideSection(int node, int surface, bool hide);
    void AddTrailEffect(const zanStr &definition, int node);
    void RemoveTrailEffect();
    int GetNumAttachedTrails() const;
    // The recursive node walk: poses the node and its children under the parent matrix, from
    // the owner's animation frame (null: every node takes the parent's matrix).
    void UpdateNodeJoints(int node, const sceneAnimFrame_t *frame, const zanMatrix &parent);

    int NumNodes() const;
    // The mesh object the scene draws for a node: its variation entry for the owner's model
    // variation, mesh object 0 for an entry that is negative or past the node's mesh objects.
    static int DrawnMeshObject(const zanVantorModel &model, int node, int variation);
    zanVec3 &Offset() { return offset; }

    zanActor *owner = nullptr;
    zanBound bounds;
    zanRefCountPtr<zanRHIOcclusionQuery> occlusionQuery;
    zanRefCountPtr<zanVantorModel> model;
    renderNodeState_t *nodeStates = nullptr; // one per model node, heap block "static"
    animBlock_s *animBlock = nullptr;        // the animation manager's, not owned
    zanVec3 offset;                          // added to the owner's origin

  protected:
    void Walk(int node, const sceneAnimFrame_t *frame, const sceneHeadTrack_t *head, const zanMatrix &parent);
    void FreeNodeStates();
    void AllocNodeStates(int count);
    int numNodeStates = 0;
};

class zanRenderModelMorph : public zanRenderModel {
    ZAN_DECLARE_CLASS(zanRenderModelMorph);

  public:
    ~zanRenderModelMorph() override = default;
    void Update() override;
    void SetModel(const zanStr &modelPath, const zanStr &animationFile) override;
};
