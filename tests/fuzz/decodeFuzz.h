// The body shared by the libFuzzer entries of the picture decoders: the input is a picture
// file, handed over with its exact size. Any read or write outside a buffer, or a leak, is a
// finding; a damaged or unsupported file must be refused with an empty image, never end the run.
#pragma once

#include "renderer/image.h"

#include "framework/zstring.h"

#include <cstdint>
#include <cstring>
#include <memory>

inline int FuzzPictureDecoder(imageFileType_t type, const uint8_t *data, size_t size) {
    // An exact copy, so the sanitizer sees any read past the end of the file.
    std::unique_ptr<uint8_t[]> file(new uint8_t[size]);
    memcpy(file.get(), data, size);
    zanImage image;
    zanStr message;
    if (image.Decode(type, file.get(), size, message) != IDR_DECODED) {
        if (image.GetPixels() != nullptr) {
            __builtin_trap();
        }
        return 0;
    }
    // A decoded picture fills its rows of a buffer of at least its size.
    if (image.GetBufferWidth() < image.GetImageWidth() || image.GetBufferHeight() < image.GetImageHeight()) {
        __builtin_trap();
    }
    image.FlipVertical();
    image.FlipHorizontal();
    return 0;
}
