// Fonts: zanFont draws and measures single-byte text. A font is either a bitmap font, described
// by a ".zfont" text file (a texture and a table of glyph rectangles), or a TrueType/OpenType
// font that FreeType rasterises once, when it is first asked for, into one RGBA atlas of all
// 256 glyphs. Text is one textured quad per character, added to the shared vertex batch and
// drawn in one call, in the units of the current orthographic set-up (the HUD and menus use
// the virtual screen, the console and the statistics window pixels).
//
//     zanFont *console = zanFont::Alloc( "confont" );              // fonts/confont.zfont
//     console->DrawString( "> ", 0, y, 1.0f, false );
//     float w = console->StringWidth( line, 1.0f, typePos );
//     zanFont *ttf = zanFont::AllocTrueType( "fonts/zeroes_three.otf", 32, true, RTF_LINEAR );
//
// Characters are bytes 0-255 (a TrueType font maps each to Unicode with the Windows-1252
// table zanRender::zanFontToUTF32). Every font lives in one name list for the rest of the
// run; asking again for a name gives the same font. A font whose file is missing stays listed,
// not loaded: it draws nothing and measures 0. A malformed ".zfont" is a fatal parser error
// naming the file and line; a character code outside 0-255 in it is refused with a warning.
// Main thread only.
#pragma once

#include "framework/hashList.h"
#include "framework/zstring.h"
#include "math/color.h"
#include "renderer/texture.h"
#include "rhi/rhiResource.h"
#include "rhi/rhiTypes.h"

#include <cstdint>

class zanFont {
  public:
    static constexpr int NUM_GLYPHS = 256;

    // A glyph's rectangle in the font's texture, in texture pixels, and how far below the
    // text's top it is drawn (bitmap fonts; 0 for TrueType glyphs). Glyphs a bitmap font does
    // not define stay 0.
    struct glyph_t {
        int x, y, w, h, yoffset;
    };
    // What FreeType reported for a TrueType glyph: bitmap size, bearings in whole pixels, and
    // the advance in 26.6 fixed point.
    struct glyphMetrics_t {
        int bitmapWidth, bitmapRows, bearingX, bearingY, advanceX;
    };

    // Fonts are made by Alloc and AllocTrueType only; the name list owns them.
    zanFont() = default;
    zanFont(const zanFont &) = delete;
    zanFont &operator=(const zanFont &) = delete;

    // The font registered under name, or a new one registered under it and loaded from
    // "fonts/<name>.zfont".
    static zanFont *Alloc(const char *name);
    // The font registered under the key "<fontFile without extension>_<size as %f>", or a new
    // TrueType font rasterised from the package file at that size in pixels. The bool has no
    // effect.
    static zanFont *AllocTrueType(const char *fontFile, float size, bool unused, rhiTexFilterMode_t filter);
    // Lookup only: null when no font has that name or key.
    static zanFont *Get(const char *name);
    // Destroys every registered font; at the process's shutdown, after the renderer's and before the "static"
    // zone is purged: a purge frees the records but runs no destructor, and the strings a font holds live
    // outside it.
    static void FreeAll();

    // Parses a ".zfont" file into this font, replacing what it held.
    void LoadZFont(const char *path);

    // Draws text with its top-left corner at x, y (centred on x when centre is set), the top
    // two corners of every quad in the first colour and the bottom two in the second. A scale
    // of 0.01 or less draws at 1.
    void DrawString(const char *text, float x, float y, float scale, bool centre, const zanColor &top,
                    const zanColor &bottom);
    // One packed colour, red in the lowest byte, then green, blue and alpha.
    void DrawString(const char *text, float x, float y, float scale, bool centre, uint32_t packedColor);
    // Opaque white.
    void DrawString(const char *text, float x, float y, float scale, bool centre);
    // The TrueType drawing DrawString hands a TrueType font to: newlines start new lines.
    void DrawStringTTF(const char *text, float x, float y, float scale, bool centre, const zanColor &top,
                       const zanColor &bottom);

    // Measuring, multiplied by scale as given (no 0.01 floor). A length of 0 or less means the
    // whole text, a positive one at most the text's length.
    // Bitmap fonts: the sum of the advances (a newline counts as a character); TrueType fonts:
    // the widest line, a line's width including the newline that ends it.
    float StringWidth(const char *text, float scale, int length) const;
    // The advances up to the first newline.
    float LineWidth(const char *text, float scale, int length) const;
    // TrueType fonts: the line step times the number of lines; bitmap fonts: the tallest glyph.
    float StringHeight(const char *text, float scale, int length) const;
    // A character's advance, unscaled.
    float GetCharWidth(char c) const;

    // Fonts are never freed.
    void Delete() {}

    bool IsLoaded() const { return loaded; }
    bool IsTrueType() const { return trueType; }
    const glyph_t &GetGlyph(unsigned char c) const { return glyphs[c]; }
    const glyphMetrics_t &GetMetrics(unsigned char c) const { return metrics[c]; }
    float GetPadWidth() const { return padWidth; }
    float GetScale() const { return scale; }
    rhiTexFilterMode_t GetFilter() const { return filter; }
    zanTexture *GetTexture() const { return texture.Get(); }
    // TrueType fonts: the line height H and the underline thickness U in pixels; a line
    // step is H + U.
    int GetLineHeight() const { return lineHeight; }
    int GetUnderlineThickness() const { return underlineThickness; }
    const zanStr &GetPath() const { return path; }
    const zanStr &GetKey() const { return key; }

  private:
    // Advance of one character in the font's own units (before the scale argument).
    float Advance(unsigned char c) const;
    // The number of characters measuring and drawing take from text.
    static int MeasuredLength(const char *text, int length);
    // Rasterises the TrueType file into the atlas; false when the file is missing or needs a
    // larger atlas than a texture can be.
    bool LoadTrueType(float size);
    // Binds the texture, turns blending on and draws and empties the batch.
    void DrawBatch() const;
    static zanFont *Register(const char *name);

    glyph_t glyphs[NUM_GLYPHS] = {};
    bool loaded = false;
    bool trueType = false;
    float padWidth = 0.0f;
    float scale = 1.0f;
    zanRefCountPtr<zanTexture> texture;
    rhiTexFilterMode_t filter = RTF_NEAREST;
    int lineHeight = 0;
    int underlineThickness = 0;
    glyphMetrics_t metrics[NUM_GLYPHS] = {};
    zanStr path;
    zanStr key;

    static zanHashList<zanFont> fontList;
};
