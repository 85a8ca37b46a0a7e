// Lens-flare sets: a short list of screen-space sprites, each a material and a size, drawn along
// the line from a light's place on the screen towards the screen's centre. A set is a ".zlf"
// text file under "lensflares/":
//
//     numlensflares 2
//     { material "materials/fx/flare" scale 16 offset 0 }
//     { scale 8 material "materials/fx/flareRing" }
//
// Every set in the packages is read when the renderer starts; effect definitions and the scene
// look a set up by its path later, and one not read at start is read then. The manager
// (zanRender::cLensFlares) keeps each set for the rest of the run:
//
//     zanLensFlares *sun = zanRender::cLensFlares->Load("lensflares/sunflare.zlf");
//
// A set is drawn for a light at a world position, as screen-space quads in the window's pixels
// along the line from the light's place on the screen through the centre; a light behind the
// view or outside its sides draws nothing, one near a side fades. The draw leaves depth writes
// off: each caller turns them back on when it needs them.
//
//     sun->Draw(view, sunPosition);
//
// Load never answers null: a missing file gives an empty set, which stays registered (the file
// is not tried again). A renderer shutdown empties every set and keeps it registered. A wrong
// token where a number, a string or an opening brace belongs, and a file ending inside a flare's
// block, are the parser's fatal error with file and line. Main thread only.
#pragma once

#include "framework/array.h"
#include "framework/hashList.h"
#include "framework/zstring.h"
#include "math/vector.h"
#include "renderer/material.h"

class zanRenderView;

class zanLensFlares {
  public:
    // One flare. Keys a block does not give stay 0, and without a material the material stays
    // null.
    struct lfData_t {
        zanRefCountPtr<zanMaterial> material;
        float scale = 0.0f;  // half the sprite's size in pixels is 2 x scale
        float offset = 0.0f; // read and kept; the drawing does not use it
    };

    zanLensFlares() = default;
    zanLensFlares(const zanLensFlares &) = delete;
    zanLensFlares &operator=(const zanLensFlares &) = delete;
    ~zanLensFlares() { Delete(); }

    // Where the flares of a light at a world position go on a window of width x height pixels
    // (y down): flare i is centred at (x + i stepX, y + i stepY), faded by fade (0 to 1).
    struct layout_t {
        float x = 0.0f;
        float y = 0.0f;
        float stepX = 0.0f;
        float stepY = 0.0f;
        float fade = 0.0f;
    };
    // False when the position lies behind the view's near plane or outside one of its four
    // sides (the far plane is not tested).
    static bool Layout(const zanRenderView &view, const zanVec3 &position, float width, float height,
                       layout_t &out);
    // A flare's alpha, 0 to 255, at a centre on that window: 255 x fade in the middle, falling
    // to 0 towards the corners.
    static int FlareAlpha(float x, float y, float width, float height, float fade);

    void Draw(const zanRenderView &view, const zanVec3 &position) const;
    // Releases every flare's material and frees the flare array.
    void Delete();

    zanStr name; // the path the set was loaded under
    zanArray<lfData_t> flares;
    bool loaded = false; // the file was read to its end
};

class zanLensFlaresManager {
  public:
    constexpr zanLensFlaresManager() = default;
    zanLensFlaresManager(const zanLensFlaresManager &) = delete;
    zanLensFlaresManager &operator=(const zanLensFlaresManager &) = delete;

    // Loads every package file under "lensflares/" whose name holds ".zlf"; after the
    // materials are up.
    void Init();
    // The set registered under the path, or a new one read from that file. A path of 512
    // characters or more is refused with a warning (the table could never find it again) and
    // gives an empty set of no name that is not registered.
    zanLensFlares *Load(const zanStr &path);
    // Empties every set; the sets stay registered.
    void Shutdown();
    // Destroys every set, at the process's shutdown, after the renderer's and before the
    // "static" zone is purged: a purge frees the records but runs no destructor, and the name a
    // set holds lives outside it.
    void FreeAll();

  private:
    // Reads the file's flares into the set; false when a count below 1 stopped the reading.
    static bool ReadSet(zanLensFlares &set, zanLexer *lexer);
    static void ReadFlare(zanLensFlares::lfData_t &flare, zanLexer *lexer);

    zanHashList<zanLensFlares> sets;
};

namespace zanRender {
extern zanLensFlaresManager *cLensFlares;
} // namespace zanRender
