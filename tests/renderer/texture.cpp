/*
 * Checks the texture table against a running renderer: the built-in textures, files loaded by
 * name, textures allocated in memory, the fallback for bad files, and what a renderer restart
 * brings back. A texture is listed in a bucket chosen by its name, and a later request for that
 * name gets the listed one. Reference pointers decide how long it lives, so the tests hold one
 * wherever a texture must stay listed between requests. Pixel checks read the GPU texture back
 * rather than trusting the sizes and settings kept beside it.
 */
#include "renderer/texture.h"

#include "core/cvar.h"
#include "renderer/image.h"
#include "renderer/render2DFixture.h"
#include "renderer/rendererRestarts.h"

#include "renderer/imageFixtures.h"
#include "support/printCapture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using zanTestImages::rgba_t;

namespace {

// The blob shadow's alpha, row by row as the blob shadows expect it (kept apart from the
// engine's own table, so a mistyped value there shows).
uint8_t ShadowAlpha(int x, int y) {
    static const char *const rows[16] = {
        "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0",
        "0 0 0 0 0 7 17 21 21 17 7 0 0 0 0 0",
        "0 0 0 3 21 41 54 62 62 54 40 21 3 0 0 0",
        "0 0 3 28 53 80 98 110 110 98 80 56 28 1 0 0",
        "0 0 23 56 88 121 145 159 158 146 121 89 54 23 0 0",
        "0 8 40 80 121 159 189 206 206 190 159 121 78 41 8 0",
        "0 17 54 98 145 190 223 242 242 224 189 146 98 54 16 0",
        "0 23 62 110 159 206 242 255 255 243 206 159 109 62 21 0",
        "0 23 61 110 161 205 242 255 255 243 206 159 109 64 23 0",
        "0 16 54 98 146 190 223 243 242 224 190 146 98 54 17 0",
        "0 7 40 80 121 159 189 207 206 190 159 120 78 41 7 0",
        "0 0 23 54 89 122 146 161 159 146 121 88 54 21 0 0",
        "0 0 3 28 54 80 100 110 110 100 78 54 28 1 0 0",
        "0 0 0 3 21 40 54 62 61 54 40 21 3 0 0 0",
        "0 0 0 0 0 7 16 21 21 17 7 0 0 0 0 0",
        "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0",
    };
    // Reads x + 1 numbers and keeps the last: ShadowAlpha(5, 1) passes five zeros and returns 7.
    // The table is not symmetric (row 3 has 3 at column 2 but 1 at column 13), so a mirrored or
    // transposed texture would be noticed.
    std::istringstream row(rows[y]);
    int value = 0;
    for (int i = 0; i <= x; i++) {
        row >> value;
    }
    return uint8_t(value);
}

// The renderer started as the game starts it, with picture files mounted on demand.
class Texture : public zan2DTest {
  protected:
    void TearDown() override {
        // Some tests change this setting, which would otherwise carry over and alter how often
        // later tests see the message for a missing file.
        zan::cvarDeveloper.Set("0");
        zan2DTest::TearDown();
    }

    static zanTextureResources &Table() { return zanRender::g_cTextureResources; }
    static zanTexture *Default() { return zanRender::g_cDefaultTexture.GetTexture(); }

    // Level 0 of the GPU texture, as GL holds it.
    static std::vector<rgba_t> GPUPixels(const zanTexture *texture) {
        zanRHITexture *gpu = texture->GetRHITexture();
        // One entry per texel of the GPU texture. Rows are therefore as long as the buffer's
        // width, which can exceed the picture's, and callers must index with the buffer's width.
        std::vector<rgba_t> pixels(size_t(gpu->GetWidth()) * size_t(gpu->GetHeight()));
        void *out = pixels.data();
        // GetImageData reads the texture bound on the current unit.
        zanRHI::cState->SetActiveTexture(0);
        zanRHI::cState->BindTexture(gpu);
        gpu->GetImageData(out);
        return pixels;
    }

    // How many listed textures carry the name.
    static int Registered(const char *name) {
        zanResource::bucket_t &bucket = zanTextureResources::BucketOf(name);
        int count = 0;
        // The bucket is a ring whose head is the bucket itself, so the walk ends on returning to
        // it. Different names may share a bucket, hence the comparison of names.
        for (zanResource::bucket_t *n = bucket.Next(); n != &bucket; n = n->Next()) {
            count += n->Owner()->GetName() == zanStr(name) ? 1 : 0;
        }
        return count;
    }
};

} // namespace

TEST_F(Texture, TheBuiltInTexturesHoldTheirPixels) {
    struct builtIn_t {
        zanTextureResource *resource;
        const char *name;
        int size;
        rhiTexFilterMode_t filter;
    };
    const builtIn_t builtIns[] = {
        {&zanRender::g_cDefaultTexture, "_default", 64, RTF_NEAREST},
        {&zanRender::g_cWhiteTexture, "_white", 4, RTF_NEAREST},
        {&zanRender::g_cBlackTexture, "_black", 4, RTF_NEAREST},
        {&zanRender::g_cWireframeTexture, "_wireframeMesh", 4, RTF_NEAREST},
        {&zanRender::g_cWireframeSelectTexture, "_wireframeMeshSelected", 4, RTF_NEAREST},
        {&zanRender::g_cSimpleShadowTexture, "_simpleShadow", 16, RTF_LINEAR},
    };
    const auto expected = [](const std::string &name, int x, int y) -> rgba_t {
        if (name == "_default") {
            // A checkerboard of four 32 x 32 squares: (0, 0) has both tests true and is cyan, (40,
            // 0) has them differ and is white, (40, 40) has both false and is cyan again.
            return (x < 32) == (y < 32) ? rgba_t{0, 255, 255, 255} : rgba_t{255, 255, 255, 255};
        }
        if (name == "_simpleShadow") {
            return {0, 0, 0, ShadowAlpha(x, y)};
        }
        if (name == "_white") {
            return {255, 255, 255, 255};
        }
        if (name == "_black") {
            return {0, 0, 0, 255};
        }
        if (name == "_wireframeMesh") {
            return {0, 128, 128, 255};
        }
        // The one name left is "_wireframeMeshSelected".
        return {0, 255, 255, 255};
    };
    for (const builtIn_t &b : builtIns) {
        const zanTexture *texture = b.resource->GetTexture();
        ASSERT_NE(nullptr, texture) << b.name;
        ASSERT_NE(nullptr, texture->GetRHITexture()) << b.name;
        EXPECT_STREQ(b.name, texture->GetName().c_str());
        // The request asks for repeat and linear on purpose: the texture is already listed, so it
        // comes back with its own clamp and filter, as the checks below confirm.
        EXPECT_EQ(texture, Table().LoadTextureFromFile(b.name, RTC_REPEAT, RTF_LINEAR)) << "found by name";
        EXPECT_EQ(b.size, texture->GetImageWidth()) << b.name;
        EXPECT_EQ(b.size, texture->GetBufferHeight()) << b.name;
        const zanRHITexture *gpu = texture->GetRHITexture();
        EXPECT_EQ(b.size, gpu->GetWidth()) << b.name;
        EXPECT_EQ(RPF_RGBA8, gpu->GetFormat()) << b.name;
        EXPECT_EQ(RTC_CLAMP_TO_EDGE, gpu->GetClamp()) << b.name;
        EXPECT_EQ(b.filter, gpu->GetFilter()) << b.name;
        const std::vector<rgba_t> pixels = GPUPixels(texture);
        for (int y = 0; y < b.size; y++) {
            for (int x = 0; x < b.size; x++) {
                const rgba_t e = expected(b.name, x, y);
                const rgba_t got = pixels[size_t(y) * size_t(b.size) + size_t(x)];
                // An assertion rather than an expectation, so a wrong texture reports its first
                // bad pixel and not thousands of them.
                ASSERT_TRUE(e == got) << b.name << " at " << x << ", " << y << ": " << int(got.r) << " "
                                      << int(got.g) << " " << int(got.b) << " " << int(got.a);
            }
        }
    }
}

TEST_F(Texture, ATextureLoadsOnceAndKeepsItsFirstSettings) {
    MountSources({{"gfx/picture.png", zanTestImages::PNG(6)}});
    // The reference keeps the texture listed. Without a holder it could be gone before the second
    // request, which would then load it anew with the other settings.
    zanRefCountPtr<zanTexture> first =
        Table().LoadTextureFromFile("gfx/picture.png", RTC_CLAMP_TO_EDGE, RTF_NEAREST);
    ASSERT_NE(Default(), first.Get());
    zanTexture *second = Table().LoadTextureFromFile("gfx/picture.png", RTC_REPEAT, RTF_LINEAR);
    EXPECT_EQ(first.Get(), second);
    EXPECT_EQ(RTC_CLAMP_TO_EDGE, second->GetRHITexture()->GetClamp());
    EXPECT_EQ(RTF_NEAREST, second->GetRHITexture()->GetFilter());

    // The package finds either spelling; the table keeps them apart.
    zanRefCountPtr<zanTexture> upper = Table().LoadTextureFromFile("gfx/Picture.png", RTC_REPEAT, RTF_LINEAR);
    EXPECT_NE(first.Get(), upper.Get());
    EXPECT_NE(Default(), upper.Get());
}

TEST_F(Texture, APictureBecomesAGPUTextureOfItsBufferSize) {
    MountSources(
        {{"gfx/picture.tga", zanTestImages::TGA({2, 32})}, {"gfx/picture.png", zanTestImages::PNG(6)}});
    zanRefCountPtr<zanTexture> tga = Table().LoadTextureFromFile("gfx/picture.tga", RTC_REPEAT, RTF_LINEAR);
    zanRefCountPtr<zanTexture> png = Table().LoadTextureFromFile("gfx/picture.png", RTC_REPEAT, RTF_LINEAR);
    struct expectedSize_t {
        zanTexture *texture;
        int bufferWidth, bufferHeight;
    };
    // The picture is 3 x 5 in both files. The TGA's buffer is rounded up to powers of two, 4 x 8,
    // while the PNG's stays 3 x 5.
    for (const expectedSize_t &c : {expectedSize_t{tga.Get(), 4, 8}, expectedSize_t{png.Get(), 3, 5}}) {
        EXPECT_EQ(3, c.texture->GetImageWidth());
        EXPECT_EQ(5, c.texture->GetImageHeight());
        EXPECT_EQ(c.bufferWidth, c.texture->GetBufferWidth());
        EXPECT_EQ(c.bufferHeight, c.texture->GetBufferHeight());
        EXPECT_EQ(c.bufferWidth, c.texture->GetRHITexture()->GetWidth());
        EXPECT_EQ(c.bufferHeight, c.texture->GetRHITexture()->GetHeight());
        const std::vector<rgba_t> pixels = GPUPixels(c.texture);
        const zanTestImages::picture_t &reference = zanTestImages::Reference();
        for (int y = 0; y < 5; y++) {
            for (int x = 0; x < 3; x++) {
                // The row step is the buffer's width: pixel (2, 1) is entry 1 * 4 + 2 = 6 for the
                // TGA and 1 * 3 + 2 = 5 for the PNG. Only the picture's own area is compared, not
                // the padding around it.
                EXPECT_TRUE(reference.At(x, y) == pixels[size_t(y) * size_t(c.bufferWidth) + size_t(x)])
                    << x << y;
            }
        }
    }

    // An image without alpha must keep three channels on the GPU instead of being widened to four.
    zanImage rgb(2, 2, TCM_RGB);
    zanRefCountPtr<zanTexture> fromRGB = Table().AllocateTexture(rgb, "rgb", RTC_REPEAT, RTF_LINEAR);
    EXPECT_EQ(RPF_RGB8, fromRGB->GetRHITexture()->GetFormat());
}

TEST_F(Texture, AMissingOrDamagedFileGivesTheDefaultTexture) {
    const std::string png = zanTestImages::PNG(6);
    // One file breaks off after 40 bytes. The other is a valid TGA whose width and height, the
    // little-endian pairs at offsets 12 and 14, are overwritten with 0x7FFF, so it claims 32767 x
    // 32767 pixels over a tiny body.
    MountSources({{"gfx/cut.png", png.substr(0, 40)},
                  {"gfx/huge.tga", zanTestImages::TGA({2, 32}).replace(12, 4, "\xFF\x7F\xFF\x7F", 4)}});
    // In developer mode the message comes with every request, which is why the loop asks twice and
    // expects the same text both times.
    zan::cvarDeveloper.Set("1");
    for (int request = 0; request < 2; request++) {
        PrintCapture printed;
        EXPECT_EQ(Default(), Table().LoadTextureFromFile("gfx/missing.png", RTC_REPEAT, RTF_LINEAR));
        EXPECT_EQ("zanRenderResourcesLocal::LoadTextureFromFile: gfx/missing.png not found, using default "
                  "texture\n",
                  printed.Text())
            << "on every request";
    }
    EXPECT_EQ(0, Registered("gfx/missing.png")) << "nothing is listed under a missing name";

    for (const char *damaged : {"gfx/cut.png", "gfx/huge.tga"}) {
        // A fresh capture for each file, so the text searched holds only what this request
        // printed. The message must name the file.
        PrintCapture printed;
        EXPECT_EQ(Default(), Table().LoadTextureFromFile(damaged, RTC_REPEAT, RTF_LINEAR)) << damaged;
        EXPECT_NE(std::string::npos, printed.Text().find(std::string(damaged) + ": ")) << printed.Text();
        EXPECT_EQ(0, Registered(damaged));
    }
}

// Out of developer mode a missing picture is still told, once per name: the frames that ask for
// it again say nothing more.
TEST_F(Texture, AMissingPictureIsAWarningOncePerName) {
    zan::cvarDeveloper.Set("0");
    // The second name shows that the memory is kept per name: its first request must print
    // although another missing picture has already been told. Neither name is used by other tests
    // here, since an earlier request would use up the single warning.
    for (const char *name : {"gfx/absent.png", "gfx/absent2.png"}) {
        for (int request = 0; request < 3; request++) {
            PrintCapture printed;
            EXPECT_EQ(Default(), Table().LoadTextureFromFile(name, RTC_CLAMP_TO_EDGE, RTF_NEAREST));
            EXPECT_EQ(request == 0 ? "zanRenderResourcesLocal::LoadTextureFromFile: " + std::string(name) +
                                         " not found, using default texture\n"
                                   : std::string(),
                      printed.Text())
                << name << " request " << request;
        }
    }
}

TEST_F(Texture, AllocatedTexturesShareANameAndTheNewestIsFound) {
    // AllocateTexture makes a new texture on each call, even under a name already listed, where
    // LoadTextureFromFile would return the listed one.
    zanRefCountPtr<zanTexture> older =
        Table().AllocateTexture("glyphs", 8, 4, RPF_RGBA8, RTC_REPEAT, RTF_LINEAR);
    zanRefCountPtr<zanTexture> newer =
        Table().AllocateTexture("glyphs", 16, 2, RPF_RGBA8, RTC_REPEAT, RTF_LINEAR);
    EXPECT_NE(older.Get(), newer.Get());
    EXPECT_EQ(2, Registered("glyphs"));
    EXPECT_EQ(newer.Get(), Table().LoadTextureFromFile("glyphs", RTC_REPEAT, RTF_LINEAR));
    EXPECT_EQ(16, newer->GetRHITexture()->GetWidth());
    EXPECT_EQ(2, newer->GetImageHeight());
    // Dropping the newer texture uncovers the older, which stayed listed behind it all along.
    newer = nullptr;
    EXPECT_EQ(older.Get(), Table().LoadTextureFromFile("glyphs", RTC_REPEAT, RTF_LINEAR));
}

TEST_F(Texture, ATextureGoesWithItsLastHolder) {
    MountSources({{"gfx/picture.png", zanTestImages::PNG(6)}});
    zanRefCountPtr<zanTexture> holder =
        Table().LoadTextureFromFile("gfx/picture.png", RTC_REPEAT, RTF_LINEAR);
    zanRefCountPtr<zanTexture> second = holder;
    // Two holders give a count of two: being listed in the table does not count as a reference, so
    // the table alone keeps no texture alive.
    EXPECT_EQ(2, holder->GetReferenceCount());
    // The GL name is saved now because the texture cannot be asked for it once the last holder has
    // let go.
    const GLuint name = holder->GetRHITexture()->GetName();
    second = nullptr;
    EXPECT_EQ(1, Registered("gfx/picture.png"));
    holder = nullptr;
    EXPECT_EQ(0, Registered("gfx/picture.png")) << "it left its bucket";
    EXPECT_EQ(GL_FALSE, glIsTexture(name)) << "and its GPU texture went with it";
}

TEST_F(Texture, TexturesMadeInMemoryGetTheirPixelsBackAfterARestart) {
    // No file to read them from again: an atlas built from an image, raw pixels, and an
    // empty texture, which comes back empty at its size.
    zanImage image(4, 2, TCM_RGBA);
    // Each pixel differs from the others in three channels, pixel 7 being 210, 248, 7, so shifted
    // or reordered pixels would fail the comparison. Alpha is constant.
    for (int i = 0; i < 8; i++) {
        image.GetPixels()[i * 4 + 0] = uint8_t(i * 30);
        image.GetPixels()[i * 4 + 1] = uint8_t(255 - i);
        image.GetPixels()[i * 4 + 2] = uint8_t(i);
        image.GetPixels()[i * 4 + 3] = 255;
    }
    const uint8_t raw[8] = {1, 2, 3, 4, 250, 251, 252, 253};
    zanRefCountPtr<zanTexture> fromImage = Table().AllocateTexture(image, "atlas", RTC_REPEAT, RTF_NEAREST);
    // Built directly through the constructor for raw pixels, which must be told the bucket to
    // join; it is the one belonging to the same name.
    zanRefCountPtr<zanTexture> fromPixels = new zanTexture(raw, 2, 1, RPF_RGBA8, RTC_REPEAT, RTF_NEAREST,
                                                           zanTextureResources::BucketOf("raw"), "raw");
    zanRefCountPtr<zanTexture> empty =
        Table().AllocateTexture("empty", 8, 4, RPF_RGBA8, RTC_REPEAT, RTF_LINEAR);
    // The reference is what the GPU held before any restart, so the later comparisons test the
    // restoring alone and not the first upload.
    const std::vector<rgba_t> imagePixels = GPUPixels(fromImage.Get());
    const std::vector<rgba_t> rawPixels = GPUPixels(fromPixels.Get());

    // The restarts run one after another on the same textures, so each must also leave them fit to
    // survive the next.
    for (const rendererRestart_t &restart : rendererRestarts) {
        restart.run();
        // This has to hold before the pixels are read, because GPUPixels uses the GPU texture
        // without checking it. It asks for that texture again on each call, so nothing depends on
        // a pointer from before the restart.
        for (const zanTexture *texture : {fromImage.Get(), fromPixels.Get(), empty.Get()}) {
            ASSERT_NE(nullptr, texture->GetRHITexture())
                << restart.name << ": " << texture->GetName().c_str();
        }
        EXPECT_TRUE(imagePixels == GPUPixels(fromImage.Get())) << restart.name;
        EXPECT_TRUE(rawPixels == GPUPixels(fromPixels.Get())) << restart.name;
        // The empty texture was never given any pixels, so only its size and filter can be
        // compared.
        EXPECT_EQ(8, empty->GetRHITexture()->GetWidth()) << restart.name;
        EXPECT_EQ(4, empty->GetRHITexture()->GetHeight()) << restart.name;
        EXPECT_EQ(RTF_LINEAR, empty->GetRHITexture()->GetFilter()) << restart.name;
    }
}
