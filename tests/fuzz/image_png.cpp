// libFuzzer entry for the PNG decoder (libpng behind the engine's read callback and error
// handling): the input is a picture file, handed over with its exact size. Any read or write
// outside a buffer, a leak or an abort inside libpng is a finding; a damaged or unsupported
// file must be refused with an empty image, never end the run. A decoded picture is written
// back as PNG and must decode again to the same pixels.
#include "renderer/image.h"

#include "framework/binFile/binFile.h"
#include "framework/heap.h"
#include "framework/zstring.h"

#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // An exact copy, so the sanitizer sees any read past the end of the file.
    std::unique_ptr<uint8_t[]> file(new uint8_t[size]);
    memcpy(file.get(), data, size);
    zanImage image;
    zanStr message;
    if (image.Decode(IFT_PNG, file.get(), size, message) != IDR_DECODED) {
        if (image.GetPixels() != nullptr) {
            __builtin_trap();
        }
        return 0;
    }
    // Written upright, so the copy reads back row for row.
    image.FlipVertical();
    zanBinFile out;
    if (!out.CreateBuffer(256) || !image.WritePNG(out)) {
        __builtin_trap();
    }
    const size_t length = size_t(out.Length());
    uint8_t *written = out.ReleaseBuffer();
    image.FlipVertical();
    zanImage again;
    const bool same = again.Decode(IFT_PNG, written, length, message) == IDR_DECODED &&
                      again.GetBufferWidth() == image.GetBufferWidth() &&
                      again.GetBufferHeight() == image.GetBufferHeight() &&
                      memcmp(again.GetPixels(), image.GetPixels(),
                             size_t(image.GetBufferWidth()) * size_t(image.GetBufferHeight()) * 4) == 0;
    zanFree(written);
    if (!same) {
        __builtin_trap();
    }
    return 0;
}
