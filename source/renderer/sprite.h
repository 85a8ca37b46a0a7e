// Sprite sheets: one texture with a list of numbered rectangles on it, described by a text file
// named after the sheet with "_sprite.txt" appended,
//
//     texture "textures/fx/smoke.png"
//     sprite 0 0 0 64 64          // index, x, y, width, height in texture pixels
//     sprite 1 64 0 64 64
//
// Effect definitions name a sheet when they load and the particle drawing takes the texture,
// the sprite sizes and the texture coordinates from it. The manager (zanRender::cSpriteManager)
// reads a sheet on its first request and keeps it for the rest of the run, keyed by the text
// after "sprites/" and before "_sprite.", so "sprites/smoke" and "sprites/smoke_sprite.txt" are
// one sheet:
//
//     zanSprite *smoke = zanRender::cSpriteManager->Get("sprites/smoke");
//     const spriteInfo_t &frame = smoke->sprites[i];     // frame.uMin ... frame.vMax
//
// Get never answers null: a sheet whose file is missing gives the built-in sheet
// "sprites/_default" (the "_default" texture as one sprite), quietly, and the file is tried
// again on the next request. A texture that does not load maps the sheet onto the "_default"
// texture. Sheets load without a GPU too (the game's tests parse effect files headless); the
// texture then has its sizes but no GPU texture until the renderer starts. A malformed file is
// the parser's fatal error with file and line. Main thread only.
#pragma once

#include "framework/array.h"
#include "framework/hashList.h"
#include "framework/zstring.h"
#include "renderer/texture.h"

// One sprite of a sheet. The texture coordinates divide by the texture's buffer size (its
// power-of-two size), not by the picture's.
struct spriteInfo_t {
    int index; // the number the file gives it
    int x, y;  // pixels on the texture
    int width, height;
    int reserved; // always 0
    float uMin, uMax, vMin, vMax;
};

class zanSprite {
  public:
    // Only when the sheet holds no texture: the texture of name (clamped to the edge, linear),
    // or the "_default" texture when that gives none.
    void LoadTexture();
    // Frees the sprite array; the texture stays held.
    void Delete();

    zanRefCountPtr<zanTexture> texture;
    zanStr name; // the texture path the file gives
    zanArray<spriteInfo_t> sprites;
};

class zanSpriteManager {
  public:
    static constexpr const char *DEFAULT_SHEET = "sprites/_default";

    constexpr zanSpriteManager() = default;
    zanSpriteManager(const zanSpriteManager &) = delete;
    zanSpriteManager &operator=(const zanSpriteManager &) = delete;

    // Registers the built-in sheet "sprites/_default" (once; a later Init refills it) and makes
    // it the default sheet.
    void Init();
    // The sheet registered under the name as it is, else Load's; the default sheet when that
    // gives none. Never null.
    zanSprite *Get(const char *name);
    // The sheet of the name's key, read from its file on the first request; null, with nothing
    // registered, when the file cannot be opened, and null with a warning for a key of 512
    // characters or more (the table keeps 511 and could never find it again).
    zanSprite *Load(const char *name);
    // Frees every sheet's sprite array; the sheets stay registered with their textures.
    void Shutdown();
    // Destroys every sheet, at the process's shutdown, after the renderer's and before the
    // "static" zone is purged: a purge frees the records but runs no destructor, and the name
    // and the texture reference a sheet holds live outside it.
    void FreeAll();

    // The built-in sheet, registered on the spot when Init has not run (a headless game).
    zanSprite *GetDefaultSheet();

  private:
    zanSprite *defaultSheet = nullptr;
    zanHashList<zanSprite> sheets;
};

namespace zanRender {
extern zanSpriteManager *cSpriteManager;
} // namespace zanRender
