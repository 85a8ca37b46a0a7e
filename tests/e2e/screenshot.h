// Screenshots of the game program read back: the "screenshot" command's PNG files (8-bit RGB or
// RGBA, not interlaced) decoded into RGBA rows, top row first, so a test can look at pixels.
//
//     const zanE2E::picture_s shot = zanE2E::ReadPNG(base / "shot000.png");
//     ASSERT_TRUE(shot.error.empty()) << shot.error;
#pragma once

#include "e2e/support.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace zanE2E {

// An 8-bit RGB or RGBA picture decoded from a PNG file, top row first, as RGBA.
struct picture_s {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    std::string error;

    const uint8_t *At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

inline uint32_t BigEndian32(const std::string &bytes, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3]));
}

inline int Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = abs(p - a);
    const int pb = abs(p - b);
    const int pc = abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

inline picture_s ReadPNG(const std::string &path) {
    picture_s picture;
    const std::string file = zanE2E::ReadWholeFile(path);
    if (file.size() < 8 || file.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
        picture.error = "not a PNG file: " + path;
        return picture;
    }
    std::string compressed;
    int channels = 0;
    for (size_t at = 8; at + 12 <= file.size();) {
        const uint32_t length = BigEndian32(file, at);
        const std::string type = file.substr(at + 4, 4);
        if (at + 12 + length > file.size()) {
            picture.error = "truncated chunk " + type;
            return picture;
        }
        if (type == "IHDR") {
            picture.width = static_cast<int>(BigEndian32(file, at + 8));
            picture.height = static_cast<int>(BigEndian32(file, at + 12));
            const int depth = static_cast<uint8_t>(file[at + 16]);
            const int colorType = static_cast<uint8_t>(file[at + 17]);
            const int interlace = static_cast<uint8_t>(file[at + 20]);
            channels = colorType == 6 ? 4 : colorType == 2 ? 3 : 0;
            if (depth != 8 || channels == 0 || interlace != 0) {
                picture.error = "unexpected PNG format";
                return picture;
            }
        } else if (type == "IDAT") {
            compressed += file.substr(at + 8, length);
        }
        at += 12 + length;
    }
    const size_t stride = static_cast<size_t>(picture.width) * channels;
    std::vector<uint8_t> raw((stride + 1) * picture.height);
    uLongf rawSize = raw.size();
    if (uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef *>(compressed.data()),
                   compressed.size()) != Z_OK ||
        rawSize != raw.size()) {
        picture.error = "cannot inflate the pixels";
        return picture;
    }
    std::vector<uint8_t> previous(stride, 0);
    std::vector<uint8_t> row(stride);
    picture.rgba.resize(static_cast<size_t>(picture.width) * picture.height * 4);
    for (int y = 0; y < picture.height; y++) {
        const uint8_t *in = &raw[y * (stride + 1)];
        for (size_t i = 0; i < stride; i++) {
            const int a = i >= static_cast<size_t>(channels) ? row[i - channels] : 0;
            const int b = previous[i];
            const int c = i >= static_cast<size_t>(channels) ? previous[i - channels] : 0;
            const int predictors[5] = {0, a, b, (a + b) / 2, Paeth(a, b, c)};
            row[i] = static_cast<uint8_t>(in[1 + i] + (in[0] < 5 ? predictors[in[0]] : 0));
        }
        for (int x = 0; x < picture.width; x++) {
            uint8_t *out = &picture.rgba[(static_cast<size_t>(y) * picture.width + x) * 4];
            for (int k = 0; k < 4; k++) {
                out[k] = k < channels ? row[x * channels + k] : 255;
            }
        }
        previous = row;
    }
    return picture;
}

} // namespace zanE2E
