#include "framework/stub.h"
#include "math/color.h"
#include "renderer/debugShapes.h"
#include "renderer/material.h"
#include "renderer/matrixStack.h"
#include "renderer/model.h"
#include "renderer/renderUtils.h"
#include "renderer/renderUtilsLocal.h"
#include "renderer/renderView.h"
#include "renderer/scene/renderSceneLocal.h"
#include "renderer/scene/sceneWorld.h"
#include "renderer/vertexBatch.h"
#include "rhi/rhi.h"
#include "rhi/rhiQuery.h"
#include "rhi/rhiShader.h"
#include "rhi/rhiState.h"

#include <cmath>
#include <vector>

namespace {

// Forward from start to the edge, then back from start - 1 to 0 (or the mirror image).
template <class F> void Sweep(int start, int count, bool ascending, const F &visit) {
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

void zanRenderSceneLocal::ProcessGridCells(const zanRenderView &view,
                                           const std::function<void(int, int)> &visit) {
    zanSceneWorld *world = zanRender::cSceneWorld;
    const int columns = world->GridColumns();
    const int rows = world->GridRows();
    int c0 = 0;
    int r0 = 0;
    world->GetCellPosFromOrigin(view.origin, c0, r0);
    if (bShowCollision || columns <= 0 || rows <= 0) {
        return;
    }
    const float nx = view.planes[zanRenderView::PLANE_NEAR].a;
    const float ny = view.planes[zanRenderView::PLANE_NEAR].b;
    if (std::isnan(nx) || std::isnan(ny)) {
        return;
    }
    c0 = c0 < 0 ? 0 : (c0 >= columns ? columns - 1 : c0);
    r0 = r0 < 0 ? 0 : (r0 >= rows ? rows - 1 : r0);
    if (std::fabs(nx) >= std::fabs(ny)) {
        const bool ascending = nx >= 0.0f;
        Sweep(r0, rows, ascending,
              [&](int row) { Sweep(c0, columns, ascending, [&](int col) { visit(col, row); }); });
    } else {
        const bool ascending = ny >= 0.0f;
        Sweep(c0, columns, !ascending,
              [&](int col) { Sweep(r0, rows, ascending, [&](int row) { visit(col, row); }); });
    }
}

void zanSceneCellBoxes::Build(zanSceneWorld &world) {
    Release();
    const int cells = world.GridColumns() * world.GridRows();
    if (zanRHI::cState == nullptr || cells <= 0) {
        return;
    }
    // The corners as the debug box's: the unit cube's, scaled and moved by the bound's matrix,
    // drawn with its 36 indices.
    float unit[24];
    zanBound(zanVec3(-1.0f, -1.0f, -1.0f), zanVec3(1.0f, 1.0f, 1.0f)).ToPoints(unit);
    const zanColor &black = zanColor::black;
    std::vector<vtx_t> corners(static_cast<size_t>(cells) * 8,
                               vtx_t{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, black.r, black.g, black.b, black.a});
    std::vector<uint32_t> order(static_cast<size_t>(cells) * 36);
    for (int cell = 0; cell < cells; cell++) {
        const zanMatrix m = zanRenderUtils::BoundMatrix(world.CellBounds(cell) + GROWTH);
        for (int k = 0; k < 8; k++) {
            const float *p = unit + k * 3;
            vtx_t &corner = corners[static_cast<size_t>(cell * 8 + k)];
            corner.x = p[0] * m[0] + m[12];
            corner.y = p[1] * m[5] + m[13];
            corner.z = p[2] * m[10] + m[14];
        }
        for (int k = 0; k < 36; k++) {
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
    if (cell < 0 || cell >= count || vertices.Get() == nullptr || indices.Get() == nullptr) {
        return;
    }
    rhiVertexLayoutSet_t set = {zanRender::vtxLayout, &vertices, 3, 0};
    zanRHI::cState->DrawIndexedGeometry(RGT_TRIANGLES, &set, 1, indices.Get(), 36,
                                        static_cast<uint32_t>(cell) * 36);
}

bool zanRenderSceneLocal::ProcessGridCellMeshes(const zanRenderView &view, int column, int row) {
    zanSceneWorld *world = zanRender::cSceneWorld;
    const int index = CellIndex(column, row);
    if (index < 0 || static_cast<size_t>(index) >= cellQueries.size()) {
        return false;
    }
    gridCellQuery_t &entry = cellQueries[static_cast<size_t>(index)];
    zanBound bound = world->CellBounds(index);
    if (!view.TestBoundingBox(bound)) {
        if (renderPass == 0) {
            if (entry.query.Get() != nullptr) {
                entry.query->ClearState();
            }
            entry.occluded = false;
        }
        return false;
    }
    if (renderPass == 0) {
        frustumCells.push_back(index);
    }
    const int columns = world->GridColumns();
    const int rows = world->GridRows();
    const int ownColumn = viewColumn < 0 ? 0 : (viewColumn >= columns ? columns - 1 : viewColumn);
    const int ownRow = viewRow < 0 ? 0 : (viewRow >= rows ? rows - 1 : viewRow);
    if (index != CellIndex(ownColumn, ownRow) && renderPass == 0 && OcclusionOn() &&
        entry.query.Get() != nullptr && entry.query->PollOcclusionResult(0)) {
        if (!SceneBoundContains(bound + 32.0f, view.origin)) {
            entry.occluded = true;
            return false;
        }
        entry.query->ClearState();
    }
    const bool wasOccluded = entry.occluded;
    entry.occluded = false;
    visibleCells++;
    if (wasOccluded) {
        return true;
    }
    const int count = world->CellMeshCount(index);
    const sceneViewer_t viewer = world->GetViewer();
    sceneSector_t sector;
    const bool useVisibility =
        viewSector >= 0 && world->GetSector(viewSector, sector) && !sector.noMeshVisibility;
    for (int m = 0; m < count; m++) {
        sceneMesh_t mesh;
        if (!world->GetCellMesh(index, m, mesh)) {
            continue;
        }
        if ((mesh.drawMask & static_cast<uint32_t>(meshMask)) == 0) {
            continue;
        }
        if ((mesh.flags & 0x4) != 0 && viewer.viewingFromCamera && !viewer.cameraShowsHidden) {
            continue;
        }
        if (useVisibility && viewHeight < MESH_VISIBILITY_HEIGHT &&
            !world->CheckMeshVisibility(viewSector, index, m)) {
            continue;
        }
        if (mesh.model == nullptr || !view.TestBoundingBox(*mesh.bounds)) {
            continue;
        }
        if (renderPass == 1 && mesh.bounds->BehindPlane(reflectPlane)) {
            continue;
        }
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
            const int sortClass = material->GetSortClass();
            if (sortClass < 0 || sortClass >= NUM_SURFACE_LISTS ||
                (renderPass == 1 && sortClass == zanMaterial::SORT_WATER)) {
                continue;
            }
            drawSurface_t draw;
            draw.surface = &surface;
            draw.model = model;
            draw.matrix = *mesh.transform;
            draw.textureIndex = mesh.textureNumber - 1;
            draw.view = &view;
            draw.bound = *mesh.bounds;
            surfaceLists[sortClass].push_back(draw);
        }
    }
    return true;
}

void zanRenderSceneLocal::CollectVisibleStaticMeshSurfaces(const zanRenderView &view) {
    ProcessGridCells(view, [&](int column, int row) { ProcessGridCellMeshes(view, column, row); });
}

bool zanRenderSceneLocal::ProcessQuery(const zanRenderView &view, zanRHIOcclusionQuery *query,
                                       const zanBound &bound, int cell) {
    if (query == nullptr) {
        return false;
    }
    if (!view.TestBoundingBox(bound) || SceneBoundContains(bound, view.origin)) {
        query->ClearState();
        return false;
    }
    const float m = cvarGridBoundOcclusionMultiplier.GetFloat();
    const float u = zanRHI::cvarMaxOcclusionUnit.GetFloat();
    if (!query->Available() || query->Busy()) {
        return false;
    }
    if (KeepPreviousResult(*query, m * u)) {
        query->m_reissueSkipped = true;
        return false;
    }
    query->m_reissueSkipped = false;
    query->BeginQuery();
    if (cell >= 0) {
        cellBoxes.Draw(cell);
    } else {
        zanRenderUtils::DrawFilledBoundingBox(bound, zanColor::black);
    }
    query->EndQuery();
    return true;
}

bool zanRenderSceneLocal::KeepPreviousResult(const zanRHIOcclusionQuery &query, float t) {
    if (t <= 0.0f) {
        return false;
    }
    t = t > 1.0f ? 1.0f : t;
    const float ratio = query.GetVisibleFraction() / t;
    const float r = (ratio < 1.0f ? ratio : 1.0f) * zanRHIOcclusionQuery::NextRandom();
    return r >= t;
}

bool zanRenderSceneLocal::ProcessGridCellOcclusion(const zanRenderView &view, int column, int row) {
    const int index = CellIndex(column, row);
    if (index < 0 || static_cast<size_t>(index) >= cellQueries.size()) {
        return false;
    }
    gridCellQuery_t &entry = cellQueries[static_cast<size_t>(index)];
    const zanBound bound = zanRender::cSceneWorld->CellBounds(index);
    if (view.TestBoundingBox(bound)) {
        ProcessQuery(view, entry.query.Get(), bound + zanSceneCellBoxes::GROWTH, index);
        return true;
    }
    if (entry.query.Get() != nullptr) {
        entry.query->ClearState();
    }
    return false;
}

void zanRenderSceneLocal::DoOcclusionTest(const zanRenderView &view) {
    if (!OcclusionOn()) {
        return;
    }
    zanRHIState *state = zanRHI::cState;
    zanRHI::cShaders->SetDefaultShaders();
    state->SetColorMask(0);
    state->SetDepthMask(0);
    state->SetDepth(true);
    state->SetActiveTexture(0);
    state->SetCull(false);
    state->SetBlend(false);
    zanRenderUtilsLocal::BindWhiteTexture();
    zanRender::cMatrixStack->LoadProjectionMatrix(view.projection);
    zanRender::cMatrixStack->LoadModelViewMatrix(view.modelView);
    if (cellsWalked) {
        // This frame's mesh walk tested every cell against this view in the walk's order and
        // cleared the queries of the cells outside it: only the ones inside have a box to issue.
        for (const int index : frustumCells) {
            ProcessQuery(view, cellQueries[static_cast<size_t>(index)].query.Get(),
                         zanRender::cSceneWorld->CellBounds(index) + zanSceneCellBoxes::GROWTH, index);
        }
    } else {
        ProcessGridCells(view, [&](int column, int row) { ProcessGridCellOcclusion(view, column, row); });
    }
    ProcessActorQueries(view);
    state->SetColorMask(1);
    state->SetDepthMask(1);
}
