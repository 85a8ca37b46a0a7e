/*
 * Turns TGA, BMP and PNG bytes into pixel buffers, reads pixels back from the screen or a render
 * target, writes TGA and PNG, and edits or packs pictures in memory. Loading goes through Decode,
 * which drops the old buffer, lets one decoder fill a new one and drops that too on failure;
 * Report then logs the message. A buffer can be larger than its picture, so rows are stepped by
 * bufferWidth, while imageWidth and imageHeight give the part in use. The blits, flips and writers
 * take a null pixels pointer to mean an empty image.
 */
#include "renderer/image.h"

#include "core/qar/pakFile.h"
#include "framework/binFile/binFile.h"
#include "framework/heap.h"
#include "framework/log.h"
#include "framework/zstring.h"
#include "math/zmath.h"
#include "rhi/rhi.h"
#include "rhi/rhiContext.h"
#include "rhi/rhiRenderTarget.h"
#include "system/window.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

namespace {

// Built byte by byte, so the pointer needs no alignment and the result is the same on a processor
// of either byte order.
uint32_t ReadLE16(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}
uint32_t ReadLE32(const uint8_t *p) {
    // Each byte is widened to unsigned before its shift; a plain p[3] << 24 would be done in int
    // and run into the sign bit for bytes of 128 and up.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A size from a file header that the engine can hold; anything else is damage.
bool IsSensibleSize(int64_t width, int64_t height) {
    // The parameters are 64-bit so that an unsigned 32-bit PNG side, or the absolute value of the
    // lowest 32-bit BMP side, arrives here without wrapping into the allowed range.
    const int64_t limit = zanImage::MaxDimension();
    return width > 0 && height > 0 && width <= limit && height <= limit;
}

// Fills the message and returns the result in one step, so a decoder can refuse a file with a
// single return statement.
imageDecodeResult_t Damaged(zanStr &message, const char *decoder, const char *path, const char *reason) {
    message = zanStr::Format("zanImage::%s: %s: %s\n", decoder, path, reason);
    return IDR_DAMAGED;
}

imageDecodeResult_t BadSize(zanStr &message, const char *decoder, const char *path, int64_t width,
                            int64_t height) {
    return Damaged(message, decoder, path,
                   zanStr::Format("its size %lld x %lld is not between 1 and %i pixels a side",
                                  static_cast<long long>(width), static_cast<long long>(height),
                                  zanImage::MaxDimension()));
}

} // namespace

// -----------------------------------------------------------------------------------------------
// Construction and buffers
// -----------------------------------------------------------------------------------------------

int zanImage::MaxDimension() {
    // Before a render context exists, or when it reports no limit, MAX_DIMENSION alone applies. A
    // context can lower the limit but not raise it.
    const int context = zanRHI::cCtx != nullptr ? zanRHI::cCtx->GetMaxTextureSize() : 0;
    return context > 0 && context < MAX_DIMENSION ? context : MAX_DIMENSION;
}

zanImage::zanImage() = default;

// Negative sizes count as 0. Alloc runs in the body because it needs the buffer size and the
// colour mode, which the initialisers set first.
zanImage::zanImage(int width, int height, texColorMode_t mode)
    : bufferWidth(zanMath::RoundPowerOfTwo(std::max(width, 0))),
      bufferHeight(zanMath::RoundPowerOfTwo(std::max(height, 0))), imageWidth(std::max(width, 0)),
      imageHeight(std::max(height, 0)), colorMode(mode) {
    Alloc();
}

// Points at the caller's memory without copying it, and does not set ownsPixels. The memory must
// outlive the image and cover the rounded buffer size, not just width x height, because the other
// methods step through it by bufferWidth. The const is cast away, so a flip, FillAlpha or a blit
// into this image writes to the caller's bytes.
zanImage::zanImage(const uint8_t *wrapped, int width, int height, texColorMode_t mode)
    : pixels(const_cast<uint8_t *>(wrapped)), bufferWidth(zanMath::RoundPowerOfTwo(std::max(width, 0))),
      bufferHeight(zanMath::RoundPowerOfTwo(std::max(height, 0))), imageWidth(std::max(width, 0)),
      imageHeight(std::max(height, 0)), colorMode(mode) {
}

zanImage::~zanImage() {
    FreePixels();
    // The skyline is a separate allocation made by BlitToBestXY, and FreePixels does not touch it.
    if (skyline != nullptr) {
        zanFree(skyline);
        skyline = nullptr;
    }
}

// Leaves the sizes and the colour mode as they were, so test pixels for null to learn whether the
// image holds anything. Wrapped memory is let go without being freed.
void zanImage::FreePixels() {
    if (ownsPixels && pixels != nullptr) {
        zanFree(pixels);
    }
    pixels = nullptr;
    ownsPixels = false;
}

void zanImage::Alloc() {
    // A buffer held already would be lost, not reused.
    FreePixels();
    // The buffer size and colorMode must be set before this point. The factors are widened first
    // so that the product is not computed in int.
    const size_t bytes = size_t(bufferWidth) * size_t(bufferHeight) * size_t(GetBytesPerPixel());
    if (bytes == 0) {
        return;
    }
    // The buffer must start zeroed: the padding around a smaller picture then has alpha 0, which
    // Blit treats as free space.
    pixels = static_cast<uint8_t *>(zanCalloc(bytes, zan::hb_static));
    ownsPixels = true;
}

// Does not check the sizes, so callers test them first. The decoders that ask for rounding store
// width pixels in each row of bufferWidth, and so rely on RoundPowerOfTwo not returning less than
// it is given.
void zanImage::AllocRGBA(int width, int height, bool roundToPowerOfTwo) {
    imageWidth = width;
    imageHeight = height;
    bufferWidth = roundToPowerOfTwo ? zanMath::RoundPowerOfTwo(width) : width;
    bufferHeight = roundToPowerOfTwo ? zanMath::RoundPowerOfTwo(height) : height;
    colorMode = TCM_RGBA;
    Alloc();
}

// -----------------------------------------------------------------------------------------------
// Loading
// -----------------------------------------------------------------------------------------------

void zanImage::LoadFromFile(const char *filePath) {
    const char *name = filePath != nullptr ? filePath : "";
    // The field keeps a shortened copy for messages; the file is the one named in full.
    zanStr::Strncpy(path, name, PATH_SIZE);
    unsigned char *data = nullptr;
    const uint64_t size = zan::cPakFiles != nullptr
                              ? zan::cPakFiles->OpenFile(name, &data, zan::hb_static, MAX_FILE_SIZE)
                              : zanPakFile::nosize;
    // A missing or empty file ends here without a message from this method, and pixels is left as
    // it was. The buffer is tested separately because an empty file may still have been given one.
    if (size == 0 || size == zanPakFile::nosize) {
        if (data != nullptr) {
            zanFree(data);
        }
        return;
    }
    // The extension is looked for anywhere in the name and the tests run in this order, so
    // "a.tga.png" is read as TGA. Just the all-lower and all-upper spellings match; ".Tga" ends in
    // the warning below.
    if (zanStr::IndexOf(name, ".tga") >= 0 || zanStr::IndexOf(name, ".TGA") >= 0) {
        LoadFromTGA(data, size_t(size));
    } else if (zanStr::IndexOf(name, ".bmp") >= 0 || zanStr::IndexOf(name, ".BMP") >= 0) {
        LoadFromBMP(data, size_t(size));
    } else if (zanStr::IndexOf(name, ".png") >= 0 || zanStr::IndexOf(name, ".PNG") >= 0) {
        LoadFromPNG(data, size_t(size));
    } else {
        FreePixels();
        zan::cLog->Warning("zanImage::LoadFromFile(%s) - Unknown file extension\n", path);
    }
    // The decoders copy what they need into a buffer of their own, so the file's bytes can go
    // whatever the outcome.
    zanFree(data);
}

void zanImage::SetPath(const char *name) {
    zanStr::Strncpy(path, name, PATH_SIZE);
}

bool zanImage::Report(imageDecodeResult_t result, const zanStr &message) {
    if (result == IDR_DECODED) {
        return true;
    }
    if (result == IDR_UNSUPPORTED) {
        // The message is passed as an argument to "%s" and not as the format itself, since it
        // contains a file name that may hold a percent sign.
        zan::cLog->Error("%s", message.c_str());
    }
    zan::cLog->Warning("%s", message.c_str());
    return false;
}

bool zanImage::LoadFromTGA(const uint8_t *data, size_t size) {
    zanStr message;
    // Decode runs while the arguments are evaluated, and Report takes the message by reference, so
    // it sees the text that Decode has just written.
    return Report(Decode(IFT_TGA, data, size, message), message);
}

bool zanImage::LoadFromBMP(const uint8_t *data, size_t size) {
    zanStr message;
    return Report(Decode(IFT_BMP, data, size, message), message);
}

bool zanImage::LoadFromPNG(const uint8_t *data, size_t size) {
    zanStr message;
    return Report(Decode(IFT_PNG, data, size, message), message);
}

// Decodes without logging: the caller gets the result and the text and decides what to do with
// them. Whatever the image held before is dropped, even when the new data turns out to be
// unusable.
imageDecodeResult_t zanImage::Decode(imageFileType_t type, const uint8_t *data, size_t size,
                                     zanStr &message) {
    FreePixels();
    message.Clear();
    if (data == nullptr) {
        // With a size of 0 each decoder stops at its first length check or read, so none of them
        // follows the null pointer.
        size = 0;
    }
    // Stands for a type outside the three cases, which leaves the message empty.
    imageDecodeResult_t result = IDR_UNSUPPORTED;
    switch (type) {
    case IFT_TGA:
        result = DecodeTGA(data, size, message);
        break;
    case IFT_BMP:
        result = DecodeBMP(data, size, message);
        break;
    case IFT_PNG:
        result = DecodePNG(data, size, message);
        break;
    }
    if (result != IDR_DECODED) {
        // A decoder can fail after it has allocated and partly filled the buffer, for instance at
        // a bad palette index in the last row. Freeing it here means the decoders need no clean-up
        // of their own.
        FreePixels();
    }
    return result;
}

// -----------------------------------------------------------------------------------------------
// TGA
// -----------------------------------------------------------------------------------------------

imageDecodeResult_t zanImage::DecodeTGA(const uint8_t *data, size_t size, zanStr &message) {
    static const char decoder[] = "LoadFromTGA";
    constexpr size_t headerSize = 18;
    if (size < headerSize) {
        return Damaged(message, decoder, path, "the header is cut short");
    }
    const int idLength = data[0];
    const int colorMapType = data[1];
    const int imageType = data[2];
    const int colorMapLength = int(ReadLE16(data + 5));
    const int colorMapEntryBits = data[7];
    // The 16-bit fields are read as signed, so a side of 40000 becomes -25536 and is refused by
    // the size check below.
    const int width = int16_t(ReadLE16(data + 12));
    const int height = int16_t(ReadLE16(data + 14));
    const int pixelDepth = data[16];

    const bool mapped = imageType == 1;
    switch (imageType) {
    case 1:
        if (pixelDepth == 24) {
            message = zanStr::Format("24 bits (indexed) is not supported for %s", path);
            return IDR_UNSUPPORTED;
        }
        if (pixelDepth == 32) {
            message = zanStr::Format("32 bits (indexed) is not supported for %s", path);
            return IDR_UNSUPPORTED;
        }
        if (pixelDepth != 8) {
            message = zanStr::Format("unknown pixel bit for %s", path);
            return IDR_UNSUPPORTED;
        }
        // Limits palette entries to 3 or 4 bytes, which is what the store step further down can
        // read.
        if (colorMapEntryBits != 24 && colorMapEntryBits != 32) {
            message = zanStr::Format("%i-bit color map not supported for %s", colorMapEntryBits, path);
            return IDR_UNSUPPORTED;
        }
        break;
    case 2:
        if (pixelDepth != 24 && pixelDepth != 32) {
            message = zanStr::Format("unknown pixel bit for %s", path);
            return IDR_UNSUPPORTED;
        }
        break;
    case 3:
        message = zanStr::Format("grayscale images is not supported for %s", path);
        return IDR_UNSUPPORTED;
    case 9:
        message = zanStr::Format("RLE indexed images is not supported for %s", path);
        return IDR_UNSUPPORTED;
    case 10:
        message = zanStr::Format("RLE images is not supported for %s", path);
        return IDR_UNSUPPORTED;
    case 11:
        message = zanStr::Format("RLE grayscale images is not supported for %s", path);
        return IDR_UNSUPPORTED;
    default:
        message = zanStr::Format("%s has unknown tga type", path);
        return IDR_UNSUPPORTED;
    }
    if (!IsSensibleSize(width, height)) {
        return BadSize(message, decoder, path, width, height);
    }

    // The ID field, the colour map and the pixels follow the header in that order. With a 10-byte
    // ID and 256 entries of 3 bytes, the pixels start at 18 + 10 + 768 = 796.
    size_t offset = headerSize + size_t(idLength);
    const uint8_t *colorMap = nullptr;
    const int mapEntryBytes = colorMapEntryBits / 8;
    if (mapped) {
        // Clamped so that the pointer stays inside the data, or just past its end, when the ID
        // length overruns the file. The check on offset below then refuses such a file before the
        // map is read.
        colorMap = data + std::min(offset, size);
        offset += size_t(colorMapLength) * size_t(mapEntryBytes);
    } else if (colorMapType == 1) {
        // A colour map is allowed in a true-colour file; the pixels follow it.
        offset += size_t(colorMapLength) * size_t((colorMapEntryBits + 7) / 8);
    }
    if (offset > size) {
        return Damaged(message, decoder, path, "the colour map is cut short");
    }
    // Cannot wrap, because offset was just found to be no larger than size.
    const size_t remaining = size - offset;
    const uint8_t *source = data + offset;
    const int sourceBytes = mapped ? 1 : pixelDepth / 8;
    const size_t pixelCount = size_t(width) * size_t(height);
    // The product stays in range: the largest signed 16-bit sides give 32767 x 32767 x 4 =
    // 4294705156, which still fits in 32 bits.
    if (pixelCount * size_t(sourceBytes) > remaining) {
        return Damaged(message, decoder, path, "the pixel data is cut short");
    }

    // Allocated after the length check, so a short file that claims a huge picture costs no
    // memory.
    AllocRGBA(width, height, true);
    const size_t stride = size_t(bufferWidth) * 4;
    // Writes one file pixel at linear position i (file rows run bottom row first); false when
    // its palette index lies outside the map.
    const auto store = [&](size_t i, const uint8_t *in) {
        // In a 4 x 3 picture, pixel 5 is file row 1, column 1 and goes to buffer row 3 - 1 - 1 =
        // 1. Pixel 0 goes to row 2, the last one, so the buffer ends up with the top row first.
        const size_t fileRow = i / size_t(width);
        const size_t column = i % size_t(width);
        uint8_t *out = pixels + (size_t(height) - 1 - fileRow) * stride + column * 4;
        const uint8_t *bgra = in;
        int bytes = sourceBytes;
        if (mapped) {
            // An index equal to the length is already one past the last entry, and a map of length
            // 0 refuses each index.
            if (*in >= colorMapLength) {
                return false;
            }
            bgra = colorMap + size_t(*in) * size_t(mapEntryBytes);
            bytes = mapEntryBytes;
        }
        // TGA stores blue first and the buffer wants red first. Three-byte pixels and palette
        // entries carry no alpha and become opaque.
        out[0] = bgra[2];
        out[1] = bgra[1];
        out[2] = bgra[0];
        out[3] = bytes == 4 ? bgra[3] : 255;
        return true;
    };
    const auto badIndex = [&](const uint8_t *in) {
        return Damaged(
            message, decoder, path,
            zanStr::Format("colour index %i is outside its %i-entry colour map", *in, colorMapLength));
    };

    for (size_t i = 0; i < pixelCount; i++) {
        if (!store(i, source + i * size_t(sourceBytes))) {
            return badIndex(source + i * size_t(sourceBytes));
        }
    }
    return IDR_DECODED;
}

// -----------------------------------------------------------------------------------------------
// BMP
// -----------------------------------------------------------------------------------------------

imageDecodeResult_t zanImage::DecodeBMP(const uint8_t *data, size_t size, zanStr &message) {
    static const char decoder[] = "LoadFromBMP";
    constexpr size_t headersSize = 54;
    // Two bytes are enough to tell whether this is a bitmap at all. Another kind of file is
    // reported as unsupported, and just a real "BM" file can then be called cut short.
    if (size < 2) {
        return Damaged(message, decoder, path, "the header is cut short");
    }
    if (data[0] != 'B' || data[1] != 'M') {
        message = zanStr::Format("bitmap (%s) has unknown header ID ('BM' only supported\n", path);
        return IDR_UNSUPPORTED;
    }
    if (size < headersSize) {
        return Damaged(message, decoder, path, "the header is cut short");
    }
    const uint32_t pixelOffsetField = ReadLE32(data + 10);
    const uint32_t infoHeaderSize = ReadLE32(data + 14);
    // Widened to 64 bits before abs, because the absolute value of -2147483648 does not fit in 32
    // bits. It becomes 2147483648, which the size check refuses.
    const int64_t width = std::abs(int64_t(int32_t(ReadLE32(data + 18))));
    const int64_t height = std::abs(int64_t(int32_t(ReadLE32(data + 22))));
    const int bits = int(ReadLE16(data + 28));
    const uint32_t compression = ReadLE32(data + 30);
    const uint32_t colorsUsed = ReadLE32(data + 46);
    if (compression != 0) {
        message = zanStr::Format("compression not supported for bitmap (%s)\n", path);
        return IDR_UNSUPPORTED;
    }
    if (bits < 8) {
        message = zanStr::Format("monochrome and 4-bit pixels not supported for bitmap (%s)\n", path);
        return IDR_UNSUPPORTED;
    }
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        message = zanStr::Format("bitmap (%s) has unknown pixel format (%i)\n", path, bits);
        return IDR_UNSUPPORTED;
    }
    if (!IsSensibleSize(width, height)) {
        return BadSize(message, decoder, path, width, height);
    }

    // The palette follows the information header, whose size grew over the format's versions
    // (40, 108 and 124 bytes are all common); the pixels start where the file header says.
    const size_t paletteOffset =
        infoHeaderSize >= 40 && infoHeaderSize <= size - 14 ? 14 + size_t(infoHeaderSize) : headersSize;
    // A count of 0 means a full palette in this format; counts of 256 and more are held to the 256
    // entries that an 8-bit index can reach.
    const size_t paletteEntries = colorsUsed > 0 && colorsUsed < 256 ? colorsUsed : 256;
    size_t pixelOffset = pixelOffsetField;
    if (pixelOffset == 0) {
        // A zero offset is replaced by the plain layout: 54 + 1024 = 1078 with a palette, 54
        // without.
        pixelOffset = bits == 8 ? headersSize + 256 * 4 : headersSize;
    }
    // Checked for 8-bit files alone, as the other depths never read the palette.
    if (bits == 8 && paletteOffset + paletteEntries * 4 > size) {
        return Damaged(message, decoder, path, "the palette is cut short");
    }
    const size_t bytesPerPixel = size_t(bits) / 8;
    const size_t rowBytes = size_t(width) * bytesPerPixel;
    // Rows in the file are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and
    // are stored in 16.
    const size_t stride = (rowBytes + 3) & ~size_t(3);
    // The first test guards the subtraction in the second, which would wrap if the offset lay past
    // the end.
    if (pixelOffset > size || stride * size_t(height) > size - pixelOffset) {
        return Damaged(message, decoder, path, "the pixel data is cut short");
    }

    const uint8_t *palette = data + paletteOffset;
    AllocRGBA(int(width), int(height), true);
    const size_t outStride = size_t(bufferWidth) * 4;
    for (size_t fileRow = 0; fileRow < size_t(height); fileRow++) {
        const uint8_t *in = data + pixelOffset + fileRow * stride;
        // The first row in the file is stored last in the buffer, as in DecodeTGA.
        uint8_t *out = pixels + (size_t(height) - 1 - fileRow) * outStride;
        for (size_t column = 0; column < size_t(width); column++, in += bytesPerPixel, out += 4) {
            switch (bits) {
            case 8: {
                // A palette of 16 entries accepts indices 0 to 15. Leaving in mid-picture is fine,
                // because Decode frees the buffer.
                if (*in >= paletteEntries) {
                    return Damaged(message, decoder, path,
                                   zanStr::Format("palette index %i is outside its %i-entry palette", *in,
                                                  int(paletteEntries)));
                }
                const uint8_t *entry = palette + size_t(*in) * 4;
                // Entries are 4 bytes in the order blue, green, red and one that is not used, so
                // alpha is set to opaque.
                out[0] = entry[2];
                out[1] = entry[1];
                out[2] = entry[0];
                out[3] = 255;
                break;
            }
            case 16: {
                // Five bits per channel, red highest, each moved to the top of its byte; bit 15 is
                // masked off. For 0x7C00 the red is 0x7C00 >> 7 = 0xF8 and the others are 0. The
                // low three bits stay clear, so full white comes out as 248 and not 255.
                const uint32_t v = ReadLE16(in);
                out[0] = uint8_t((v >> 7) & 0xF8);
                out[1] = uint8_t((v >> 2) & 0xF8);
                out[2] = uint8_t((v << 3) & 0xF8);
                out[3] = 255;
                break;
            }
            case 24:
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                out[3] = 255;
                break;
            default:
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                // Of the four depths, this is the one whose alpha comes from the file.
                out[3] = in[3];
                break;
            }
        }
    }
    return IDR_DECODED;
}

// -----------------------------------------------------------------------------------------------
// PNG
// -----------------------------------------------------------------------------------------------

namespace {

// What libpng's callbacks share with the decoder and the writer: the bytes still to read (a
// read past them is an error, not a read outside the file), the file written to, and the
// text of the error that ended the work.
struct pngStream_t {
    const uint8_t *data;
    size_t size;
    size_t position;
    zanBinFile *file;
    char error[256];
};

// The largest output deflate can give per input byte; a picture bigger than that in its
// file is damaged, and must be refused before its buffer is allocated.
constexpr uint64_t DEFLATE_MAX_RATIO = 1032;

void PNGReadFunc(png_structp png, png_bytep out, png_size_t count) {
    pngStream_t *stream = static_cast<pngStream_t *>(png_get_io_ptr(png));
    // Compares with what is left instead of adding count to position, so a huge count cannot wrap.
    // png_error does not return, so the copy below runs only when the bytes are there.
    if (count > stream->size - stream->position) {
        png_error(png, "the file is cut short");
    }
    memcpy(out, stream->data + stream->position, count);
    stream->position += count;
}

void PNGWriteFunc(png_structp png, png_bytep in, png_size_t count) {
    static_cast<pngStream_t *>(png_get_io_ptr(png))->file->WriteBuffer(in, count);
}

// Passed as an empty function because libpng replaces a null one with its own, which takes the I/O
// pointer for a stdio FILE.
void PNGFlushFunc(png_structp) {
}

// libpng's default error handler aborts the process when no jump buffer was set; this one
// records the text and returns to the decoder's or writer's setjmp.
[[noreturn]] void PNGErrorFunc(png_structp png, png_const_charp text) {
    pngStream_t *stream = static_cast<pngStream_t *>(png_get_error_ptr(png));
    zanStr::Strncpy(stream->error, text != nullptr ? text : "unknown libpng error", sizeof(stream->error));
    // Lands in the setjmp of ReadPNG or WritePNGRows, whichever is running. The text has to be
    // stored first, as nothing after this call is reached.
    png_longjmp(png, 1);
}

// Warnings are about ancillary data the engine does not use.
void PNGWarningFunc(png_structp, png_const_charp) {
}

// What a PNG read leaves: the pixels and rows it allocated (freed by the caller on failure)
// and why it stopped.
struct pngRead_t {
    pngStream_t stream;
    png_structp png;
    png_infop info;
    uint8_t *pixels;
    png_bytep *rows;
    png_uint_32 width;
    png_uint_32 height;
    bool paletted;
    bool tooLarge;  // a side past MaxDimension
    bool tooLittle; // more pixels than the file's data can inflate to
};

// Everything between setjmp and the last libpng call lives in *read, never in this function's
// locals, whose values a longjmp leaves undefined.
bool ReadPNG(pngRead_t *read) {
    // Reached a second time, with a non-zero value, after any libpng error below. The flags in
    // *read stay false then, which tells DecodePNG to use the stored error text.
    if (setjmp(png_jmpbuf(read->png)) != 0) {
        return false;
    }
    png_set_read_fn(read->png, &read->stream, PNGReadFunc);
    png_read_info(read->png, read->info);
    int bitDepth = 0;
    int colorType = 0;
    int interlace = 0;
    png_get_IHDR(read->png, read->info, &read->width, &read->height, &bitDepth, &colorType, &interlace,
                 nullptr, nullptr);
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        read->paletted = true;
        return false;
    }
    const int channels = png_get_channels(read->png, read->info);
    // The size of the data once inflated: each row is one filter byte plus its pixels packed into
    // whole bytes. A 1-bit row of 10 pixels takes 1 + (10 + 7) / 8 = 3 bytes.
    const uint64_t filteredBytes =
        uint64_t(read->height) *
        (1 + (uint64_t(read->width) * uint64_t(channels) * uint64_t(bitDepth) + 7) / 8);
    if (!IsSensibleSize(read->width, read->height)) {
        read->tooLarge = true;
        return false;
    }
    // A file of 1000 bytes may claim up to 1000 x 1032 + 1024 = 1033024 bytes of rows.
    if (filteredBytes > uint64_t(read->stream.size) * DEFLATE_MAX_RATIO + 1024) {
        read->tooLittle = true;
        return false;
    }
    // Every other variant comes out as 8-bit RGBA, so no row can outgrow width x 4 bytes.
    if (bitDepth == 16) {
        png_set_strip_16(read->png);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        if (bitDepth < 8) {
            png_set_expand_gray_1_2_4_to_8(read->png);
        }
        png_set_gray_to_rgb(read->png);
    }
    // A tRNS chunk turns into a real alpha channel, so the opaque filler is added just when there
    // is none; otherwise transparency would be lost. Types that already carry alpha need neither.
    if (png_get_valid(read->png, read->info, PNG_INFO_tRNS) != 0) {
        png_set_tRNS_to_alpha(read->png);
    } else if (colorType == PNG_COLOR_TYPE_RGB || colorType == PNG_COLOR_TYPE_GRAY) {
        png_set_add_alpha(read->png, 0xFF, PNG_FILLER_AFTER);
    }
    // Must be requested before png_read_update_info, which settles the row layout that the next
    // check measures.
    png_set_interlace_handling(read->png);
    png_read_update_info(read->png, read->info);
    // The rows below are allocated at exactly width x 4 bytes, so a longer converted row would be
    // written past its end. The error jumps back to the setjmp above.
    if (png_get_rowbytes(read->png, read->info) != size_t(read->width) * 4) {
        png_error(read->png, "the pixels do not convert to 8-bit RGBA");
    }

    const size_t stride = size_t(read->width) * 4;
    // Stored in *read at once, so that DecodePNG can free both blocks if a later libpng call jumps
    // out.
    read->pixels = static_cast<uint8_t *>(zanCalloc(stride * read->height, zan::hb_static));
    read->rows = static_cast<png_bytep *>(zanCalloc(sizeof(png_bytep) * read->height, zan::hb_static));
    for (png_uint_32 row = 0; row < read->height; row++) {
        read->rows[row] = read->pixels + row * stride;
    }
    png_read_image(read->png, read->rows);
    // Reads the chunks after the pixels too, so a file cut off behind its last row still counts as
    // damaged.
    png_read_end(read->png, nullptr);
    return true;
}

// The same discipline for writing: the rows come from the image, nothing is allocated here.
bool WritePNGRows(png_structp png, png_infop info, pngStream_t *stream, const uint8_t *pixels, int width,
                  int height, int bytesPerPixel) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_set_write_fn(png, stream, PNGWriteFunc, PNGFlushFunc);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 bytesPerPixel == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const size_t stride = size_t(width) * size_t(bytesPerPixel);
    // Writes the buffer's last row first. A picture whose row 0 is its bottom row therefore comes
    // out upright in a PNG, which stores the top row first.
    for (int row = height - 1; row >= 0; row--) {
        png_write_row(png, pixels + size_t(row) * stride);
    }
    png_write_end(png, nullptr);
    return true;
}

} // namespace

imageDecodeResult_t zanImage::DecodePNG(const uint8_t *data, size_t size, zanStr &message) {
    static const char decoder[] = "LoadFromPNG";
    pngRead_t read = {};
    read.stream.data = data;
    read.stream.size = size;
    // The stream is given here as the error pointer, where PNGErrorFunc finds it; ReadPNG
    // registers the same stream again as the I/O pointer.
    read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &read.stream, PNGErrorFunc, PNGWarningFunc);
    if (read.png == nullptr) {
        message = "Failed to create png read struct";
        return IDR_UNSUPPORTED;
    }
    read.info = png_create_info_struct(read.png);
    if (read.info == nullptr) {
        png_destroy_read_struct(&read.png, nullptr, nullptr);
        message = "Failed to create png info struct";
        return IDR_UNSUPPORTED;
    }
    const bool decoded = ReadPNG(&read);
    // Runs on success and on failure alike. The size, flags and error text looked at below live in
    // read, not in the libpng structures.
    png_destroy_read_struct(&read.png, &read.info, nullptr);
    // The row table only points into pixels, so it can go even when the picture is kept.
    if (read.rows != nullptr) {
        zanFree(read.rows);
    }
    if (!decoded) {
        if (read.pixels != nullptr) {
            zanFree(read.pixels);
        }
        // The flags come before the general case, because ReadPNG sets them without a libpng error
        // and the stored text is then empty.
        if (read.paletted) {
            message = zanStr::Format("Paletted PNGs is not yet supported for %s", path);
            return IDR_UNSUPPORTED;
        }
        if (read.tooLarge) {
            return BadSize(message, decoder, path, read.width, read.height);
        }
        if (read.tooLittle) {
            return Damaged(message, decoder, path,
                           zanStr::Format("its size %u x %u is more than its data can hold",
                                          unsigned(read.width), unsigned(read.height)));
        }
        return Damaged(message, decoder, path, read.stream.error);
    }
    // The buffer now belongs to the image. Decode freed the previous one before calling, so
    // nothing is lost by overwriting the pointer.
    pixels = read.pixels;
    ownsPixels = true;
    colorMode = TCM_RGBA;
    // Rows are packed at the picture's own width, without the rounding that TGA and BMP get: a 100
    // x 50 PNG has a 100 x 50 buffer.
    imageWidth = bufferWidth = int(read.width);
    imageHeight = bufferHeight = int(read.height);
    return IDR_DECODED;
}

// -----------------------------------------------------------------------------------------------
// Read-back
// -----------------------------------------------------------------------------------------------

void zanImage::LoadFromScreenBuffer() {
    // Done first, so that each early return leaves an empty image and not the previous picture.
    FreePixels();
    const int width = zan::cWindow->GetVideoWidth();
    const int height = zan::cWindow->GetVideoHeight();
    if (width <= 0 || height <= 0 || zanRHI::cState == nullptr) {
        return;
    }
    // The state reads its viewport; one larger than the window would overrun the buffer.
    const int *viewport = zanRHI::cState->GetViewPortRect();
    if (viewport[2] > width || viewport[3] > height) {
        zan::cLog->Warning("zanImage::LoadFromScreenBuffer: the viewport %i x %i is larger than the window "
                           "%i x %i\n",
                           viewport[2], viewport[3], width, height);
        return;
    }
    AllocRGBA(width, height, false);
    // Handed over through a local, so pixels still names the allocated block whatever the call
    // does with the pointer.
    void *target = pixels;
    zanRHI::cState->ReadPixelsFromFrameBuffer(&target);
}

void zanImage::LoadFromRenderTarget(zanRHIRenderTarget *target, int attachment) {
    FreePixels();
    if (target == nullptr || target->GetWidth() <= 0 || target->GetHeight() <= 0) {
        return;
    }
    // Not rounded, so the rows follow one another without padding.
    AllocRGBA(target->GetWidth(), target->GetHeight(), false);
    void *out = pixels;
    target->ReadPixels(attachment, &out);
}

// -----------------------------------------------------------------------------------------------
// Writing
// -----------------------------------------------------------------------------------------------

bool zanImage::WriteTGA(zanBinFile &file) const {
    if (pixels == nullptr) {
        zan::cLog->Warning("zanImage::WriteTGA: %s has no pixels\n", path);
        return false;
    }
    const int bytes = GetBytesPerPixel();
    file.Write8(0); // ID length
    file.Write8(0); // colour-map type
    file.Write8(2); // uncompressed true colour
    // The five bytes of the colour-map description, all 0 because the file has none. With the
    // other fields they complete the 18-byte header that DecodeTGA expects.
    file.Write16(0);
    file.Write16(0);
    file.Write8(0);
    file.Write16(0); // x origin
    file.Write16(0); // y origin
    file.Write16(short(imageWidth));
    file.Write16(short(imageHeight));
    file.Write8(uint8_t(bytes * 8));
    // The bits for the origin are clear, which in TGA means that the first row written is the
    // bottom one. The rows below go out in buffer order, so row 0 becomes the bottom of the
    // picture.
    file.Write8(8);
    const int rows = std::min(imageHeight, bufferHeight);
    const int columns = std::min(imageWidth, bufferWidth);
    for (int row = 0; row < rows; row++) {
        // Steps by the buffer's width but writes the picture's columns: with 100 pixels in a
        // 128-wide RGBA buffer, rows start 512 bytes apart and 400 of them are written. WritePNG
        // writes the whole buffer, padding included.
        const uint8_t *in = pixels + size_t(row) * size_t(bufferWidth) * size_t(bytes);
        for (int column = 0; column < columns; column++, in += bytes) {
            file.Write8(in[2]);
            file.Write8(in[1]);
            file.Write8(in[0]);
            if (bytes == 4) {
                file.Write8(in[3]);
            }
        }
    }
    return true;
}

bool zanImage::WritePNG(zanBinFile &file) const {
    if (pixels == nullptr || bufferWidth <= 0 || bufferHeight <= 0) {
        zan::cLog->Warning("zanImage::WritePNG: %s has no pixels\n", path);
        return false;
    }
    pngStream_t stream = {};
    stream.file = &file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &stream, PNGErrorFunc, PNGWarningFunc);
    if (png == nullptr) {
        zan::cLog->Error("Failed creating png_ptr");
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        zan::cLog->Error("Failed creating PNG info_ptr");
    }
    // The setjmp sits in a separate function, so png, info and stream here keep their values when
    // an error jumps out, and the clean-up below works on both paths.
    const bool written =
        WritePNGRows(png, info, &stream, pixels, bufferWidth, bufferHeight, GetBytesPerPixel());
    png_destroy_write_struct(&png, &info);
    if (!written) {
        zan::cLog->Warning("zanImage::WritePNG: %s: %s\n", path, stream.error);
    }
    return written;
}

// -----------------------------------------------------------------------------------------------
// Blits
// -----------------------------------------------------------------------------------------------

void zanImage::Blit(const zanImage &source, int x, int y) {
    // Passes the whole buffer, padding included, since the other overload takes rows to be exactly
    // width pixels apart.
    Blit(source.pixels, x, y, source.bufferWidth, source.bufferHeight, source.colorMode);
}

void zanImage::Blit(const uint8_t *source, int x, int y, int width, int height, texColorMode_t mode) {
    if (pixels == nullptr || source == nullptr) {
        return;
    }
    const int sourceBytes = mode == TCM_RGB ? 3 : 4;
    const int bytes = GetBytesPerPixel();
    // Clipped to this buffer: a picture placed at an edge must not write past it.
    const int firstRow = std::max(0, -y);
    const int lastRow = std::min(height, bufferHeight - y);
    const int firstColumn = std::max(0, -x);
    const int lastColumn = std::min(width, bufferWidth - x);
    for (int r = firstRow; r < lastRow; r++) {
        const uint8_t *in = source + (size_t(r) * size_t(width) + size_t(firstColumn)) * size_t(sourceBytes);
        uint8_t *out =
            pixels + ((size_t(y + r) * size_t(bufferWidth)) + size_t(x + firstColumn)) * size_t(bytes);
        for (int c = firstColumn; c < lastColumn; c++, in += sourceBytes, out += bytes) {
            // A three-byte buffer has no alpha to mark free pixels, so whatever is there gets
            // overwritten.
            if (bytes == 3) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
                continue;
            }
            // Only free pixels are written, so a picture never covers another's opaque pixels.
            if (out[3] != 0) {
                continue;
            }
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            // A pixel copied with alpha 0 still counts as free, and a later blit may replace it.
            // Pixels from an RGB source are taken as opaque.
            out[3] = sourceBytes == 4 ? in[3] : 255;
        }
    }
}

bool zanImage::BlitToBestXY(const zanImage &source, int &x, int &y) {
    return BlitToBestXY(source.pixels, source.bufferWidth, source.bufferHeight, source.colorMode, x, y);
}

// Packs pictures into one buffer. The skyline holds, for each column, the first row still free
// below what was placed there, and a picture goes where it can sit nearest to row 0. In a 64 x 64
// buffer, 12 x 12 pictures take 16 x 16 with the gap: four land at y = 0 with x = 0, 16, 32 and
// 48, and the fifth at 0, 16. When it returns false, x and y are not a usable position.
bool zanImage::BlitToBestXY(const uint8_t *source, int width, int height, texColorMode_t mode, int &x,
                            int &y) {
    constexpr int gap = 4;
    x = 0;
    y = 0;
    if (pixels == nullptr || width < 0 || height < 0) {
        return false;
    }
    if (skyline == nullptr) {
        if (bufferWidth <= 0) {
            return false;
        }
        // Relies on zeroed memory: a height of 0 means that nothing has been placed in that
        // column.
        skyline = static_cast<int *>(zanCalloc(sizeof(int) * size_t(bufferWidth), zan::hb_static));
    }
    const int paddedWidth = width + gap;
    const int paddedHeight = height + gap;
    // Starts at the full height, so if no position is found the fit test below fails.
    int best = bufferHeight;
    if (bufferWidth >= paddedWidth) {
        for (int start = 0; start <= bufferWidth - paddedWidth; start++) {
            int highest = 0;
            int column = start;
            for (; column < start + paddedWidth; column++) {
                // Gives up on a start as soon as one column is no better than the best so far.
                // Equal heights count as no better, so the leftmost of equal places wins.
                if (skyline[column] >= best) {
                    break;
                }
                highest = std::max(highest, skyline[column]);
            }
            if (column == start + paddedWidth) {
                best = highest;
                x = start;
                y = best;
            }
        }
    }
    // The gap has to fit as well. Passing this test also means that the blit below is not clipped.
    if (best + paddedHeight > bufferHeight) {
        return false;
    }
    for (int column = x; column < x + paddedWidth; column++) {
        // All covered columns rise to the same height, including lower ones under the picture; the
        // hollow beneath them is not used again.
        skyline[column] = best + paddedHeight;
    }
    Blit(source, x, y, width, height, mode);
    return true;
}

// -----------------------------------------------------------------------------------------------
// In-place changes
// -----------------------------------------------------------------------------------------------

void zanImage::Resample(int width, int height) {
    (void)width, (void)height;
}

// Mirrors the whole buffer, padding included: a 100-wide picture in a 128-wide buffer ends up in
// columns 28 to 127.
void zanImage::FlipHorizontal() {
    if (pixels == nullptr) {
        return;
    }
    const int bytes = GetBytesPerPixel();
    for (int row = 0; row < bufferHeight; row++) {
        uint8_t *line = pixels + size_t(row) * size_t(bufferWidth) * size_t(bytes);
        // Stops at half the width, since going on would swap the pixels back. With an odd width
        // the middle pixel stays in place.
        for (int j = 0; j < bufferWidth / 2; j++) {
            std::swap_ranges(line + size_t(j) * bytes, line + size_t(j + 1) * bytes,
                             line + size_t(bufferWidth - 1 - j) * bytes);
        }
    }
}

// Like FlipHorizontal it works on the whole buffer, so 50 rows in a 64-row buffer move to rows 14
// to 63.
void zanImage::FlipVertical() {
    if (pixels == nullptr || bufferHeight < 2) {
        return;
    }
    const size_t rowBytes = size_t(bufferWidth) * size_t(GetBytesPerPixel());
    for (int i = 0; i < bufferHeight / 2; i++) {
        uint8_t *top = pixels + size_t(i) * rowBytes;
        std::swap_ranges(top, top + rowBytes, pixels + size_t(bufferHeight - 1 - i) * rowBytes);
    }
}

// Sets the padding too. A non-zero value marks each pixel as taken, and later blits into this
// image then write nothing.
void zanImage::FillAlpha(uint8_t value) {
    // With three bytes per pixel there is no alpha byte, and the step of 4 below would run past
    // the buffer.
    if (pixels == nullptr || colorMode == TCM_RGB) {
        return;
    }
    const size_t count = size_t(bufferWidth) * size_t(bufferHeight);
    for (size_t i = 0; i < count; i++) {
        pixels[i * 4 + 3] = value;
    }
}
