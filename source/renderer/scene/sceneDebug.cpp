/*
 * Draws the scene's debug overlays and prints its figures, each behind a static flag that a
 * console command flips. A command touches nothing but its flag; the next DrawOverlays reads it,
 * and an overlay whose flag is off returns before it changes any render state. The collision view
 * works from the level's sectors, the mesh and cell overlays from the grid pass's occlusion
 * queries, and the others from the actors and the world's object nodes. The grid queries hold cell
 * numbers of the frame's level, so both must belong to the same level. Overlays set the state they
 * need and restore little of it, so a new one must load its own matrices and set its own depth and
 * blending.
 */
#include "core/cmd.h"
#include "math/color.h"
#include "math/zmath.h"
#include "renderer/matrixStack.h"
#include "renderer/model.h"
#include "renderer/renderModel.h"
#include "renderer/renderUtils.h"
#include "renderer/renderView.h"
#include "renderer/scene/renderScene.h"
#include "renderer/scene/sceneDebugLocal.h"
#include "renderer/scene/sceneFrameLocal.h"
#include "renderer/scene/sceneGridLocal.h"
#include "renderer/sceneActors.h"
#include "renderer/sceneWorld.h"
#include "renderer/vertexBatch.h"
#include "rhi/rhi.h"
#include "rhi/rhiQuery.h"
#include "rhi/rhiShader.h"
#include "rhi/rhiState.h"
#include "system/timer.h"

#include <algorithm>
#include <vector>

namespace {

// In world units, measured from the view's origin; actors, object origins and mesh cylinders at or
// beyond it are left out of the overlays that test it.
constexpr float NEAR_DISTANCE = 4096.0f;

// Every run flips the flag: a command run by name always has its name as argument 0.
template <bool &flag> void FCmd_Toggle() {
    if (zan::cCommands->GetArgc() > 0) {
        flag = !flag;
    }
}

// The flag is a template argument, so each command gets its own plain function with no state to
// carry. That works only for flags with static storage, which is why the switches are static
// members.
zanCommandItem Cmd_statscene("statscene", FCmd_Toggle<zanSceneSwitches::bPrintStats>);
zanCommandItem Cmd_showcollision("showcollision", FCmd_Toggle<zanRenderScene::bShowCollision>);
zanCommandItem Cmd_showbounds("showbounds", FCmd_Toggle<zanSceneSwitches::bShowBounds>);
zanCommandItem Cmd_showstaticbounds("showstaticbounds", FCmd_Toggle<zanSceneSwitches::bShowStaticBounds>);
zanCommandItem Cmd_showorigins("showorigins", FCmd_Toggle<zanSceneSwitches::bShowOrigins>);
zanCommandItem Cmd_hidedrawmeshes("hidedrawmeshes", FCmd_Toggle<zanSceneSwitches::bHideMeshes>);
zanCommandItem Cmd_hidedrawactors("hidedrawactors", FCmd_Toggle<zanSceneSwitches::bHideActors>);
zanCommandItem Cmd_hidedrawfx("hidedrawfx", FCmd_Toggle<zanSceneSwitches::bHideFx>);
zanCommandItem Cmd_disableanimation("disableanimation", FCmd_Toggle<zanSceneSwitches::bNoAnimation>);
zanCommandItem Cmd_showgridbounds("showgridbounds", FCmd_Toggle<zanSceneSwitches::bShowGridBounds>);
zanCommandItem Cmd_showobjectradius("showobjectradius", FCmd_Toggle<zanSceneSwitches::bShowRadius>);
zanCommandItem Cmd_showlinkedareanodes("showlinkedareanodes",
                                       FCmd_Toggle<zanSceneSwitches::bShowLinkedAreaNodes>);

// Sets both matrices, because an earlier pass may have left its own projection or model-view
// loaded.
void LoadViewMatrices(const zanRenderView &view) {
    zanRender::cMatrixStack->LoadProjectionMatrix(view.projection);
    zanRender::cMatrixStack->LoadModelViewMatrix(view.modelView);
}

// The bound and radius overlays: lines over everything, in the view, with the default program.
void BeginLineOverlay(const zanRenderView &view) {
    // Depth testing is off, so lines show through walls and the later of two overlapping lines
    // wins. None of this state is put back afterwards.
    LoadViewMatrices(view);
    zanRHI::cState->SetDepth(false);
    zanRHI::cState->SetBlend(false);
    zanRHI::cShaders->SetDefaultShaders();
}

// Gets the length as n times 1/sqrt(n), which is sqrt(n). An offset of (3000, 0, 4000) gives n =
// 25,000,000 and a length of 5000, which is not near; (0, 0, 3000) gives 3000, which is.
bool Near(const zanRenderView &view, const zanVec3 &p) {
    const zanVec3 d = p - view.origin;
    const float n = d.x * d.x + d.y * d.y + d.z * d.z;
    return n * zanMath::InvSqrt(n) < NEAR_DISTANCE;
}

// Every actor of the game near the view, as the scene's record of it.
template <class F> void VisitNearActors(const zanRenderView &view, F visit) {
    zanSceneActors *actors = zanRender::cSceneActors;
    if (actors == nullptr) {
        return;
    }
    // One record is refilled for each actor, so visit must copy whatever it wants to keep beyond
    // the call.
    sceneActor_t a;
    for (zanActor *actor = actors->NextActor(nullptr); actor != nullptr; actor = actors->NextActor(actor)) {
        actors->GetActor(actor, a);
        if (Near(view, a.origin)) {
            visit(a);
        }
    }
}

// Whether the actor's model was found hidden by its occlusion query's last answer.
bool ModelOccluded(const sceneActor_t &a) {
    // An actor with no model, or whose model has no query yet, counts as not hidden, so its
    // overlay is still drawn.
    const zanRHIOcclusionQuery *query =
        a.renderModel != nullptr ? a.renderModel->occlusionQuery.Get() : nullptr;
    return query != nullptr && query->IsOccluded();
}

// The mean of the three corners, which lies inside the triangle; the normals and the arrows start
// and end here.
zanVec3 Centre(const sceneSector_t &s) {
    return (s.corners[0] + s.corners[1] + s.corners[2]) * (1.0f / 3.0f);
}

// Queues the sector's floor triangle and, if it has a ceiling, that one too; the caller must draw
// the batch. Indices count from the vertices already queued: with 6 there, the floor takes 6, 7, 8
// and the ceiling 9, 10, 11.
void AddSectorTriangles(const sceneSector_t &s, const zanColor &color) {
    zanBatchedVertices *batch = zanRender::cVertexBatch;
    const unsigned n = static_cast<unsigned>(batch->VertexCounter());
    for (int i = 0; i < 3; i++) {
        batch->AddVertex(s.corners[i], 0.0f, 0.0f, color);
    }
    batch->AddTriangle(n, n + 1, n + 2);
    if ((s.flags & sceneArea_t::AREA_CEILING) != 0) {
        // The corners go in reverse so that the ceiling faces down into the sector. In the floor's
        // order, back-face culling would hide it from below.
        for (int i = 2; i >= 0; i--) {
            batch->AddVertex(zanVec3(s.corners[i].x, s.corners[i].y, s.ceilingZ[i]), 0.0f, 0.0f, color);
        }
        batch->AddTriangle(n + 3, n + 4, n + 5);
    }
}

// A cell without a query object counts as visible.
bool QueryOccluded(const gridCellQuery_t &entry) {
    return entry.query.Get() != nullptr && entry.query->IsOccluded();
}

// Calls visit(cell) for every grid cell of the level the last view found visible (its query not
// occluded) that holds meshes.
template <class Visit>
void VisitVisibleCells(const sceneLevel_t &level, const std::vector<gridCellQuery_t> &queries, Visit visit) {
    for (const gridCellQuery_t &entry : queries) {
        // The cell number is used unchecked, so the queries must have been built for this same
        // level.
        const sceneCell_t &cell = level.cells[static_cast<size_t>(entry.cell)];
        if (!QueryOccluded(entry) && !cell.meshes.empty()) {
            visit(cell);
        }
    }
}

// Calls visit(mesh) for every mesh of those cells.
template <class Visit>
void VisitVisibleMeshes(const sceneLevel_t &level, const std::vector<gridCellQuery_t> &queries, Visit visit) {
    VisitVisibleCells(level, queries, [&](const sceneCell_t &cell) {
        for (const sceneMesh_t &mesh : cell.meshes) {
            visit(mesh);
        }
    });
}

} // namespace

// The sector's colour in the collision view: the first rule that holds.
zanColor SceneCollisionColor(int index, const sceneSector_t &s, uint32_t areaFlags, int playerSector,
                             const int *playerNeighbors) {
    // Without the test for 0 or more, a player sector of -1 could match an index of -1.
    if (playerSector >= 0 && index == playerSector) {
        return zanColor(224, 224, 224, 255);
    }
    if (playerSector >= 0 && playerNeighbors != nullptr &&
        (index == playerNeighbors[0] || index == playerNeighbors[1] || index == playerNeighbors[2])) {
        return zanColor(80, 80, 80, 255);
    }
    // Sector flags and area flags are separate words whose bits may overlap, so each rule says
    // which word its bit belongs to.
    struct rule_t {
        bool sectorFlag;
        uint32_t bit;
        zanColor color;
    };
    using area = sceneArea_t;
    // The order is the priority. An area with both AREA_WATER and AREA_DAMAGE gets the blue of
    // water, as that rule comes first; moving a rule changes the colour of sectors that carry
    // several flags.
    static const rule_t rules[] = {
        {false, area::AREA_NUMBERED, zanColor(0, 128, 255, 255)},
        {false, area::AREA_RESTRICTED, zanColor(0, 0, 0, 255)},
        {true, area::AREA_SLOPETEST, zanColor(128, 128, 128, 255)},
        {false, area::AREA_CLIMB, zanColor(255, 0, 255, 255)},
        {false, area::AREA_ENTERCRAWL, zanColor(255, 128, 0, 255)},
        {false, area::AREA_CRAWL, zanColor(208, 176, 128, 255)},
        {true, area::AREA_CLIFF, zanColor(255, 192, 128, 255)},
        {true, area::AREA_BLOCK, zanColor(64, 255, 192, 255)},
        {false, area::AREA_EVENT, zanColor(0, 255, 0, 255)},
        {false, area::AREA_SHALLOWWATER, zanColor(192, 192, 255, 255)},
        {false, area::AREA_WATER, zanColor(64, 64, 255, 255)},
        {false, area::AREA_ONESIDED, zanColor(0, 255, 255, 255)},
        {false, area::AREA_DEATHPIT, zanColor(128, 128, 0, 255)},
        {false, area::AREA_DAMAGE, zanColor(255, 0, 0, 255)},
    };
    for (const rule_t &rule : rules) {
        const uint32_t flags = rule.sectorFlag ? s.flags : areaFlags;
        if ((flags & rule.bit) != 0) {
            return rule.color;
        }
    }
    // No rule matched: an ordinary sector, including one without an area and with none of the
    // tested sector flags.
    return zanColor(255, 128, 128, 255);
}

// Later overlays draw over earlier ones. The collision view goes first because its filled
// triangles would otherwise cover the lines of the others.
void zanSceneDebugPass::DrawOverlays(const zanRenderView &view) {
    DrawCollision(view);
    DrawOrigins(view);
    DrawBounds(view);
    DrawStaticBounds(view);
    DrawGridBounds(view);
    DrawObjectRadius(view);
    DrawLinkedAreaNodes(view);
    PrintStats();
}

// Draws in layers: filled sectors, their outlines, the floor normals, the water surfaces, then the
// player's links to other sectors. Queued geometry takes the state in force when the batch is
// drawn, so each layer must be drawn before the state changes for the next.
void zanSceneDebugPass::DrawCollision(const zanRenderView &view) {
    if (!zanRenderScene::bShowCollision) {
        return;
    }
    const sceneLevel_t &level = *frame.level;
    zanRHIState *state = zanRHI::cState;
    zanBatchedVertices *batch = zanRender::cVertexBatch;
    LoadViewMatrices(view);
    state->SetBlend(true);
    state->SetBlendFormula(RSB_SRC_ALPHA, RDB_ONE_MINUS_SRC_ALPHA, RSB_ZERO, RDB_ZERO);
    state->SetDepth(true);
    state->SetCull(true);
    state->SetCullType(RCT_BACK);
    zanRHI::cShaders->SetDefaultShaders();
    // The fill has to write depth, since the outlines, normals and water after it are tested
    // against it.
    state->SetDepthMask(1);
    zanRenderUtils::BindWhiteTexture();

    const int playerSector = frame.viewer.sector;
    const sceneSector_t *found = level.Sector(playerSector);
    // Sector gives null for an index that names no sector, such as -1; player is then a default
    // record that is read only behind hasPlayer.
    const bool hasPlayer = found != nullptr;
    const sceneSector_t player = hasPlayer ? *found : sceneSector_t();
    std::vector<collisionSector_t> &visible = collisionSectors;
    visible.clear();
    const int count = static_cast<int>(level.sectors.size());
    for (int i = 0; i < count; i++) {
        const sceneSector_t &s = level.sectors[static_cast<size_t>(i)];
        // Culling happens once here, and the four loops below all walk the list it leaves.
        if (!view.TestBoundingBox(s.bounds)) {
            continue;
        }
        // A sector without an area gets flags 0 and water height 0; with no AREA_WATER bit, that
        // height is never drawn.
        const sceneArea_t *area = level.Area(s.area);
        visible.push_back(
            {s, i, area != nullptr ? area->flags : 0u, area != nullptr ? area->waterHeight : 0.0f});
    }
    for (const collisionSector_t &v : visible) {
        AddSectorTriangles(v.sector,
                           SceneCollisionColor(v.index, v.sector, v.areaFlags, hasPlayer ? playerSector : -1,
                                               hasPlayer ? player.neighbors : nullptr));
    }
    batch->DrawElements(true);

    state->SetPolyMode(RPM_LINE);
    // The same triangles again as lines, with depth scaled down a little so that they win against
    // the fill they lie on: a depth of 0.5 becomes about 0.499996. With equal ranges the two would
    // flicker through each other.
    state->SetDepthRange(0.0f, 0.99999201f);
    for (const collisionSector_t &v : visible) {
        AddSectorTriangles(v.sector, zanColor::white);
    }
    batch->DrawElements(true);

    // Fill mode and the full depth range must come back here, or the water below would be drawn as
    // outlines and pulled forward.
    state->SetPolyMode(RPM_FILL);
    state->SetDepthRange(0.0f, 1.0f);
    state->SetCull(false);
    state->SetLineWidth(2.0f);
    for (const collisionSector_t &v : visible) {
        const zanVec3 c = Centre(v.sector);
        // The normal is drawn 4 units long, from blue at the floor to green at the tip, so its
        // direction can be read from the colour.
        const zanVec3 tip = c + v.sector.floorNormal * 4.0f;
        batch->AddLine(c.x, c.y, c.z, tip.x, tip.y, tip.z, zanColor(0, 32, 255, 255),
                       zanColor(0, 255, 0, 255));
    }
    // The lines have to be drawn before the width goes back to 1.
    batch->DrawLineElements();

    state->SetCull(true);
    state->SetLineWidth(1.0f);
    for (const collisionSector_t &v : visible) {
        // Water is a flat triangle at the area's water height over the sector's x-y outline,
        // blended at about half strength (128 of 255) over the layers already drawn. It has the
        // floor's winding, so culling hides it from below.
        if ((v.areaFlags & sceneArea_t::AREA_WATER) == 0) {
            continue;
        }
        const unsigned n = static_cast<unsigned>(batch->VertexCounter());
        for (int i = 0; i < 3; i++) {
            batch->AddVertex(zanVec3(v.sector.corners[i].x, v.sector.corners[i].y, v.water), 0.0f, 0.0f,
                             zanColor(32, 32, 224, 128));
        }
        batch->AddTriangle(n, n + 1, n + 2);
    }
    batch->DrawElements(true);

    if (hasPlayer) {
        const zanVec3 from = Centre(player);
        for (int b = 0; b < player.numBridges; b++) {
            // Bridge turns the player's sector and a bridge number into a sector index; an index
            // that names no sector is skipped.
            if (const sceneSector_t *other = level.Sector(level.Bridge(playerSector, b))) {
                zanRenderUtils::DrawArrow(from, Centre(*other), 32, zanColor::yellow);
                zanRenderUtils::DrawBoundingBox(other->bounds, zanColor(255, 128, 32, 255));
            }
        }
        // A one-sided sector also shows its three neighbours, with red arrows instead of yellow;
        // an edge without a neighbour gives no sector and is skipped.
        if ((player.flags & sceneArea_t::AREA_ONESIDED) != 0) {
            for (int neighbor : player.neighbors) {
                if (const sceneSector_t *other = level.Sector(neighbor)) {
                    zanRenderUtils::DrawArrow(from, Centre(*other), 8, zanColor::red);
                    zanRenderUtils::DrawBoundingBox(other->bounds, zanColor(255, 128, 32, 255));
                }
            }
        }
    }
    state->SetDepthMask(1);
}

void zanSceneDebugPass::DrawStaticBounds(const zanRenderView &view) const {
    if (!zanSceneSwitches::bShowStaticBounds) {
        return;
    }
    const sceneLevel_t &level = *frame.level;
    BeginLineOverlay(view);
    VisitVisibleMeshes(level, grid.CellQueries(), [&](const sceneMesh_t &mesh) {
        // Mesh visibility is looked up by sector, so it is asked only when the viewer has one and
        // is below the height limit. Without a sector, or from that height up, every mesh of the
        // visible cells gets its box.
        if (frame.viewSector < 0 || frame.viewHeight >= zanSceneGridPass::MESH_VISIBILITY_HEIGHT ||
            level.MeshVisibleFrom(frame.viewSector, mesh)) {
            zanRenderUtils::DrawBoundingBox(mesh.bounds, zanColor(192, 192, 0, 255));
        }
    });
}

void zanSceneDebugPass::DrawOrigins(const zanRenderView &view) const {
    if (!zanSceneSwitches::bShowOrigins) {
        return;
    }
    if (zanRender::cSceneWorld == nullptr) {
        return;
    }
    BeginLineOverlay(view);
    // The world hands over every object's origin, so the distance test here is what keeps far ones
    // from cluttering the view.
    zanRender::cSceneWorld->ForEachObjectOrigin([&view](const zanVec3 &origin) {
        if (Near(view, origin)) {
            zanRenderUtils::DrawOrigin(origin.x, origin.y, origin.z, 32.0f);
        }
    });
}

void zanSceneDebugPass::DrawBounds(const zanRenderView &view) const {
    if (!zanSceneSwitches::bShowBounds) {
        return;
    }
    BeginLineOverlay(view);
    VisitNearActors(view, [](const sceneActor_t &a) {
        // The actor's bound is relative to its origin, so it is moved into the world before
        // drawing.
        zanBound box = a.bound + a.origin;
        // The marker test comes first, so a marker is light blue with or without a model. Other
        // actors are red without a model and green with one, and those whose model was last found
        // hidden get no box.
        if (a.marker) {
            zanRenderUtils::DrawBoundingBox(box, zanColor(0, 192, 255, 255));
        } else if (a.renderModel == nullptr) {
            zanRenderUtils::DrawBoundingBox(box, zanColor(224, 32, 0, 255));
        } else if (!ModelOccluded(a)) {
            // An enemy's box reaches up to the taller of its heights.
            if (a.enemy) {
                // This replaces the top of the model's bound, even a higher one. At origin z 64
                // with height 56 and base height 72, the box ends at 64 + 72 = 136.
                box.max.z = a.origin.z + std::max(a.height, a.baseHeight);
            }
            zanRenderUtils::DrawBoundingBox(box, zanColor(128, 224, 0, 255));
        }
    });
}

void zanSceneDebugPass::DrawGridBounds(const zanRenderView &view) const {
    if (!zanSceneSwitches::bShowGridBounds) {
        return;
    }
    BeginLineOverlay(view);
    // Uses the same queries as the mesh overlays, so a cell that holds no meshes gets no box even
    // when it is in view.
    VisitVisibleCells(*frame.level, grid.CellQueries(), [&](const sceneCell_t &cell) {
        zanRenderUtils::DrawBoundingBox(cell.bounds, zanColor(255, 128, 0, 255));
    });
}

void zanSceneDebugPass::DrawObjectRadius(const zanRenderView &view) const {
    if (!zanSceneSwitches::bShowRadius) {
        return;
    }
    BeginLineOverlay(view);
    VisitVisibleMeshes(*frame.level, grid.CellQueries(), [&](const sceneMesh_t &mesh) {
        // Only meshes flagged as cylinders have their radius and height drawn; for the others the
        // bounds overlay shows the extent.
        if ((mesh.flags & sceneMesh_t::MESH_CYLINDER) != 0 && Near(view, mesh.origin)) {
            zanRenderUtils::DrawRadius(mesh.origin.x, mesh.origin.y, mesh.origin.z, mesh.radius, mesh.height,
                                       zanColor(255, 128, 128, 255));
        }
    });
    // The actors' cylinders, and their base heights in the middle, except the player's body and
    // those whose model was last found hidden.
    VisitNearActors(view, [](const sceneActor_t &a) {
        if (a.body || ModelOccluded(a)) {
            return;
        }
        // The cylinder stands at the actor's vertical offset from its origin, not at the origin
        // itself.
        const float z = a.origin.z + a.verticalOffset;
        zanRenderUtils::DrawRadius(a.origin.x, a.origin.y, z, a.radius, a.height,
                                   zanColor(255, 128, 128, 255));
        // A quarter of the radius keeps the base height apart from the outer cylinder: a radius of
        // 32 gives an inner one of 8.
        zanRenderUtils::DrawRadius(a.origin.x, a.origin.y, z, a.radius * 0.25f, a.baseHeight,
                                   zanColor(128, 255, 128, 255));
    });
}

void zanSceneDebugPass::DrawLinkedAreaNodes(const zanRenderView &view) const {
    zanSceneWorld *world = zanRender::cSceneWorld;
    if (!zanSceneSwitches::bShowLinkedAreaNodes || world == nullptr) {
        return;
    }
    LoadViewMatrices(view);
    zanRHIState *state = zanRHI::cState;
    state->SetBlend(true);
    state->SetCull(true);
    state->SetDepth(false);
    state->SetBlendFormula(RSB_SRC_ALPHA, RDB_ONE_MINUS_SRC_ALPHA, RSB_ZERO, RDB_ZERO);
    zanRHI::cShaders->SetDefaultShaders();
    // In front of everything.
    state->SetDepthRange(0.0f, 0.0f);
    const int nodes = world->NumObjectNodes();
    for (int i = 0; i < nodes; i++) {
        zanRenderUtils::DrawBoundingBox(world->ObjectNodeBound(i), zanColor(64, 128, 255, 255));
    }
    const int body = world->BodyObjectNode();
    // The body may have no node, and its index is checked against the count before use. With the
    // depth test off, the red box drawn last covers the blue one the loop gave the same node.
    if (body >= 0 && body < nodes) {
        zanRenderUtils::DrawBoundingBox(world->ObjectNodeBound(body), zanColor::red);
    }
    // Without this, whatever is drawn next would have all its depths squeezed to 0.
    state->SetDepthRange(0.0f, 1.0f);
}

// The rows appear in call order, with spacing between the groups. The casts match the %i format,
// which expects an int.
void zanSceneDebugPass::PrintStats() const {
    if (!zanSceneSwitches::bPrintStats) {
        return;
    }
    zanRenderUtils::PrintStatsText("Visible Cells", "%i", static_cast<int>(grid.VisibleCells()));
    zanRenderUtils::PrintStatsText("Visible Meshes", "%i", static_cast<int>(grid.VisibleMeshes()));
    zanRenderUtils::AddDebugLineSpacing();
    zanRenderUtils::PrintStatsText("Allocated Models", "%i",
                                   static_cast<int>(zanRender::cModels->GetNumAllocatedModels()));
    zanRenderUtils::AddDebugLineSpacing();
    // The frame holds raw performance-counter ticks, which the timer turns into the milliseconds
    // shown; without a timer the figure is 0.
    const double meshMs = zan::cTimer != nullptr
                              ? zan::cTimer->MeasurePerformance(static_cast<uint64_t>(frame.drawMeshTime))
                              : 0.0;
    const double fxMs = zan::cTimer != nullptr
                            ? zan::cTimer->MeasurePerformance(static_cast<uint64_t>(frame.drawFxTime))
                            : 0.0;
    zanRenderUtils::PrintStatsText("Draw Mesh Time", "%fms", meshMs);
    zanRenderUtils::PrintStatsText("Draw Fx Time", "%fms", fxMs);
    zanRenderUtils::AddDebugLineSpacing();
}
