/*
 * Loads bitmap fonts from .zfont scripts and TrueType fonts through FreeType, then draws and
 * measures text with them. Alloc and AllocTrueType return a font already registered under its key,
 * or register a new one and load it. Both loaders end in the same form, a texture plus a table of
 * glyph rectangles indexed by character byte, so drawing turns each character into a textured quad
 * in the shared vertex batch and DrawBatch submits the lot. Metrics taken from FreeType are kept
 * beside the glyphs for TrueType fonts only, and the trueType flag selects which table positions
 * and measures the text.
 */
#include "renderer/font.h"

#include "core/parser/parser.h"
#include "core/qar/pakFile.h"
#include "framework/heap.h"
#include "framework/log.h"
#include "renderer/fontCodePage.h"
#include "renderer/image.h"
#include "renderer/vertexBatch.h"
#include "rhi/rhi.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdlib>
#include <cstring>

// Holds the fonts themselves; Get and both Alloc functions hand out pointers into its nodes.
zanHashList<zanFont> zanFont::fontList;

namespace {

// Below this a scale argument draws at 1.
constexpr float MIN_DRAW_SCALE = 0.01f;
// The TrueType baseline lies this many line heights below the text's top.
constexpr float TRUETYPE_BASELINE = 0.7f;
// The largest TrueType atlas side; a font whose glyphs need more gets no atlas.
constexpr int MAX_ATLAS_SIDE = 8192;

// The limit itself is included, so 0.01, 0 and negative scales all draw at 1. The measuring
// methods do not call this and multiply by the scale they are given.
float DrawScale(float scale) {
    return scale <= MIN_DRAW_SCALE ? 1.0f : scale;
}

// A .zfont value times the scale, truncated toward zero. Values far outside what a texture can
// hold are pinned first: converting them to int unchecked is undefined.
int ScaledGlyphValue(double value, float scale) {
    const double scaled = value * scale;
    // Written as a negated test so that a NaN, which fails every comparison, is pinned here too
    // and never reaches the cast.
    if (!(scaled > -1.0e9)) {
        return -1000000000;
    }
    if (scaled > 1.0e9) {
        return 1000000000;
    }
    return static_cast<int>(scaled);
}

// The next token of a mapchar block as a number; any other token is the format's fatal error.
double ReadGlyphNumber(zanLexer *lexer) {
    lexer->Find();
    if (lexer->GetTokenType() != zanLexer::TK_NUMBER) {
        lexer->Error("%s is not a number", lexer->GetToken());
    }
    return atof(lexer->GetToken());
}

// Red sits in the low byte and alpha in the high one: 0x800000ff is red 255 with alpha 128.
zanColor UnpackColor(uint32_t packed) {
    return zanColor(static_cast<uint8_t>(packed & 0xff), static_cast<uint8_t>((packed >> 8) & 0xff),
                    static_cast<uint8_t>((packed >> 16) & 0xff), static_cast<uint8_t>(packed >> 24));
}

// FreeType's rendered coverage as the atlas's RGBA: white where any coverage, alpha the
// coverage. The bitmap's rows are pitch bytes apart (negative for a bitmap stored bottom row
// first), and a one-bit bitmap (a font of embedded monochrome strikes) holds eight pixels a
// byte. False for the colour and sub-pixel modes, which have no single coverage value.
bool CoverageToRGBA(const FT_Bitmap &bitmap, uint8_t *out) {
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
        return false;
    }
    const int width = static_cast<int>(bitmap.width);
    const int rows = static_cast<int>(bitmap.rows);
    const int stride = std::abs(bitmap.pitch);
    for (int row = 0; row < rows; row++) {
        // With a negative pitch the rows are read in reverse: of three rows, output row 0 comes
        // from source row 2.
        const int sourceRow = bitmap.pitch >= 0 ? row : rows - 1 - row;
        const uint8_t *source = bitmap.buffer + static_cast<ptrdiff_t>(sourceRow) * stride;
        for (int column = 0; column < width; column++) {
            uint8_t coverage;
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                // The leftmost pixel is the byte's high bit: column 10 is byte 1, mask 0x20.
                coverage = (source[column >> 3] & (0x80 >> (column & 7))) != 0 ? 255 : 0;
            } else {
                coverage = source[column];
            }
            uint8_t *pixel = out + (static_cast<ptrdiff_t>(row) * width + column) * 4;
            // The covered pixels are plain white, so the text's colour comes from the quad's
            // vertices and its shape from alpha.
            pixel[0] = pixel[1] = pixel[2] = coverage > 0 ? 255 : 0;
            pixel[3] = coverage;
        }
    }
    return true;
}

// The atlas side for T pixels of glyphs: twice the smallest power of two p >= 2 with p x p >=
// T, which leaves room for the packing gaps; 0 when even the largest texture cannot hold them.
int AtlasSide(long long totalArea) {
    // For 10000 pixels p stops at 128, since 64 x 64 is only 4096, and the side is 256. The last p
    // tried is 4096, so more than 16777216 pixels gives 0. An area of 0 still gives side 4, which
    // keeps 0 free to mean failure.
    for (long long p = 2; p * 2 <= MAX_ATLAS_SIDE; p *= 2) {
        if (p * p >= totalArea) {
            return static_cast<int>(p * 2);
        }
    }
    return 0;
}

} // namespace

// -----------------------------------------------------------------------------------------------
// The name list
// -----------------------------------------------------------------------------------------------

zanFont *zanFont::Get(const char *name) {
    zanHashList<zanFont>::hashKey_t *node = fontList.Find(name);
    return node != nullptr ? &node->data : nullptr;
}

// Pointers returned earlier by Get, Alloc or AllocTrueType must not be used after this.
void zanFont::FreeAll() {
    fontList.DeleteAll();
}

zanFont *zanFont::Register(const char *name) {
    return fontList.Add(name, zan::hb_static);
}

// The font is registered before its file is read, so one whose file is missing stays in the list
// unloaded. Later calls return that entry without trying the file again.
zanFont *zanFont::Alloc(const char *name) {
    zanFont *font = Get(name);
    if (font != nullptr) {
        return font;
    }
    font = Register(name);
    const zanStr fontPath = zanStr("fonts/") + name + ".zfont";
    font->LoadZFont(fontPath.c_str());
    return font;
}

// The key is the path without its extension, an underscore and the size. The filter is not part of
// it, so a second request for the same file and size gets the first font with the filter it was
// made with.
zanFont *zanFont::AllocTrueType(const char *fontFile, float size, bool unused, rhiTexFilterMode_t filter) {
    (void)unused;
    zanStr fontKey(fontFile);
    fontKey.StripExtension();
    fontKey = fontKey + "_" + size;
    zanFont *font = Get(fontKey.c_str());
    if (font != nullptr) {
        return font;
    }
    font = Register(fontKey.c_str());
    font->padWidth = 0.0f;
    font->scale = 1.0f;
    font->loaded = false;
    font->trueType = true;
    font->filter = filter;
    // LoadTrueType reads the path, the key and the filter from the font, so they must be set
    // before it is called.
    font->path = fontFile;
    font->key = fontKey;
    font->loaded = font->LoadTrueType(size);
    return font;
}

// -----------------------------------------------------------------------------------------------
// Bitmap fonts
// -----------------------------------------------------------------------------------------------

void zanFont::LoadZFont(const char *fontPath) {
    // Sets the defaults that hold for any setting the file leaves out. Settings take effect in
    // file order, so scale belongs before mapchar and filter before texture.
    padWidth = 0.0f;
    scale = 1.0f;
    loaded = false;
    texture = nullptr;
    filter = RTF_NEAREST;
    path = fontPath;

    zanLexer *lexer = zan::cParser->Open(fontPath, nullptr);
    if (lexer == nullptr) {
        zan::cLog->Warning("zanFont::LoadZFont: %s not found\n", fontPath);
        return;
    }
    while (zan::cParser->Process(&lexer) && lexer->Find()) {
        // Tokens that are not names are passed over, and so are names matched by no branch below,
        // so an unknown setting is skipped along with its values.
        if (lexer->GetTokenType() != zanLexer::TK_IDENTIFIER) {
            continue;
        }
        if (lexer->Matches("texture")) {
            lexer->GetString();
            // Uses the filter read so far; a filter line further down changes the field but not
            // the texture loaded here.
            zanTexture *loadedTexture = zanRender::g_cTextureResources.LoadTextureFromFile(
                lexer->GetStringToken(), RTC_CLAMP_TO_EDGE, filter);
            texture =
                loadedTexture != nullptr ? loadedTexture : zanRender::g_cTextureResources.GetDefaultTexture();
        } else if (lexer->Matches("filter")) {
            lexer->Find();
            if (lexer->Matches("linear")) {
                filter = RTF_LINEAR;
            } else if (lexer->Matches("nearest")) {
                filter = RTF_NEAREST;
            } else {
                lexer->Error("unknown token for filter type: %s", lexer->GetToken());
            }
        } else if (lexer->Matches("padwidth")) {
            padWidth = lexer->GetFloat();
        } else if (lexer->Matches("scale")) {
            // Glyph values are multiplied by this when read and divided by it when drawn. With
            // scale 2, a width of 16 in the file covers 32 texture pixels and draws 16 wide at
            // draw scale 1.
            scale = lexer->GetFloat();
            // Every glyph size is divided by the scale when drawn and measured.
            if (!(scale > 0.0f)) {
                lexer->Error("scale must be above 0: %s", lexer->GetToken());
            }
        } else if (lexer->Matches("mapchar")) {
            lexer->ExpectNextToken(zanLexer::TK_LBRACE);
            for (;;) {
                lexer->Find();
                if (lexer->GetTokenType() == zanLexer::TK_RBRACE) {
                    break;
                }
                // The token was read only to look for the closing brace. It is put back so that
                // ReadGlyphNumber can take it as the character code.
                lexer->UnFind();
                const double code = ReadGlyphNumber(lexer);
                int values[5];
                for (int &value : values) {
                    value = ScaledGlyphValue(ReadGlyphNumber(lexer), scale);
                }
                // The table has one entry per byte; any other code would be written outside it.
                if (!(code >= 0.0 && code < NUM_GLYPHS)) {
                    zan::cLog->Warning(
                        "zanFont::LoadZFont: %s: character code %s is outside 0-255, skipped\n", fontPath,
                        zanStr::Format("%g", code));
                    // The code and its five values have all been read by now, so skipping the
                    // entry leaves the lexer at the start of the next one.
                    continue;
                }
                // A fractional code is cut to a whole one, so 65.9 fills entry 65; a code listed
                // twice keeps its last values.
                glyph_t &glyph = glyphs[static_cast<int>(code)];
                glyph = {values[0], values[1], values[2], values[3], values[4]};
            }
        }
    }
    zan::cParser->Close();
    // A file without a texture line draws with the fallback texture, as a missing picture does.
    if (texture.Get() == nullptr) {
        texture = zanRender::g_cTextureResources.GetDefaultTexture();
    }
    loaded = true;
}

// -----------------------------------------------------------------------------------------------
// TrueType fonts
// -----------------------------------------------------------------------------------------------

bool zanFont::LoadTrueType(float size) {
    // FreeType does not copy a memory face's data, so this buffer has to stay allocated until the
    // face is done with.
    unsigned char *fileData = nullptr;
    const uint64_t fileSize = zan::cPakFiles->OpenFile(path.c_str(), &fileData, zan::hb_auto);
    if (fileSize == 0 || fileSize == zanPakFile::nosize || fileData == nullptr) {
        if (fileData != nullptr) {
            zanFree(fileData);
        }
        zan::cLog->Warning("zanFont::AllocTrueType: %s not found\n", path.c_str());
        return false;
    }

    FT_Library library = nullptr;
    FT_Error error = FT_Init_FreeType(&library);
    if (error != 0) {
        zan::cLog->Error("zanFont::AllocTrueType: FreeType error (0x%x)", static_cast<unsigned>(error));
    }
    FT_Face face = nullptr;
    error = FT_New_Memory_Face(library, fileData, static_cast<FT_Long>(fileSize), 0, &face);
    if (error != 0) {
        zan::cLog->Error("FreeType error (0x%x) (%s)", static_cast<unsigned>(error), path.c_str());
    }

    if (FT_IS_SCALABLE(face)) {
        // FreeType takes the size in 1/64 points, so 12.5 becomes 800. The zeros select a width
        // equal to the height and the default 72 dpi, at which one point is one pixel.
        error = FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(size * 64.0f), 0, 0);
        if (error != 0) {
            FT_Done_Face(face);
            zan::cLog->Error("FreeType error (0x%x) (%s)", static_cast<unsigned>(error), path.c_str());
        }
        const FT_Fixed yScale = face->size->metrics.y_scale;
        // The scaled bounds are in 1/64 pixels, and adding 63 before the shift rounds them up. A
        // top of 650 gives 11 and a bottom of -130 gives -2, so the line height is 11 + 2 + 1 =
        // 14.
        const int top = static_cast<int>((FT_MulFix(face->bbox.yMax, yScale) + 63) >> 6);
        const int bottom = static_cast<int>((FT_MulFix(face->bbox.yMin, yScale) + 63) >> 6);
        lineHeight = top - bottom + 1;
        underlineThickness = static_cast<int>(FT_MulFix(face->underline_thickness, yScale) >> 6);
    } else {
        // A face of fixed sizes only: the strike numbered by the size, within the strikes there
        // are. A face with none has nothing to draw with.
        if (face->num_fixed_sizes <= 0) {
            FT_Done_Face(face);
            zan::cLog->Error("FreeType error (0x%x) (%s has no sizes)",
                             static_cast<unsigned>(FT_Err_Invalid_Pixel_Size), path.c_str());
        }
        // Here the size is an index and not a height: with three strikes, size 1 picks the second
        // and size 12 is held to the last.
        int index = static_cast<int>(size);
        if (index > face->num_fixed_sizes - 1) {
            index = face->num_fixed_sizes - 1;
        }
        if (index < 0) {
            index = 0;
        }
        const FT_Bitmap_Size &strike = face->available_sizes[index];
        error =
            FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(strike.width), static_cast<FT_UInt>(strike.height));
        if (error != 0) {
            FT_Done_Face(face);
            zan::cLog->Error("FreeType error (0x%x) (%s)", static_cast<unsigned>(error), path.c_str());
        }
        lineHeight = strike.height;
        underlineThickness = face->underline_thickness >> 6;
    }
    // The thickness is added to the line height for line spacing, and rounding down can leave it
    // at 0.
    if (underlineThickness < 1) {
        underlineThickness = 1;
    }

    // The first pass renders every glyph only to add up its pixels, because the atlas side must be
    // known before the second pass can place them. A character that fails to load adds nothing
    // here and is skipped there too.
    long long totalArea = 0;
    for (int i = 0; i < NUM_GLYPHS; i++) {
        if (FT_Load_Char(face, zanRender::zanFontToUTF32[i], FT_LOAD_RENDER) == 0) {
            totalArea += static_cast<long long>(face->glyph->bitmap.rows) * face->glyph->bitmap.width;
        }
    }
    const int side = AtlasSide(totalArea);
    if (side == 0) {
        zan::cLog->Warning("zanFont::AllocTrueType: %s at size %f needs an atlas larger than %i x %i\n",
                           path.c_str(), size, MAX_ATLAS_SIDE, MAX_ATLAS_SIDE);
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        zanFree(fileData);
        // Not loaded: measures 0, as a font whose file is missing.
        lineHeight = 0;
        underlineThickness = 0;
        return false;
    }

    // Characters skipped below keep zero size and zero advance, so they draw nothing and take no
    // room.
    memset(glyphs, 0, sizeof(glyphs));
    memset(metrics, 0, sizeof(metrics));
    zanImage atlas(side, side, TCM_RGBA);
    for (int i = 0; i < NUM_GLYPHS; i++) {
        if (FT_Load_Char(face, zanRender::zanFontToUTF32[i], FT_LOAD_RENDER) != 0) {
            continue;
        }
        // The face has a single glyph slot that the next FT_Load_Char overwrites, so everything
        // needed is copied out within this pass.
        const FT_GlyphSlot slot = face->glyph;
        glyphMetrics_t &glyphMetrics = metrics[i];
        glyphMetrics.bitmapWidth = static_cast<int>(slot->bitmap.width);
        glyphMetrics.bitmapRows = static_cast<int>(slot->bitmap.rows);
        glyphMetrics.bearingX = static_cast<int>(slot->metrics.horiBearingX >> 6);
        glyphMetrics.bearingY = static_cast<int>(slot->metrics.horiBearingY >> 6);
        // Unlike the bearings, the advance stays in 1/64 pixels and is shifted where it is used:
        // 640 moves the pen 10 pixels.
        glyphMetrics.advanceX = static_cast<int>(slot->advance.x);

        const int width = glyphMetrics.bitmapWidth;
        const int rows = glyphMetrics.bitmapRows;
        // The extra 4 bytes keep the request above zero for a glyph without pixels, such as a
        // space.
        uint8_t *pixels = static_cast<uint8_t *>(zanAlloca(static_cast<size_t>(width) * rows * 4 + 4));
        if (!CoverageToRGBA(slot->bitmap, pixels)) {
            // The metrics are already stored but the rectangle stays empty, so the character still
            // moves the pen without showing anything.
            continue;
        }
        glyph_t &glyph = glyphs[i];
        glyph.w = width;
        glyph.h = rows;
        if (!atlas.BlitToBestXY(pixels, width, rows, TCM_RGBA, glyph.x, glyph.y)) {
            glyph.x = 0;
            glyph.y = 0;
        }
    }

    zanTexture *atlasTexture =
        zanRender::g_cTextureResources.AllocateTexture(atlas, key, RTC_CLAMP_TO_EDGE, filter);
    texture = atlasTexture != nullptr ? atlasTexture : zanRender::g_cTextureResources.GetDefaultTexture();
    // The order matters: the face goes before the library that made it, and the file data last
    // because the face reads from it.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    zanFree(fileData);
    return true;
}

// -----------------------------------------------------------------------------------------------
// Drawing
// -----------------------------------------------------------------------------------------------

void zanFont::DrawBatch() const {
    // Needs a texture, which the loaders guarantee by falling back to the default one before a
    // font counts as loaded. Blending is switched on for the glyphs' alpha and is not switched off
    // again here.
    zanRHI::cState->BindTexture(texture->GetRHITexture());
    zanRHI::cState->SetBlend(true);
    zanRender::cVertexBatch->DrawElements(true);
}

// Draws a bitmap font as a single line and passes TrueType fonts on to DrawStringTTF. The top and
// bottom colours go to each quad's upper and lower corners, giving a vertical gradient.
void zanFont::DrawString(const char *text, float x, float y, float drawScale, bool centre,
                         const zanColor &top, const zanColor &bottom) {
    if (!loaded) {
        return;
    }
    if (trueType) {
        DrawStringTTF(text, x, y, drawScale, centre, top, bottom);
        return;
    }
    if (text == nullptr || text[0] == '\0') {
        return;
    }
    const float s = DrawScale(drawScale);
    if (centre) {
        float width = 0.0f;
        for (const char *c = text; *c != '\0'; c++) {
            width += glyphs[static_cast<unsigned char>(*c)].w + padWidth;
        }
        // The width is in texture pixels, so it is divided by the font's scale before the draw
        // scale applies. Rounding down starts centred text on a whole pixel.
        x = floorf(x - 0.5f * width / scale * s);
    }
    const float textureWidth = static_cast<float>(texture->GetBufferWidth());
    const float textureHeight = static_cast<float>(texture->GetBufferHeight());
    // Screen units per texture pixel: a font scale of 2 drawn at scale 1 gives 0.5.
    const float unit = s / scale;
    zanRHI::cShaders->SetDefaultShaders();

    // Locals: the batch's stores could otherwise be taken to change the font's own fields.
    const float pad = padWidth;
    zanBatchedVertices &batch = *zanRender::cVertexBatch;
    batch.ReserveQuads(static_cast<unsigned>(strlen(text)));
    for (const char *c = text; *c != '\0'; c++) {
        const glyph_t &g = glyphs[static_cast<unsigned char>(*c)];
        const float quadTop = y + g.yoffset * unit;
        const float quadBottom = quadTop + g.h * unit;
        const float right = x + g.w * unit;
        // The small offsets shift the sampled area right and trim its lower edge. On a texture 256
        // pixels wide, 0.001 is about a quarter of a pixel.
        const float s0 = g.x / textureWidth + 0.001f;
        const float s1 = s0 + g.w / textureWidth;
        const float t0 = g.y / textureHeight;
        const float t1 = t0 + g.h / textureHeight - 0.001f;
        batch.AddQuadCorners(x, quadTop, right, quadBottom, 0.0f, s0, t0, s1, t1, top, bottom);
        x += (g.w + pad) * unit;
    }
    DrawBatch();
}

void zanFont::DrawString(const char *text, float x, float y, float drawScale, bool centre,
                         uint32_t packedColor) {
    const zanColor color = UnpackColor(packedColor);
    DrawString(text, x, y, drawScale, centre, color, color);
}

void zanFont::DrawString(const char *text, float x, float y, float drawScale, bool centre) {
    DrawString(text, x, y, drawScale, centre, zanColor::white, zanColor::white);
}

// Draws text that may span several lines, each centred on its own when centre is set. x stays the
// anchor throughout, while x0 is the pen that moves along the current line.
void zanFont::DrawStringTTF(const char *text, float x, float y, float drawScale, bool centre,
                            const zanColor &top, const zanColor &bottom) {
    if (!loaded || text == nullptr || text[0] == '\0') {
        return;
    }
    const float c = DrawScale(drawScale) * scale;
    // The start of the line that begins at text: x, or x less half the line's advance.
    auto lineStart = [&](const char *line) {
        if (!centre) {
            return x;
        }
        float width = 0.0f;
        for (const char *ch = line; *ch != '\0' && *ch != '\n'; ch++) {
            width += (metrics[static_cast<unsigned char>(*ch)].advanceX >> 6) * c;
        }
        return floorf(x - 0.5f * width);
    };
    const float textureWidth = static_cast<float>(texture->GetBufferWidth());
    const float textureHeight = static_cast<float>(texture->GetBufferHeight());
    zanRHI::cShaders->SetDefaultShaders();

    float x0 = lineStart(text);
    zanBatchedVertices &batch = *zanRender::cVertexBatch;
    // Newlines are counted too although they add no quad, so this is an upper bound.
    batch.ReserveQuads(static_cast<unsigned>(strlen(text)));
    for (const char *ch = text; *ch != '\0'; ch++) {
        if (*ch == '\n') {
            // The next line is measured from the character after the newline. If the text ends
            // there, its width is 0 and nothing more is drawn.
            x0 = lineStart(ch + 1);
            y += (lineHeight + underlineThickness) * c;
            continue;
        }
        const unsigned char code = static_cast<unsigned char>(*ch);
        const glyph_t &g = glyphs[code];
        const glyphMetrics_t &m = metrics[code];
        // The bearing is added unscaled: a scaled string keeps each glyph's own offset.
        const float left = x0 + m.bearingX;
        const float right = left + g.w * c;
        // The baseline is 0.7 of the line height below y and the glyph's top is bearingY above the
        // baseline. With a line height of 20 and a bearing of 12, the quad starts 14 - 12 = 2
        // below y at scale 1.
        const float quadTop = y + (TRUETYPE_BASELINE * lineHeight - m.bearingY) * c;
        const float quadBottom = quadTop + g.h * c;
        const float s0 = g.x / textureWidth;
        const float s1 = s0 + g.w / textureWidth;
        const float t0 = g.y / textureHeight;
        const float t1 = t0 + g.h / textureHeight;
        batch.AddQuadCorners(left, quadTop, right, quadBottom, 0.0f, s0, t0, s1, t1, top, bottom);
        x0 += (m.advanceX >> 6) * c;
    }
    DrawBatch();
    zanRHI::cShaders->SetDefaultShaders();
}

// -----------------------------------------------------------------------------------------------
// Measuring
// -----------------------------------------------------------------------------------------------

int zanFont::MeasuredLength(const char *text, int length) {
    // A length of 0, a negative one or one past the end means the whole text: for "abc", 2 gives
    // 2, while 0 and 9 both give 3. Null gives 0, so the callers' loops never read the pointer.
    if (text == nullptr) {
        return 0;
    }
    const int textLength = static_cast<int>(strlen(text));
    return length <= 0 || length > textLength ? textLength : length;
}

// The distance the pen moves at draw scale 1, matching the step the draw loops take. TrueType
// advances are cut to whole pixels here just as they are there.
float zanFont::Advance(unsigned char c) const {
    if (trueType) {
        return static_cast<float>(metrics[c].advanceX >> 6);
    }
    return (glyphs[c].w + padWidth) / scale;
}

// A bitmap font's text is summed as one line, as DrawString lays it out; a TrueType font's result
// is its widest line.
float zanFont::StringWidth(const char *text, float measureScale, int length) const {
    const int count = MeasuredLength(text, length);
    if (!trueType) {
        float width = 0.0f;
        for (int i = 0; i < count; i++) {
            width += Advance(static_cast<unsigned char>(text[i]));
        }
        return width * measureScale;
    }
    float widest = 0.0f;
    float line = 0.0f;
    for (int i = 0; i < count; i++) {
        line += Advance(static_cast<unsigned char>(text[i]));
        if (text[i] == '\n') {
            widest = line > widest ? line : widest;
            line = 0.0f;
        }
    }
    // The last line has no newline to close it inside the loop, so it is compared here.
    widest = line > widest ? line : widest;
    return widest * measureScale;
}

// Measures up to the first newline for both kinds of font.
float zanFont::LineWidth(const char *text, float measureScale, int length) const {
    const int count = MeasuredLength(text, length);
    float width = 0.0f;
    for (int i = 0; i < count && text[i] != '\n'; i++) {
        width += Advance(static_cast<unsigned char>(text[i]));
    }
    return width * measureScale;
}

float zanFont::StringHeight(const char *text, float measureScale, int length) const {
    const int count = MeasuredLength(text, length);
    if (trueType) {
        // Counting starts at 1, so empty or null text still measures one line and a trailing
        // newline adds another. A font that failed to load has zero line height and measures 0.
        int lines = 1;
        for (int i = 0; i < count; i++) {
            if (text[i] == '\n') {
                lines++;
            }
        }
        return (lineHeight + underlineThickness) * measureScale * lines;
    }
    // A bitmap font's height is that of its tallest glyph, leaving out the vertical offsets, and
    // is 0 for empty text.
    float tallest = 0.0f;
    for (int i = 0; i < count; i++) {
        const float height = glyphs[static_cast<unsigned char>(text[i])].h / scale * measureScale;
        tallest = height > tallest ? height : tallest;
    }
    return tallest;
}

// The cast matters where char is signed: byte 0xE9 would otherwise index the tables at -23.
float zanFont::GetCharWidth(char c) const {
    return Advance(static_cast<unsigned char>(c));
}
