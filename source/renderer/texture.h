// Textures: every named 2-D texture of the renderer is a zanTexture, listed by name in the
// texture table zanRender::g_cTextureResources (2048 buckets chosen by zanStr::Hash(name) &
// 0x7ff). Textures are loaded from image files (TGA, BMP, PNG) on first use; a missing or
// damaged file gives the built-in "_default" texture, so a lookup never answers null. The
// table holds no counts: a texture lives while someone holds it in a zanRefCountPtr, and one
// nobody ever held stays listed for the rest of the run.
//
//     zanRefCountPtr<zanTexture> sky = zanRender::g_cTextureResources.LoadTextureFromFile(
//         "textures/sky.png", RTC_REPEAT, RTF_LINEAR );
//     zanRHI::cState->BindTexture( sky->GetRHITexture() );
//
// The built-in textures ("_default", "_white", "_black", "_wireframeMesh",
// "_wireframeMeshSelected", "_simpleShadow") and the textures of static zanGlobalTexture
// objects (the mouse cursor) are render resources: zanRender::Init gives them their GPU
// textures, the built-ins first, and zanRender::Shutdown takes them away again.
//
// A shutdown or restart takes every GPU texture away but keeps the texture objects, so that no
// holder is left with a dangling pointer; each texture then gets its pixels back into the same
// object: from its file when it was loaded from one, otherwise from a copy of the pixels it was
// made from (the font atlases, which are built in memory), or as empty storage of its size.
#pragma once

#include "renderer/renderResource.h"
#include "rhi/rhiResource.h"
#include "rhi/rhiShader.h"
#include "rhi/rhiTexture.h"
#include "rhi/rhiTypes.h"

#include "framework/zstring.h"

#include <cstdint>
#include <memory>
#include <utility>

class zanImage;

// Where a texture finds its pixels again after the renderer took its GPU texture away.
enum texturePixelSource_t : int {
    TPS_KEPT = 0, // a copy the texture keeps of the pixels it was made from (none when empty)
    TPS_FILE = 1, // the package file of the texture's name; nothing is kept
};

class zanTexture : public zanResource, public zanRefCountObject {
  public:
    // From raw pixels of the format (null: empty); picture and GPU texture are width x height.
    zanTexture(const uint8_t *pixels, int width, int height, rhiPixelFormat_t format, rhiTexClampMode_t clamp,
               rhiTexFilterMode_t filter, bucket_t &list, zanStr name);
    // From an image's whole buffer (RGBA8, or RGB8 for an RGB image); the picture size is the
    // image's own, the GPU texture its buffer size. The texture table passes TPS_FILE for a
    // texture it loaded from the file of that name.
    zanTexture(const zanImage &image, rhiTexClampMode_t clamp, rhiTexFilterMode_t filter, bucket_t &list,
               zanStr name, texturePixelSource_t source = TPS_KEPT);
    // Without pixels.
    zanTexture(int width, int height, rhiPixelFormat_t format, rhiTexClampMode_t clamp,
               rhiTexFilterMode_t filter, bucket_t &list, zanStr name)
        : zanTexture(nullptr, width, height, format, clamp, filter, list, std::move(name)) {}
    // Releases the GPU texture and leaves the bucket.
    ~zanTexture() override;

    int GetImageWidth() const { return imageWidth; }
    int GetImageHeight() const { return imageHeight; }
    int GetBufferWidth() const { return bufferWidth; }
    int GetBufferHeight() const { return bufferHeight; }
    // Null while the renderer is shut down (and for a texture made before the RHI was up).
    zanRHITexture *GetRHITexture() const { return rhiTexture.Get(); }
    rhiTexClampMode_t GetClamp() const { return clamp; }
    rhiTexFilterMode_t GetFilter() const { return filter; }

    // Drops the GPU texture; the object stays listed.
    void ReleaseRHITexture() { rhiTexture = nullptr; }
    // Gives the texture a new GPU texture from the image, keeping the object (and so every
    // holder's pointer).
    void Upload(const zanImage &image);
    // Gives a texture that lost its GPU texture a new one in the same object, from its file or
    // from the pixels it kept; false when its file can no longer be read.
    bool Restore();

  private:
    // Makes the GPU texture of the current buffer size and format, keeping a copy of the
    // pixels first when the texture is to restore itself from them.
    void Allocate(const uint8_t *pixels);

    int imageWidth = 0;
    int imageHeight = 0;
    int bufferWidth = 0;
    int bufferHeight = 0;
    zanRefCountPtr<zanRHITexture> rhiTexture;
    rhiTexClampMode_t clamp;
    rhiTexFilterMode_t filter;
    rhiPixelFormat_t format = RPF_RGBA8;
    texturePixelSource_t source = TPS_KEPT;
    std::unique_ptr<uint8_t[]> keptPixels;
};

// The texture table.
class zanTextureResources : public zanRenderResource {
  public:
    // The texture registered under the name (compared byte for byte; the clamp and filter of a
    // later call are ignored), else a new one loaded from the package file of that name, else
    // the "_default" texture, with a developer message. Never null.
    virtual zanTexture *LoadTextureFromFile(const zanStr &name, rhiTexClampMode_t clamp,
                                            rhiTexFilterMode_t filter);
    // Always a new texture, even when the name is taken; lookups then find the newest.
    virtual zanTexture *AllocateTexture(const zanStr &name, int width, int height, rhiPixelFormat_t format,
                                        rhiTexClampMode_t clamp, rhiTexFilterMode_t filter);
    virtual zanTexture *AllocateTexture(const zanImage &image, const zanStr &name, rhiTexClampMode_t clamp,
                                        rhiTexFilterMode_t filter);

    // Gives every listed texture that has no GPU texture its pixels back (zanTexture::Restore),
    // so that textures made before a shutdown or restart can be bound again.
    void OnRHIInit() override;
    // Frees the GPU texture of every listed texture; the textures stay listed.
    void OnRHIRelease() override;

    // The "_default" texture, created on the spot when it does not exist yet, so that a texture
    // asked for before zanRender::Init (or before the built-ins were made) still gets it.
    zanTexture *GetDefaultTexture();

    static constexpr int BUCKET_COUNT = 2048;
    // The 2048 bucket heads, made on the first call and never destroyed.
    static zanResource::bucket_t *GetTextureResourceList();
    static zanResource::bucket_t &BucketOf(const zanStr &name);
};

// A render resource holding one texture.
class zanTextureResource : public zanRenderResource {
  public:
    // Drops the texture's GPU texture; the texture itself stays held.
    void OnRHIRelease() override;

    zanTexture *GetTexture() const { return texture.Get(); }

  protected:
    // Holds the new texture and drops the old one.
    void Hold(zanTexture *newTexture);
    // For the built-ins: holds a new texture of the name from the pixels (size x size RGBA8,
    // clamped to the edge), which it keeps; a texture already held restores itself from the
    // pixels it kept, and the pixels given are not read. The object stays the same through
    // restarts, so every holder of a built-in (every holder of "_default") keeps a texture that
    // can be bound.
    void HoldBuiltIn(const zanStr &name, const uint8_t *pixels, int size, rhiTexFilterMode_t filter);
    // A solid 4 x 4 built-in of the colour, alpha 255.
    void HoldSolidColor(const zanStr &name, uint8_t r, uint8_t g, uint8_t b);

    zanRefCountPtr<zanTexture> texture;
};

// A static texture loaded from a picture file when the renderer starts.
template <rhiTexClampMode_t clamp, rhiTexFilterMode_t filter>
class zanGlobalTexture : public zanGlobalRenderResource<zanTextureResource> {
  public:
    explicit zanGlobalTexture(const char *picturePath) : path(picturePath) {}
    void OnRHIInit() override;

    const zanStr &GetPath() const { return path; }

  private:
    zanStr path;
};

// A static 4 x 4 texture of one opaque colour.
template <uint8_t r, uint8_t g, uint8_t b>
class zanColorTexture : public zanGlobalRenderResource<zanTextureResource> {
  public:
    explicit zanColorTexture(const char *textureName) : name(textureName) {}
    void OnRHIInit() override;

    const zanStr &GetName() const { return name; }

  private:
    zanStr name;
};

// "_default", 64 x 64: white with cyan top-left and bottom-right quadrants.
class zanDefaultTexture : public zanTextureResource {
  public:
    void OnRHIInit() override;
    static constexpr int SIZE = 64;
};

// "_simpleShadow", 16 x 16: black with the soft round alpha of the blob shadows.
class zanSimpleShadowTexture : public zanTextureResource {
  public:
    void OnRHIInit() override;
    static constexpr int SIZE = 16;
};

namespace zanRender {
extern zanGlobalRenderResource<zanTextureResources> g_cTextureResources;
extern zanGlobalRenderResource<zanDefaultTexture> g_cDefaultTexture;
extern zanColorTexture<255, 255, 255> g_cWhiteTexture;
extern zanColorTexture<0, 0, 0> g_cBlackTexture;
extern zanColorTexture<0, 128, 128> g_cWireframeTexture;
extern zanColorTexture<0, 255, 255> g_cWireframeSelectTexture;
extern zanGlobalRenderResource<zanSimpleShadowTexture> g_cSimpleShadowTexture;
} // namespace zanRender

template <rhiTexClampMode_t clamp, rhiTexFilterMode_t filter>
void zanGlobalTexture<clamp, filter>::OnRHIInit() {
    Hold(zanRender::g_cTextureResources.LoadTextureFromFile(path, clamp, filter));
}

template <uint8_t r, uint8_t g, uint8_t b> void zanColorTexture<r, g, b>::OnRHIInit() {
    HoldSolidColor(name, r, g, b);
}
