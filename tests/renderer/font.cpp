// Fonts: the .zfont reader (values, keywords, refused codes, fatal errors), the measuring of
// bitmap and TrueType fonts, TrueType rasterisation against FreeType's own answers, and, under
// Xvfb, text drawn into the window and read back pixel for pixel.
//
// Fixture fonts come from a package built at test time: a 64 x 16 picture of four glyph shapes
// (written as a TGA) and .zfont files naming it; the TrueType font is DejaVu Sans from the
// Debian package fonts-dejavu-core. Fonts stay listed for the process's lifetime: the reading
// tests name fonts of their own, the drawing tests share theirs across renderer restarts.
#include "renderer/font.h"

#include "core/parser/parser.h"
#include "core/qar/pakFile.h"
#include "framework/log.h"
#include "math/matrix.h"
#include "renderer/fontCodePage.h"
#include "renderer/matrixStack.h"
#include "renderer/render.h"
#include "renderer/rendererRestarts.h"
#include "renderer/vertexBatch.h"
#include "rhi/rhi.h"

#include "core/parser/parserFixture.h"
#include "rhi/opengl/shaderFixture.h"
#include "support/printCapture.h"
#include "support/text.h"
#include "support/zipWriter.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

const char *const DEJAVU_SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

using zanTest::Literal;

using zanTest::ReadFile;

// The fixture picture, 64 x 16: where each glyph shape sits and what it looks like. A frame is
// lit on its outer pixels only, so a glyph drawn from the wrong texels shows.
struct fixtureGlyph_t {
    int code;
    int x, y, w, h, yoffset;
    bool frame;
};
constexpr int PICTURE_WIDTH = 64;
constexpr int PICTURE_HEIGHT = 16;
const fixtureGlyph_t fixtureGlyphs[] = {
    {'A', 0, 0, 8, 16, 0, false},
    {'B', 8, 0, 8, 16, 0, true},
    {'C', 16, 0, 8, 8, 4, false},
    {'E', 24, 0, 5, 16, 0, false},
};

const fixtureGlyph_t *FixtureGlyph(unsigned char code) {
    for (const fixtureGlyph_t &g : fixtureGlyphs) {
        if (g.code == code) {
            return &g;
        }
    }
    return nullptr;
}

bool FixtureTexelLit(const fixtureGlyph_t &g, int column, int row) {
    if (!g.frame) {
        return true;
    }
    return column == 0 || row == 0 || column == g.w - 1 || row == g.h - 1;
}

// An uncompressed 32-bit TGA (bottom row first in the file) of the fixture shapes in white.
std::string FixturePicture() {
    std::vector<uint8_t> alpha(PICTURE_WIDTH * PICTURE_HEIGHT, 0);
    for (const fixtureGlyph_t &g : fixtureGlyphs) {
        for (int row = 0; row < g.h; row++) {
            for (int column = 0; column < g.w; column++) {
                if (FixtureTexelLit(g, column, row)) {
                    alpha[(g.y + row) * PICTURE_WIDTH + g.x + column] = 255;
                }
            }
        }
    }
    std::string tga(18, '\0');
    tga[2] = 2;
    tga[12] = PICTURE_WIDTH;
    tga[14] = PICTURE_HEIGHT;
    tga[16] = 32;
    tga[17] = 8;
    for (int row = PICTURE_HEIGHT - 1; row >= 0; row--) {
        for (int column = 0; column < PICTURE_WIDTH; column++) {
            const char a = static_cast<char>(alpha[row * PICTURE_WIDTH + column]);
            tga += std::string{a, a, a, a};
        }
    }
    return tga;
}

// The .zfont of the fixture picture, with the given text before the glyph table.
std::string FixtureZFont(const std::string &head, const char *picture = "fonts/fixture.tga") {
    std::string text = head + "\ntexture \"" + picture + "\"\nmapchar\n{\n";
    for (const fixtureGlyph_t &g : fixtureGlyphs) {
        text += "    " + std::to_string(g.code) + " " + std::to_string(g.x) + " " + std::to_string(g.y) +
                " " + std::to_string(g.w) + " " + std::to_string(g.h) + " " + std::to_string(g.yoffset) +
                "\n";
    }
    return text + "}\n";
}

bool Exited(int status) {
    return testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR)(status);
}

} // namespace

// -----------------------------------------------------------------------------------------------
// Reading and measuring, without a GPU: textures are listed without GPU textures.
// -----------------------------------------------------------------------------------------------

class FontFiles : public zanParserTest {
  protected:
    // A package of the fixture picture, DejaVu Sans and the given files.
    void MountFonts(const std::vector<std::pair<std::string, std::string>> &files) {
        zanTest::zipWriter zip;
        zip.Add("fonts/fixture.tga", FixturePicture());
        zip.Add("fonts/DejaVuSans.ttf", ReadFile(DEJAVU_SANS));
        for (const auto &file : files) {
            zip.Add(file.first, file.second);
        }
        Mount(zip, "fonts.qar");
    }
};

TEST_F(FontFiles, GlyphValuesAreScaledTruncatedAndMeasured) {
    // The scale in force multiplies the five values (31 x 0.5 = 15.5 stores 15); drawing and
    // measuring divide by it again. Tokens that are no keyword are passed over.
    MountFonts({{"fonts/scaled.zfont", "version 3 \"note\" 42 unknown { 1 2 }\n"
                                       "padwidth 1\nscale 0.5\ntexture \"fonts/fixture.tga\"\n"
                                       "mapchar\n{\n    65 10 20 31 40 2\n    66 -3.75 1 1 1 1\n}\n"}});
    zanFont *font = zanFont::Alloc("scaled");
    ASSERT_TRUE(font->IsLoaded());
    EXPECT_FALSE(font->IsTrueType());
    const zanFont::glyph_t &a = font->GetGlyph('A');
    EXPECT_EQ(5, a.x);
    EXPECT_EQ(10, a.y);
    EXPECT_EQ(15, a.w);
    EXPECT_EQ(20, a.h);
    EXPECT_EQ(1, a.yoffset);
    // Toward zero: -1.875 stores -1.
    EXPECT_EQ(-1, font->GetGlyph('B').x);
    EXPECT_FLOAT_EQ(1.0f, font->GetPadWidth());
    EXPECT_FLOAT_EQ(0.5f, font->GetScale());
    EXPECT_FLOAT_EQ(32.0f, font->GetCharWidth('A')); // (15 + 1) / 0.5
    EXPECT_FLOAT_EQ(64.0f, font->StringWidth("AA", 1.0f, 0));
    EXPECT_FLOAT_EQ(40.0f, font->StringHeight("A", 1.0f, 0)); // 20 / 0.5
    EXPECT_EQ(zanFont::Get("scaled"), font);
    EXPECT_EQ(zanFont::Alloc("scaled"), font);
    EXPECT_STREQ("fonts/fixture.tga", font->GetTexture()->GetName().c_str());
}

TEST_F(FontFiles, FilterActsOnTexturesLoadedAfterIt) {
    // The texture loads with the filter in force when its line is read.
    struct filterCase_t {
        const char *font;
        std::string text;
        rhiTexFilterMode_t textureFilter;
        rhiTexFilterMode_t fontFilter;
    };
    const filterCase_t cases[] = {
        {"textureFirst", "texture \"fonts/first.tga\"\nfilter linear\n", RTF_NEAREST, RTF_LINEAR},
        {"filterFirst", "filter linear\ntexture \"fonts/second.tga\"\n", RTF_LINEAR, RTF_LINEAR},
        {"nearestAgain", "filter linear\nfilter nearest\ntexture \"fonts/third.tga\"\n", RTF_NEAREST,
         RTF_NEAREST},
    };
    std::vector<std::pair<std::string, std::string>> files;
    for (const filterCase_t &c : cases) {
        files.push_back({std::string("fonts/") + c.font + ".zfont", c.text});
    }
    for (const char *picture : {"fonts/first.tga", "fonts/second.tga", "fonts/third.tga"}) {
        files.push_back({picture, FixturePicture()});
    }
    MountFonts(files);
    for (const filterCase_t &c : cases) {
        zanFont *font = zanFont::Alloc(c.font);
        ASSERT_TRUE(font->IsLoaded()) << c.font;
        EXPECT_EQ(c.textureFilter, font->GetTexture()->GetFilter()) << c.font;
        EXPECT_EQ(RTC_CLAMP_TO_EDGE, font->GetTexture()->GetClamp()) << c.font;
        EXPECT_EQ(c.fontFilter, font->GetFilter()) << c.font;
    }
}

TEST_F(FontFiles, CharacterCodesOutsideTheTableAreRefused) {
    // Codes 256 and -1 would write over the fields beside the table; they are skipped with a
    // warning naming the file, and the entries around them still count.
    MountFonts({{"fonts/outside.zfont", "padwidth 2\nscale 1\ntexture \"fonts/fixture.tga\"\n"
                                        "mapchar\n{\n    65 0 0 8 16 0\n    256 9 9 9 9 9\n"
                                        "    -1 7 7 7 7 7\n    99999999999 1 1 1 1 1\n"
                                        "    255 1 2 3 4 5\n    0 6 7 8 9 10\n}\n"}});
    PrintCapture printed;
    zanFont *font = zanFont::Alloc("outside");
    ASSERT_TRUE(font->IsLoaded());
    EXPECT_FLOAT_EQ(2.0f, font->GetPadWidth());
    EXPECT_FLOAT_EQ(1.0f, font->GetScale());
    EXPECT_FALSE(font->IsTrueType());
    EXPECT_EQ(8, font->GetGlyph('A').w);
    EXPECT_EQ(5, font->GetGlyph(255).yoffset);
    EXPECT_EQ(10, font->GetGlyph(0).yoffset);
    for (int code = 1; code < 255; code++) {
        if (code != 'A') {
            EXPECT_EQ(0, font->GetGlyph(static_cast<unsigned char>(code)).w) << code;
        }
    }
    for (const char *code : {"256", "-1", "1e+11"}) {
        EXPECT_NE(
            std::string::npos,
            printed.Text().find(std::string("zanFont::LoadZFont: fonts/outside.zfont: character code ") +
                                code + " is outside 0-255"))
            << code << " in " << printed.Text();
    }
}

TEST_F(FontFiles, MalformedFilesAreFatalAndNameTheFile) {
    struct damaged_t {
        const char *font;
        std::string text;
        const char *message;
    };
    const damaged_t cases[] = {
        {"notNumber", "mapchar\n{\n    65 0 0 8 wide 0\n}\n", "wide is not a number"},
        // Cut after a line inside the glyph table.
        {"truncated", "texture \"fonts/fixture.tga\"\nmapchar\n{\n    65 0 0 8 16 0\n    66 8\n",
         " is not a number"},
        {"badFilter", "filter bilinear\n", "unknown token for filter type: bilinear"},
        {"noBrace", "mapchar\n    65 0 0 8 16 0\n", "Expected"},
        {"zeroScale", "scale 0\n", "scale must be above 0"},
        {"unquotedTexture", "texture fonts/fixture.tga\n", "but found: fonts"},
    };
    std::vector<std::pair<std::string, std::string>> files;
    for (const damaged_t &c : cases) {
        files.push_back({std::string("fonts/") + c.font + ".zfont", c.text});
    }
    MountFonts(files);
    for (const damaged_t &c : cases) {
        const std::string file = std::string("fonts/") + c.font + ".zfont";
        EXPECT_EXIT(zanFont::Alloc(c.font), Exited, Literal(file + " : ") + ".*" + Literal(c.message))
            << c.font;
    }
}

TEST_F(FontFiles, MissingFontStaysListedAndDrawsNothing) {
    MountFonts({});
    PrintCapture printed;
    zanFont *font = zanFont::Alloc("absentFont");
    EXPECT_NE(std::string::npos,
              printed.Text().find("zanFont::LoadZFont: fonts/absentFont.zfont not found\n"))
        << printed.Text();
    ASSERT_NE(nullptr, font);
    EXPECT_FALSE(font->IsLoaded());
    EXPECT_EQ(font, zanFont::Get("absentFont"));
    printed.Clear();
    EXPECT_EQ(font, zanFont::Alloc("absentFont"));
    EXPECT_EQ("", printed.Text()) << "a listed font is not read again";
    EXPECT_FLOAT_EQ(0.0f, font->StringWidth("ABC", 1.0f, 0));
    EXPECT_FLOAT_EQ(0.0f, font->StringHeight("ABC", 1.0f, 0));
    // No render state exists here: a font that is not loaded must not reach for one.
    ASSERT_EQ(nullptr, zanRHI::cState);
    font->DrawString("ABC", 10, 10, 1.0f, true);
    EXPECT_EQ(nullptr, zanFont::Get("neverAskedFor"));
}

TEST_F(FontFiles, BitmapMeasuring) {
    // A padded font with a newline glyph and a glyph above 0x7F, whose byte is negative as a
    // plain char.
    MountFonts({{"fonts/measured.zfont", "padwidth 1\ntexture \"fonts/fixture.tga\"\nmapchar\n{\n"
                                         "    65 0 0 8 16 0\n    66 8 0 8 16 0\n    67 16 0 8 8 4\n"
                                         "    69 24 0 5 16 0\n    10 0 0 3 2 0\n    200 0 0 4 12 0\n}\n"}});
    zanFont *font = zanFont::Alloc("measured");
    ASSERT_TRUE(font->IsLoaded());
    struct measure_t {
        const char *text;
        float scale;
        int length;
        float width, line, height;
    };
    const measure_t cases[] = {
        {"AB", 1.0f, 0, 18, 18, 16},
        {"ABE", 2.0f, 0, 48, 48, 32},
        {"ABE", 1.0f, 2, 18, 18, 16},
        {"ABE", 1.0f, 10, 24, 24, 16}, // a length beyond the text is the text
        {"ABE", 1.0f, -3, 24, 24, 16}, // so is one of 0 or less
        {"A\nB", 1.0f, 0, 22, 9, 16},  // the newline is one more character; lines end at it
        {"C", 1.0f, 0, 9, 9, 8},
        {"\xC8", 1.0f, 0, 5, 5, 12},
        {"AB", 0.005f, 0, 0.09f, 0.09f, 0.08f}, // no floor on the measuring scale
        {"", 1.0f, 0, 0, 0, 0},
    };
    for (const measure_t &c : cases) {
        EXPECT_FLOAT_EQ(c.width, font->StringWidth(c.text, c.scale, c.length)) << c.text << " x " << c.scale;
        EXPECT_FLOAT_EQ(c.line, font->LineWidth(c.text, c.scale, c.length)) << c.text << " x " << c.scale;
        EXPECT_FLOAT_EQ(c.height, font->StringHeight(c.text, c.scale, c.length))
            << c.text << " x " << c.scale;
    }
    EXPECT_FLOAT_EQ(6.0f, font->GetCharWidth('E'));
    EXPECT_FLOAT_EQ(1.0f, font->GetCharWidth('Z')); // undefined glyphs advance by the pad only
}

// The face the font was made from, opened by the test at the same size.
class FreeTypeFace {
  public:
    FreeTypeFace(const char *path, float size) {
        EXPECT_EQ(0, FT_Init_FreeType(&library));
        EXPECT_EQ(0, FT_New_Face(library, path, 0, &face));
        EXPECT_EQ(0, FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(size * 64), 0, 0));
    }
    ~FreeTypeFace() {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    FreeTypeFace(const FreeTypeFace &) = delete;
    FreeTypeFace &operator=(const FreeTypeFace &) = delete;

    FT_GlyphSlot Render(uint32_t codePoint) {
        EXPECT_EQ(0, FT_Load_Char(face, codePoint, FT_LOAD_RENDER)) << codePoint;
        return face->glyph;
    }

    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

TEST_F(FontFiles, TrueTypeFontIsListedUnderItsSizedKey) {
    MountFonts({});
    zanFont *font = zanFont::AllocTrueType("fonts/DejaVuSans.ttf", 32, true, RTF_LINEAR);
    ASSERT_TRUE(font->IsLoaded());
    EXPECT_TRUE(font->IsTrueType());
    EXPECT_STREQ("fonts/DejaVuSans_32.000000", font->GetKey().c_str());
    EXPECT_STREQ("fonts/DejaVuSans.ttf", font->GetPath().c_str());
    EXPECT_EQ(font, zanFont::Get("fonts/DejaVuSans_32.000000"));
    EXPECT_EQ(font, zanFont::AllocTrueType("fonts/DejaVuSans.ttf", 32, false, RTF_NEAREST));
    EXPECT_EQ(RTF_LINEAR, font->GetFilter());
    EXPECT_EQ(RTF_LINEAR, font->GetTexture()->GetFilter());
    EXPECT_STREQ("fonts/DejaVuSans_32.000000", font->GetTexture()->GetName().c_str());
    EXPECT_FLOAT_EQ(1.0f, font->GetScale());

    zanFont *smaller = zanFont::AllocTrueType("fonts/DejaVuSans.ttf", 12.5f, true, RTF_LINEAR);
    EXPECT_NE(font, smaller);
    EXPECT_STREQ("fonts/DejaVuSans_12.500000", smaller->GetKey().c_str());
}

TEST_F(FontFiles, TrueTypeGlyphsAreFreeTypesThroughTheCodePage) {
    MountFonts({});
    const float size = 24.0f;
    zanFont *font = zanFont::AllocTrueType("fonts/DejaVuSans.ttf", size, true, RTF_NEAREST);
    ASSERT_TRUE(font->IsLoaded());
    FreeTypeFace face(DEJAVU_SANS, size);

    // Line height from the face's box, each edge rounded up to whole pixels; the underline at
    // least 1.
    const FT_Fixed yScale = face.face->size->metrics.y_scale;
    const long top = (FT_MulFix(face.face->bbox.yMax, yScale) + 63) >> 6;
    const long bottom = (FT_MulFix(face.face->bbox.yMin, yScale) + 63) >> 6;
    EXPECT_EQ(top - bottom + 1, font->GetLineHeight());
    EXPECT_EQ(std::max(1L, FT_MulFix(face.face->underline_thickness, yScale) >> 6),
              font->GetUnderlineThickness());

    // Each byte draws the glyph of its Windows-1252 code point: 0x80 is the euro sign, not
    // the control character U+0080.
    struct codeCase_t {
        unsigned char byte;
        uint32_t codePoint;
    };
    const codeCase_t codes[] = {{'A', 'A'}, {'g', 'g'}, {0x80, 0x20AC}, {0x9F, 0x0178}, {0xE9, 0xE9}};
    for (const codeCase_t &c : codes) {
        const FT_GlyphSlot slot = face.Render(c.codePoint);
        const zanFont::glyphMetrics_t &m = font->GetMetrics(c.byte);
        EXPECT_EQ(static_cast<int>(slot->bitmap.width), m.bitmapWidth) << int(c.byte);
        EXPECT_EQ(static_cast<int>(slot->bitmap.rows), m.bitmapRows) << int(c.byte);
        EXPECT_EQ(slot->metrics.horiBearingX >> 6, m.bearingX) << int(c.byte);
        EXPECT_EQ(slot->metrics.horiBearingY >> 6, m.bearingY) << int(c.byte);
        EXPECT_EQ(slot->advance.x, m.advanceX) << int(c.byte);
        EXPECT_EQ(static_cast<int>(slot->bitmap.width), font->GetGlyph(c.byte).w) << int(c.byte);
        EXPECT_EQ(static_cast<int>(slot->bitmap.rows), font->GetGlyph(c.byte).h) << int(c.byte);
        EXPECT_FLOAT_EQ(static_cast<float>(slot->advance.x >> 6),
                        font->GetCharWidth(static_cast<char>(c.byte)));
    }

    // The atlas side is twice the smallest power of two whose square holds every glyph's
    // pixels, and the packed rectangles lie inside it without overlapping.
    long long area = 0;
    for (int i = 0; i < zanFont::NUM_GLYPHS; i++) {
        const FT_GlyphSlot slot = face.Render(zanRender::zanFontToUTF32[i]);
        area += static_cast<long long>(slot->bitmap.width) * slot->bitmap.rows;
    }
    int p = 2;
    while (static_cast<long long>(p) * p < area) {
        p *= 2;
    }
    ASSERT_NE(nullptr, font->GetTexture());
    EXPECT_EQ(2 * p, font->GetTexture()->GetBufferWidth());
    EXPECT_EQ(2 * p, font->GetTexture()->GetBufferHeight());
    for (int i = 0; i < zanFont::NUM_GLYPHS; i++) {
        const zanFont::glyph_t &g = font->GetGlyph(static_cast<unsigned char>(i));
        EXPECT_LE(g.x + g.w, 2 * p) << i;
        EXPECT_LE(g.y + g.h, 2 * p) << i;
        for (int j = 0; j < i && g.w > 0 && g.h > 0; j++) {
            const zanFont::glyph_t &o = font->GetGlyph(static_cast<unsigned char>(j));
            const bool apart = o.w == 0 || o.h == 0 || g.x + g.w <= o.x || o.x + o.w <= g.x ||
                               g.y + g.h <= o.y || o.y + o.h <= g.y;
            EXPECT_TRUE(apart) << "glyphs " << i << " and " << j << " overlap";
        }
    }
}

TEST_F(FontFiles, TrueTypeMeasuring) {
    MountFonts({});
    zanFont *font = zanFont::AllocTrueType("fonts/DejaVuSans.ttf", 20, true, RTF_LINEAR);
    ASSERT_TRUE(font->IsLoaded());
    const float step = static_cast<float>(font->GetLineHeight() + font->GetUnderlineThickness());
    const float a = font->GetCharWidth('a');
    const float b = font->GetCharWidth('b');
    const float c = font->GetCharWidth('c');
    const float newline = font->GetCharWidth('\n');
    ASSERT_GT(a, 0.0f);
    struct measure_t {
        const char *text;
        float scale;
        int length;
        float width, line, height;
    };
    const measure_t cases[] = {
        // Two characters, a newline and one more: two line steps; the line ends at the newline,
        // whose advance counts toward its line's width.
        {"ab\nc", 1.0f, 0, std::max(a + b + newline, c), a + b, 2 * step},
        {"ab\nc", 2.0f, 0, 2 * std::max(a + b + newline, c), 2 * (a + b), 4 * step},
        {"c\nab", 1.0f, 0, std::max(c + newline, a + b), c, 2 * step},
        {"ab\nc", 1.0f, 2, a + b, a + b, step},
        {"a\n\nb", 1.0f, 0, std::max(a + newline, b), a, 3 * step},
        {"", 1.0f, 0, 0, 0, step},
    };
    for (const measure_t &m : cases) {
        EXPECT_FLOAT_EQ(m.width, font->StringWidth(m.text, m.scale, m.length)) << m.text << " x " << m.scale;
        EXPECT_FLOAT_EQ(m.line, font->LineWidth(m.text, m.scale, m.length)) << m.text << " x " << m.scale;
        EXPECT_FLOAT_EQ(m.height, font->StringHeight(m.text, m.scale, m.length))
            << m.text << " x " << m.scale;
    }
}

TEST_F(FontFiles, TrueTypeFontsThatCannotLoadDrawNothing) {
    // A missing file, and a size whose 256 glyphs need more than an 8192 x 8192 atlas.
    MountFonts({});
    struct unloaded_t {
        const char *file;
        float size;
        const char *key;
        const char *warning;
    };
    const unloaded_t cases[] = {
        {"fonts/notThere.otf", 16, "fonts/notThere_16.000000", "fonts/notThere.otf not found"},
        {"fonts/DejaVuSans.ttf", 1000, "fonts/DejaVuSans_1000.000000",
         "needs an atlas larger than 8192 x 8192"},
    };
    for (const unloaded_t &c : cases) {
        PrintCapture printed;
        zanFont *font = zanFont::AllocTrueType(c.file, c.size, true, RTF_LINEAR);
        ASSERT_NE(nullptr, font) << c.file;
        EXPECT_FALSE(font->IsLoaded()) << c.file;
        EXPECT_TRUE(font->IsTrueType()) << c.file;
        EXPECT_EQ(font, zanFont::Get(c.key)) << c.file;
        EXPECT_FLOAT_EQ(0.0f, font->StringWidth("abc", 1.0f, 0)) << c.file;
        EXPECT_FLOAT_EQ(0.0f, font->LineWidth("abc", 1.0f, 0)) << c.file;
        EXPECT_FLOAT_EQ(0.0f, font->StringHeight("abc", 1.0f, 0)) << c.file;
        EXPECT_NE(std::string::npos, printed.Text().find(c.warning)) << printed.Text();
        ASSERT_EQ(nullptr, zanRHI::cState);
        font->DrawString("abc", 0, 0, 1.0f, false);
    }
}

TEST_F(FontFiles, DamagedTrueTypeFileIsFatal) {
    std::string damaged = ReadFile(DEJAVU_SANS).substr(0, 4);
    damaged += std::string(200, '\x7f');
    MountFonts({{"fonts/damaged.ttf", damaged}});
    EXPECT_EXIT(zanFont::AllocTrueType("fonts/damaged.ttf", 16, true, RTF_LINEAR), Exited,
                Literal("FreeType error (0x") + ".*" + Literal("fonts/damaged.ttf"));
}

// -----------------------------------------------------------------------------------------------
// Drawing, read back from the window
// -----------------------------------------------------------------------------------------------

class FontDrawing : public zanShaderTest {
  protected:
    FontDrawing() {
        windowWidth = 256;
        windowHeight = 96;
    }

    void SetUp() override {
        zanShaderTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        StartShaders();
        // Mounted first, as the game's packages are: the drawing tests share their fonts, which
        // stay listed for the process's lifetime, so every test after the first draws with fonts
        // whose GPU textures the previous test's shutdown took away, and that this start gives
        // back (the bitmap font's picture from the package, the TrueType atlas from memory).
        MountSources({{"fonts/fixture.tga", FixturePicture()},
                      {TRUETYPE_PATH, ReadFile(DEJAVU_SANS)},
                      {"fonts/drawing.zfont", FixtureZFont("filter nearest")}},
                     "fonts.qar");
        zanRender::Init();
        rendererStarted = true;
        zanRender::cMatrixStack->Init();
        SetPixelOrtho();
        Clear();
    }

    void TearDown() override {
        zanRender::cVertexBatch->Reset();
        if (rendererStarted) {
            zanRender::Shutdown();
        }
        zanShaderTest::TearDown();
    }

    // Window pixels, y down, as zanRenderUtils::SetOrtho sets them; a renderer start or restart
    // resets the matrix stack.
    void SetPixelOrtho() {
        zanMatrix ortho;
        ortho.SetOrtho(0.0f, static_cast<float>(windowWidth), static_cast<float>(windowHeight), 0.0f, -1.0f,
                       1.0f);
        zanRender::cMatrixStack->LoadProjectionMatrix(zanMatrix());
        zanRender::cMatrixStack->LoadModelViewMatrix(ortho);
    }

    // The fixture font and DejaVu Sans, under names the reading tests do not use (they load
    // DejaVu Sans with another filter).
    static constexpr const char *TRUETYPE_PATH = "fonts/drawing.ttf";
    zanFont *FixtureFont() { return zanFont::Alloc("drawing"); }
    zanFont *TrueTypeFont(float size) {
        return zanFont::AllocTrueType(TRUETYPE_PATH, size, true, RTF_NEAREST);
    }

    void Clear() {
        zanRHI::cState->SetClearColor(0, 0, 0, 1);
        zanRHI::cState->ClearBuffer(1);
    }

    // The window's pixel at column x, row y counted from the top.
    pixel_t At(const std::vector<uint8_t> &window, int x, int y) const {
        const uint8_t *p = &window[(static_cast<size_t>(windowHeight - 1 - y) * windowWidth + x) * 4];
        return pixel_t{p[0], p[1], p[2], p[3]};
    }
    static bool Lit(const pixel_t &p) { return p.r > 0 || p.g > 0 || p.b > 0; }

    struct box_t {
        int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1; // right and bottom inclusive
        int count = 0;
    };
    // The smallest rectangle around every lit pixel of the rows from top to bottom (exclusive).
    box_t LitBox(const std::vector<uint8_t> &window, int fromRow = 0, int toRow = -1) const {
        box_t box;
        for (int y = fromRow; y < (toRow < 0 ? windowHeight : toRow); y++) {
            for (int x = 0; x < windowWidth; x++) {
                if (Lit(At(window, x, y))) {
                    box.left = std::min(box.left, x);
                    box.right = std::max(box.right, x);
                    box.top = std::min(box.top, y);
                    box.bottom = std::max(box.bottom, y);
                    box.count++;
                }
            }
        }
        return box;
    }

    // The fixture font's text as the picture says it must look, drawn white from x, y: a
    // model made from the picture's shapes, not from the font's table.
    std::vector<bool> ExpectedFixtureText(const char *text, int x, int y) const {
        std::vector<bool> lit(static_cast<size_t>(windowWidth) * windowHeight, false);
        for (const char *c = text; *c != '\0'; c++) {
            const fixtureGlyph_t *g = FixtureGlyph(static_cast<unsigned char>(*c));
            if (g == nullptr) {
                continue;
            }
            for (int row = 0; row < g->h; row++) {
                for (int column = 0; column < g->w; column++) {
                    const int px = x + column;
                    const int py = y + g->yoffset + row;
                    if (FixtureTexelLit(*g, column, row) && px >= 0 && px < windowWidth && py >= 0 &&
                        py < windowHeight) {
                        lit[static_cast<size_t>(py) * windowWidth + px] = true;
                    }
                }
            }
            x += g->w;
        }
        return lit;
    }

    // Every pixel is white where the model is lit and black elsewhere.
    void ExpectFixtureText(const std::vector<uint8_t> &window, const char *text, int x, int y) const {
        const std::vector<bool> expected = ExpectedFixtureText(text, x, y);
        int wrong = 0;
        for (int py = 0; py < windowHeight; py++) {
            for (int px = 0; px < windowWidth; px++) {
                const pixel_t got = At(window, px, py);
                const bool lit = expected[static_cast<size_t>(py) * windowWidth + px];
                const pixel_t want = lit ? pixel_t{255, 255, 255, 0} : pixel_t{0, 0, 0, 0};
                if (!(std::abs(got.r - want.r) <= 2 && std::abs(got.g - want.g) <= 2 &&
                      std::abs(got.b - want.b) <= 2)) {
                    if (++wrong <= 5) {
                        ADD_FAILURE()
                            << "\"" << text << "\" at (" << x << ", " << y << "): pixel (" << px << ", " << py
                            << ") is " << got << ", expected " << (lit ? "white" : "black");
                    }
                }
            }
        }
        EXPECT_EQ(0, wrong) << "wrong pixels for \"" << text << "\"";
    }

    bool rendererStarted = false;
};

TEST_F(FontDrawing, BitmapTextLandsWhereItsGlyphsAndMeasuresSay) {
    zanFont *font = FixtureFont();
    ASSERT_TRUE(font->IsLoaded());
    struct drawCase_t {
        const char *text;
        float x, y;
        bool centre;
        int firstColumn;
    };
    const drawCase_t cases[] = {
        {"AB", 10, 20, false, 10},
        {"CAB", 30.0f, 8, false, 30}, // C hangs 4 rows below the top, half as tall
        // Width 101 centred on 160 starts at floor(109.5).
        {"AAAAAAAAAAAAE", 160, 30, true, 109},
        // Rounded down to whole pixels: unrounded, 109.75 would start at column 110.
        {"AAAAAAAAAAAAE", 160.25f, 30, true, 109},
    };
    for (const drawCase_t &c : cases) {
        Clear();
        font->DrawString(c.text, c.x, c.y, 1.0f, c.centre);
        EXPECT_EQ(0u, zanRender::cVertexBatch->VertexCount()) << "the draw empties the batch";
        const std::vector<uint8_t> window = ReadWindow();
        ExpectFixtureText(window, c.text, c.firstColumn, static_cast<int>(c.y));

        const box_t box = LitBox(window);
        ASSERT_GT(box.count, 0) << c.text;
        EXPECT_EQ(c.firstColumn, box.left) << c.text;
        EXPECT_LE(box.right + 1, c.firstColumn + font->StringWidth(c.text, 1.0f, 0)) << c.text;
        EXPECT_GE(box.top, c.y) << c.text;
        EXPECT_LE(box.bottom + 1, c.y + font->StringHeight(c.text, 1.0f, 0)) << c.text;
    }
}

TEST_F(FontDrawing, ColoursRunFromTopToBottom) {
    zanFont *font = FixtureFont();
    ASSERT_TRUE(font->IsLoaded());
    font->DrawString("A", 10, 10, 1.0f, false, zanColor(255, 0, 0, 255), zanColor(0, 0, 255, 255));
    std::vector<uint8_t> window = ReadWindow();
    const pixel_t topRow = At(window, 12, 10);
    const pixel_t bottomRow = At(window, 12, 25);
    EXPECT_GT(topRow.r, 200) << topRow;
    EXPECT_LT(topRow.b, 40) << topRow;
    EXPECT_GT(bottomRow.b, 200) << bottomRow;
    EXPECT_LT(bottomRow.r, 40) << bottomRow;

    // A packed colour has red in its lowest byte; a transparent one leaves the frame alone.
    struct packed_t {
        uint32_t color;
        pixel_t expected;
    };
    const packed_t packed[] = {
        {0xff0000ffu, {255, 0, 0, 0}},
        {0xff00ff00u, {0, 255, 0, 0}},
        {0xffff0000u, {0, 0, 255, 0}},
        {0x00ffffffu, {0, 0, 0, 0}},
    };
    for (const packed_t &p : packed) {
        Clear();
        font->DrawString("A", 10, 10, 1.0f, false, p.color);
        const pixel_t got = At(ReadWindow(), 12, 18);
        EXPECT_TRUE(std::abs(got.r - p.expected.r) <= 2 && std::abs(got.g - p.expected.g) <= 2 &&
                    std::abs(got.b - p.expected.b) <= 2)
            << std::hex << p.color << ": " << got;
    }
}

TEST_F(FontDrawing, TinyScalesDrawAtOne) {
    zanFont *font = FixtureFont();
    ASSERT_TRUE(font->IsLoaded());
    font->DrawString("AB", 10, 20, 0.005f, false);
    ExpectFixtureText(ReadWindow(), "AB", 10, 20);
    EXPECT_FLOAT_EQ(16 * 0.005f, font->StringWidth("AB", 0.005f, 0));

    Clear();
    font->DrawString("AB", 10, 20, 2.0f, false);
    const box_t doubled = LitBox(ReadWindow());
    EXPECT_EQ(10, doubled.left);
    EXPECT_EQ(10 + 32 - 1, doubled.right);
    EXPECT_EQ(20 + 32 - 1, doubled.bottom);
}

TEST_F(FontDrawing, TextLongerThanOneBatchStillDrawsItsEnd) {
    // 16400 glyphs of no size, then an A: its vertices are numbered past 65535, where 16-bit
    // indices wrap onto the first glyphs unless the batch is drawn and restarted in between.
    zanFont *font = FixtureFont();
    ASSERT_TRUE(font->IsLoaded());
    const std::string text = std::string(16400, '\x01') + "A";
    font->DrawString(text.c_str(), 40, 20, 1.0f, false);
    ExpectFixtureText(ReadWindow(), "A", 40, 20);
}

TEST_F(FontDrawing, FontsThatAreNotLoadedDrawNothing) {
    zanFont *missing = zanFont::Alloc("drawingAbsent");
    zanFont *missingTrueType = zanFont::AllocTrueType("fonts/notThere.ttf", 20, true, RTF_LINEAR);
    ASSERT_FALSE(missing->IsLoaded());
    ASSERT_FALSE(missingTrueType->IsLoaded());
    missing->DrawString("ABC", 10, 10, 1.0f, false);
    missingTrueType->DrawString("ABC", 10, 10, 1.0f, true);
    EXPECT_EQ(0u, zanRender::cVertexBatch->VertexCount());
    EXPECT_EQ(0, LitBox(ReadWindow()).count);
}

TEST_F(FontDrawing, TrueTypeTextLiesInsideItsMeasuredBox) {
    zanFont *font = TrueTypeFont(20);
    ASSERT_TRUE(font->IsLoaded());
    const int step = font->GetLineHeight() + font->GetUnderlineThickness();
    // Glyph tops lie 0.7 line heights, less their bearings, below y: in general a fraction of
    // a pixel. From this y they fall a quarter pixel past a row's edge, never on a pixel
    // centre, so nearest sampling maps texel rows to pixel rows one to one.
    const float baseline = 0.7f * font->GetLineHeight();
    const float y = 8.25f - (baseline - std::floor(baseline));
    ASSERT_LT(y + 2 * step, windowHeight);

    // Every lit pixel's centre lies in the measured box.
    struct ttfCase_t {
        const char *text;
        float x;
    };
    const ttfCase_t cases[] = {{"Hg", 8}, {"W\x80\xE9y", 100}};
    for (const ttfCase_t &c : cases) {
        Clear();
        font->DrawString(c.text, c.x, y, 1.0f, false);
        EXPECT_EQ(0u, zanRender::cVertexBatch->VertexCount());
        const box_t box = LitBox(ReadWindow());
        ASSERT_GT(box.count, 20) << c.text;
        int leftmost = 0;
        for (const char *ch = c.text; *ch != '\0'; ch++) {
            leftmost = std::min(leftmost, font->GetMetrics(static_cast<unsigned char>(*ch)).bearingX);
        }
        EXPECT_GE(box.left + 0.5f, c.x + leftmost) << c.text;
        EXPECT_LE(box.right + 0.5f, c.x + font->StringWidth(c.text, 1.0f, 0)) << c.text;
        EXPECT_GE(box.top + 0.5f, y) << c.text;
        EXPECT_LE(box.bottom + 0.5f, y + font->StringHeight(c.text, 1.0f, 0)) << c.text;
    }

    // The euro byte alone is FreeType's U+20AC, coverage for coverage, at its bearing and
    // with its baseline 0.7 line heights below the top.
    Clear();
    font->DrawString("\x80", 20, y, 1.0f, false);
    const std::vector<uint8_t> euroWindow = ReadWindow();
    const zanFont::glyphMetrics_t &m = font->GetMetrics(0x80);
    FreeTypeFace face(DEJAVU_SANS, 20);
    const FT_GlyphSlot euro = face.Render(0x20AC);
    const int left = 20 + m.bearingX;
    const float top = y + (baseline - m.bearingY);
    int wrong = 0;
    for (int py = 0; py < windowHeight; py++) {
        for (int px = 0; px < windowWidth; px++) {
            const int column = px - left;
            const int row = static_cast<int>(std::floor(py + 0.5f - top));
            int coverage = 0;
            if (column >= 0 && column < static_cast<int>(euro->bitmap.width) && row >= 0 &&
                row < static_cast<int>(euro->bitmap.rows)) {
                coverage = euro->bitmap.buffer[row * euro->bitmap.pitch + column];
            }
            if (std::abs(At(euroWindow, px, py).r - coverage) > 2 && ++wrong <= 5) {
                ADD_FAILURE() << "euro pixel (" << px << ", " << py << ") is " << At(euroWindow, px, py)
                              << ", coverage " << coverage;
            }
        }
    }
    EXPECT_EQ(0, wrong);

    // A second line is the first moved down by one line step, pixel for pixel.
    Clear();
    font->DrawString("H\nH", 8, y, 1.0f, false);
    const std::vector<uint8_t> window = ReadWindow();
    const int split = static_cast<int>(y) + step;
    const box_t first = LitBox(window, 0, split);
    const box_t second = LitBox(window, split);
    ASSERT_GT(first.count, 0);
    EXPECT_EQ(first.count, second.count);
    EXPECT_EQ(first.left, second.left);
    EXPECT_EQ(first.top + step, second.top);
    int moved = 0;
    for (int py = first.top; py <= first.bottom; py++) {
        for (int px = first.left; px <= first.right; px++) {
            moved += At(window, px, py) == At(window, px, py + step) ? 0 : 1;
        }
    }
    EXPECT_EQ(0, moved) << "pixels of the second line that differ from the first";
}

TEST_F(FontDrawing, CentredTrueTypeLinesCentreEachLine) {
    zanFont *font = TrueTypeFont(16);
    ASSERT_TRUE(font->IsLoaded());
    const int step = font->GetLineHeight() + font->GetUnderlineThickness();
    font->DrawString("HHHH\nH", 128, 4, 1.0f, true);
    const std::vector<uint8_t> window = ReadWindow();
    const box_t wide = LitBox(window, 0, 4 + step);
    const box_t narrow = LitBox(window, 4 + step);
    const float h = font->GetCharWidth('H');
    const int bearing = font->GetMetrics('H').bearingX;
    EXPECT_EQ(static_cast<int>(std::floor(128 - 0.5f * 4 * h)) + bearing, wide.left);
    EXPECT_EQ(static_cast<int>(std::floor(128 - 0.5f * h)) + bearing, narrow.left);
}

TEST_F(FontDrawing, FontsDrawTheSameAfterTheRendererRestarts) {
    // The TrueType atlas is built in memory, not loaded from a file: it must come back too.
    zanFont *trueType = TrueTypeFont(20);
    zanFont *bitmap = FixtureFont();
    ASSERT_TRUE(trueType->IsLoaded());
    ASSERT_TRUE(bitmap->IsLoaded());
    const auto draw = [&](zanFont *font, const char *text) {
        Clear();
        font->DrawString(text, 8, 8, 1.0f, false);
        return LitBox(ReadWindow()).count;
    };
    const int trueTypeLit = draw(trueType, "Hg");
    const int bitmapLit = draw(bitmap, "AB");
    ASSERT_GT(trueTypeLit, 20);
    ASSERT_GT(bitmapLit, 20);
    const zanTexture *atlas = trueType->GetTexture();

    for (const rendererRestart_t &restart : rendererRestarts) {
        restart.run();
        SetPixelOrtho();
        EXPECT_EQ(atlas, trueType->GetTexture()) << restart.name;
        ASSERT_NE(nullptr, trueType->GetTexture()->GetRHITexture()) << restart.name;
        EXPECT_EQ(trueTypeLit, draw(trueType, "Hg")) << restart.name;
        EXPECT_EQ(bitmapLit, draw(bitmap, "AB")) << restart.name;
    }
}

TEST_F(FontDrawing, PackagedFontsLoadByTheirNames) {
    // The fonts the console, the HUD and the menus ask for, rendered at build time from DejaVu.
    zanTexture *fallback = zanRender::g_cTextureResources.GetDefaultTexture();
    for (const char *name : {"confont", "vantorsmfont", "vantorfont", "vantornumbers"}) {
        zanFont *font = zanFont::Alloc(name);
        ASSERT_TRUE(font->IsLoaded()) << name << ": game.qar lacks fonts/" << name << ".zfont";
        EXPECT_NE(fallback, font->GetTexture()) << name << ": its picture is missing";
        EXPECT_GT(font->GetCharWidth('0'), 0.0f) << name;
        EXPECT_GT(font->StringHeight("0", 1.0f, 0), 0.0f) << name;
    }
    // The console lays out 16-pixel rows and puts its input line 16 pixels after "> ".
    zanFont *console = zanFont::Alloc("confont");
    EXPECT_FLOAT_EQ(16.0f, console->StringWidth("> ", 1.0f, 0));
    EXPECT_FLOAT_EQ(16.0f, console->StringHeight("Ag", 1.0f, 0));
    EXPECT_FLOAT_EQ(console->GetCharWidth('i'), console->GetCharWidth('W'));

    console->DrawString("0123", 8, 8, 1.0f, false);
    const box_t box = LitBox(ReadWindow());
    ASSERT_GT(box.count, 0);
    EXPECT_GE(box.left, 8);
    EXPECT_LE(box.right + 1, 8 + console->StringWidth("0123", 1.0f, 0));
    EXPECT_GE(box.top, 8);
    EXPECT_LE(box.bottom + 1, 8 + console->StringHeight("0123", 1.0f, 0));

    zanFont *trueType = zanFont::AllocTrueType("fonts/zeroes_three.otf", 32, true, RTF_LINEAR);
    EXPECT_TRUE(trueType->IsLoaded()) << "game.qar lacks fonts/zeroes_three.otf";
    EXPECT_GT(trueType->GetCharWidth('0'), 0.0f);
}
