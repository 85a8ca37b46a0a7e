// Images: zanImage is a picture in main memory. It decodes TGA, BMP and PNG files read through
// the package file system, reads the frame buffer or a render target back from the GPU, writes
// TGA and PNG files, copies pictures into one another (plain blits and a packing blit that
// places each new picture where it fits best) and flips or fills the alpha channel. The texture
// table turns images into textures, the font builder packs glyphs with the packing blit, the
// screenshots write read-back frames, the sprite-sheet maker loads, blits and writes pictures.
//
//     zanImage image;
//     image.LoadFromFile( "gfx/cursor.png" );
//     if ( image.GetPixels() == nullptr ) { ...missing or unreadable... }
//
// The picture sits in the top-left image-width x image-height corner of a buffer of buffer
// width x buffer height pixels (the rest is zero). TGA and BMP files and the sized constructors
// round the buffer up to powers of two; PNG files and read-backs do not. Decoders store the
// top row first; read-backs store the bottom row first, and both writers take buffer row 0 as
// the bottom of the picture, so a decoded picture is flipped (FlipVertical) before it is
// written upright.
//
// Decoding checks every header field, palette index and row against the file's length: a
// damaged file, or one too large for a texture (more than MaxDimension() pixels a side, read
// from the header before anything is allocated), leaves the image empty with a warning naming
// the file, so that one picture costs at most 64 MB however small its file. A well-formed file of a variant
// the engine does not read (a grey-scale TGA, a 4-bit BMP, a paletted PNG) is a fatal error naming it. Decode
// reports either case without ending the program, for tools and tests that must survive any
// input. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

class zanBinFile;
class zanRHIRenderTarget;
class zanStr;

enum texColorMode_t : int {
    TCM_RGB = 0,  // 3 bytes a pixel: R, G, B
    TCM_RGBA = 1, // 4 bytes a pixel: R, G, B, A; what every decoder and read-back produces
};

enum imageFileType_t : int {
    IFT_TGA = 0,
    IFT_BMP = 1,
    IFT_PNG = 2,
};

enum imageDecodeResult_t : int {
    IDR_DECODED = 0,
    IDR_DAMAGED = 1,     // truncated, inconsistent or absurdly large; the image stays empty
    IDR_UNSUPPORTED = 2, // a variant the decoders do not read; the image stays empty
};

class zanImage {
  public:
    // Larger pictures are refused as damaged: no texture of the game comes near it, and a size
    // from a small hostile file must not become an allocation of gigabytes. 4096 x 4096 RGBA
    // is 64 MB.
    static constexpr int MAX_DIMENSION = 4096;
    // The largest picture file read: an uncompressed picture of MAX_DIMENSION a side with its
    // headers and a full colour map.
    static constexpr uint64_t MAX_FILE_SIZE = static_cast<uint64_t>(65) << 20;
    static constexpr int PATH_SIZE = 512;

    // MAX_DIMENSION, or the GL context's largest texture side when that is smaller.
    static int MaxDimension();

    // No pixels, sizes 0, RGBA.
    zanImage();
    // A zero-filled buffer of RoundPowerOfTwo(width) x RoundPowerOfTwo(height) pixels.
    zanImage(int width, int height, texColorMode_t mode);
    // Wraps the caller's pixels (not copied, not freed; they must stay valid, and be writable
    // when the image is written to); sizes as the previous form.
    zanImage(const uint8_t *pixels, int width, int height, texColorMode_t mode);
    ~zanImage();
    zanImage(const zanImage &) = delete;
    zanImage &operator=(const zanImage &) = delete;

    // A zero-filled buffer for the current buffer size and mode, owned by the image.
    void Alloc();

    // Reads and decodes a package file chosen by its extension (".tga"/".TGA", ".bmp"/".BMP",
    // ".png"/".PNG" anywhere in the path); a missing file leaves the image empty silently, an
    // unknown extension with a warning. The image must be empty (freshly constructed).
    void LoadFromFile(const char *path);
    // Decode a whole file held in memory; true when the image got pixels. A damaged file
    // warns, an unsupported variant is a fatal error.
    bool LoadFromTGA(const uint8_t *data, size_t size);
    bool LoadFromBMP(const uint8_t *data, size_t size);
    bool LoadFromPNG(const uint8_t *data, size_t size);
    // As the LoadFrom forms, but nothing is printed and nothing ends the program: the result
    // says what happened and message holds the text the LoadFrom form would have shown.
    imageDecodeResult_t Decode(imageFileType_t type, const uint8_t *data, size_t size, zanStr &message);

    // Reads the current frame buffer (the window's size, RGBA, bottom row first).
    void LoadFromScreenBuffer();
    // Reads one colour attachment of a render target (its size, RGBA, bottom row first).
    void LoadFromRenderTarget(zanRHIRenderTarget *target, int attachment);

    // Both write buffer row 0 as the bottom row of the file's picture. WriteTGA writes the
    // picture (image size), WritePNG the whole buffer. False (with a warning) when the image
    // has no pixels or the encoder fails.
    bool WriteTGA(zanBinFile &file) const;
    bool WritePNG(zanBinFile &file) const;

    // Copies the source's whole buffer to x, y. Into an RGBA image a pixel is written only
    // while its alpha is still 0. Pixels that would fall outside this buffer are left out.
    void Blit(const zanImage &source, int x, int y);
    void Blit(const uint8_t *pixels, int x, int y, int width, int height, texColorMode_t mode);
    // Packs the source at the best free place (a skyline with a 4-pixel gap); false when it
    // does not fit, and then x and y mean nothing.
    bool BlitToBestXY(const zanImage &source, int &x, int &y);
    bool BlitToBestXY(const uint8_t *pixels, int width, int height, texColorMode_t mode, int &x, int &y);

    // Does nothing.
    void Resample(int width, int height);
    void FlipHorizontal();
    void FlipVertical();
    // Sets every alpha byte of the buffer; nothing for an RGB image.
    void FillAlpha(uint8_t value);

    uint8_t *GetPixels() const { return pixels; }
    int GetBufferWidth() const { return bufferWidth; }
    int GetBufferHeight() const { return bufferHeight; }
    int GetImageWidth() const { return imageWidth; }
    int GetImageHeight() const { return imageHeight; }
    texColorMode_t GetColorMode() const { return colorMode; }
    int GetBytesPerPixel() const { return colorMode == TCM_RGB ? 3 : 4; }
    const char *GetPath() const { return path; }
    // The name the decoders' messages give a picture decoded from memory (LoadFromFile sets it).
    void SetPath(const char *name);
    bool OwnsPixels() const { return ownsPixels; }

  private:
    imageDecodeResult_t DecodeTGA(const uint8_t *data, size_t size, zanStr &message);
    imageDecodeResult_t DecodeBMP(const uint8_t *data, size_t size, zanStr &message);
    imageDecodeResult_t DecodePNG(const uint8_t *data, size_t size, zanStr &message);
    // Shows the message of a failed decode the way the LoadFrom forms do.
    bool Report(imageDecodeResult_t result, const zanStr &message);
    // Sizes the image and allocates its zero-filled RGBA buffer.
    void AllocRGBA(int width, int height, bool roundToPowerOfTwo);
    void FreePixels();

    uint8_t *pixels = nullptr;
    int bufferWidth = 0;
    int bufferHeight = 0;
    int imageWidth = 0;
    int imageHeight = 0;
    texColorMode_t colorMode = TCM_RGBA;
    char path[PATH_SIZE] = "";
    int *skyline = nullptr;
    bool ownsPixels = false;
};
