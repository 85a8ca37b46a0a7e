#include "renderer/texture.h"

#include "framework/heap.h"
#include "framework/log.h"
#include "renderer/image.h"
#include "rhi/rhi.h"

#include <cstring>
#include <string>
#include <unordered_set>

// Textures are always sampled as a single level; the usage word the render state expects for
// a sampled 2-D texture.
static constexpr uint32_t TEXTURE_USAGE_SAMPLED = 2;

// -----------------------------------------------------------------------------------------------
// zanTexture
// -----------------------------------------------------------------------------------------------

zanTexture::zanTexture(const uint8_t *pixels, int width, int height, rhiPixelFormat_t pixelFormat,
                       rhiTexClampMode_t clampMode, rhiTexFilterMode_t filterMode, bucket_t &list,
                       zanStr textureName)
    : zanResource(list, textureName.c_str()), imageWidth(width), imageHeight(height), bufferWidth(width),
      bufferHeight(height), clamp(clampMode), filter(filterMode), format(pixelFormat) {
    Allocate(pixels);
}

zanTexture::zanTexture(const zanImage &image, rhiTexClampMode_t clampMode, rhiTexFilterMode_t filterMode,
                       bucket_t &list, zanStr textureName, texturePixelSource_t pixelSource)
    : zanResource(list, textureName.c_str()), clamp(clampMode), filter(filterMode), source(pixelSource) {
    Upload(image);
}

zanTexture::~zanTexture() = default;

void zanTexture::Upload(const zanImage &image) {
    imageWidth = image.GetImageWidth();
    imageHeight = image.GetImageHeight();
    bufferWidth = image.GetBufferWidth();
    bufferHeight = image.GetBufferHeight();
    format = image.GetColorMode() != TCM_RGB ? RPF_RGBA8 : RPF_RGB8;
    Allocate(image.GetPixels());
}

bool zanTexture::Restore() {
    if (source == TPS_FILE) {
        zanImage image;
        image.LoadFromFile(GetName().c_str());
        if (image.GetPixels() == nullptr) {
            return false;
        }
        Upload(image);
        return true;
    }
    Allocate(keptPixels.get());
    return true;
}

void zanTexture::Allocate(const uint8_t *pixels) {
    if (source == TPS_KEPT && pixels != keptPixels.get()) {
        keptPixels.reset();
        if (pixels != nullptr) {
            const size_t size = static_cast<size_t>(bufferWidth) * static_cast<size_t>(bufferHeight) *
                                static_cast<size_t>(zanRHI::GetPixelFormatInfo(format).bytesPerPixel);
            keptPixels.reset(new uint8_t[size]);
            memcpy(keptPixels.get(), pixels, size);
        }
    }
    // Without a render state (a texture asked for before the RHI exists) the texture is listed
    // without a GPU texture, and gets one when the renderer starts.
    if (zanRHI::cState == nullptr) {
        rhiTexture = nullptr;
        return;
    }
    rhiTexture = zanRHI::cState->Allocate2DTexture(pixels, clamp, filter, format, TEXTURE_USAGE_SAMPLED,
                                                   bufferWidth, bufferHeight, 1, 1);
}

// -----------------------------------------------------------------------------------------------
// zanTextureResources
// -----------------------------------------------------------------------------------------------

zanResource::bucket_t *zanTextureResources::GetTextureResourceList() {
    // Never destroyed: textures held by static objects leave their buckets during exit.
    static zanResource::bucket_t *buckets = new zanResource::bucket_t[BUCKET_COUNT];
    return buckets;
}

zanResource::bucket_t &zanTextureResources::BucketOf(const zanStr &name) {
    return GetTextureResourceList()[zanResource::BucketOf(name.c_str())];
}

zanTexture *zanTextureResources::GetDefaultTexture() {
    // Also when the renderer was shut down and the RHI is back before zanRender::Init: the
    // fallback must be a texture that can be bound.
    const zanTexture *current = zanRender::g_cDefaultTexture.GetTexture();
    if (current == nullptr || (current->GetRHITexture() == nullptr && zanRHI::cState != nullptr)) {
        zanRender::g_cDefaultTexture.OnRHIInit();
    }
    return zanRender::g_cDefaultTexture.GetTexture();
}

// A picture the game asks for by name and no package holds is a fault of the content, which a
// player would otherwise only see as the checkerboard: the first miss of each name is a warning in
// any mode. The requests after it, which a picture drawn every frame repeats, stay developer
// messages.
static void ReportMissingTexture(const zanStr &name) {
    static std::unordered_set<std::string> warned;
    if (warned.insert(name.c_str()).second) {
        zan::cLog->Warning(
            "zanRenderResourcesLocal::LoadTextureFromFile: %s not found, using default texture\n",
            name.c_str());
        return;
    }
    zan::cLog->DPrintf("zanRenderResourcesLocal::LoadTextureFromFile: %s not found, using default texture\n",
                       name.c_str());
}

zanTexture *zanTextureResources::LoadTextureFromFile(const zanStr &name, rhiTexClampMode_t clamp,
                                                     rhiTexFilterMode_t filter) {
    zanResource::bucket_t &bucket = BucketOf(name);
    for (zanResource::bucket_t *node = bucket.Next(); node != &bucket; node = node->Next()) {
        zanTexture *texture = static_cast<zanTexture *>(node->Owner());
        if (strcmp(texture->GetName().c_str(), name.c_str()) != 0) {
            continue;
        }
        // Released by a renderer shutdown or restart: the texture keeps its holders and gets
        // its pixels again, or a texture that can never be bound would be handed out.
        if (texture->GetRHITexture() == nullptr && zanRHI::cState != nullptr && !texture->Restore()) {
            ReportMissingTexture(name);
            return GetDefaultTexture();
        }
        return texture;
    }

    zanImage image;
    image.LoadFromFile(name.c_str());
    if (image.GetPixels() != nullptr) {
        return new zanTexture(image, clamp, filter, bucket, name, TPS_FILE);
    }
    ReportMissingTexture(name);
    return GetDefaultTexture();
}

zanTexture *zanTextureResources::AllocateTexture(const zanStr &name, int width, int height,
                                                 rhiPixelFormat_t format, rhiTexClampMode_t clamp,
                                                 rhiTexFilterMode_t filter) {
    return new zanTexture(width, height, format, clamp, filter, BucketOf(name), name);
}

zanTexture *zanTextureResources::AllocateTexture(const zanImage &image, const zanStr &name,
                                                 rhiTexClampMode_t clamp, rhiTexFilterMode_t filter) {
    return new zanTexture(image, clamp, filter, BucketOf(name), name);
}

void zanTextureResources::OnRHIInit() {
    // After a shutdown or restart every listed texture lost its GPU texture; each gets its
    // pixels back, so no holder is left with a texture that cannot be bound.
    if (zanRHI::cState == nullptr) {
        return;
    }
    zanResource::bucket_t *buckets = GetTextureResourceList();
    for (int i = 0; i < BUCKET_COUNT; i++) {
        for (zanResource::bucket_t *node = buckets[i].Next(); node != &buckets[i]; node = node->Next()) {
            zanTexture *texture = static_cast<zanTexture *>(node->Owner());
            if (texture->GetRHITexture() == nullptr) {
                texture->Restore();
            }
        }
    }
}

void zanTextureResources::OnRHIRelease() {
    zanResource::bucket_t *buckets = GetTextureResourceList();
    for (int i = 0; i < BUCKET_COUNT; i++) {
        for (zanResource::bucket_t *node = buckets[i].Next(); node != &buckets[i]; node = node->Next()) {
            static_cast<zanTexture *>(node->Owner())->ReleaseRHITexture();
        }
    }
}

// -----------------------------------------------------------------------------------------------
// Texture resources and the built-in textures
// -----------------------------------------------------------------------------------------------

void zanTextureResource::OnRHIRelease() {
    if (texture && texture->GetRHITexture() != nullptr) {
        texture->ReleaseRHITexture();
    }
}

void zanTextureResource::Hold(zanTexture *newTexture) {
    if (texture.Get() != newTexture) {
        texture = newTexture;
    }
}

void zanTextureResource::HoldBuiltIn(const zanStr &name, const uint8_t *pixels, int size,
                                     rhiTexFilterMode_t filter) {
    if (texture) {
        texture->Restore();
        return;
    }
    Hold(new zanTexture(pixels, size, size, RPF_RGBA8, RTC_CLAMP_TO_EDGE, filter,
                        zanTextureResources::BucketOf(name), name));
}

void zanTextureResource::HoldSolidColor(const zanStr &name, uint8_t r, uint8_t g, uint8_t b) {
    constexpr int size = 4;
    uint8_t *pixels = static_cast<uint8_t *>(zanAlloca(size * size * 4));
    for (int i = 0; i < size * size; i++) {
        pixels[i * 4 + 0] = r;
        pixels[i * 4 + 1] = g;
        pixels[i * 4 + 2] = b;
        pixels[i * 4 + 3] = 255;
    }
    HoldBuiltIn(name, pixels, size, RTF_NEAREST);
}

void zanDefaultTexture::OnRHIInit() {
    uint8_t *pixels = static_cast<uint8_t *>(zanAlloca(SIZE * SIZE * 4));
    const int half = SIZE / 2;
    for (int row = 0; row < SIZE; row++) {
        for (int column = 0; column < SIZE; column++) {
            uint8_t *p = pixels + (row * SIZE + column) * 4;
            const bool cyan = (row < half) == (column < half);
            p[0] = cyan ? 0 : 255;
            p[1] = 255;
            p[2] = 255;
            p[3] = 255;
        }
    }
    HoldBuiltIn("_default", pixels, SIZE, RTF_NEAREST);
}

// The alpha values, row 0 first.
static const uint8_t *ShadowAlphaTable() {
    constexpr int SIZE = zanSimpleShadowTexture::SIZE;
    static const uint8_t simpleShadowTexture[SIZE * SIZE] = {
        0, 0,  0,  0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,  0,  0, //
        0, 0,  0,  0,   0,   7,   17,  21,  21,  17,  7,   0,   0,   0,  0,  0, //
        0, 0,  0,  3,   21,  41,  54,  62,  62,  54,  40,  21,  3,   0,  0,  0, //
        0, 0,  3,  28,  53,  80,  98,  110, 110, 98,  80,  56,  28,  1,  0,  0, //
        0, 0,  23, 56,  88,  121, 145, 159, 158, 146, 121, 89,  54,  23, 0,  0, //
        0, 8,  40, 80,  121, 159, 189, 206, 206, 190, 159, 121, 78,  41, 8,  0, //
        0, 17, 54, 98,  145, 190, 223, 242, 242, 224, 189, 146, 98,  54, 16, 0, //
        0, 23, 62, 110, 159, 206, 242, 255, 255, 243, 206, 159, 109, 62, 21, 0, //
        0, 23, 61, 110, 161, 205, 242, 255, 255, 243, 206, 159, 109, 64, 23, 0, //
        0, 16, 54, 98,  146, 190, 223, 243, 242, 224, 190, 146, 98,  54, 17, 0, //
        0, 7,  40, 80,  121, 159, 189, 207, 206, 190, 159, 120, 78,  41, 7,  0, //
        0, 0,  23, 54,  89,  122, 146, 161, 159, 146, 121, 88,  54,  21, 0,  0, //
        0, 0,  3,  28,  54,  80,  100, 110, 110, 100, 78,  54,  28,  1,  0,  0, //
        0, 0,  0,  3,   21,  40,  54,  62,  61,  54,  40,  21,  3,   0,  0,  0, //
        0, 0,  0,  0,   0,   7,   16,  21,  21,  17,  7,   0,   0,   0,  0,  0, //
        0, 0,  0,  0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,  0,  0, //
    };
    return simpleShadowTexture;
}

void zanSimpleShadowTexture::OnRHIInit() {
    uint8_t *pixels = static_cast<uint8_t *>(zanAlloca(SIZE * SIZE * 4));
    const uint8_t *alpha = ShadowAlphaTable();
    for (int i = 0; i < SIZE * SIZE; i++) {
        pixels[i * 4 + 0] = 0;
        pixels[i * 4 + 1] = 0;
        pixels[i * 4 + 2] = 0;
        pixels[i * 4 + 3] = alpha[i];
    }
    HoldBuiltIn("_simpleShadow", pixels, SIZE, RTF_LINEAR);
}
