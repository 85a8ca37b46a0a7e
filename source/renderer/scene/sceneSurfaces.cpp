// The queued surfaces' sort and draw, and the window-sized copies of the frame the passes read.
#include "renderer/scene/sceneSurfacesLocal.h"

#include "renderer/material.h"
#include "renderer/matrixStack.h"
#include "renderer/model.h"
#include "renderer/renderResource.h"
#include "renderer/renderUtils.h"
#include "renderer/renderView.h"
#include "renderer/scene/sceneFrameLocal.h"
#include "rhi/rhi.h"
#include "rhi/rhiShader.h"
#include "rhi/rhiState.h"
#include "rhi/rhiTexture.h"

#include <algorithm>

namespace {

// A window-sized texture the scene copies the frame into: its depth for the materials that
// sample "_depthbuffer" (the copy is made after the world is drawn, in the frames that draw such
// a material), its colour for the passes that read what is behind them.
class zanSceneTextureResource : public zanRenderResource {
  public:
    zanSceneTextureResource(rhiPixelFormat_t pixelFormat, rhiTexFilterMode_t filterMode)
        : format(pixelFormat), filter(filterMode) {}
    // A window with a zero width or height gets no texture, so GetTexture() stays null and callers
    // have to test for it.
    void OnRHIInit() override {
        const int width = static_cast<int>(zanRenderUtils::WindowWidth());
        const int height = static_cast<int>(zanRenderUtils::WindowHeight());
        if (width > 0 && height > 0) {
            texture = zanRHI::cState->Allocate2DTexture(nullptr, RTC_CLAMP_TO_EDGE, filter, format, 2, width,
                                                        height, 1, 1);
        }
        // The pixel format doubles as the role: only the depth instance publishes its texture to
        // the materials. The static is a plain pointer, while the reference stays in this object.
        if (format == RPF_DEPTH) {
            zanMaterial::sceneDepthTexture = texture.Get();
        }
    }
    // The published pointer is withdrawn before the reference goes, so that no material is left
    // with a freed texture. The comparison leaves the static alone if it has come to point at
    // another texture.
    void OnRHIRelease() override {
        if (format == RPF_DEPTH && zanMaterial::sceneDepthTexture == texture.Get()) {
            zanMaterial::sceneDepthTexture = nullptr;
        }
        texture.Release();
    }
    zanRHITexture *GetTexture() const { return texture.Get(); }

  private:
    rhiPixelFormat_t format;
    rhiTexFilterMode_t filter;
    zanRefCountPtr<zanRHITexture> texture;
};

zanGlobalRenderResource<zanSceneTextureResource> g_pSceneDepthResource(RPF_DEPTH, RTF_NEAREST);
zanGlobalRenderResource<zanSceneTextureResource> g_pSceneFrameBufferResource(RPF_RGBA8, RTF_LINEAR);

} // namespace

// The -1 makes the first draw see a change of pass, and that change is what clears previousProgram
// in ProcessSurfaceSet; it needs no reset here.
void zanSceneSurfaceLists::BeginFrame() {
    depthSampled = false;
    previousPass = -1;
}

// Empties the lists but keeps their capacity for the next filling; Release is the one that gives
// the memory back.
void zanSceneSurfaceLists::Clear() {
    for (std::vector<drawSurface_t> &list : surfaceLists) {
        list.clear();
    }
    for (std::vector<drawSurface_t> &list : weaponSurfaceLists) {
        list.clear();
    }
}

void zanSceneSurfaceLists::Release() {
    for (std::vector<drawSurface_t> &list : surfaceLists) {
        // clear() would keep the capacity; swapping with an empty temporary frees it.
        std::vector<drawSurface_t>().swap(list);
    }
    for (std::vector<drawSurface_t> &list : weaponSurfaceLists) {
        std::vector<drawSurface_t>().swap(list);
    }
    previousPass = -1;
    previousProgram = nullptr;
}

void zanSceneSurfaceLists::CopyDepthIfSampled() {
    // Nothing reads the copy unless a material drawn in this frame samples it; the copy is a
    // window-sized read-back, so the frames without one skip it.
    zanRHITexture *depth = g_pSceneDepthResource.GetTexture();
    // The flag is set while surfaces are drawn, so this has to come after ProcessSurfaceList. It
    // is not reset here: a second call in the same frame copies again.
    if (depthSampled && depth != nullptr && depth->Get2DTexture() != nullptr) {
        depth->Get2DTexture()->CopyRenderTarget(nullptr, 0, 0, 0);
    }
}

zanRHITexture *zanSceneSurfaceLists::SceneDepthTexture() {
    return g_pSceneDepthResource.GetTexture();
}

zanRHITexture *zanSceneSurfaceLists::SceneFrameBufferTexture() {
    return g_pSceneFrameBufferResource.GetTexture();
}

bool zanSceneSurfaceLists::SamplesSceneDepth(const zanMaterial &material) {
    for (unsigned i = 0; i < material.GetSamplerCount(); i++) {
        if (material.Sampler(static_cast<int>(i)).source == materialSampler_t::SOURCE_DEPTH) {
            return true;
        }
    }
    return false;
}

// The signs are reversed to get descending order: hashes 9 and 5 give -1, so 9 comes first.
int zanSceneSurfaceLists::SortMeshSurfs(const drawSurface_t &a, const drawSurface_t &b) {
    const uint32_t ha = a.surface->material->GetSortHash();
    const uint32_t hb = b.surface->material->GetSortHash();
    if (ha < hb) {
        return 1;
    }
    return ha > hb ? -1 : 0;
}

// Measures from the view's origin to the centre of the surface's bounds after its matrix is
// applied. Squared distances are enough, as they order the same way as the real ones.
int zanSceneSurfaceLists::SortTranslucentSurfs(const drawSurface_t &a, const drawSurface_t &b) {
    const auto distance = [](const drawSurface_t &s) {
        const zanBound moved = s.surface->bounds * s.matrix;
        const zanVec3 centre = (moved.min + moved.max) * 0.5f;
        const zanVec3 d = centre - s.view->origin;
        return d.x * d.x + d.y * d.y + d.z * d.z;
    };
    const float da = distance(a);
    const float db = distance(b);
    if (da > db) {
        return -1;
    }
    return da < db ? 1 : 0;
}

// The argument must point at the first of NUM_SURFACE_LISTS consecutive lists, as Lists() and
// WeaponLists() return. The lists are reordered in place.
void zanSceneSurfaceLists::ProcessSurfaceList(std::vector<drawSurface_t> *lists) {
    for (int i = 0; i < NUM_SURFACE_LISTS; i++) {
        // The mirrored scene is drawn to be laid over the water, so the water itself stays out of
        // it.
        if (i == zanMaterial::SORT_WATER && frame.renderPass == sceneFrame_t::PASS_REFLECTION) {
            continue;
        }
        std::vector<drawSurface_t> &list = lists[i];
        if (list.size() >= 2) {
            // Brings surfaces with equal material hashes together, which lets ProcessSurfaceSet
            // skip repeated clip plane uploads. The test against 0 turns the three-way result into
            // the strict ordering std::sort needs.
            std::sort(list.begin(), list.end(),
                      [](const drawSurface_t &a, const drawSurface_t &b) { return SortMeshSurfs(a, b) < 0; });
            // Blending depends on what is already behind a surface, so here distance replaces the
            // material order. Surfaces at equal distance come in no fixed order, since std::sort
            // is not stable.
            if (i == zanMaterial::SORT_TRANSLUCENT || i == zanMaterial::SORT_WATER) {
                // The distance of each surface is computed once; the order is that of the comparator.
                std::vector<std::pair<float, size_t>> &keys = sortKeys;
                keys.resize(list.size());
                for (size_t k = 0; k < list.size(); k++) {
                    const drawSurface_t &s = list[k];
                    const zanBound moved = s.surface->bounds * s.matrix;
                    const zanVec3 d = (moved.min + moved.max) * 0.5f - s.view->origin;
                    keys[k] = {d.x * d.x + d.y * d.y + d.z * d.z, k};
                }
                // Sorts small pairs of squared distance and list index instead of moving whole
                // drawSurface_t records. Surfaces at distances 3 and 10 have keys 9 and 100, and
                // the second is drawn first.
                std::sort(keys.begin(), keys.end(),
                          [](const auto &a, const auto &b) { return a.first > b.first; });
                std::vector<drawSurface_t> &sorted = sortedSurfaces;
                sorted.clear();
                for (const auto &key : keys) {
                    sorted.push_back(list[key.second]);
                }
                // The list takes the sorted records, and sortedSurfaces keeps the old storage for
                // the next sort.
                list.swap(sorted);
            }
        }
        ProcessSurfaceSet(list);
    }
}

void zanSceneSurfaceLists::ProcessSurfaceSet(std::vector<drawSurface_t> &list) {
    for (drawSurface_t &entry : list) {
        if (entry.surface == nullptr || entry.surface->vertexBuffer.Get() == nullptr ||
            entry.surface->indexBuffer.Get() == nullptr) {
            continue;
        }
        zanMaterial *material = nullptr;
        // A fading surface is drawn with the shared white alpha material in the entry's colour,
        // and leaves no mark in the occluder image.
        if (entry.fade) {
            if (frame.renderPass == sceneFrame_t::PASS_OCCLUDERS) {
                continue;
            }
            material = zanRender::cMaterials->GetWhiteAlphaMaterial();
        } else {
            material = entry.surface->material.Get();
        }
        if (material == nullptr || material->ProgramFailed()) {
            continue;
        }
        // Reached only by entries that will be drawn, so a skipped material never causes the depth
        // copy.
        if (!depthSampled && SamplesSceneDepth(*material)) {
            depthSampled = true;
        }
        zanRender::cMatrixStack->PushMatrix(zanMatrixStack::MODELVIEW);
        if (material->GetSortClass() == zanMaterial::SORT_WATER) {
            zanMatrix lowered = entry.matrix;
            // Element 14 is the height of the translation. The drop must equal WATER_MESH_DROP in
            // sceneWater.cpp, or the stencil mask would no longer match the water drawn here.
            lowered[14] -= 8.0f;
            zanRender::cMatrixStack->MultMatrix(lowered);
        } else {
            zanRender::cMatrixStack->MultMatrix(entry.matrix);
        }
        // The colour lives in the material, which several entries may share, so it is written anew
        // for each entry and before the material is bound.
        float *environment = material->EnvironmentColor();
        for (int i = 0; i < 4; i++) {
            environment[i] = entry.color[i];
        }
        // Occluders need only the render state, except that masked materials bind their images
        // too; the entry's own textureIndex is not used in this pass.
        if (frame.renderPass == sceneFrame_t::PASS_OCCLUDERS) {
            material->SetRenderState();
            if (material->GetSortClass() == zanMaterial::SORT_MASKED) {
                material->BindImages(-1);
            }
        } else {
            material->Bind(entry.textureIndex);
        }
        // The clip plane differs between the reflection and the other passes. Without forgetting
        // the program here, one that ended a pass and starts the next would keep the old plane.
        if (frame.renderPass != previousPass) {
            previousPass = frame.renderPass;
            previousProgram = nullptr;
        }
        zanRHIShader *program = material->GetProgram();
        // Only the last program is remembered: draws with A, A, B, A send the plane three times.
        // This follows the material setup because SendClipPlane sets the uniform without binding
        // the program itself.
        if (program != nullptr && program != previousProgram) {
            previousProgram = program;
            frame.SendClipPlane(program);
        }
        zanRHI::cState->DrawIndexedGeometry(RGT_TRIANGLES, entry.surface->vertexBuffer.Get(),
                                            entry.surface->indexBuffer.Get(), zanVantorModel::vertexLayout, 4,
                                            static_cast<uint32_t>(entry.surface->indexCount), 0);
        // Every continue above comes before the push, so pushes and pops stay balanced.
        zanRender::cMatrixStack->PopMatrix();
        // Runs once for each entry drawn, so a material shared by three surfaces is updated three
        // times.
        material->UpdateAnim();
    }
}
