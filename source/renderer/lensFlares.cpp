/*
 * Draws a chain of flare sprites from a light's screen position towards, and with enough flares
 * past, the centre of the window, and loads the sets that describe such chains. At start-up the
 * manager loads the matching files from the package file system into a hash list keyed by path,
 * and later requests for the same path get the same set back. Drawing first asks the layout step
 * whether the light is in view, and takes from it a starting point, a constant step and a fade.
 * Each flare then becomes one textured quad whose alpha depends on where it lands in the window.
 * Shutting down has two stages: the sets are emptied first, and the list that holds them is
 * deleted separately.
 */
#include "renderer/lensFlares.h"

#include "core/parser/parser.h"
#include "core/qar/pakFile.h"
#include "framework/heap.h"
#include "framework/log.h"
#include "math/matrix.h"
#include "math/zmath.h"
#include "renderer/renderUtils.h"
#include "renderer/renderView.h"
#include "renderer/renderWiring.h"
#include "renderer/shader.h"
#include "renderer/vertexBatch.h"
#include "rhi/rhi.h"
#include "rhi/rhiShader.h"
#include "rhi/rhiState.h"

#include <algorithm>
#include <cmath>

namespace {

zanLensFlaresManager lensFlaresManager;

// Draw picks the uniform by its index in this list, so the order here must match the index used
// there.
const char *const LENS_FLARE_UNIFORMS[] = {"uTransform"};
zanShader g_cLensFlareShader("progs/lensFlares", LENS_FLARE_UNIFORMS);

// The next token of a flare's block; a block left open at the end of the text would otherwise
// be read for ever.
void NextTokenInFlare(zanLexer *lexer) {
    // ReadFlare's loop ends only at a closing brace and leaves the end of the text to this check.
    if (!lexer->Find()) {
        lexer->Error("zanLensFlaresManager::Load: unexpected end of file inside a flare block");
    }
}

} // namespace

zanLensFlaresManager *zanRender::cLensFlares = nullptr;

zanLensFlaresManager &zanRender::LensFlares() {
    return lensFlaresManager;
}

// Returns false as soon as the position lies behind one of the five planes, and out is written
// only once all of them have passed. The far plane is not tested, so distance alone does not hide
// a flare.
bool zanLensFlares::Layout(const zanRenderView &view, const zanVec3 &position, float width, float height,
                           layout_t &out) {
    static constexpr zanRenderView::clipPlane_e SIDES[5] = {
        zanRenderView::PLANE_NEAR, zanRenderView::PLANE_LEFT, zanRenderView::PLANE_RIGHT,
        zanRenderView::PLANE_TOP, zanRenderView::PLANE_BOTTOM};
    float nearest = 0.0f;
    for (int i = 0; i < 5; i++) {
        const float value = zanRenderView::PlaneValue(view.planes[SIDES[i]], position);
        if (value < 0.0f) {
            return false;
        }
        // The first plane seeds the minimum; starting from the initial 0 would keep it at 0 and
        // make each flare invisible. A smallest value of 64 gives a fade of 0.25.
        nearest = i == 0 ? value : std::min(nearest, value);
    }
    // Flares fade out over the last 256 units before a side of the view.
    out.fade = std::clamp(nearest * (1.0f / 256.0f), 0.0f, 1.0f);
    const zanVec3 screen = view.ProjectPoint(position, nullptr);
    out.x = screen.x;
    out.y = screen.y;
    const float dx = width * 0.5f - screen.x;
    const float dy = height * 0.5f - screen.y;
    // A step whose larger component is 1, then as long as 0.4 of the way to the centre.
    if (std::fabs(dy) >= std::fabs(dx)) {
        // In this branch dy can be 0 only when dx is 0 too, with the light exactly at the centre;
        // the test avoids dividing by zero.
        out.stepX = dy != 0.0f ? dx / std::fabs(dy) : 0.0f;
        out.stepY = dy > 0.0f ? 1.0f : -1.0f;
    } else {
        // Here |dx| is greater than |dy|, so the divisor cannot be 0.
        out.stepY = dy / std::fabs(dx);
        out.stepX = dx > 0.0f ? 1.0f : -1.0f;
    }
    // With dx 300 and dy 400 the direction is (0.75, 1) and the length 500 * 0.4 = 200, giving a
    // step of (150, 200).
    const float n = dx * dx + dy * dy;
    const float length = n * zanMath::InvSqrt(n) * 0.4f;
    out.stepX *= length;
    out.stepY *= length;
    return true;
}

// Alpha is greatest at the window's centre and falls with the cube of base. With a fade of 1 the
// centre gives 255, the middle of an edge has base 0.5 and gives 31, and a corner gives 0.
int zanLensFlares::FlareAlpha(float x, float y, float width, float height, float fade) {
    const float ax = std::fabs(x / width * 2.0f - 1.0f);
    const float ay = std::fabs(y / height * 2.0f - 1.0f);
    const float base = 1.0f - (ax * ax + ay * ay) * 0.5f;
    if (!(base > 0.0f)) {
        return 0;
    }
    const float alpha = base * base * base * 255.0f * fade;
    return alpha >= 255.0f ? 255 : (alpha > 0.0f ? static_cast<int>(alpha) : 0);
}

void zanLensFlares::Draw(const zanRenderView &view, const zanVec3 &position) const {
    const float width = zanRenderUtils::WindowWidth();
    const float height = zanRenderUtils::WindowHeight();
    layout_t layout;
    if (width <= 0.0f || height <= 0.0f || !Layout(view, position, width, height, layout)) {
        return;
    }
    zanRHIShader *program = g_cLensFlareShader.Get();
    if (program == nullptr || program->LinkFailed()) {
        return;
    }
    program->Bind();
    zanMatrix pixels;
    pixels.SetOrtho(0.0f, width, height, 0.0f, -1.0f, 1.0f);
    program->SetUniformAt(g_cLensFlareShader.Uniforms()[0], pixels, false);
    zanRHI::cState->SetDepthMask(0);
    zanBatchedVertices *batch = zanRender::cVertexBatch;
    float x = layout.x;
    float y = layout.y;
    // The step is taken in the loop header, so a flare skipped for lack of a material still keeps
    // its place in the chain. The first flare sits on the light itself.
    for (unsigned i = 0; i < flares.Length(); i++, x += layout.stepX, y += layout.stepY) {
        zanMaterial *material = flares[i].material.Get();
        // A block without a material has nothing to draw with.
        if (material == nullptr) {
            continue;
        }
        // Half the side of the quad in pixels: a scale of 16 gives a quad 64 pixels wide.
        const float s = 2.0f * flares[i].scale;
        const auto alpha = static_cast<uint8_t>(FlareAlpha(x, y, width, height, layout.fade));
        material->Bind(-1);
        // Indices count from the vertices already in the batch, so base must be read before the
        // four corners are added.
        const auto base = static_cast<unsigned>(batch->VertexCounter());
        batch->AddVertex(x - s, y - s, 0.0f, 0.0f, 0.0f, 255, 255, 255, alpha);
        batch->AddVertex(x + s, y - s, 0.0f, 1.0f, 0.0f, 255, 255, 255, alpha);
        batch->AddVertex(x - s, y + s, 0.0f, 0.0f, 1.0f, 255, 255, 255, alpha);
        batch->AddVertex(x + s, y + s, 0.0f, 1.0f, 1.0f, 255, 255, 255, alpha);
        batch->AddTriangle(base, base + 1, base + 2);
        batch->AddTriangle(base + 2, base + 1, base + 3);
        batch->DrawElements(true);
    }
}

void zanLensFlares::Delete() {
    flares.Empty();
}

void zanLensFlaresManager::Init() {
    zanArray<zanStr> files;
    zan::cPakFiles->GetMatchingFiles(files, "lensflares/", FILEMATCH_CONTAINS, false);
    for (unsigned i = 0; i < files.Length(); i++) {
        if (files[i].Contains(".zlf")) {
            Load(files[i]);
        }
    }
}

zanLensFlares *zanLensFlaresManager::Load(const zanStr &path) {
    if (path.Length() > zanHashList<zanLensFlares>::MAX_NAME_LENGTH) {
        zan::cLog->Warning(
            "zanLensFlaresManager::Load: %.64s...: paths of %i characters or more are refused\n",
            path.c_str(), zanHashList<zanLensFlares>::MAX_NAME_LENGTH + 1);
        // Shared and never filled: a caller may keep it as it keeps any set.
        static zanLensFlares refused;
        return &refused;
    }
    zanHashList<zanLensFlares>::hashKey_t *node = sets.Find(path.c_str());
    if (node != nullptr) {
        return &node->data;
    }
    // The set is registered before the file is opened, so a file that cannot be opened leaves an
    // empty set with loaded false, and later calls return that set without trying again.
    zanLensFlares *set = sets.Add(path.c_str(), zan::hb_static);
    set->name = path;
    set->loaded = false;
    zanLexer *lexer = zan::cParser->Open(path.c_str(), nullptr);
    if (lexer == nullptr) {
        return set;
    }
    set->loaded = ReadSet(*set, lexer);
    zan::cParser->Close();
    return set;
}

bool zanLensFlaresManager::ReadSet(zanLensFlares &set, zanLexer *lexer) {
    zanArray<zanLensFlares::lfData_t> &flares = set.flares;
    while (zan::cParser->Process(&lexer) && lexer->Find()) {
        if (lexer->GetTokenType() != zanLexer::TK_IDENTIFIER || !lexer->Matches("numlensflares")) {
            continue;
        }
        const int count = lexer->GetNumber();
        if (count < 1) {
            return false;
        }
        const unsigned wanted = static_cast<unsigned>(count);
        // A file may hold more than one count. A later one reuses the existing blocks from the
        // first on, and a smaller one drops the tail: 5 followed by 3 removes two blocks at index
        // 3.
        if (flares.Length() > wanted) {
            flares.RemoveAt(wanted, flares.Length() - wanted);
        }
        // Grown one block at a time rather than sized to the count up front: the count is the
        // file's word, and a huge one would be allocated before the missing blocks are noticed.
        for (unsigned i = 0; i < wanted; i++) {
            lexer->ExpectNextToken(zanLexer::TK_LBRACE);
            if (i >= flares.Length()) {
                flares.Push(zanLensFlares::lfData_t());
            }
            ReadFlare(flares[i], lexer);
        }
    }
    return true;
}

void zanLensFlaresManager::ReadFlare(zanLensFlares::lfData_t &flare, zanLexer *lexer) {
    for (;;) {
        NextTokenInFlare(lexer);
        if (lexer->GetTokenType() == zanLexer::TK_RBRACE) {
            return;
        }
        // Unknown keys and stray values are passed over one token at a time until the closing
        // brace.
        if (lexer->GetTokenType() != zanLexer::TK_IDENTIFIER) {
            continue;
        }
        if (lexer->Matches("scale")) {
            flare.scale = lexer->GetFloat();
        } else if (lexer->Matches("offset")) {
            flare.offset = lexer->GetFloat();
        } else if (lexer->Matches("material")) {
            lexer->GetString();
            zanRender::cMaterials->LoadMaterial(flare.material, zanStr(lexer->GetStringToken()));
        }
    }
}

// Empties the sets but keeps their nodes, so pointers handed out by Load stay valid and draw
// nothing. Loading the same path again returns the emptied set rather than reading the file.
void zanLensFlaresManager::Shutdown() {
    for (int bucket = 0; bucket < zanHashList<zanLensFlares>::NUM_BUCKETS; bucket++) {
        for (zanHashList<zanLensFlares>::hashKey_t *node = sets.Bucket(bucket); node != nullptr;
             node = node->next) {
            node->data.Delete();
        }
    }
}

// The sets live inside the list's nodes, so pointers obtained from Load must not be used after
// this.
void zanLensFlaresManager::FreeAll() {
    sets.DeleteAll();
}
