// The renderer's toolbox of drawing routines: the 2-D orthographic set-ups of the HUD, menus,
// console, fades and post-processing; a quad over the whole window; the render-target bind;
// a few quads; the debug shapes of the developer overlays (boxes, cylinders, spheres, origin
// axes, arrows, lines, oriented boxes, 3-D text); and the statistics rows that any subsystem
// queues during a frame and that are drawn once at its end in the console's font.
//
//     zanRenderUtils::ClearStatTexts();                          // frame start (the session)
//     zanRenderUtils::PrintStatsText( "Visible Cells", "%i", visibleCells );
//     zanRenderUtils::ProcessStatsText();                        // frame end (zanRender::PostFrame)
//
//     zanRenderUtils::SetOrtho();                                // window pixels, y down
//     zanRenderUtils::DrawBoundingBox( actorBounds, zanColor::green );
//
// Everything is static; each concern has its own file: renderUtils.cpp (the set-ups),
// renderQuads.cpp (the window quad and the quads), renderTargetPrepare.cpp, debugShapes.h
// (the cached shapes and the batched ones), text3D.cpp and statsText.h (the rows and the
// console's font). Quads, lines and text go through the shared vertex batch and are drawn by
// the call that added them. Main thread only.
#pragma once

#include "math/bounds.h"
#include "math/color.h"
#include "math/matrix.h"
#include "math/vector.h"

#include <cstddef>
#include <cstdint>

class zanBatchedVertices;
class zanBox;
class zanFont;
class zanProfilerSet;
class zanRHIRenderTarget;

class zanRenderUtils {
  public:
    // 2-D set-ups: projection identity, model-view ortho(left, right, bottom, top, -1, 1).
    static void SetOrtho(float left, float top, float right, float bottom);
    // Over the window in pixels, y down.
    static void SetOrtho();
    // The window's size in pixels, what the full-window passes size themselves by.
    static float WindowWidth();
    static float WindowHeight();
    // Binds the white texture on the current unit (nothing before it is loaded).
    static void BindWhiteTexture();
    // Pushes both matrices, then the window-pixel ortho as model-view and identity projection.
    static void PushOrtho();
    static void PopOrtho();

    // A quad over the whole window with the bound texture and program. Leaves the scissor test
    // on (over the whole target), depth test and culling off, depth writes on.
    static void DrawScreenQuad(const zanColor &color);
    // Binds all four colour attachments, clears by the bits (rhiClearBits_t) when they are not 0,
    // and sets the viewport to the target.
    static void BindAndPrepareRenderTarget(zanRHIRenderTarget *target, float r, float g, float b, float a,
                                           uint8_t clear);
    // A black window quad of that opacity (0 to 1).
    static void DrawBlackOverlay(float alpha);

    // A vertical quad standing on the segment a-b from z0 to z1, with the bound texture.
    static void DrawTexturedQuad(const zanVec2 &a, const zanVec2 &b, float z0, float z1,
                                 const zanColor &color);
    // The same in the white texture.
    static void DrawQuad(const zanVec2 &a, const zanVec2 &b, float z0, float z1, const zanColor &color);
    // p0 top-left, p1 top-right, p2 bottom-left, p3 bottom-right, in the white texture.
    static void DrawQuad(const zanVec3 &p0, const zanVec3 &p1, const zanVec3 &p2, const zanVec3 &p3,
                         const zanColor &color);

    // Debug shapes (debugShapes.h). The cached ones change no depth, blend or program state.
    static void DrawBoundingBox(const zanBound &bound, const zanColor &color);
    static void DrawBoundingBoxQuads(const zanBound &bound, const zanColor &color);
    static void DrawFilledBoundingBox(const zanBound &bound, const zanColor &color);
    // The cylinder scaled by (radius, radius, height) with its base at (x, y, z).
    static void DrawRadius(float x, float y, float z, float radius, float height, const zanColor &color);
    // The same cylinder at the origin, built into the batch.
    static void DrawRadiusImmediate(float radius, float height, const zanColor &color);
    static void DrawSphere(float x, float y, float z, float radius, const zanColor &color);
    // Red, green and blue axis lines of that length, in front of everything.
    static void DrawOrigin(float x, float y, float z, float size);
    static void DrawLine(const zanVec3 &start, const zanVec3 &end, const zanColor &color);
    // A shaft and a six-sided cone head of length size at end.
    static void DrawArrow(const zanVec3 &start, const zanVec3 &end, int size, const zanColor &color);
    static void DrawBox(const zanBox &box, const zanColor &color, bool wireframe);
    // printf-style text in the world at origin, turned by rotation, in the console's font.
    static void Draw3DText(const zanMatrix &rotation, float scale, const zanVec3 &origin,
                           const zanColor &color, const char *format, ...)
        __attribute__((format(printf, 5, 6)));

    // The batch geometry of DrawRadiusImmediate, DrawArrow and DrawBox, without binding or drawing.
    static void AddRadius(zanBatchedVertices &batch, float radius, float height, const zanColor &color);
    static void AddArrow(zanBatchedVertices &batch, const zanVec3 &start, const zanVec3 &end, int size,
                         const zanColor &color);
    static void AddBox(zanBatchedVertices &batch, const zanBox &box, const zanColor &color);

    // Statistics rows (statsText.h).
    static void ClearStatTexts();
    // The font the console loads at start-up, which every overlay row is drawn with; null until
    // it is loaded.
    static zanFont *ConsoleFont();
    // Queues a row; the value is printed into at most 1023 characters. A null label or format
    // leaves that part empty.
    static void PrintStatsText(const char *label, const char *format, ...)
        __attribute__((format(printf, 2, 3)));
    static void AddDebugLineSpacing();
    // One row per item of the set, its name and "%fms" with its measured time, then a blank
    // row; nothing for an empty set.
    static void DisplayProfiles(const zanProfilerSet &set);
    // Draws the queued rows in viewport pixels: labels at x 32 in green, values at x 192 (160
    // further for every 160 pixels a long label needs) in yellow, rows 16 pixels apart from y
    // 32. The queue stays as it is until the next ClearStatTexts.
    static void ProcessStatsText();
    // Where a row's value starts for a label of that many characters.
    static float StatsValueX(size_t labelLength);

    // Frees every cached debug shape while the GL context still exists.
    static void ReleaseDebugShapes();

    // The scale-and-translate matrix that fits a unit shape to the bound (half extents and
    // centre).
    static zanMatrix BoundMatrix(const zanBound &bound);
    // Red in the low byte, then green, blue and alpha: the debug-shape cache key and the colour
    // the font takes.
    static uint32_t PackColor(const zanColor &color) {
        return static_cast<uint32_t>(color.r) | static_cast<uint32_t>(color.g) << 8 |
               static_cast<uint32_t>(color.b) << 16 | static_cast<uint32_t>(color.a) << 24;
    }
    // The text buffers of PrintStatsText and Draw3DText.
    static constexpr size_t TEXT_BUFFER_SIZE = 1024;
};

namespace zanRender {
// The renderer's utilities as a service: everything in zanRenderUtils is static, so nothing reads
// the object behind it; the wiring fills it like every other renderer pointer.
extern zanRenderUtils *cUtils;
} // namespace zanRender
