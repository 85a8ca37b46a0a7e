// Picture files built at test time, byte by byte, so that every decoder is checked against
// files made without the engine's own code: TGA (true colour and colour-mapped), BMP (8, 16, 24 and 32 bits,
// with the 40- and 124-byte information headers) and PNG (every colour type, 8 and 16 bits, deflated with
// zlib and checksummed with zlib's CRC). All of them hold the same reference picture unless a test asks
// otherwise.
//
//     const std::string tga = zanTestImages::TGA({2, 32});
//     image.Decode(IFT_TGA, Bytes(tga), tga.size(), message);
//     EXPECT_EQ(zanTestImages::Reference().At(0, 0), ...);
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zanTestImages {

struct rgba_t {
    uint8_t r, g, b, a;
    bool operator==(const rgba_t &o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// A picture, top row first.
struct picture_t {
    int width = 0;
    int height = 0;
    std::vector<rgba_t> pixels;
    const rgba_t &At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// 3 x 5, so that TGA and BMP buffers round up (to 4 x 8) and 24-bit BMP rows need padding.
// Colours are multiples of 8, which the 5-5-5 BMP keeps exactly; every pixel differs except
// row 2 and the end of row 3, so a colour map holds fewer entries than the picture has pixels.
inline const picture_t &Reference() {
    static const picture_t picture = [] {
        picture_t p;
        p.width = 3;
        p.height = 5;
        for (int y = 0; y < p.height; y++) {
            for (int x = 0; x < p.width; x++) {
                rgba_t c = {uint8_t(40 * x + 8), uint8_t(48 * y + 16), uint8_t(200 - 8 * (x + y)),
                            uint8_t(60 + 40 * y + 8 * x)};
                if (y == 2) {
                    c = {128, 64, 32, 200};
                }
                p.pixels.push_back(c);
            }
        }
        p.pixels[11] = {128, 64, 32, 200};
        return p;
    }();
    return picture;
}

// The reference's distinct colours, in first-seen order, and each pixel's index into them.
inline void Palette(const picture_t &p, std::vector<rgba_t> &colours, std::vector<uint8_t> &indices) {
    colours.clear();
    indices.clear();
    for (const rgba_t &c : p.pixels) {
        size_t i = 0;
        while (i < colours.size() && !(colours[i] == c)) {
            i++;
        }
        if (i == colours.size()) {
            colours.push_back(c);
        }
        indices.push_back(uint8_t(i));
    }
}

inline void Put8(std::string &s, unsigned v) {
    s += char(v & 0xFF);
}
inline void Put16(std::string &s, unsigned v) {
    Put8(s, v);
    Put8(s, v >> 8);
}
inline void Put32(std::string &s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}
inline void Put32BE(std::string &s, uint32_t v) {
    Put8(s, v >> 24);
    Put8(s, v >> 16);
    Put8(s, v >> 8);
    Put8(s, v);
}

struct tga_t {
    int type;              // 1 or 2
    int bits;              // pixel depth of true-colour files; colour-map entry bits of mapped ones
    bool extraMap = false; // a true-colour file that carries a colour map anyway
};

inline std::string TGA(const tga_t &f, const picture_t &p = Reference()) {
    const bool mapped = f.type == 1;
    std::vector<rgba_t> colours;
    std::vector<uint8_t> indices;
    Palette(p, colours, indices);
    const int entryBytes = f.bits / 8;
    const auto bgr = [&](const rgba_t &c) {
        std::string s;
        Put8(s, c.b);
        Put8(s, c.g);
        Put8(s, c.r);
        if (entryBytes == 4) {
            Put8(s, c.a);
        }
        return s;
    };
    const bool hasMap = mapped || f.extraMap;
    const int mapLength = mapped ? int(colours.size()) : (f.extraMap ? 5 : 0);
    std::string s;
    Put8(s, 3); // an ID field the decoder must skip
    Put8(s, hasMap ? 1 : 0);
    Put8(s, unsigned(f.type));
    Put16(s, 0);
    Put16(s, unsigned(mapLength));
    Put8(s, hasMap ? (mapped ? unsigned(f.bits) : 24) : 0);
    Put16(s, 0);
    Put16(s, 0);
    Put16(s, unsigned(p.width));
    Put16(s, unsigned(p.height));
    Put8(s, mapped ? 8 : unsigned(f.bits));
    Put8(s, 8);
    s += "id!";
    for (int i = 0; i < mapLength; i++) {
        s += mapped ? bgr(colours[size_t(i)]) : std::string("\xEE\xEE\xEE", 3);
    }
    std::vector<std::string> elements;
    for (int row = p.height - 1; row >= 0; row--) {
        for (int x = 0; x < p.width; x++) {
            const size_t i = size_t(row) * size_t(p.width) + size_t(x);
            elements.push_back(mapped ? std::string(1, char(indices[i])) : bgr(p.pixels[i]));
        }
    }
    for (const std::string &e : elements) {
        s += e;
    }
    return s;
}

struct bmp_t {
    int bits;                     // 8, 16, 24 or 32
    uint32_t infoHeaderSize = 40; // 124 for the newest form
    uint32_t colorsUsed = 0;      // 8-bit files: entries in the palette, 0 for 256
};

inline std::string BMP(const bmp_t &f, const picture_t &p = Reference()) {
    std::vector<rgba_t> colours;
    std::vector<uint8_t> indices;
    Palette(p, colours, indices);
    const size_t paletteEntries = f.bits == 8 ? (f.colorsUsed != 0 ? f.colorsUsed : 256) : 0;
    const size_t pixelOffset = 14 + f.infoHeaderSize + paletteEntries * 4;
    const size_t rowBytes = size_t(p.width) * size_t(f.bits / 8);
    const size_t stride = (rowBytes + 3) & ~size_t(3);
    std::string s = "BM";
    Put32(s, uint32_t(pixelOffset + stride * size_t(p.height)));
    Put32(s, 0);
    Put32(s, uint32_t(pixelOffset));
    Put32(s, f.infoHeaderSize);
    Put32(s, uint32_t(p.width));
    Put32(s, uint32_t(p.height));
    Put16(s, 1);
    Put16(s, unsigned(f.bits));
    Put32(s, 0); // no compression
    Put32(s, uint32_t(stride * size_t(p.height)));
    Put32(s, 2835);
    Put32(s, 2835);
    Put32(s, f.colorsUsed);
    Put32(s, 0);
    s.append(f.infoHeaderSize - 40, '\0');
    for (size_t i = 0; i < paletteEntries; i++) {
        const rgba_t c = i < colours.size() ? colours[i] : rgba_t{0, 0, 0, 0};
        Put8(s, c.b);
        Put8(s, c.g);
        Put8(s, c.r);
        Put8(s, 0);
    }
    for (int row = p.height - 1; row >= 0; row--) {
        std::string line;
        for (int x = 0; x < p.width; x++) {
            const size_t i = size_t(row) * size_t(p.width) + size_t(x);
            const rgba_t &c = p.pixels[i];
            switch (f.bits) {
            case 8:
                Put8(line, indices[i]);
                break;
            case 16:
                Put16(line, unsigned(c.r >> 3) << 10 | unsigned(c.g >> 3) << 5 | unsigned(c.b >> 3));
                break;
            default:
                Put8(line, c.b);
                Put8(line, c.g);
                Put8(line, c.r);
                if (f.bits == 32) {
                    Put8(line, c.a);
                }
            }
        }
        line.resize(stride, '\0');
        s += line;
    }
    return s;
}

inline void PNGChunk(std::string &s, const char *type, const std::string &data) {
    Put32BE(s, uint32_t(data.size()));
    const std::string body = std::string(type, 4) + data;
    s += body;
    Put32BE(s, uint32_t(crc32(0, reinterpret_cast<const Bytef *>(body.data()), uInt(body.size()))));
}

// An IHDR chunk's data.
inline std::string PNGHeader(uint32_t width, uint32_t height, int bitDepth, int colorType) {
    std::string h;
    Put32BE(h, width);
    Put32BE(h, height);
    Put8(h, unsigned(bitDepth));
    Put8(h, unsigned(colorType));
    Put8(h, 0);
    Put8(h, 0);
    Put8(h, 0);
    return h;
}

// A whole PNG file around already filtered scan lines (each row led by its filter byte).
inline std::string PNGFile(const std::string &header, const std::string &scanLines,
                           const std::string &extraChunkType = "", const std::string &extraChunk = "") {
    std::string compressed(compressBound(uLong(scanLines.size())), '\0');
    uLongf length = uLongf(compressed.size());
    compress2(reinterpret_cast<Bytef *>(compressed.data()), &length,
              reinterpret_cast<const Bytef *>(scanLines.data()), uLong(scanLines.size()), 9);
    compressed.resize(length);
    std::string s("\x89PNG\r\n\x1a\n", 8);
    PNGChunk(s, "IHDR", header);
    if (!extraChunkType.empty()) {
        PNGChunk(s, extraChunkType.c_str(), extraChunk);
    }
    PNGChunk(s, "IDAT", compressed);
    PNGChunk(s, "IEND", "");
    return s;
}

// A side x side RGBA PNG of zeros, deflated a row at a time: 16384 a side is a 1 GiB picture
// in a file of about a megabyte, which a package then packs into a few kilobytes.
inline std::string ZeroPNG(uint32_t side) {
    const std::string row(size_t(side) * 4 + 1, '\0');
    z_stream stream = {};
    deflateInit(&stream, 9);
    std::string compressed;
    std::string chunk(1 << 16, '\0');
    for (uint32_t y = 0; y <= side; y++) {
        const bool last = y == side;
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(row.data()));
        stream.avail_in = last ? 0 : uInt(row.size());
        do {
            stream.next_out = reinterpret_cast<Bytef *>(chunk.data());
            stream.avail_out = uInt(chunk.size());
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            compressed.append(chunk.data(), chunk.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    std::string s("\x89PNG\r\n\x1a\n", 8);
    PNGChunk(s, "IHDR", PNGHeader(side, side, 8, 6));
    PNGChunk(s, "IDAT", compressed);
    PNGChunk(s, "IEND", "");
    return s;
}

// The picture as a PNG of colour type 2 (RGB), 6 (RGBA), 0 (grey: the red channel) or 4 (grey
// and alpha), 8 or 16 bits a channel.
inline std::string PNG(int colorType, int bitDepth = 8, const picture_t &p = Reference()) {
    std::string lines;
    for (int y = 0; y < p.height; y++) {
        Put8(lines, 0);
        for (int x = 0; x < p.width; x++) {
            const rgba_t &c = p.At(x, y);
            std::vector<uint8_t> channels;
            switch (colorType) {
            case 0:
                channels = {c.r};
                break;
            case 4:
                channels = {c.r, c.a};
                break;
            case 2:
                channels = {c.r, c.g, c.b};
                break;
            default:
                channels = {c.r, c.g, c.b, c.a};
            }
            for (uint8_t v : channels) {
                if (bitDepth == 16) {
                    Put16(lines, unsigned(v) << 8 | v); // big-endian v * 257
                } else {
                    Put8(lines, v);
                }
            }
        }
    }
    return PNGFile(PNGHeader(uint32_t(p.width), uint32_t(p.height), bitDepth, colorType), lines);
}

// A 2 x 1 paletted PNG.
inline std::string PalettedPNG() {
    std::string lines;
    Put8(lines, 0);
    Put8(lines, 0);
    Put8(lines, 1);
    return PNGFile(PNGHeader(2, 1, 8, 3), lines, "PLTE", std::string("\xFF\x00\x00\x00\xFF\x00", 6));
}

// The bytes as the decoders take them.
inline const uint8_t *Bytes(const std::string &s) {
    return reinterpret_cast<const uint8_t *>(s.data());
}

} // namespace zanTestImages
