// Renders the demo package's bitmap fonts from the DejaVu TrueType fonts of the Debian package
// fonts-dejavu-core: for each font a picture "fonts/<name>.png" (white glyphs whose alpha is
// FreeType's coverage, so the vertex colour tints them) and the ".zfont" table that names it.
//
//     bitmapFonts <folder of the DejaVu .ttf files> <staging folder>
//
// writes <staging folder>/fonts/<name>.zfont and .png for every font of the table below. The
// build runs it; its outputs are packed into game.qar beside the content sources.
//
// A bitmap font advances by its glyph rectangle's width, so every glyph gets a cell as wide as
// its advance and as tall as the font's line, with the glyph's pixels at their bearing from a
// common baseline (pixels a glyph sets outside its cell are cut). A font whose texture has more
// pixels than its drawing units says so with "scale": the cell values are written in drawing
// units and the engine multiplies them back into texture pixels, which keeps text that the
// menus magnify sharp.
#include "renderer/fontCodePage.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

enum characterSet_t { CHARACTERS_TEXT, CHARACTERS_DIGITS };

struct fontSpec_t {
    const char *name;   // fonts/<name>.zfont, the name zanFont::Alloc is given
    const char *ttf;    // file of the DejaVu folder
    int lineUnits;      // pixel size of the face, in drawing units
    int textureScale;   // texture pixels per drawing unit (a power of two)
    const char *filter; // "nearest" for text drawn at its own size, "linear" for scaled text
    characterSet_t characters;
    const char *purpose; // for the comment at the top of the .zfont
};

// The console draws window pixels in 16-pixel rows with the input line 16 pixels after the
// prompt "> ", so its font is monospaced 8 x 16. The menus and the HUD draw the others in 320 x
// 240 and 640 x 480 spaces that the window magnifies several times.
const fontSpec_t fonts[] = {
    {"confont", "DejaVuSansMono.ttf", 13, 1, "nearest", CHARACTERS_TEXT, "the console and statistics font"},
    {"vantorsmfont", "DejaVuSans-Bold.ttf", 12, 4, "linear", CHARACTERS_TEXT, "the game's small font"},
    {"vantorfont", "DejaVuSans-Bold.ttf", 32, 2, "linear", CHARACTERS_TEXT, "the game's big font"},
    {"vantornumbers", "DejaVuSans-Bold.ttf", 28, 2, "linear", CHARACTERS_DIGITS, "the HUD's number font"},
};

struct glyphCell_t {
    int code;
    int x, y, w, h;             // in texture pixels
    std::vector<uint8_t> alpha; // w x h coverage
};

struct fontPicture_t {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    std::vector<glyphCell_t> cells;
};

bool Wanted(characterSet_t set, int code) {
    if (set == CHARACTERS_DIGITS) {
        return code == ' ' || code == '-' || (code >= '0' && code <= '9');
    }
    return (code >= 32 && code <= 126) || code >= 128;
}

bool MakeFolder(const std::string &path) {
    if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) {
        return true;
    }
    fprintf(stderr, "bitmapFonts: cannot make the folder %s: %s\n", path.c_str(), strerror(errno));
    return false;
}

// Rasterises every wanted byte that the face has a glyph for into its own cell.
bool RenderCells(FT_Face face, const fontSpec_t &spec, std::vector<glyphCell_t> &cells) {
    const int pixels = spec.lineUnits * spec.textureScale;
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) != 0) {
        fprintf(stderr, "bitmapFonts: %s cannot be set to %i pixels\n", spec.ttf, pixels);
        return false;
    }
    const double unitsToPixels = static_cast<double>(pixels) / face->units_per_EM;
    const int baseline = static_cast<int>(std::lround(face->ascender * unitsToPixels));
    const int cellHeight = baseline + static_cast<int>(std::ceil(-face->descender * unitsToPixels));

    for (int code = 0; code < 256; code++) {
        if (!Wanted(spec.characters, code)) {
            continue;
        }
        const FT_ULong codePoint = zanRender::zanFontToUTF32[code];
        if (code != ' ' && FT_Get_Char_Index(face, codePoint) == 0) {
            continue;
        }
        if (FT_Load_Char(face, codePoint, FT_LOAD_RENDER) != 0) {
            fprintf(stderr, "bitmapFonts: %s cannot render U+%04lX\n", spec.ttf, codePoint);
            return false;
        }
        const FT_GlyphSlot slot = face->glyph;
        glyphCell_t cell;
        cell.code = code;
        cell.x = cell.y = 0;
        cell.w = static_cast<int>((slot->advance.x + 32) >> 6);
        cell.h = cellHeight;
        if (cell.w <= 0) {
            continue;
        }
        cell.alpha.assign(static_cast<size_t>(cell.w) * cell.h, 0);
        const FT_Bitmap &bitmap = slot->bitmap;
        for (unsigned row = 0; row < bitmap.rows; row++) {
            const int y = baseline - slot->bitmap_top + static_cast<int>(row);
            if (y < 0 || y >= cell.h) {
                continue;
            }
            const uint8_t *source = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
            for (unsigned column = 0; column < bitmap.width; column++) {
                const int x = slot->bitmap_left + static_cast<int>(column);
                if (x >= 0 && x < cell.w) {
                    cell.alpha[static_cast<size_t>(y) * cell.w + x] = source[column];
                }
            }
        }
        cells.push_back(std::move(cell));
    }
    return !cells.empty();
}

// Rows of cells at the smallest power-of-two size that holds them all, with a gap of clear
// pixels around each so that linear filtering never samples a neighbour.
void PackCells(fontPicture_t &picture, int gap) {
    long bestArea = -1;
    int bestSide = 0;
    for (int width = 64; width <= 4096; width *= 2) {
        int x = gap, y = gap, rowHeight = 0;
        bool fits = true;
        for (const glyphCell_t &cell : picture.cells) {
            if (cell.w + 2 * gap > width) {
                fits = false;
                break;
            }
            if (x + cell.w + gap > width) {
                x = gap;
                y += rowHeight + gap;
                rowHeight = 0;
            }
            x += cell.w + gap;
            rowHeight = std::max(rowHeight, cell.h);
        }
        if (!fits) {
            continue;
        }
        int height = 1;
        while (height < y + rowHeight + gap) {
            height *= 2;
        }
        // Of equal areas the squarer: GPUs limit each side, not the area.
        const long area = static_cast<long>(width) * height;
        if (bestArea < 0 || area < bestArea || (area == bestArea && std::max(width, height) < bestSide)) {
            bestSide = std::max(width, height);
            bestArea = area;
            picture.width = width;
            picture.height = height;
        }
    }

    int x = gap, y = gap, rowHeight = 0;
    for (glyphCell_t &cell : picture.cells) {
        if (x + cell.w + gap > picture.width) {
            x = gap;
            y += rowHeight + gap;
            rowHeight = 0;
        }
        cell.x = x;
        cell.y = y;
        x += cell.w + gap;
        rowHeight = std::max(rowHeight, cell.h);
    }

    picture.rgba.assign(static_cast<size_t>(picture.width) * picture.height * 4, 0);
    for (const glyphCell_t &cell : picture.cells) {
        for (int row = 0; row < cell.h; row++) {
            for (int column = 0; column < cell.w; column++) {
                const uint8_t coverage = cell.alpha[static_cast<size_t>(row) * cell.w + column];
                uint8_t *pixel =
                    &picture.rgba[(static_cast<size_t>(cell.y + row) * picture.width + cell.x + column) * 4];
                pixel[0] = pixel[1] = pixel[2] = coverage > 0 ? 255 : 0;
                pixel[3] = coverage;
            }
        }
    }
}

bool WritePNG(const std::string &path, const fontPicture_t &picture) {
    FILE *file = fopen(path.c_str(), "wb");
    if (file == nullptr) {
        fprintf(stderr, "bitmapFonts: cannot write %s: %s\n", path.c_str(), strerror(errno));
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(file);
        fprintf(stderr, "bitmapFonts: libpng failed on %s\n", path.c_str());
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height),
                 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int row = 0; row < picture.height; row++) {
        png_write_row(png, &picture.rgba[static_cast<size_t>(row) * picture.width * 4]);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    if (fclose(file) != 0) {
        fprintf(stderr, "bitmapFonts: cannot finish %s\n", path.c_str());
        return false;
    }
    return true;
}

// Texture pixels as drawing units; exact in decimal, since the scale is a power of two.
std::string Units(int texturePixels, int scale) {
    char text[32];
    snprintf(text, sizeof(text), "%g", static_cast<double>(texturePixels) / scale);
    return text;
}

bool WriteZFont(const std::string &path, const fontSpec_t &spec, const fontPicture_t &picture) {
    FILE *file = fopen(path.c_str(), "w");
    if (file == nullptr) {
        fprintf(stderr, "bitmapFonts: cannot write %s: %s\n", path.c_str(), strerror(errno));
        return false;
    }
    fprintf(file, "// %s: %s (%s, %i units a line), rendered by content/generators/bitmapFonts.cpp\n",
            spec.name, spec.purpose, spec.ttf, spec.lineUnits);
    fprintf(file, "// from the fonts-dejavu-core package (licence in fonts/DejaVu-LICENSE.txt).\n");
    fprintf(file, "// Character codes are the engine's Windows-1252 bytes; each entry is\n");
    fprintf(file, "// code x y width height yoffset, in drawing units.\n\n");
    fprintf(file, "filter %s\n", spec.filter);
    fprintf(file, "texture \"fonts/%s.png\"\n", spec.name);
    fprintf(file, "scale %i\n\n", spec.textureScale);
    fprintf(file, "mapchar\n{\n");
    for (const glyphCell_t &cell : picture.cells) {
        fprintf(file, "    %i %s %s %s %s 0\n", cell.code, Units(cell.x, spec.textureScale).c_str(),
                Units(cell.y, spec.textureScale).c_str(), Units(cell.w, spec.textureScale).c_str(),
                Units(cell.h, spec.textureScale).c_str());
    }
    fprintf(file, "}\n");
    if (fclose(file) != 0) {
        fprintf(stderr, "bitmapFonts: cannot finish %s\n", path.c_str());
        return false;
    }
    return true;
}

bool MakeFont(FT_Library library, const std::string &ttfFolder, const std::string &fontFolder,
              const fontSpec_t &spec) {
    const std::string ttfPath = ttfFolder + "/" + spec.ttf;
    FT_Face face = nullptr;
    if (FT_New_Face(library, ttfPath.c_str(), 0, &face) != 0) {
        fprintf(stderr, "bitmapFonts: cannot open %s\n", ttfPath.c_str());
        return false;
    }
    fontPicture_t picture;
    const bool rendered = RenderCells(face, spec, picture.cells);
    FT_Done_Face(face);
    if (!rendered) {
        fprintf(stderr, "bitmapFonts: %s has none of the characters of %s\n", ttfPath.c_str(), spec.name);
        return false;
    }
    PackCells(picture, 2 * spec.textureScale);
    if (picture.width == 0) {
        fprintf(stderr, "bitmapFonts: the glyphs of %s do not fit a 4096-pixel texture\n", spec.name);
        return false;
    }
    const std::string base = fontFolder + "/" + spec.name;
    return WritePNG(base + ".png", picture) && WriteZFont(base + ".zfont", spec, picture);
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: bitmapFonts <folder of the DejaVu .ttf files> <staging folder>\n");
        return 2;
    }
    const std::string fontFolder = std::string(argv[2]) + "/fonts";
    if (!MakeFolder(argv[2]) || !MakeFolder(fontFolder)) {
        return 1;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        fprintf(stderr, "bitmapFonts: FreeType does not start\n");
        return 1;
    }
    bool ok = true;
    for (const fontSpec_t &spec : fonts) {
        ok = MakeFont(library, argv[1], fontFolder, spec) && ok;
    }
    FT_Done_FreeType(library);
    return ok ? 0 : 1;
}
