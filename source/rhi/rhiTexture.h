// Textures of four kinds — 1-D, 2-D (plain or multisampled), 3-D and cube maps — made by the
// render state's Allocate operations and held through counted references. The 2-D kind carries
// images, fonts, render-target copies and movie frames; it is the only kind the renderer makes.
// Every kind records how it was made (wrap, filter, format, size) and the GPU's name for it.
//
//     zanRefCountPtr<zanRHITexture> image = zanRHI::cState->Allocate2DTexture(
//         pixels, RTC_REPEAT, RTF_LINEAR, RPF_RGBA8, 0, 64, 64, 1, 1 );
//     zanRHI::cState->SetActiveTexture( 0 );
//     zanRHI::cState->BindTexture( image.Get() );
//
// The kind is asked through the Get...Texture operations: the texture of that kind answers
// itself, every other kind null.
#pragma once

#include "rhi/rhiResource.h"
#include "rhi/rhiTypes.h"

#include <cstdint>

class zanRHI1DTexture;
class zanRHI2DTexture;
class zanRHI3DTexture;
class zanRHICubeMapTexture;
class zanRHIRenderTarget;

class zanRHITexture : public zanRefResource {
  public:
    explicit zanRHITexture(list_t &list) : zanRefResource(list) {}

    virtual zanRHI1DTexture *Get1DTexture() { return nullptr; }
    virtual const zanRHI1DTexture *Get1DTexture() const { return nullptr; }
    virtual zanRHI2DTexture *Get2DTexture() { return nullptr; }
    virtual const zanRHI2DTexture *Get2DTexture() const { return nullptr; }
    virtual zanRHI3DTexture *Get3DTexture() { return nullptr; }
    virtual const zanRHI3DTexture *Get3DTexture() const { return nullptr; }
    virtual zanRHICubeMapTexture *GetCubeMapTexture() { return nullptr; }
    virtual const zanRHICubeMapTexture *GetCubeMapTexture() const { return nullptr; }
    virtual void ChangeParameters(rhiTexClampMode_t clampMode, rhiTexFilterMode_t filterMode) {
        (void)clampMode, (void)filterMode;
    }
    // Reads level 0 into the caller's buffer; the base sets the pointer to null.
    virtual void GetImageData(void *&pixels) { pixels = nullptr; }

    rhiTexClampMode_t GetClamp() const { return clamp; }
    rhiTexFilterMode_t GetFilter() const { return filter; }
    rhiPixelFormat_t GetFormat() const { return format; }
    // The GPU's name of the texture; 0 when it has none.
    uint32_t GetName() const { return name; }
    uint32_t GetUsage() const { return usage; }
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    // 2-D: at least 1; more than 1 is a multisampled texture.
    int GetSamples() const { return samplesOrDepth; }
    // 3-D only.
    int GetDepth() const { return samplesOrDepth; }
    int GetMipLevels() const { return mipLevels; }

  protected:
    rhiTexClampMode_t clamp = RTC_REPEAT;
    rhiTexFilterMode_t filter = RTF_LINEAR;
    rhiPixelFormat_t format = RPF_RGBA8;
    uint32_t name = 0;
    uint32_t usage = 0;
    int width = 0;
    int height = 0;
    int samplesOrDepth = 0;
    int mipLevels = 1;
    int appliedAnisotropy = 0;
};

class zanRHI1DTexture : public zanRHITexture {
  public:
    using zanRHITexture::zanRHITexture;
    zanRHI1DTexture *Get1DTexture() override { return this; }
    const zanRHI1DTexture *Get1DTexture() const override { return this; }
    virtual void Update(const uint8_t *pixels, int offset, int updateWidth) = 0;
};

class zanRHI2DTexture : public zanRHITexture {
  public:
    using zanRHITexture::zanRHITexture;
    zanRHI2DTexture *Get2DTexture() override { return this; }
    const zanRHI2DTexture *Get2DTexture() const override { return this; }
    virtual void UpdateRect(const uint8_t *pixels, int x, int y, int rectWidth, int rectHeight) = 0;
    // Copies from a render target's attachment, or from the window when source is null.
    virtual void CopyRenderTarget(zanRHIRenderTarget *source, int attachment, int x, int y) = 0;
    // Applies r_rhimaxanisotropic to a texture of filter RTF_ANISOTROPIC bound on the current
    // unit; the render state calls it when it binds one.
    virtual void ChangeAnisotropy() {}
};

class zanRHI3DTexture : public zanRHITexture {
  public:
    using zanRHITexture::zanRHITexture;
    zanRHI3DTexture *Get3DTexture() override { return this; }
    const zanRHI3DTexture *Get3DTexture() const override { return this; }
    virtual void Update(const uint8_t *pixels, int x, int y, int z, int updateWidth, int updateHeight,
                        int updateDepth) = 0;
};

class zanRHICubeMapTexture : public zanRHITexture {
  public:
    using zanRHITexture::zanRHITexture;
    zanRHICubeMapTexture *GetCubeMapTexture() override { return this; }
    const zanRHICubeMapTexture *GetCubeMapTexture() const override { return this; }
    // The face is the first non-zero of x, y, z: +1 or -1 along that axis.
    virtual void SetCubeMapFaceImage(int x, int y, int z, const uint8_t *pixels) = 0;
};
