// The game's actors in the scene: their model surfaces queued into the surface lists (the
// first-person weapon's into lists of its own, drawn last in a fixed projection), their occlusion
// queries, and the blob shadows under those that cast them, masked by the stencil to the
// geometry around their feet.
#include "renderer/sceneActors.h"
#include "core/cvar.h"
#include "framework/linklist.h"
#include "math/color.h"
#include "math/zmath.h"
#include "renderer/material.h"
#include "renderer/matrixStack.h"
#include "renderer/model.h"
#include "renderer/renderModel.h"
#include "renderer/renderUtils.h"
#include "renderer/renderView.h"
#include "renderer/scene/renderScene.h"
#include "renderer/scene/sceneActorsLocal.h"
#include "renderer/scene/sceneFrameLocal.h"
#include "renderer/scene/sceneGridLocal.h"
#include "renderer/scene/sceneSurfacesLocal.h"
#include "renderer/scene/sceneTrailsLocal.h"
#include "renderer/scene/sceneWaterLocal.h"
#include "renderer/texture.h"
#include "renderer/vertexBatch.h"
#include "rhi/rhi.h"
#include "rhi/rhiQuery.h"
#include "rhi/rhiShader.h"
#include "rhi/rhiState.h"

#include <algorithm>

zanCvar zanSceneActorPass::cvarSimpleShadows("r_simpleactorshadows", CVF_BOOL | CVF_CONFIG, "1",
                                             "Renders simple character shadows");
static zanCvar cvarDrawWeapon("g_drawweapon", CVF_BOOL | CVF_CONFIG, "1", "Displays game weapon");

namespace {

// The weapon's own camera: a fixed lens, and the model's up axis turned towards the viewer.
constexpr float WEAPON_FOV = 47.5f;
constexpr float WEAPON_NEAR = 16.0f;
constexpr float WEAPON_FAR = 1000.0f;

// Blob shadows fade out with distance from the view and with height above the floor.
constexpr float SHADOW_RANGE = 2048.0f;
// With the fade height this keeps the blob at full strength up to 63 units above the floor (255 -
// 63 = 192); from there it weakens to nothing at 255.
constexpr float SHADOW_MAX_ALPHA = 192.0f;
constexpr float SHADOW_FADE_HEIGHT = 255.0f;

// Occlusion proxies of actors and the box the occlusion cull keeps the viewer out of.
constexpr float ACTOR_QUERY_GROWTH = 8.0f;

constexpr uint32_t NOT_DRAWN = SAF_HIDDEN | SAF_DISABLED | SAF_NODRAW;

// The quaternion takes half the angle, so -45 degrees makes a quarter turn about x. Copying the
// 3x3 part with rows and columns swapped transposes it, which for a rotation is its inverse.
zanMatrix WeaponModelView() {
    const float h = -45.0f * zanMath::rad;
    zanQuat q;
    q.x = zanMath::Sin(h);
    q.w = zanMath::Cos(h);
    const zanMatrix turn(q);
    zanMatrix m;
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++) {
            m[r * 4 + c] = turn[c * 4 + r];
        }
    }
    return m;
}

} // namespace

// Errs towards showing: past the plane test the boxes are compared in x and y alone, so height is
// ignored and touching edges count. An actor over x 0 to 64 passes beside a surface from 64 to 128
// if they overlap in y too. Without water surfaces nothing passes.
bool zanSceneActorPass::ReflectionShowsActor(const zanBound &worldBound, const zanPlane &reflectPlane,
                                             const std::vector<drawWaterSurface_t> &water) {
    if (worldBound.BehindPlane(reflectPlane)) {
        return false;
    }
    for (const drawWaterSurface_t &surface : water) {
        const zanBound &b = surface.bounds;
        if (worldBound.min.x <= b.max.x && worldBound.max.x >= b.min.x && worldBound.min.y <= b.max.y &&
            worldBound.max.y >= b.min.y) {
            return true;
        }
    }
    return false;
}

// Walks the game's actors, culls each one and queues an entry for each surface left, in the
// weapon's lists or the world's. It also fills visibleActors, which ProcessActorQueries and
// DrawSimpleActorShadows read later in the frame.
void zanSceneActorPass::CollectVisibleObjectSurfaces(const zanRenderView &view) {
    zanSceneActors *actors = zanRender::cSceneActors;
    if (zanSceneSwitches::bHideActors || actors == nullptr) {
        return;
    }
    const sceneViewer_t &viewer = frame.viewer;
    // Reaches 1024 units past the fog because the test below measures to the actor's origin: a
    // model whose origin is just beyond the fog may still extend into it.
    const float range = frame.fogFar + 1024.0f + viewer.extraDrawDistance;
    const float rangeSq = range * range;
    // Query results were taken from the main eye, so they say nothing about a mirrored view, which
    // has its own test.
    const bool occlusion = frame.renderPass != sceneFrame_t::PASS_REFLECTION && grid.OcclusionOn();
    sceneActor_t a;
    for (zanActor *actor = actors->NextActor(nullptr); actor != nullptr; actor = actors->NextActor(actor)) {
        actors->GetActor(actor, a);
        zanRenderModel *renderModel = a.renderModel;
        if ((a.flags & NOT_DRAWN) != 0 || !a.modelValid || renderModel == nullptr) {
            continue;
        }
        if ((a.spawnFlags3 & SSF3_HIDDENINCAMERA) != 0 && viewer.viewingFromCamera &&
            !viewer.cameraShowsHidden) {
            continue;
        }
        // Ahead of the culling, since a trail can be in view when its actor is not.
        if (a.trails != nullptr) {
            trails.QueueActorTrails(a.trails);
        }
        const zanBound worldBound = a.bound + a.origin;
        // The first-person weapon skips this culling and, as it never enters visibleActors, gets
        // no query and no shadow from that list.
        if (!a.weapon) {
            if (!view.TestBoundingBox(worldBound) || a.origin.DistanceSq(view.origin) > rangeSq) {
                continue;
            }
            // Listed before the query's answer is looked at: a hidden actor must still be queried
            // again this frame, or it could not come back into view.
            visibleActors.push_back(actor);
            zanRHIOcclusionQuery *query = renderModel->occlusionQuery.Get();
            if (frame.renderPass == sceneFrame_t::PASS_REFLECTION) {
                if (!ReflectionShowsActor(worldBound, frame.reflectPlane, water.WaterSurfaces())) {
                    continue;
                }
            } else if (occlusion && query != nullptr && query->PollOcclusionResult(0)) {
                // With the eye inside the query's box, the faces nearest to it are not in front of
                // it, so a hidden answer proves nothing; the actor is drawn and the answer
                // dropped.
                if (!SceneBoundContains(worldBound + ACTOR_QUERY_GROWTH, view.origin)) {
                    continue;
                }
                query->ClearState();
            }
        }
        if (!zanSceneSwitches::bNoAnimation) {
            renderModel->Update();
        }
        float fade = 1.0f;
        const bool fading = a.enemy && a.decayTime > 1.0f;
        if (fading) {
            // Falls from 1 towards 0 as decayTime rises: 30 gives (255 - 127.5) / 255 = 0.5, and
            // 60 gives 0.
            fade = (a.decayTime * -4.25f + 255.0f) / 255.0f;
        }
        zanVantorModel *model = renderModel->model.Get();
        // DrawView blends the morph models before it collects, so a mark set here is first seen by
        // the next frame's blend.
        if (renderModel->InstanceOf(&zanRenderModelMorph::info)) {
            model->needsBlend = true;
        }
        const float strength = a.fxColorStrength / 255.0f;
        const float color[4] = {a.fxColor[0] / 255.0f * strength, a.fxColor[1] / 255.0f * strength,
                                a.fxColor[2] / 255.0f * strength,
                                a.fxTrans / 255.0f * (fading ? fade : 1.0f)};
        std::vector<drawSurface_t> *lists = a.weapon ? surfaces.WeaponLists() : surfaces.Lists();
        const int nodes = renderModel->NumNodes();
        for (int n = 0; n < nodes; n++) {
            const renderNodeState_t &state = renderModel->nodeStates[n];
            modelNode_t &node = model->nodes[static_cast<unsigned>(n)];
            // A node may hold no mesh object at all.
            const unsigned mesh =
                static_cast<unsigned>(zanRenderModel::DrawnMeshObject(*model, n, a.modelVariation));
            // The cast turns a negative mesh number into a huge unsigned one, so this one
            // comparison catches it too.
            if (state.visible == 0 || mesh >= node.meshObjects.Length()) {
                continue;
            }
            zanArray<meshSurface_t> &surfaces = node.meshObjects[mesh].surfaces;
            for (unsigned j = 0; j < surfaces.Length(); j++) {
                meshSurface_t &surface = surfaces[j];
                const zanMaterial *material = surface.material.Get();
                // A surface without vertices has no GPU buffers to draw from.
                if (material == nullptr || surface.vertexBuffer.Get() == nullptr ||
                    surface.indexBuffer.Get() == nullptr || surface.indexCount <= 0) {
                    continue;
                }
                const int sortClass = material->GetSortClass();
                // The class is checked against the list count because it indexes lists below. The
                // hidden mask has 32 bits and j is taken modulo 32, so surface 33 shares the bit
                // of surface 1. Water is left out of its own reflection.
                if ((material->GetFlags() & zanMaterial::MF_NODRAW) != 0 ||
                    (state.hiddenSurfaces & (1u << (j % 32))) != 0 || sortClass < 0 ||
                    sortClass >= zanSceneSurfaceLists::NUM_SURFACE_LISTS ||
                    (frame.renderPass == sceneFrame_t::PASS_REFLECTION &&
                     sortClass == zanMaterial::SORT_WATER)) {
                    continue;
                }
                drawSurface_t draw;
                // The entry points at the surface, the model and the view instead of copying them,
                // so they must stay put until the lists are drawn.
                draw.surface = &surface;
                draw.model = model;
                draw.matrix = state.matrix;
                draw.textureIndex = state.texture;
                std::copy(color, color + 4, draw.color);
                draw.fade = fading;
                draw.view = &view;
                draw.bound = worldBound;
                // A fading surface needs blending whatever its material says, so it joins the
                // translucent list.
                lists[fading ? zanMaterial::SORT_TRANSLUCENT : sortClass].push_back(draw);
            }
        }
    }
}

void zanSceneActorPass::Release() {
    std::vector<zanActor *>().swap(visibleActors);
}

// Runs between the grid's BeginOcclusionTest and EndOcclusionTest, and needs the visibleActors of
// the collection just before it.
void zanSceneActorPass::ProcessActorQueries(const zanRenderView &view) {
    zanSceneActors *actors = zanRender::cSceneActors;
    if (zanSceneSwitches::bHideActors || actors == nullptr) {
        return;
    }
    const float m = zanSceneGridPass::cvarGridBoundOcclusionMultiplier.GetFloat();
    const float u = zanRHI::cvarMaxOcclusionUnit.GetFloat();
    sceneActor_t a;
    for (zanActor *actor : visibleActors) {
        actors->GetActor(actor, a);
        zanRHIOcclusionQuery *query =
            a.renderModel != nullptr ? a.renderModel->occlusionQuery.Get() : nullptr;
        if (a.weapon || query == nullptr || !query->Available() || query->Busy()) {
            continue;
        }
        if (zanSceneGridPass::KeepPreviousResult(*query, m * u)) {
            continue;
        }
        zanBound bound = a.bound + a.origin;
        if (a.enemy) {
            // An enemy's box top comes from the larger of its two heights, not from its bound: at
            // origin z 100 with heights 40 and 56 it is 156.
            bound.max.z = a.origin.z + std::max(a.height, a.baseHeight);
        }
        grid.ProcessQuery(view, query, bound + ACTOR_QUERY_GROWTH, -1);
    }
}

// Leaves the weapon's matrices loaded on return, so a later pass that wants the view's must load
// them itself. When light scatter runs, DrawView gets here twice a frame: once for the picture and
// once for the occluders.
void zanSceneActorPass::DrawWeapons(const zanRenderView &) {
    if (frame.viewer.viewingFromCamera || !cvarDrawWeapon.GetBool()) {
        return;
    }
    const float width = zanRenderUtils::WindowWidth();
    const float height = zanRenderUtils::WindowHeight();
    zanMatrix projection;
    projection.SetViewProjectionInfinite(height > 0.0f ? width / height : 1.0f, WEAPON_FOV, WEAPON_NEAR,
                                         WEAPON_FAR);
    zanRender::cMatrixStack->LoadProjectionMatrix(projection);
    zanRender::cMatrixStack->LoadModelViewMatrix(WeaponModelView());
    surfaces.ProcessSurfaceList(surfaces.WeaponLists());
    zanRHI::cState->SetDepthMask(1);
    zanRHI::cState->ClearTextureState();
}

// Works in two passes: boxes around the casters mark the geometry near their feet in the stencil,
// then the blobs are blended where the mark is set. Without the mark a blob at a ledge would hang
// out over the drop.
void zanSceneActorPass::DrawSimpleActorShadows(const zanRenderView &view) {
    zanSceneActors *actors = zanRender::cSceneActors;
    if (!cvarSimpleShadows.GetBool() || actors == nullptr) {
        return;
    }
    zanRHIState *state = zanRHI::cState;
    zanRender::cMatrixStack->LoadProjectionMatrix(view.projection);
    zanRender::cMatrixStack->LoadModelViewMatrix(view.modelView);
    state->SetStencil(true);
    state->SetStencilMask(0xff);
    state->SetClearStencil(0);
    state->ClearBuffer(RCB_STENCIL);
    state->SetCull(false);
    state->SetBlend(true);
    state->SetDepth(true);
    state->SetBlendFormula(RSB_SRC_ALPHA, RDB_ONE_MINUS_SRC_ALPHA, RSB_ZERO, RDB_ZERO);
    state->SetDepthMask(0);
    state->SetColorMask(0);
    // Wherever a caster's box lies behind what is drawn, the stencil takes 1: the floor and the
    // walls around its feet, which the blob may then darken.
    state->SetStencilOperation(RCF_ALWAYS, RCF_ALWAYS, 1, 0xff, RSO_KEEP, RSO_REPLACE, RSO_KEEP, RSO_KEEP,
                               RSO_REPLACE, RSO_KEEP);
    shadowCasters.clear();
    sceneActor_t a;
    for (zanActor *actor : visibleActors) {
        actors->GetActor(actor, a);
        const zanRHIOcclusionQuery *query =
            a.renderModel != nullptr ? a.renderModel->occlusionQuery.Get() : nullptr;
        // visibleActors also holds actors the collection skipped as hidden, so the query is asked
        // again here.
        if ((a.flags & SAF_CASTSHADOW) == 0 || (query != nullptr && query->IsOccluded())) {
            continue;
        }
        // The cut is on the exact squared distance, so that an actor at the range casts nothing
        // whatever the rounding of the fast square root the fade is taken from.
        if (a.origin.DistanceSq(view.origin) >= SHADOW_RANGE * SHADOW_RANGE) {
            continue;
        }
        const float f = std::max(0.0f, a.origin.Distance(view.origin) * (1.0f / SHADOW_RANGE));
        shadowCasters.push_back({actor, f});
        // A radius of 16 gives a box reaching 32 to each side and above the origin, and 42 below
        // it towards the floor.
        const float r = a.radius * 2.0f;
        zanRenderUtils::DrawFilledBoundingBox(
            zanBound(zanVec3(-r, -r, -10.0f - r), zanVec3(r, r, r)) + a.origin, zanColor::black);
    }
    state->SetDepthMask(0);
    state->SetColorMask(1);
    // From here the stencil is tested for 1 and kept as it is, so overlapping blobs each darken
    // the marked pixels.
    state->SetStencilOperation(RCF_EQUAL, RCF_EQUAL, 1, 0xff, RSO_KEEP, RSO_KEEP, RSO_KEEP, RSO_KEEP,
                               RSO_KEEP, RSO_KEEP);
    state->SetStencilMask(0);
    zanRHI::cShaders->SetDefaultShaders();
    const zanTexture *shadow = zanRender::g_cSimpleShadowTexture.GetTexture();
    if (shadow != nullptr) {
        state->BindTexture(shadow->GetRHITexture());
    }
    zanBatchedVertices *batch = zanRender::cVertexBatch;
    for (const actorShadow_s &caster : shadowCasters) {
        actors->GetActor(caster.actor, a);
        const float h = a.origin.z + a.verticalOffset - a.floorHeight;
        const float w = std::clamp(SHADOW_FADE_HEIGHT - h, 0.0f, SHADOW_MAX_ALPHA);
        // At height 100 the strength is 155; with a distance fade of 0.25 that leaves an alpha of
        // 116.25, stored as 116.
        const float alpha = (1.0f - caster.fade) * w;
        if (alpha <= 0.0f) {
            continue;
        }
        const zanQuat ground = actors->GetGroundRotation(caster.actor);
        // Raised 2 units so that the blob does not fight the floor for depth.
        const zanVec3 centre(a.origin.x, a.origin.y, a.floorHeight + 2.0f);
        const float s = a.radius;
        const zanVec3 corners[4] = {zanVec3(-s, -s, 0.0f), zanVec3(s, -s, 0.0f), zanVec3(-s, s, 0.0f),
                                    zanVec3(s, s, 0.0f)};
        const float uv[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
        const auto byte = static_cast<uint8_t>(alpha);
        // Taken before the four corners go in, so it is the index of the first of them.
        const auto v = static_cast<unsigned>(batch->VertexCounter());
        for (int k = 0; k < 4; k++) {
            const zanVec3 p = centre + corners[k] * ground;
            batch->AddVertex(p.x, p.y, p.z, uv[k][0], uv[k][1], 255, 255, 255, byte);
        }
        batch->AddTriangle(v, v + 2, v + 1);
        batch->AddTriangle(v + 1, v + 2, v + 3);
    }
    if (batch->VertexCount() > 0) {
        batch->DrawElements(true);
    }
    state->SetDepthMask(1);
    state->SetStencil(false);
}
