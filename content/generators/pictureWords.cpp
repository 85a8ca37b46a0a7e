// Letters words onto a picture the other generators drew: the game-over plate carries its words
// itself, because the HUD draws it as a picture alone. The words are rendered by FreeType from a
// DejaVu font of the Debian package fonts-dejavu-core, centred on the picture, with a dark shadow
// one pixel in every direction so that they read on any plate.
//
//     pictureWords <font .ttf> <picture .tga> <pixel size> <RRGGBB> <words>
//
// rewrites the picture in place. It reads and writes only the uncompressed 32-bit TGA the picture
// generators write (type 2, bottom row first).
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr size_t TGA_HEADER = 18;
constexpr int SHADOW_REACH = 1;

struct picture_t {
    std::vector<uint8_t> bytes; // the whole file: header, then BGRA rows bottom first
    int width = 0;
    int height = 0;
    uint8_t *Pixel(int x, int y) {
        return &bytes[TGA_HEADER + 4 * (static_cast<size_t>(height - 1 - y) * width + x)];
    }
};

bool ReadTGA(const std::string &path, picture_t &picture) {
    std::ifstream in(path, std::ios::binary);
    picture.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const std::vector<uint8_t> &b = picture.bytes;
    if (b.size() < TGA_HEADER || b[0] != 0 || b[2] != 2 || b[16] != 32 || (b[17] & 0x20) != 0) {
        fprintf(stderr, "pictureWords: %s is not an uncompressed bottom-first 32-bit TGA\n", path.c_str());
        return false;
    }
    picture.width = b[12] | (b[13] << 8);
    picture.height = b[14] | (b[15] << 8);
    if (b.size() < TGA_HEADER + 4 * static_cast<size_t>(picture.width) * picture.height) {
        fprintf(stderr, "pictureWords: %s is shorter than its %i x %i pixels\n", path.c_str(), picture.width,
                picture.height);
        return false;
    }
    return true;
}

// The coverage of the words, as wide and tall as the picture, their ink centred on it.
bool RenderWords(FT_Face face, const std::string &words, int width, int height,
                 std::vector<uint8_t> &coverage) {
    struct placed_t {
        int x, y; // of the bitmap's top left, from the pen's start and the baseline
        FT_Bitmap bitmap;
    };
    std::vector<placed_t> glyphs;
    std::vector<std::vector<uint8_t>> buffers;
    int pen = 0;
    int left = 1 << 30, right = -(1 << 30), top = 1 << 30, bottom = -(1 << 30);
    for (unsigned char c : words) {
        if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) {
            fprintf(stderr, "pictureWords: cannot render '%c'\n", c);
            return false;
        }
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap &bitmap = slot->bitmap;
        const size_t size = static_cast<size_t>(bitmap.rows) * static_cast<size_t>(std::abs(bitmap.pitch));
        buffers.emplace_back(bitmap.buffer, bitmap.buffer + size);
        placed_t glyph = {pen + slot->bitmap_left, -slot->bitmap_top, bitmap};
        glyph.bitmap.buffer = buffers.back().data();
        if (bitmap.width > 0 && bitmap.rows > 0) {
            left = std::min(left, glyph.x);
            right = std::max(right, glyph.x + static_cast<int>(bitmap.width));
            top = std::min(top, glyph.y);
            bottom = std::max(bottom, glyph.y + static_cast<int>(bitmap.rows));
        }
        glyphs.push_back(glyph);
        pen += static_cast<int>((slot->advance.x + 32) >> 6);
    }
    if (left > right || right - left > width || bottom - top > height) {
        fprintf(stderr, "pictureWords: \"%s\" does not fit %i x %i pixels\n", words.c_str(), width, height);
        return false;
    }
    const int dx = (width - (right - left)) / 2 - left;
    const int dy = (height - (bottom - top)) / 2 - top;
    coverage.assign(static_cast<size_t>(width) * height, 0);
    for (const placed_t &glyph : glyphs) {
        for (unsigned row = 0; row < glyph.bitmap.rows; row++) {
            const uint8_t *source =
                glyph.bitmap.buffer + static_cast<size_t>(row) * std::abs(glyph.bitmap.pitch);
            for (unsigned column = 0; column < glyph.bitmap.width; column++) {
                const int x = glyph.x + dx + static_cast<int>(column);
                const int y = glyph.y + dy + static_cast<int>(row);
                uint8_t &at = coverage[static_cast<size_t>(y) * width + x];
                at = std::max(at, source[column]);
            }
        }
    }
    return true;
}

void Blend(uint8_t *bgra, const uint8_t rgb[3], int coverage) {
    for (int i = 0; i < 3; i++) {
        bgra[2 - i] = static_cast<uint8_t>((rgb[i] * coverage + bgra[2 - i] * (255 - coverage)) / 255);
    }
    bgra[3] = static_cast<uint8_t>(std::max<int>(bgra[3], coverage));
}

// The shadow first, the highest coverage within reach of each pixel; then the words over it.
void Letter(picture_t &picture, const std::vector<uint8_t> &coverage, const uint8_t ink[3]) {
    static const uint8_t SHADOW[3] = {20, 10, 10};
    const int w = picture.width;
    const int h = picture.height;
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            int near = 0;
            for (int oy = -SHADOW_REACH; oy <= SHADOW_REACH; oy++) {
                for (int ox = -SHADOW_REACH; ox <= SHADOW_REACH; ox++) {
                    const int sx = x + ox;
                    const int sy = y + oy;
                    if (sx >= 0 && sx < w && sy >= 0 && sy < h) {
                        near = std::max<int>(near, coverage[static_cast<size_t>(sy) * w + sx]);
                    }
                }
            }
            Blend(picture.Pixel(x, y), SHADOW, near);
        }
    }
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            Blend(picture.Pixel(x, y), ink, coverage[static_cast<size_t>(y) * w + x]);
        }
    }
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 6) {
        fprintf(stderr, "usage: pictureWords <font .ttf> <picture .tga> <pixel size> <RRGGBB> <words>\n");
        return 2;
    }
    picture_t picture;
    if (!ReadTGA(argv[2], picture)) {
        return 1;
    }
    const long colour = strtol(argv[4], nullptr, 16);
    const uint8_t ink[3] = {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                            static_cast<uint8_t>(colour)};
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, argv[1], 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(atoi(argv[3]))) != 0) {
        fprintf(stderr, "pictureWords: cannot open %s at %s pixels\n", argv[1], argv[3]);
        return 1;
    }
    std::vector<uint8_t> coverage;
    const bool rendered = RenderWords(face, argv[5], picture.width, picture.height, coverage);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!rendered) {
        return 1;
    }
    Letter(picture, coverage, ink);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(picture.bytes.data()),
              static_cast<std::streamsize>(picture.bytes.size()));
    if (!out) {
        fprintf(stderr, "pictureWords: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
