/*
 * Turns the level's grid cells into draw lists for static meshes and keeps one occlusion query per
 * cell to skip hidden ones. Init makes the queries and boxes; then, each frame,
 * CollectVisibleStaticMeshSurfaces polls the earlier results, leaves the occluded marks, queues
 * surfaces and records the cells inside the frustum. BeginOcclusionTest issues new queries from
 * that record, so it belongs after the main walk, and EndOcclusionTest must follow it to turn the
 * writes back on. The results are read by a later walk, and BoxCellVisible answers from the marks
 * the walk left in cellQueries.
 */
#include "math/color.h"
#include "renderer/debugShapes.h"
#include "renderer/material.h"
#include "renderer/matrixStack.h"
#include "renderer/model.h"
#include "renderer/renderUtils.h"
#include "renderer/renderView.h"
#include "renderer/scene/renderScene.h"
#include "renderer/scene/sceneFrameLocal.h"
#include "renderer/scene/sceneGridLocal.h"
#include "renderer/scene/sceneSurfacesLocal.h"
#include "renderer/sceneLevel.h"
#include "renderer/vertexBatch.h"
#include "rhi/rhi.h"
#include "rhi/rhiContext.h"
#include "rhi/rhiQuery.h"
#include "rhi/rhiShader.h"
#include "rhi/rhiState.h"

#include <cmath>
#include <vector>

// The re-issue threshold's unit is the render layer's r_maxocclusionunit: one variable, so the
// console and the configuration change the value every reader uses.
zanCvar zanSceneGridPass::cvarUseOcclusionQuery("r_useocclusionquery", CVF_BOOL | CVF_CONFIG, "1", "TODO");
// The product with the occlusion unit is the t of KeepPreviousResult. A larger product makes
// queries re-issue more often, and beyond 1 it has no further effect because t is capped there.
zanCvar zanSceneGridPass::cvarGridBoundOcclusionMultiplier(
    "r_gridboundocclusionmultiplier", CVF_FLOAT | CVF_CONFIG, "10.0", 1.0f, 10.0f,
    "Multiplies the threshold to re-issue an occlusion query for grid bounds");

namespace {

// Forward from start to the edge, then back from start - 1 to 0 (or the mirror image).
template <class F> void Sweep(int start, int count, bool ascending, const F &visit) {
    // With start 2 and count 5 the ascending order is 2, 3, 4, 1, 0 and the descending one 2, 1,
    // 0, 3, 4. Each index comes once as long as start lies within 0..count - 1.
    if (ascending) {
        for (int i = start; i < count; i++) {
            visit(i);
        }
        for (int i = start - 1; i >= 0; i--) {
            visit(i);
        }
    } else {
        for (int i = start; i >= 0; i--) {
            visit(i);
        }
        for (int i = start + 1; i < count; i++) {
            visit(i);
        }
    }
}

} // namespace

void zanSceneGridPass::ProcessGridCells(const zanRenderView &view,
                                        const std::function<void(int, int)> &visit) {
    const sceneLevel_t &level = *frame.level;
    const int columns = level.columns;
    const int rows = level.rows;
    int c0 = 0;
    int r0 = 0;
    level.CellPos(view.origin, c0, r0);
    // An empty grid must leave here, since the clamp below would turn its cell position into -1.
    if (zanRenderScene::bShowCollision || columns <= 0 || rows <= 0) {
        return;
    }
    const float nx = view.planes[zanRenderView::PLANE_NEAR].a;
    const float ny = view.planes[zanRenderView::PLANE_NEAR].b;
    // A NaN normal gives no direction to order the walk by, so no cell is visited.
    if (std::isnan(nx) || std::isnan(ny)) {
        return;
    }
    // A viewer outside the grid starts from the nearest edge cell: with 10 columns, column 12
    // becomes 9 and column -3 becomes 0.
    c0 = c0 < 0 ? 0 : (c0 >= columns ? columns - 1 : c0);
    r0 = r0 < 0 ? 0 : (r0 >= rows ? rows - 1 : r0);
    // The larger component of the near plane's normal picks the inner sweep: columns for x, rows
    // for y. Its sign picks which side of the viewer's cell is visited first.
    if (std::fabs(nx) >= std::fabs(ny)) {
        const bool ascending = nx >= 0.0f;
        Sweep(r0, rows, ascending,
              [&](int row) { Sweep(c0, columns, ascending, [&](int col) { visit(col, row); }); });
    } else {
        // Here the outer sweep over the columns runs opposite to the rows: ny = 0.9 takes rows
        // upwards first and columns downwards first.
        const bool ascending = ny >= 0.0f;
        Sweep(c0, columns, !ascending,
              [&](int col) { Sweep(r0, rows, ascending, [&](int row) { visit(col, row); }); });
    }
}

void zanSceneCellBoxes::Build(const sceneLevel_t &level) {
    // The old boxes go first, so a build that stops at the next check leaves a count of 0 and Draw
    // does nothing.
    Release();
    const int cells = static_cast<int>(level.cells.size());
    if (zanRHI::cState == nullptr || cells <= 0) {
        return;
    }
    // The corners as the debug box's: the unit cube's, scaled and moved by the bound's matrix,
    // drawn with its 36 indices.
    float unit[24];
    zanBound(zanVec3(-1.0f, -1.0f, -1.0f), zanVec3(1.0f, 1.0f, 1.0f)).ToPoints(unit);
    const zanColor &black = zanColor::black;
    // Colour and texture coordinates are the same for every corner, so the loop below fills in
    // positions only.
    std::vector<vtx_t> corners(static_cast<size_t>(cells) * 8,
                               vtx_t{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, black.r, black.g, black.b, black.a});
    std::vector<uint32_t> order(static_cast<size_t>(cells) * 36);
    for (int cell = 0; cell < cells; cell++) {
        const zanMatrix m =
            zanRenderUtils::BoundMatrix(level.cells[static_cast<size_t>(cell)].bounds + GROWTH);
        for (int k = 0; k < 8; k++) {
            const float *p = unit + k * 3;
            vtx_t &corner = corners[static_cast<size_t>(cell * 8 + k)];
            // Only the matrix's diagonal and translation are used, which is enough for a box
            // without rotation. A corner at x = -1 with scale 264 and offset 256 lands at -8.
            corner.x = p[0] * m[0] + m[12];
            corner.y = p[1] * m[5] + m[13];
            corner.z = p[2] * m[10] + m[14];
        }
        for (int k = 0; k < 36; k++) {
            // The indices are absolute within the shared vertex buffer: cell 2 starts at vertex 16
            // and fills index slots 72 to 107. Draw can therefore select a box by its first index
            // alone.
            order[static_cast<size_t>(cell * 36 + k)] =
                static_cast<uint32_t>(cell * 8) + zanBoundingBoxIndexBuffer::INDICES[k];
        }
    }
    vertices = zanRHI::cState->AllocateVertexBuffer(corners.data(), static_cast<uint32_t>(corners.size()),
                                                    sizeof(vtx_t), RBOU_STATIC);
    indices = zanRHI::cState->AllocateIndexBuffer(order.data(), static_cast<uint32_t>(order.size()),
                                                  sizeof(uint32_t), RBOU_STATIC);
    count = cells;
}

void zanSceneCellBoxes::Release() {
    vertices.Release();
    indices.Release();
    count = 0;
}

void zanSceneCellBoxes::Draw(int cell) const {
    // The count check also covers the time before Build and after Release; the buffer checks cover
    // an allocation that gave nothing.
    if (cell < 0 || cell >= count || vertices.Get() == nullptr || indices.Get() == nullptr) {
        return;
    }
    rhiVertexLayoutSet_t set = {zanRender::vtxLayout, &vertices, 3, 0};
    zanRHI::cState->DrawIndexedGeometry(RGT_TRIANGLES, &set, 1, indices.Get(), 36,
                                        static_cast<uint32_t>(cell) * 36);
}

// Returns true when the cell counts as visible, and false when it has no query entry, lies outside
// the view or is occluded. Query state and marks from the main view steer later frames, so the
// other passes neither poll nor clear queries here.
bool zanSceneGridPass::ProcessGridCellMeshes(const zanRenderView &view, int column, int row) {
    const sceneLevel_t &level = *frame.level;
    const int index = level.CellIndex(column, row);
    if (index < 0 || static_cast<size_t>(index) >= cellQueries.size()) {
        return false;
    }
    gridCellQuery_t &entry = cellQueries[static_cast<size_t>(index)];
    const sceneCell_t &cell = level.cells[static_cast<size_t>(index)];
    const zanBound &bound = cell.bounds;
    if (!view.TestBoundingBox(bound)) {
        // Leaving the view drops both the query's state and the mark, so a cell that comes back is
        // not hidden by a result from an older view.
        if (frame.renderPass == sceneFrame_t::PASS_MAIN) {
            if (entry.query.Get() != nullptr) {
                entry.query->ClearState();
            }
            entry.occluded = false;
        }
        return false;
    }
    // Recorded before the occlusion check on purpose: an occluded cell must still get a new query,
    // or nothing could later show that it has come into sight.
    if (frame.renderPass == sceneFrame_t::PASS_MAIN) {
        frustumCells.push_back(index);
    }
    const int columns = level.columns;
    const int rows = level.rows;
    // Clamped as the walk's start is, so a viewer outside the grid still has an own cell, which is
    // exempt from the occlusion check below.
    const int ownColumn =
        frame.viewColumn < 0 ? 0 : (frame.viewColumn >= columns ? columns - 1 : frame.viewColumn);
    const int ownRow = frame.viewRow < 0 ? 0 : (frame.viewRow >= rows ? rows - 1 : frame.viewRow);
    // The poll stands last, so it is reached only in the main pass, with queries switched on and a
    // query present.
    if (index != level.CellIndex(ownColumn, ownRow) && frame.renderPass == sceneFrame_t::PASS_MAIN &&
        OcclusionOn() && entry.query.Get() != nullptr && entry.query->PollOcclusionResult(0)) {
        // An occluded result counts only while the eye is more than 32 units outside the cell's
        // bound. Closer than that it is thrown away and the cell is treated as visible.
        if (!SceneBoundContains(bound + 32.0f, view.origin)) {
            entry.occluded = true;
            return false;
        }
        entry.query->ClearState();
    }
    // A cell whose mark is lifted here counts as visible but queues no meshes in this walk; a walk
    // that finds the mark already clear queues them.
    const bool wasOccluded = entry.occluded;
    entry.occluded = false;
    visibleCells++;
    if (wasOccluded) {
        return true;
    }
    const sceneViewer_t &viewer = frame.viewer;
    const sceneSector_t *sector = level.Sector(frame.viewSector);
    // Without a sector, or from high above the floor, the visibility set is skipped and meshes are
    // judged by their bounds alone.
    const bool useVisibility =
        sector != nullptr && !sector->noMeshVisibility && frame.viewHeight < MESH_VISIBILITY_HEIGHT;
    const bool hideInCinematic = viewer.viewingFromCamera && !viewer.cameraShowsHidden;
    for (const sceneMesh_t &mesh : cell.meshes) {
        if ((mesh.drawMask & static_cast<uint32_t>(frame.meshMask)) == 0) {
            continue;
        }
        if ((mesh.flags & sceneMesh_t::MESH_HIDDENINCINEMATIC) != 0 && hideInCinematic) {
            continue;
        }
        if (useVisibility && !level.MeshVisibleFrom(frame.viewSector, mesh)) {
            continue;
        }
        if (mesh.model == nullptr || !view.TestBoundingBox(mesh.bounds)) {
            continue;
        }
        // Geometry wholly behind the reflecting plane cannot appear in the mirror image.
        if (frame.renderPass == sceneFrame_t::PASS_REFLECTION &&
            mesh.bounds.BehindPlane(frame.reflectPlane)) {
            continue;
        }
        // Counted before the model is looked into, so a mesh with an empty model is included in
        // the total.
        visibleMeshes++;
        // A model that failed to load stays cached empty; a node may hold no mesh object.
        zanVantorModel *model = mesh.model;
        if (model->nodes.Length() == 0 || model->nodes[0].meshObjects.Length() == 0) {
            continue;
        }
        zanArray<meshSurface_t> &surfaces = model->nodes[0].meshObjects[0].surfaces;
        for (unsigned s = 0; s < surfaces.Length(); s++) {
            meshSurface_t &surface = surfaces[s];
            zanMaterial *material = surface.material.Get();
            // A surface without vertices has no GPU buffers to draw from.
            if (material == nullptr || surface.vertexBuffer.Get() == nullptr ||
                surface.indexBuffer.Get() == nullptr || surface.indexCount <= 0) {
                continue;
            }
            if ((material->GetFlags() & zanMaterial::MF_NODRAW) != 0) {
                continue;
            }
            // The sort class is used directly as the index of a surface list, so values outside
            // the lists are dropped. Water is left out of the reflection pass, so it does not show
            // up in the reflection.
            const int sortClass = material->GetSortClass();
            if (sortClass < 0 || sortClass >= zanSceneSurfaceLists::NUM_SURFACE_LISTS ||
                (frame.renderPass == sceneFrame_t::PASS_REFLECTION && sortClass == zanMaterial::SORT_WATER)) {
                continue;
            }
            // The entry keeps pointers to the surface, the model and the view, so all three must
            // outlive the use of the lists.
            drawSurface_t draw;
            draw.surface = &surface;
            draw.model = model;
            draw.matrix = mesh.transform;
            // Texture numbers count from 1: number 3 becomes index 2, and 0 becomes -1.
            draw.textureIndex = mesh.textureNumber - 1;
            draw.view = &view;
            draw.bound = mesh.bounds;
            drawLists.Lists()[sortClass].push_back(draw);
        }
    }
    return true;
}

void zanSceneGridPass::BeginFrame() {
    // Both counters add up over every walk until the next call, so a reflection walk and the main
    // walk of one frame are summed.
    visibleCells = 0;
    visibleMeshes = 0;
}

void zanSceneGridPass::Init(const sceneLevel_t &level) {
    const int cells = static_cast<int>(level.cells.size());
    cellQueries.resize(static_cast<size_t>(cells > 0 ? cells : 0));
    for (int i = 0; i < cells; i++) {
        cellQueries[static_cast<size_t>(i)].cell = i;
        // No cell starts out occluded, so everything in view is drawn until a first result
        // arrives.
        cellQueries[static_cast<size_t>(i)].occluded = false;
        if (zanRHI::cState != nullptr) {
            cellQueries[static_cast<size_t>(i)].query = zanRHI::cState->AllocateOcclusionQuery();
        }
    }
    cellBoxes.Build(level);
}

void zanSceneGridPass::Release() {
    for (gridCellQuery_t &entry : cellQueries) {
        entry.query.Release();
    }
    // Swapping with an empty vector gives the storage back as well, which clear() need not do.
    std::vector<gridCellQuery_t>().swap(cellQueries);
    cellBoxes.Release();
}

bool zanSceneGridPass::OcclusionOn() const {
    return cvarUseOcclusionQuery.GetBool() && zanRHI::cCtx != nullptr && zanRHI::cCtx->HasOcclusionQueries();
}

void zanSceneGridPass::CollectVisibleStaticMeshSurfaces(const zanRenderView &view) {
    // Reset before the early return, so that with meshes hidden BeginOcclusionTest does not reuse
    // an old list but walks the grid itself.
    frustumCells.clear();
    cellsWalked = false;
    if (zanSceneSwitches::bHideMeshes) {
        return;
    }
    ProcessGridCells(view, [&](int column, int row) { ProcessGridCellMeshes(view, column, row); });
    // Only a main pass walk fills the list. After a reflection walk the flag stays false, and the
    // occlusion test falls back to its own walk.
    cellsWalked = frame.renderPass == sceneFrame_t::PASS_MAIN;
}

// Returns true only when a query was really issued in this call. With a cell given, the bound
// serves just for the tests, so it must describe the same grown box that Draw has stored for that
// cell.
bool zanSceneGridPass::ProcessQuery(const zanRenderView &view, zanRHIOcclusionQuery *query,
                                    const zanBound &bound, int cell) {
    if (query == nullptr) {
        return false;
    }
    // A box outside the view, or one around the eye, cannot tell whether its contents are hidden,
    // so the old result is dropped too.
    if (!view.TestBoundingBox(bound) || SceneBoundContains(bound, view.origin)) {
        query->ClearState();
        return false;
    }
    const float m = cvarGridBoundOcclusionMultiplier.GetFloat();
    const float u = zanRHI::cvarMaxOcclusionUnit.GetFloat();
    // A busy query is not begun a second time.
    if (!query->Available() || query->Busy()) {
        return false;
    }
    // With a multiplier of 10 and a unit of 0.05 the threshold is 0.5.
    if (KeepPreviousResult(*query, m * u)) {
        query->m_reissueSkipped = true;
        return false;
    }
    query->m_reissueSkipped = false;
    // Only what is drawn between BeginQuery and EndQuery counts towards the result.
    query->BeginQuery();
    if (cell >= 0) {
        cellBoxes.Draw(cell);
    } else {
        zanRenderUtils::DrawFilledBoundingBox(bound, zanColor::black);
    }
    query->EndQuery();
    return true;
}

bool zanSceneGridPass::KeepPreviousResult(const zanRHIOcclusionQuery &query, float t) {
    // A threshold of zero or less re-issues every time, and leaving here also avoids the division
    // by zero.
    if (t <= 0.0f) {
        return false;
    }
    t = t > 1.0f ? 1.0f : t;
    // The more of the box was visible, the likelier its result is kept. With t = 0.5, a fraction
    // of 0.4 gives a ratio of 0.8 and needs a random number of at least 0.625. A fraction of 0
    // gives r = 0, so a fully hidden box is always queried again.
    const float ratio = query.GetVisibleFraction() / t;
    const float r = (ratio < 1.0f ? ratio : 1.0f) * zanRHIOcclusionQuery::NextRandom();
    return r >= t;
}

bool zanSceneGridPass::ProcessGridCellOcclusion(const zanRenderView &view, int column, int row) {
    const int index = frame.level->CellIndex(column, row);
    if (index < 0 || static_cast<size_t>(index) >= cellQueries.size()) {
        return false;
    }
    gridCellQuery_t &entry = cellQueries[static_cast<size_t>(index)];
    const zanBound &bound = frame.level->cells[static_cast<size_t>(index)].bounds;
    // The view test takes the cell's plain bound, as the mesh walk does, while the query gets the
    // grown box. The return value says that the cell is in view, not that a query was issued.
    if (view.TestBoundingBox(bound)) {
        ProcessQuery(view, entry.query.Get(), bound + zanSceneCellBoxes::GROWTH, index);
        return true;
    }
    if (entry.query.Get() != nullptr) {
        entry.query->ClearState();
    }
    return false;
}

void zanSceneGridPass::BeginOcclusionTest(const zanRenderView &view) {
    zanRHIState *state = zanRHI::cState;
    zanRHI::cShaders->SetDefaultShaders();
    // With both writes off the boxes leave no trace in the picture, while the depth test still
    // compares them with what has been drawn.
    state->SetColorMask(0);
    state->SetDepthMask(0);
    state->SetDepth(true);
    state->SetActiveTexture(0);
    // Both sides of the box's faces are drawn, so their winding does not matter.
    state->SetCull(false);
    state->SetBlend(false);
    zanRenderUtils::BindWhiteTexture();
    zanRender::cMatrixStack->LoadProjectionMatrix(view.projection);
    zanRender::cMatrixStack->LoadModelViewMatrix(view.modelView);
    if (cellsWalked) {
        // This frame's mesh walk tested every cell against this view in the walk's order and
        // cleared the queries of the cells outside it: only the ones inside have a box to issue.
        for (const int index : frustumCells) {
            ProcessQuery(view, cellQueries[static_cast<size_t>(index)].query.Get(),
                         frame.level->cells[static_cast<size_t>(index)].bounds + zanSceneCellBoxes::GROWTH,
                         index);
        }
    } else {
        ProcessGridCells(view, [&](int column, int row) { ProcessGridCellOcclusion(view, column, row); });
    }
}

void zanSceneGridPass::EndOcclusionTest() {
    // Only the two write masks are restored. Culling, the shader, the texture and the matrices
    // stay as the test left them, and the next drawing has to set its own.
    zanRHI::cState->SetColorMask(1);
    zanRHI::cState->SetDepthMask(1);
}

// False only when the box meets at least one visited cell and every one it meets is marked
// occluded; in doubt the answer is true.
bool zanSceneGridPass::BoxCellVisible(const zanBound &box) const {
    if (frame.level == nullptr) {
        return true;
    }
    const sceneLevel_t &level = *frame.level;
    const int columns = level.columns;
    const int rows = level.rows;
    if (columns <= 0 || rows <= 0 || cellQueries.size() < static_cast<size_t>(columns * rows)) {
        return true;
    }
    int column = 0;
    int row = 0;
    level.CellPos((box.min + box.max) * 0.5f, column, row);
    // The main walk exempts the viewer's own cell from occlusion, so its mark need not be looked
    // up.
    if (column == frame.viewColumn && row == frame.viewRow) {
        return true;
    }
    const auto occluded = [&](int c, int r) {
        return cellQueries[static_cast<size_t>(level.CellIndex(c, r))].occluded;
    };
    const zanBound &own = level.cells[static_cast<size_t>(level.CellIndex(column, row))].bounds;
    // A box within one cell in x and y needs only that cell's mark; height plays no part.
    if (box.min.x >= own.min.x && box.max.x <= own.max.x && box.min.y >= own.min.y &&
        box.max.y <= own.max.y) {
        return !occluded(column, row);
    }
    const auto overlaps = [&](int c, int r) {
        const zanBound &cell = level.cells[static_cast<size_t>(level.CellIndex(c, r))].bounds;
        return box.min.x <= cell.max.x && box.max.x >= cell.min.x && box.min.y <= cell.max.y &&
               box.max.y >= cell.min.y;
    };
    // The cells from (column, row) up and right, then from (column - 1, row - 1) down and left; a
    // row ends at its first cell the box misses, the quadrant at a row whose first cell it misses.
    bool met = false;
    // A box over cells (3, 4) and (4, 4) visits both, ends the row at (5, 4), then ends the
    // quadrant at (3, 5). The first cell met without a mark settles the answer.
    const auto walk = [&](int firstRow, int firstColumn, int step) {
        for (int r = firstRow; r >= 0 && r < rows; r += step) {
            for (int c = firstColumn; c >= 0 && c < columns; c += step) {
                if (!overlaps(c, r)) {
                    if (c == firstColumn) {
                        return false;
                    }
                    break;
                }
                met = true;
                if (!occluded(c, r)) {
                    return true;
                }
            }
        }
        return false;
    };
    if (walk(row, column, 1) || walk(row - 1, column - 1, -1)) {
        return true;
    }
    // Tells a box that touched no cell, which counts as visible, from one whose cells were all
    // occluded.
    return !met;
}
