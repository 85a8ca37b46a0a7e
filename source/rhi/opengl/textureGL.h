// The OpenGL textures: 1-D, 2-D (plain or multisampled), 3-D and cube maps, made by the render
// state's Allocate operations (implemented here with the textures). Each holds one GL texture
// name for its life and deletes it with the last counted reference.
//
//     zanRefCountPtr<zanRHITexture> image = zanRHI::cState->Allocate2DTexture(
//         pixels, RTC_CLAMP_TO_EDGE, RTF_LINEAR, RPF_RGBA8, 0, 64, 64, 1, 1 );
//     zanRHI::cState->BindTexture( image.Get() );
//     image->GetImageData( out );           // level 0 of the texture bound on the current unit
//
// Sampling is GL_NEAREST for filters 2 and 3 and GL_LINEAR otherwise, for minification and
// magnification alike: mip levels are stored but never sampled through a mipmap filter.
//
// The render state caches the name bound on each texture unit, and GL reuses freed names, so
// the textures keep that cache honest: construction and the cube-face upload bind GL directly
// on the current unit and then tell the state that unit's entry is no longer known; the
// destructor has the state forget the name on every unit before GL frees it. Otherwise a new
// texture that got a freed name would skip its bind and sample whatever GL has bound.
//
// Uploads read tightly packed rows (unpack alignment 1): an RGB8 or R8 image whose rows are not
// a multiple of 4 bytes is read as it is laid out, never past its end.
#pragma once

#include "rhi/rhiTexture.h"
#include "rhi/rhiTypes.h"

#include <cstdint>

class zanRHIStateGL;

namespace zanRHI {

// The GL formats of a pixel format; values outside the table give RGBA8's.
struct glPixelFormat_t {
    uint32_t internalFormat;
    uint32_t clientFormat;
    uint32_t componentType;
};
const glPixelFormat_t &TranslatePixelFormat(int format);
// GL_NEAREST for 2 and 3, GL_LINEAR for every other value.
uint32_t TranslateFilterMode(int filter);
// GL_CLAMP_TO_EDGE for 1, GL_MIRRORED_REPEAT for 3, GL_REPEAT for every other value.
uint32_t TranslateClampMode(int clamp);

} // namespace zanRHI

// Sets one pixel-store alignment (GL_PACK_ALIGNMENT or GL_UNPACK_ALIGNMENT) for the life of the
// object and puts back the value GL had, so code around a read or an upload sees no change.
class zanGLAlignmentScope {
  public:
    zanGLAlignmentScope(uint32_t parameter, int alignment);
    ~zanGLAlignmentScope();
    zanGLAlignmentScope(const zanGLAlignmentScope &) = delete;
    zanGLAlignmentScope &operator=(const zanGLAlignmentScope &) = delete;

  private:
    uint32_t parameter;
    int previous;
};

class zanRHI1DTextureGL : public zanRHI1DTexture {
  public:
    zanRHI1DTextureGL(list_t &list, const uint8_t *pixels, rhiTexClampMode_t clamp, rhiTexFilterMode_t filter,
                      rhiPixelFormat_t format, uint32_t usage, int width);
    ~zanRHI1DTextureGL() override;

    void ChangeParameters(rhiTexClampMode_t clampMode, rhiTexFilterMode_t filterMode) override;
    // Level 0 of the texture bound on the current unit's 1-D target; callers bind first.
    void GetImageData(void *&pixels) override;
    void Update(const uint8_t *pixels, int offset, int updateWidth) override;
};

class zanRHI2DTextureGL : public zanRHI2DTexture {
  public:
    // samples above 1 make a multisampled texture (no pixels, no parameters). A DEPTH texture
    // gets no storage until CopyRenderTarget gives it the size of the copy.
    zanRHI2DTextureGL(list_t &list, const uint8_t *pixels, rhiTexClampMode_t clamp, rhiTexFilterMode_t filter,
                      rhiPixelFormat_t format, uint32_t usage, int width, int height, int samples,
                      int mipLevels);
    ~zanRHI2DTextureGL() override;

    void ChangeParameters(rhiTexClampMode_t clampMode, rhiTexFilterMode_t filterMode) override;
    // Level 0 of the texture bound on the current unit's 2-D target; callers bind first. A
    // multisampled texture cannot be read: pixels becomes null.
    void GetImageData(void *&pixels) override;
    void UpdateRect(const uint8_t *pixels, int x, int y, int rectWidth, int rectHeight) override;
    // Fills level 0 at the texture's size from x, y of a render target's attachment (its depth
    // buffer for a DEPTH texture), or of the bound frame buffer when source is null. The first
    // copy defines level 0 (a DEPTH texture's storage comes from it), the later ones write into it.
    void CopyRenderTarget(zanRHIRenderTarget *source, int attachment, int x, int y) override;
    // The copies CopyRenderTarget made into the texture since it was allocated.
    int GetCopyCount() const { return copies; }
    // For filter RTF_ANISOTROPIC on a context that has it: r_rhimaxanisotropic, at most the
    // GPU's maximum, 1 below 2; applied to the texture bound on the current unit.
    void ChangeAnisotropy() override;

  private:
    void CopyIntoLevelZero(int x, int y);

    // A copy has defined level 0 at the texture's size.
    bool levelZeroDefined = false;
    int copies = 0;
};

class zanRHI3DTextureGL : public zanRHI3DTexture {
  public:
    zanRHI3DTextureGL(list_t &list, const uint8_t *pixels, rhiTexClampMode_t clamp, rhiTexFilterMode_t filter,
                      rhiPixelFormat_t format, int width, int height, int depth);
    ~zanRHI3DTextureGL() override;

    void Update(const uint8_t *pixels, int x, int y, int z, int updateWidth, int updateHeight,
                int updateDepth) override;
};

class zanRHICubeMapTextureGL : public zanRHICubeMapTexture {
  public:
    // Faces in the order +X, -X, +Y, -Y, +Z, -Z; sixFaces may be null for no pixels. A cube
    // always clamps to its edges, whatever clamp says.
    zanRHICubeMapTextureGL(list_t &list, const uint8_t **sixFaces, rhiTexClampMode_t clamp,
                           rhiTexFilterMode_t filter, rhiPixelFormat_t format, int width, int height);
    ~zanRHICubeMapTextureGL() override;

    // x = 1 writes +X, x = -1 -X, then y, then z; all three 0 writes nothing.
    void SetCubeMapFaceImage(int x, int y, int z, const uint8_t *pixels) override;
};
