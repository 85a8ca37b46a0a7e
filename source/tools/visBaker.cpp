/*
 * Renders a map's static meshes in flat colours from points on each sector's floor and turns the
 * colours read back into one bit mask per sector. Bake drives it: Setup builds objects, colours
 * and buffers once, then each sector starts from an empty mask and, unless it sees everything,
 * picks candidate meshes and views them ring by ring from every sample point. One object index
 * ties colour, mask bit and map order together. The candidate and in-view lists point into the
 * objects, which must not be added to or moved before Release.
 */
#include "tools/visBaker.h"

#include "core/input.h"
#include "framework/log.h"
#include "framework/zstring.h"
#include "math/color.h"
#include "math/quat.h"
#include "math/zmath.h"
#include "renderer/font.h"
#include "renderer/material.h"
#include "renderer/matrixStack.h"
#include "renderer/model.h"
#include "renderer/render.h"
#include "renderer/renderUtils.h"
#include "rhi/rhi.h"
#include "rhi/rhiShader.h"
#include "rhi/rhiState.h"
#include "system/window.h"
#include "tools/visMap.h"

#include <algorithm>

namespace {

// Odd, so the low 24 bits of the running code, the part that becomes red, green and blue, repeat
// only after 2^24 steps.
constexpr uint32_t COLOUR_STEP = 104681;
// The clear colour (0, 0, 0, 1) as read back: no mesh.
constexpr uint32_t CLEAR_PIXEL = 0xFF000000u;
constexpr uint32_t OPAQUE = 0xFF000000u;

// A ceiling without the crawl flags caps the eye.
constexpr uint16_t SECTOR_HEIGHT_FLAGS = AAF_CEILING | zanVisBaker::SECTOR_CRAWL;
constexpr uint16_t SECTOR_CEILING = AAF_CEILING;

// The eye's highest point over the floor, how far under a ceiling it stays, and its height in
// a crawl space.
constexpr float EYE_CAP = 245.76f;
constexpr float UNDER_CEILING = 51.2f;
constexpr float CRAWL_EYE = 12.8f;
// Where the progress lines are drawn, in window pixels.
constexpr float PROGRESS_X = 8.0f;
constexpr float PROGRESS_Y = 8.0f;
constexpr float PROGRESS_LINE = 16.0f;

// The height at (x, y) of the plane through the three corners' ceilings; fallback for a
// ceiling that stands upright.
float CeilingAt(const visSector_t &sector, float x, float y, float fallback) {
    // Solves the plane through corner a for z. With corners (0, 0), (100, 0), (0, 100) and
    // ceilings 200, 200, 300 the normal is (0, -10000, 10000), and at y = 50 the height is 200 +
    // 50 = 250.
    const zanVec3 a(sector.corners[0].x, sector.corners[0].y, sector.ceilingZ[0]);
    const zanVec3 b(sector.corners[1].x, sector.corners[1].y, sector.ceilingZ[1]);
    const zanVec3 c(sector.corners[2].x, sector.corners[2].y, sector.ceilingZ[2]);
    const zanVec3 normal = (b - a).Cross(c - a);
    if (normal.z == 0.0f) {
        return fallback;
    }
    return a.z - (normal.x * (x - a.x) + normal.y * (y - a.y)) / normal.z;
}

// Copies the pixels to out without the repeats of the pixel before (the clear colour before
// the first) and gives their number. Flat colours come back in long runs, so little is left to
// sort; eight pixels at a time are checked for a change first, which the compiler can do in one
// vector compare, since most groups have none.
size_t DropRepeats(const uint32_t *pixels, size_t count, uint32_t *out) {
    // out needs room for count values, since every pixel may differ from the one before. Only
    // neighbours are compared: with C the clear colour, C C A A B A gives A B A, and the caller's
    // sort and unique drop the second A.
    constexpr size_t GROUP = 8;
    size_t kept = 0;
    uint32_t previous = CLEAR_PIXEL;
    size_t i = 0;
    for (; i + GROUP <= count; i += GROUP) {
        uint32_t change = 0;
        for (size_t k = 0; k < GROUP; k++) {
            change |= pixels[i + k] ^ previous;
        }
        if (change == 0) {
            continue;
        }
        for (size_t k = 0; k < GROUP; k++) {
            if (pixels[i + k] != previous) {
                previous = pixels[i + k];
                out[kept++] = previous;
            }
        }
    }
    for (; i < count; i++) {
        if (pixels[i] != previous) {
            previous = pixels[i];
            out[kept++] = previous;
        }
    }
    return kept;
}

// Touching edges count as overlap, and height plays no part: a mesh far above or below the floor
// passes.
bool OverlapsXY(const zanBound &a, const zanBound &b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
}

} // namespace

zanVisBaker::zanVisBaker() = default;

zanVisBaker::~zanVisBaker() {
    Release();
}

// The first mesh gets 104681, or 0x0198E9: red 0xE9, green 0x98, blue 0x01, compared as the word
// 0xFF0198E9. The unsigned sum may wrap around; landing on an excluded value costs one more step.
uint32_t zanVisBaker::NextColourCode(uint32_t code) {
    do {
        code += COLOUR_STEP;
    } while (code == 0 || code == 0xFFFFFFFFu);
    return code;
}

// Adding 63 before the shift and clearing the low three bits rounds up to whole 64-bit groups: 1
// and 64 meshes give 8 bytes, 65 give 16, 0 gives 0.
int zanVisBaker::MaskBytes(int meshes) {
    return ((meshes + 63) >> 3) & ~7;
}

// Drops the models together with the pointers into the objects. The stop flag and the point count
// stay, so Stopped and SamplePoints still answer after Bake has released.
void zanVisBaker::Release() {
    objects.clear();
    candidates.clear();
    inView.clear();
    program = nullptr;
}

bool zanVisBaker::Setup(const zanVisMap &map) {
    Release();
    if (map.MeshCount() == 0) {
        zan::cLog->Printf("buildvis: the map has no static meshes; nothing to bake\n");
        return false;
    }
    if (zanRHI::cShaders == nullptr || zanRHI::cState == nullptr || zan::cWindow == nullptr) {
        zan::cLog->Warning("buildvis: no renderer to bake with\n");
        return false;
    }
    // A program that did not build would draw nothing, and every mesh would be baked hidden.
    program = zanRHI::cShaders->LoadShaderProgram(PROGRAM);
    if (program == nullptr || program->LinkFailed()) {
        zan::cLog->Warning("buildvis: %s did not build; nothing baked\n", PROGRAM);
        program = nullptr;
        return false;
    }
    width = zan::cWindow->GetVideoWidth();
    height = zan::cWindow->GetVideoHeight();
    if (width <= 0 || height <= 0) {
        zan::cLog->Warning("buildvis: no window to read back\n");
        program = nullptr;
        return false;
    }
    pixels.assign(size_t(width) * size_t(height), 0);
    distinct.assign(pixels.size(), 0);

    // Colour codes and bits follow the meshes in map order, cell by cell.
    objects.reserve(size_t(map.MeshCount()));
    uint32_t code = 0;
    for (const std::vector<visMesh_t> &cell : map.cells) {
        for (const visMesh_t &mesh : cell) {
            object_t object;
            object.bound = mesh.bound;
            object.model = zanRender::cModels->Load(mesh.model.c_str(), false);
            object.transform = mesh.transform;
            code = NextColourCode(code);
            const uint32_t r = code & 0xFF;
            const uint32_t g = (code >> 8) & 0xFF;
            const uint32_t b = (code >> 16) & 0xFF;
            // An 8-bit colour channel stores n / 255 as the byte n again, which the exact compare
            // in DrawAndRead depends on.
            object.colour = zanVec3(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f);
            object.pixel = r | (g << 8) | (b << 16) | OPAQUE;
            // Runs on across the cells and is the mesh's bit in every mask, so the order of these
            // two loops fixes the layout of the records.
            object.index = int(objects.size());
            objects.push_back(object);
        }
    }
    mask.assign(size_t(MaskBytes(map.MeshCount())), 0);
    candidates.reserve(objects.size());
    inView.reserve(objects.size());

    program->Bind();
    colourLocation = program->GetUniformLocation("uVisColor");
    maskedLocation = program->GetUniformLocation("uIsMasked");
    program->SetUniformAt(program->GetUniformLocation("uDiffuse"), 0);
    program->SetUniformAt(maskedLocation, 0);
    view = zanRenderView();
    view.FitToScreen();
    view.zNear = Z_NEAR;
    return true;
}

// A stopped bake returns true as well; the caller learns of it from Stopped, and records may then
// hold fewer masks than the map has sectors.
bool zanVisBaker::Bake(const zanVisMap &map, float sampleSpacing, zanArchiveDataSet &records) {
    records.Init();
    stopped = false;
    samplePoints = 0;
    spacing = sampleSpacing;
    if (!Setup(map)) {
        return false;
    }
    const int sectors = int(map.sectors.size());
    for (int s = 0; s < sectors && !stopped; s++) {
        // The sectors share one mask and baking only adds bits, so the last sector's must go
        // first.
        std::fill(mask.begin(), mask.end(), 0);
        // Read before the sector: the stop takes effect once it is done.
        stopped = EscapePressed();
        BakeSector(map, s);
        records.AddChunk(mask.data(), int(mask.size()));
    }
    Release();
    return true;
}

// Goes on reading after an Escape is found, so the queue is drained and no old event waits for the
// next call. Other keys are dropped.
bool zanVisBaker::EscapePressed() {
    bool escape = false;
    zan::cInput->PollInput();
    for (const inputEvent_t *event = zan::cInput->NextEvent(); event != nullptr;
         event = zan::cInput->NextEvent()) {
        escape = escape || (event->type == IE_KEYDOWN && event->data1 == KEY_ESCAPE);
    }
    return escape;
}

// Adds the sector's bits to the mask Bake has emptied. A sector that sees all returns before
// sampling, so it draws no progress and adds nothing to SamplePoints.
void zanVisBaker::BakeSector(const zanVisMap &map, int index) {
    const visSector_t &sector = map.sectors[size_t(index)];
    if ((sector.flags & SECTOR_SEES_ALL) != 0) {
        for (const object_t &object : objects) {
            SetBit(object.index);
        }
        return;
    }
    sampler.Sample(sector.corners, spacing);
    if (sampler.Truncated()) {
        zan::cLog->Warning(
            "buildvis: sector %d is too large for its sample spacing; only %zu of its points are "
            "tested\n",
            index, sampler.Points().size());
    }
    // The same distance is the far plane and the limit for candidates: a draw distance of 6000
    // makes both 10000.
    const float reach = map.DrawDistance(sector) + REACH_BEYOND_DRAW_DISTANCE;
    view.zFar = reach;
    GatherCandidates(sector, reach);
    const std::vector<zanVec3> &points = sampler.Points();
    for (size_t p = 0; p < points.size(); p++) {
        for (int ring = 0; ring < 3; ring++) {
            ViewRing(sector, points[p], RING_PITCH[ring], RING_VIEWS[ring]);
        }
        DrawProgress(int(p), int(points.size()), index, int(map.sectors.size()));
        samplePoints++;
    }
}

// Done once per sector, so that each view tests only these meshes. With a reach of 10000, a mesh
// whose box starts 10500 past the floor's edge is left out.
void zanVisBaker::GatherCandidates(const visSector_t &sector, float reach) {
    candidates.clear();
    zanBound floor;
    for (const zanVec3 &corner : sector.corners) {
        floor.AddPoint(corner);
    }
    for (object_t &object : objects) {
        zanBound grown = object.bound;
        grown += reach;
        if (OverlapsXY(grown, floor)) {
            candidates.push_back(&object);
        }
    }
}

void zanVisBaker::ViewRing(const visSector_t &sector, const zanVec3 &point, float pitch, int views) {
    float cap = point.z + EYE_CAP;
    if ((sector.flags & SECTOR_HEIGHT_FLAGS) == SECTOR_CEILING) {
        // Passing cap + UNDER_CEILING as the fallback makes an upright ceiling give the old cap
        // again. With a ceiling 150 above a floor at 0 the cap is 98.8, so the eyes stand at
        // 20.48, 51.2, 98.8 and 98.8.
        cap = CeilingAt(sector, point.x, point.y, cap + UNDER_CEILING) - UNDER_CEILING;
    }
    view.yaw = 0.0f;
    view.pitch = 0.0f;
    view.roll = 0.0f;
    view.SetFOV(FIELD_OF_VIEW);
    const bool crawl = (sector.flags & SECTOR_CRAWL) != 0;
    ApplyState();
    for (int i = 0; i < views; i++) {
        const float yaw = 2.0f * zanMath::pi * float(i) / float(views);
        view.orientation = zanQuat(yaw + zanMath::pi, zanVec3::vecUp) * zanQuat(-pitch, zanVec3::vecRight);
        if (crawl) {
            view.origin = zanVec3(point.x, point.y, point.z + CRAWL_EYE);
            // The crawl projection goes in after SetupMatrices and before the clip planes and the
            // commit, so that both steps run with it in place.
            view.SetupMatrices();
            // Crawl spaces are tested through a square frustum, whatever the window's shape.
            view.projection.SetViewProjection(1.0f, view.fov, view.zNear, view.zFar);
            view.MakeClipPlanes();
            view.CommitToUniformBuffer();
            DrawAndRead();
            continue;
        }
        for (float h : EYE_HEIGHTS) {
            view.origin = zanVec3(point.x, point.y, std::min(cap, point.z + h));
            view.SetupMatrices();
            view.MakeClipPlanes();
            view.CommitToUniformBuffer();
            DrawAndRead();
        }
    }
}

// The progress text changes the state each sample point, so every ring sets it again; the
// render state skips whatever is already so.
void zanVisBaker::ApplyState() {
    zanRHIState *state = zanRHI::cState;
    state->SetScissorRectState(false);
    state->SetViewport(0, 0, width, height);
    state->SetDepth(true);
    state->SetDepthMask(1);
    state->SetColorMask(1);
    state->SetActiveTexture(0);
    state->SetCull(true);
    state->SetCullType(RCT_BACK);
    // Blending would mix a mesh's colour with what lies behind it, and the result would match no
    // mesh or the wrong one.
    state->SetBlend(false);
    state->SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

void zanVisBaker::DrawAndRead() {
    zanRHIState *state = zanRHI::cState;
    state->ClearBuffer(RCB_ALL);
    program->Bind();
    zanRender::cMatrixStack->LoadProjectionMatrix(view.projection);
    zanRender::cMatrixStack->LoadModelViewMatrix(view.modelView);
    inView.clear();
    for (object_t *object : candidates) {
        if (view.TestBoundingBox(object->bound)) {
            inView.push_back(object);
            DrawObject(*object);
        }
    }
    state->ForcePipelineSync();
    void *target = pixels.data();
    state->ReadPixelsFromFrameBuffer(&target);

    const size_t count = DropRepeats(pixels.data(), pixels.size(), distinct.data());
    std::sort(distinct.begin(), distinct.begin() + ptrdiff_t(count));
    const auto end = std::unique(distinct.begin(), distinct.begin() + ptrdiff_t(count));
    for (const object_t *object : inView) {
        // One pixel with exactly the mesh's word is enough. A colour equal to the clear colour
        // could not be told from the background, so it never counts. Bits already set need no
        // search.
        if (!BitSet(object->index) && object->pixel != CLEAR_PIXEL &&
            std::binary_search(distinct.begin(), end, object->pixel)) {
            SetBit(object->index);
        }
    }
}

// Draws only the first mesh object of the model's first node. A missing, invalid or empty model
// draws nothing and so gains no bit here.
void zanVisBaker::DrawObject(object_t &object) {
    zanVantorModel *model = object.model.Get();
    if (model == nullptr || !model->IsValid() || model->nodes[0].meshObjects.Length() == 0) {
        return;
    }
    zanRHIState *state = zanRHI::cState;
    zanRender::cMatrixStack->PushMatrix(zanMatrixStack::MODELVIEW);
    zanRender::cMatrixStack->MultMatrix(object.transform);
    program->SetUniformAt(colourLocation, object.colour);
    zanArray<meshSurface_t> &surfaces = model->nodes[0].meshObjects[0].surfaces;
    for (unsigned s = 0; s < surfaces.Length(); s++) {
        meshSurface_t &surface = surfaces[s];
        zanMaterial *material = surface.material.Get();
        if (surface.vertexBuffer.Get() == nullptr || surface.indexBuffer.Get() == nullptr ||
            surface.indexCount <= 0) {
            continue;
        }
        const int sortClass = material != nullptr ? material->GetSortClass() : zanMaterial::SORT_DEFAULT;
        // What lies behind glass or water shows through it: no mesh before it can hide it.
        if (sortClass == zanMaterial::SORT_TRANSLUCENT || sortClass == zanMaterial::SORT_WATER) {
            // Being inside the view is enough here. The break skips the mesh's remaining surfaces
            // but still reaches PopMatrix, which keeps the matrix stack balanced.
            SetBit(object.index);
            break;
        }
        if (sortClass == zanMaterial::SORT_MASKED) {
            program->SetUniformAt(maskedLocation, 1);
            material->BindImages(-1);
            state->SetCull(false);
        } else {
            // Set again for each surface, since the value from a masked one would otherwise stay
            // in force. Without a material nothing is culled.
            program->SetUniformAt(maskedLocation, 0);
            state->SetCull(material != nullptr && (material->GetRenderState() & zanMaterial::RS_CULL) != 0);
        }
        state->DrawIndexedGeometry(RGT_TRIANGLES, surface.vertexBuffer.Get(), surface.indexBuffer.Get(),
                                   zanVantorModel::vertexLayout, 4, uint32_t(surface.indexCount), 0);
    }
    zanRender::cMatrixStack->PopMatrix();
}

// Points and sectors count from 0, so the last of 10 points shows as 09/10. Without a font the
// frame is still presented.
void zanVisBaker::DrawProgress(int point, int points, int sector, int sectors) {
    zanFont *font = zanRenderUtils::ConsoleFont();
    if (font != nullptr) {
        zanRenderUtils::SetOrtho();
        font->DrawString(zanStr::Format("a: %02d/%02d", point, points), PROGRESS_X, PROGRESS_Y, 1.0f, false,
                         zanColor::yellow, zanColor::yellow);
        font->DrawString(zanStr::Format("sc #%04d/%04d", sector, sectors), PROGRESS_X,
                         PROGRESS_Y + PROGRESS_LINE, 1.0f, false, zanColor::yellow, zanColor::yellow);
    }
    zanRHI::cState->SwapBuffers();
}
