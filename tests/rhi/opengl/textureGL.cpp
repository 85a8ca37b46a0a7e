/*
 * Exercises texture objects against a live GL context. Each test makes textures through the shared
 * state object, drives them through their own methods, then checks the outcome by asking GL
 * directly instead of relying on what the objects report. Pattern supplies known texel bytes and
 * ReadBack fetches them again, so most checks compare a CPU-side model of the image with GL's
 * copy. GL's queries act on whatever is bound to the active unit, so a texture has to be bound
 * before it is inspected. The state object outlives a single texture, which is why tests measure
 * its counters and lists as differences and put back the clear values, settings and active unit
 * they change.
 */
#include "rhi/opengl/textureGL.h"

#include "core/cvar.h"
#include "rhi/opengl/contextGL.h"
#include "rhi/opengl/renderTargetGL.h"
#include "rhi/opengl/stateGL.h"
#include "rhi/rhi.h"
#include "rhi/rhiRenderTarget.h"
#include "support/glTestWindow.h"

// Has to come before the GL header: the header declares callable prototypes such as glGetTexImage
// only when this macro is already defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Fixture that adds small GL query helpers to the window fixture. Each helper starts its result at
// -1, because GL leaves the output untouched when a query fails; a failed query then shows up as a
// mismatch, not as a plausible 0.
class TextureGL : public zanGLTestWindow {
  protected:
    zanRHIStateGL &State() { return zanRHI::StateGL(); }

    static GLint Integer(GLenum query) {
        GLint value = -1;
        glGetIntegerv(query, &value);
        return value;
    }
    // Reads from the texture bound to the target on the active unit, not from a particular object,
    // so the caller must have bound the texture it means to inspect.
    static GLint TexParameter(GLenum target, GLenum parameter) {
        GLint value = -1;
        glGetTexParameteriv(target, parameter, &value);
        return value;
    }
    // Like TexParameter, this looks at the bound texture. A level that was never given storage
    // reports a width of 0, which the depth tests use to tell "no storage" from "allocated".
    static GLint LevelParameter(GLenum target, int level, GLenum parameter) {
        GLint value = -1;
        glGetTexLevelParameteriv(target, level, parameter, &value);
        return value;
    }
};

size_t BytesPerPixel(int format) {
    return static_cast<size_t>(zanRHI::GetPixelFormatInfo(format).bytesPerPixel);
}

// Distinct, exactly representable texel data of a format: bytes, halves or floats by the
// format's component type, so what GL stores reads back bit for bit.
std::vector<uint8_t> Pattern(int format, size_t pixelCount, int seed) {
    std::vector<uint8_t> bytes(pixelCount * BytesPerPixel(format));
    const uint32_t type = zanRHI::TranslatePixelFormat(format).componentType;
    if (type == GL_HALF_FLOAT) {
        static const uint16_t halves[] = {0x0000, 0x3C00, 0x3800, 0xC000, 0x3555, 0x4248, 0x7BFF, 0x0400};
        // The seed picks the starting entry: seed 1 begins with 0x3C00, seed 2 with 0x3800. The
        // sequence repeats after eight components, so seeds that differ by a multiple of 8 give
        // identical data.
        for (size_t i = 0; i < bytes.size() / 2; i++) {
            const uint16_t h = halves[(i + static_cast<size_t>(seed)) % 8];
            memcpy(&bytes[i * 2], &h, 2);
        }
    } else if (type == GL_FLOAT) {
        for (size_t i = 0; i < bytes.size() / 4; i++) {
            // Quarter steps are exact in binary floating point. Seed 1 gives -1, -0.75, -0.5 and
            // so on, so negative values and, on longer images, values above 1 also have to survive
            // unclamped.
            const float f = static_cast<float>(i) * 0.25f - static_cast<float>(seed);
            memcpy(&bytes[i * 4], &f, 4);
        }
    } else {
        for (size_t i = 0; i < bytes.size(); i++) {
            // 37 is odd, so 256 consecutive bytes are all different before the sequence repeats,
            // and a shifted row or texel shows up. Seed 0 starts 5, 42, 79; seed 1 starts 16, 53,
            // 90.
            bytes[i] = static_cast<uint8_t>(i * 37 + static_cast<size_t>(seed) * 11 + 5);
        }
    }
    return bytes;
}

// Reads a texture through GetImageData into a buffer of exactly the expected size plus a guard
// band, and checks that nothing was written past the end.
std::vector<uint8_t> ReadBack(zanRHITexture &texture, size_t expectedBytes) {
    const size_t guard = 64;
    std::vector<uint8_t> buffer(expectedBytes + guard, 0xCD);
    // The pointer is passed by reference, and GetImageData sets it to null for a texture it cannot
    // read back. Finding it unchanged therefore proves the read was not refused.
    void *pixels = buffer.data();
    texture.GetImageData(pixels);
    EXPECT_EQ(buffer.data(), pixels);
    for (size_t i = expectedBytes; i < buffer.size(); i++) {
        if (buffer[i] != 0xCD) {
            ADD_FAILURE() << "GetImageData wrote past the image at byte " << i;
            break;
        }
    }
    // Drops the guard band, so callers can compare the whole vector with their expected image.
    buffer.resize(expectedBytes);
    return buffer;
}

// Every listed colour format, and one above the table (which behaves as RGBA8).
const int colorFormats[] = {RPF_RGB8,  RPF_RGBA8,   RPF_R8,   RPF_RG8,   RPF_RGBA16F, RPF_R16F,
                            RPF_RG16F, RPF_RGBA32F, RPF_R32F, RPF_RG32F, 11,          200};

} // namespace

TEST_F(TextureGL, EachFormatRoundTripsThroughGetImageData) {
    // 5 x 3: RGB8, R8 and RG8 rows are not a multiple of 4 bytes, so both the upload and the
    // read-back must use tightly packed rows.
    const int width = 5;
    const int height = 3;
    for (int format : colorFormats) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        const std::vector<uint8_t> planar = Pattern(format, width * height, 1);
        zanRefCountPtr<zanRHITexture> texture2D =
            State().Allocate2DTexture(planar.data(), RTC_CLAMP_TO_EDGE, RTF_NEAREST,
                                      static_cast<rhiPixelFormat_t>(format), 0, width, height, 1, 1);
        State().BindTexture(texture2D.Get());
        EXPECT_EQ(planar, ReadBack(*texture2D, planar.size()));
        // Matching bytes alone would not prove the storage format: 8-bit data kept in a wider
        // format can read back the same. GL is therefore asked what level 0 really uses.
        EXPECT_EQ(zanRHI::TranslatePixelFormat(format).internalFormat,
                  static_cast<uint32_t>(LevelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT)));

        // Seven texels make 21 bytes in RGB8, 7 in R8 and 14 in RG8, so the 1-D path meets lengths
        // that are not multiples of 4 as well.
        const std::vector<uint8_t> line = Pattern(format, 7, 2);
        zanRefCountPtr<zanRHITexture> texture1D = State().Allocate1DTexture(
            line.data(), RTC_REPEAT, RTF_LINEAR, static_cast<rhiPixelFormat_t>(format), 0, 7);
        State().BindTexture(texture1D.Get());
        EXPECT_EQ(line, ReadBack(*texture1D, line.size()));
    }
}

TEST_F(TextureGL, UpdatesWriteTheirRectangleOnly) {
    // RGB8 with odd widths, as movie frames come: rows of 21 and 9 bytes.
    const int width = 7;
    const int height = 5;
    std::vector<uint8_t> image = Pattern(RPF_RGB8, width * height, 3);
    zanRefCountPtr<zanRHITexture> texture =
        State().Allocate2DTexture(image.data(), RTC_REPEAT, RTF_LINEAR, RPF_RGB8, 0, width, height, 1, 1);
    const std::vector<uint8_t> patch = Pattern(RPF_RGB8, 3 * 2, 9);
    // The arguments after the data are x, y, width and height: columns 2 to 4 of rows 1 and 2.
    texture->Get2DTexture()->UpdateRect(patch.data(), 2, 1, 3, 2);
    // Applies the same patch to the CPU copy. Row 0 of the patch lands at byte (1 * 7 + 2) * 3 =
    // 27 and row 1 at (2 * 7 + 2) * 3 = 48. Comparing the whole image afterwards also catches
    // writes outside the rectangle.
    for (int row = 0; row < 2; row++) {
        memcpy(&image[((1 + row) * width + 2) * 3], &patch[row * 3 * 3], 3 * 3);
    }
    State().BindTexture(texture.Get());
    EXPECT_EQ(image, ReadBack(*texture, image.size()));
    EXPECT_EQ(4, Integer(GL_UNPACK_ALIGNMENT)) << "the upload must put GL's alignment back";

    std::vector<uint8_t> line = Pattern(RPF_R8, 9, 1);
    zanRefCountPtr<zanRHITexture> texture1D =
        State().Allocate1DTexture(line.data(), RTC_REPEAT, RTF_LINEAR, RPF_R8, 0, 9);
    const uint8_t segment[3] = {200, 201, 202};
    // Takes the first texel and a count: texels 4 to 6 of the nine change, while 0 to 3 and 7 to 8
    // must keep their old values.
    texture1D->Get1DTexture()->Update(segment, 4, 3);
    memcpy(&line[4], segment, 3);
    State().BindTexture(texture1D.Get());
    EXPECT_EQ(line, ReadBack(*texture1D, line.size()));
}

TEST_F(TextureGL, MipLevelsComeFromConsecutiveTightlyPackedImages) {
    struct Case {
        int format;
        int width, height, levels;
        // The expected size of each level, written out by hand so that the test does not repeat
        // the halving rule it is checking. Both lists need one entry per level.
        std::vector<int> levelWidths, levelHeights;
    };
    const Case cases[] = {
        // 64 x 16 RGBA8 with 4 levels: the levels start at 0, 4096, 5120 and 5376.
        {RPF_RGBA8, 64, 16, 4, {64, 32, 16, 8}, {16, 8, 4, 2}},
        // One side of 2 stays 1 from level 1 on.
        {RPF_RGBA8, 8, 2, 3, {8, 4, 2}, {2, 1, 1}},
        // One byte a pixel: the levels start at 0, 32 and 40, and 42 bytes are all there is.
        {RPF_R8, 8, 4, 3, {8, 4, 2}, {4, 2, 1}},
        {RPF_RG32F, 4, 4, 3, {4, 2, 1}, {4, 2, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " " << c.width << " x " << c.height);
        // Sums pixels, not bytes; Pattern multiplies by the pixel size. The 8 x 2 RGBA8 case has
        // 16 + 4 + 2 = 22 pixels, which is 88 bytes.
        size_t total = 0;
        for (int level = 0; level < c.levels; level++) {
            total += static_cast<size_t>(c.levelWidths[level] * c.levelHeights[level]);
        }
        // Exactly the caller's data: a level offset computed too large reads past it (ASan).
        const std::vector<uint8_t> data = Pattern(c.format, total, 4);
        // A separate heap block of precisely this size, since a vector may own spare capacity
        // behind its last element that would hide a small overread.
        uint8_t *exact = static_cast<uint8_t *>(malloc(data.size()));
        memcpy(exact, data.data(), data.size());
        zanRefCountPtr<zanRHITexture> texture =
            State().Allocate2DTexture(exact, RTC_REPEAT, RTF_LINEAR, static_cast<rhiPixelFormat_t>(c.format),
                                      0, c.width, c.height, 1, c.levels);
        // Released before anything is read back, so the texture must have taken its own copy of
        // the texels during allocation.
        free(exact);
        EXPECT_EQ(c.levels, texture->GetMipLevels());

        State().BindTexture(texture.Get());
        // The chain may stop before 1 x 1: a full one for 64 x 16 has seven levels, but this case
        // supplies four, so the maximum level must be 3. Without that limit GL would treat the
        // texture as incomplete when a mipmapping filter samples it.
        EXPECT_EQ(c.levels - 1, TexParameter(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL));
        const zanRHI::glPixelFormat_t &gl = zanRHI::TranslatePixelFormat(c.format);
        size_t offset = 0;
        for (int level = 0; level < c.levels; level++) {
            SCOPED_TRACE(testing::Message() << "level " << level);
            EXPECT_EQ(c.levelWidths[level], LevelParameter(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH));
            EXPECT_EQ(c.levelHeights[level], LevelParameter(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT));
            const size_t bytes =
                static_cast<size_t>(c.levelWidths[level] * c.levelHeights[level]) * BytesPerPixel(c.format);
            std::vector<uint8_t> read(bytes);
            // Tight rows match the layout of the source data. The alignment goes back to GL's
            // default of 4 straight after, so later reads do not inherit it.
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glGetTexImage(GL_TEXTURE_2D, level, gl.clientFormat, gl.componentType, read.data());
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            // Cuts this level's slice out of the source. For level 1 of the 64 x 16 case, that is
            // bytes 4096 to 5119.
            EXPECT_EQ(std::vector<uint8_t>(data.begin() + static_cast<long>(offset),
                                           data.begin() + static_cast<long>(offset + bytes)),
                      read);
            offset += bytes;
        }
    }
}

TEST_F(TextureGL, FilterAndClampModesReachGL) {
    // Pairs a raw filter number with the GL filter expected from it. Plain ints allow numbers such
    // as 9, which must come out as linear, to be passed through the casts below.
    struct Case {
        int filter;
        GLint glFilter;
    };
    const Case filters[] = {{0, GL_LINEAR},  {1, GL_LINEAR}, {2, GL_NEAREST},
                            {3, GL_NEAREST}, {4, GL_LINEAR}, {9, GL_LINEAR}};
    // The same idea for wrapping: 7 must come out as repeat, just as 0 and 2 do.
    struct ClampCase {
        int clamp;
        GLint wrap;
    };
    const ClampCase clamps[] = {
        {0, GL_REPEAT}, {1, GL_CLAMP_TO_EDGE}, {2, GL_REPEAT}, {3, GL_MIRRORED_REPEAT}, {7, GL_REPEAT}};
    const uint8_t texel[4] = {1, 2, 3, 4};
    // Six filters times five clamp modes give 30 combinations, each tried on all four texture
    // shapes, so a mapping applied in one allocation path but forgotten in another is caught.
    for (const Case &f : filters) {
        for (const ClampCase &c : clamps) {
            SCOPED_TRACE(testing::Message() << "filter " << f.filter << " clamp " << c.clamp);
            const rhiTexClampMode_t clamp = static_cast<rhiTexClampMode_t>(c.clamp);
            const rhiTexFilterMode_t filter = static_cast<rhiTexFilterMode_t>(f.filter);
            const uint8_t *faces[6] = {texel, texel, texel, texel, texel, texel};
            struct Made {
                zanRefCountPtr<zanRHITexture> texture;
                GLenum target;
                // How many wrap axes to check, counted from S: a 1-D texture has S, a 2-D one S
                // and T, while volumes and cube maps also have R.
                int axes;
            };
            Made made[] = {
                {State().Allocate1DTexture(texel, clamp, filter, RPF_RGBA8, 0, 1), GL_TEXTURE_1D, 1},
                {State().Allocate2DTexture(texel, clamp, filter, RPF_RGBA8, 0, 1, 1, 1, 1), GL_TEXTURE_2D, 2},
                {State().Allocate3DTexture(texel, clamp, filter, RPF_RGBA8, 0, 1, 1, 1), GL_TEXTURE_3D, 3},
                {State().AllocateCubeMapTexture(faces, clamp, filter, RPF_RGBA8, 0, 1, 1),
                 GL_TEXTURE_CUBE_MAP, 3},
            };
            for (Made &m : made) {
                State().BindTexture(m.texture.Get());
                EXPECT_EQ(m.target, zanGLTextureUnits::GetTextureDimentionalType(*m.texture));
                EXPECT_EQ(f.glFilter, TexParameter(m.target, GL_TEXTURE_MIN_FILTER));
                EXPECT_EQ(f.glFilter, TexParameter(m.target, GL_TEXTURE_MAG_FILTER));
                // A cube map always clamps to its edges.
                const GLint wrap = m.target == GL_TEXTURE_CUBE_MAP ? GL_CLAMP_TO_EDGE : c.wrap;
                const GLenum axes[3] = {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R};
                for (int axis = 0; axis < m.axes; axis++) {
                    EXPECT_EQ(wrap, TexParameter(m.target, axes[axis])) << "axis " << axis;
                }
                // The object reports the values it was asked for, not what GL received. With clamp
                // 7, GL repeats but GetClamp still returns 7; a cube map made with clamp 0 returns
                // 0 although GL clamps it to the edge.
                EXPECT_EQ(c.clamp, m.texture->GetClamp());
                EXPECT_EQ(f.filter, m.texture->GetFilter());
            }
        }
    }
}

TEST_F(TextureGL, ChangeParametersAppliesOnlyWhatChanged) {
    const uint8_t texel[4] = {9, 9, 9, 9};
    zanRefCountPtr<zanRHITexture> planar =
        State().Allocate2DTexture(texel, RTC_REPEAT, RTF_LINEAR, RPF_RGBA8, 0, 1, 1, 1, 1);
    zanRefCountPtr<zanRHITexture> line =
        State().Allocate1DTexture(texel, RTC_REPEAT, RTF_LINEAR, RPF_RGBA8, 0, 1);

    // Sampled after both allocations, so that the state changes these cause do not count towards
    // the comparison.
    const int before = State().GetCounters().stateChanges;
    planar->ChangeParameters(RTC_REPEAT, RTF_LINEAR);
    line->ChangeParameters(RTC_REPEAT, RTF_LINEAR);
    EXPECT_EQ(before, State().GetCounters().stateChanges) << "unchanged parameters touch nothing";

    planar->ChangeParameters(RTC_CLAMP_TO_EDGE, RTF_NEAREST);
    // ChangeParameters leaves the texture bound on the active unit. The parameter queries here
    // depend on that, as there is no BindTexture call before them.
    EXPECT_EQ(planar->GetName(), static_cast<uint32_t>(Integer(GL_TEXTURE_BINDING_2D)));
    EXPECT_EQ(GL_CLAMP_TO_EDGE, TexParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S));
    EXPECT_EQ(GL_CLAMP_TO_EDGE, TexParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T));
    EXPECT_EQ(GL_NEAREST, TexParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER));
    line->ChangeParameters(RTC_MIRRORED_REPEAT, RTF_NEAREST);
    EXPECT_EQ(GL_MIRRORED_REPEAT, TexParameter(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S));
    EXPECT_EQ(GL_NEAREST, TexParameter(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER));
    // A lower bound of one state change for each of the two textures; the exact number is left
    // open.
    EXPECT_LE(before + 2, State().GetCounters().stateChanges);
    EXPECT_EQ(RTC_CLAMP_TO_EDGE, planar->GetClamp());
    EXPECT_EQ(RTF_NEAREST, planar->GetFilter());
}

TEST_F(TextureGL, MultisampledTexturesHoldNoReadableImage) {
    zanRefCountPtr<zanRHITexture> texture =
        State().Allocate2DTexture(nullptr, RTC_REPEAT, RTF_LINEAR, RPF_RGBA8, 3, 16, 16, 4, 0);
    EXPECT_EQ(4, texture->GetSamples());
    EXPECT_EQ(1, texture->GetMipLevels());
    EXPECT_EQ(3u, texture->GetUsage());
    EXPECT_EQ(static_cast<uint32_t>(GL_TEXTURE_2D_MULTISAMPLE),
              zanGLTextureUnits::GetTextureDimentionalType(*texture));
    State().BindTexture(texture.Get());
    EXPECT_EQ(4, LevelParameter(GL_TEXTURE_2D_MULTISAMPLE, 0, GL_TEXTURE_SAMPLES));

    uint8_t buffer[16];
    // Starts out non-null, so a null afterwards can only come from GetImageData reporting that
    // there is no image.
    void *pixels = buffer;
    texture->GetImageData(pixels);
    EXPECT_EQ(nullptr, pixels);
    const uint8_t texel[4] = {1, 2, 3, 4};
    // GL accepts neither client pixels nor filter and wrap parameters for a multisampled texture,
    // so the next three calls must return without touching state. The unchanged counter shows it,
    // and GetClamp still giving repeat shows that the refused parameters were not recorded either.
    const int before = State().GetCounters().stateChanges;
    texture->Get2DTexture()->UpdateRect(texel, 0, 0, 1, 1);
    texture->ChangeParameters(RTC_CLAMP_TO_EDGE, RTF_NEAREST);
    texture->Get2DTexture()->CopyRenderTarget(nullptr, 0, 0, 0);
    EXPECT_EQ(before, State().GetCounters().stateChanges);
    EXPECT_EQ(RTC_REPEAT, texture->GetClamp());
}

TEST_F(TextureGL, ThreeDimensionalTexturesUploadAndUpdate) {
    const int w = 3, h = 2, d = 4;
    std::vector<uint8_t> volume = Pattern(RPF_RGB8, w * h * d, 5);
    // Passes usage 7 on purpose: the later check expects 0, because volumes drop it.
    zanRefCountPtr<zanRHITexture> texture =
        State().Allocate3DTexture(volume.data(), RTC_REPEAT, RTF_LINEAR, RPF_RGB8, 7, w, h, d);
    ASSERT_NE(nullptr, texture->Get3DTexture());
    EXPECT_EQ(d, texture->GetDepth());
    EXPECT_EQ(0u, texture->GetUsage()) << "a 3-D texture keeps no usage word";

    const std::vector<uint8_t> patch = Pattern(RPF_RGB8, 1 * 2 * 2, 8);
    // The arguments are x, y, z, then width, height and depth: one column at x = 1, both rows,
    // slices 2 and 3.
    texture->Get3DTexture()->Update(patch.data(), 1, 0, 2, 1, 2, 2);
    for (int z = 0; z < 2; z++) {
        for (int y = 0; y < 2; y++) {
            // Texels are ordered by slice, then row, then column. The first patch texel goes to
            // byte ((2 * 2 + 0) * 3 + 1) * 3 = 39 and the last, at z = 1 and y = 1, to ((3 * 2 +
            // 1) * 3 + 1) * 3 = 66.
            memcpy(&volume[(((2 + z) * h + y) * w + 1) * 3], &patch[(z * 2 + y) * 3], 3);
        }
    }
    State().BindTexture(texture.Get());
    // Read through GL directly, since GetImageData refuses volumes. Rows are 3 * 3 = 9 bytes;
    // under the default alignment GL would pad them to 12, breaking the comparison and overrunning
    // the buffer.
    std::vector<uint8_t> read(volume.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_3D, 0, GL_RGB, GL_UNSIGNED_BYTE, read.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    EXPECT_EQ(volume, read);

    uint8_t buffer[4];
    void *pixels = buffer;
    texture->GetImageData(pixels);
    EXPECT_EQ(nullptr, pixels) << "only 1-D and 2-D textures read back";

    zanRefCountPtr<zanRHITexture> depth =
        State().Allocate3DTexture(nullptr, RTC_REPEAT, RTF_LINEAR, RPF_DEPTH, 0, 4, 4, 4);
    State().BindTexture(depth.Get());
    EXPECT_EQ(0, LevelParameter(GL_TEXTURE_3D, 0, GL_TEXTURE_WIDTH)) << "a DEPTH volume gets no storage";
}

TEST_F(TextureGL, CubeMapFacesUploadInOrderAndUpdateByAxis) {
    const int size = 3;
    std::vector<std::vector<uint8_t>> faces;
    const uint8_t *pointers[6];
    for (int face = 0; face < 6; face++) {
        // Seeds 0, 3, 6, 9, 12 and 15 make the six faces different, so two swapped faces cannot
        // pass unnoticed.
        faces.push_back(Pattern(RPF_RGBA8, size * size, face * 3));
        pointers[face] = faces.back().data();
    }
    zanRefCountPtr<zanRHITexture> cube =
        State().AllocateCubeMapTexture(pointers, RTC_REPEAT, RTF_NEAREST, RPF_RGBA8, 5, size, size);
    ASSERT_NE(nullptr, cube->GetCubeMapTexture());

    // Binds the cube on each call, because glGetTexImage reads whatever is bound. GL numbers the
    // face targets consecutively as +X, -X, +Y, -Y, +Z, -Z, so adding the index selects the face.
    // RGBA8 rows of 12 bytes need no change of pack alignment.
    auto readFace = [&](int face) {
        State().BindTexture(cube.Get());
        std::vector<uint8_t> read(faces[0].size());
        glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face), 0, GL_RGBA,
                      GL_UNSIGNED_BYTE, read.data());
        return read;
    };
    for (int face = 0; face < 6; face++) {
        EXPECT_EQ(faces[face], readFace(face)) << "face " << face;
    }
    State().BindTexture(cube.Get());
    // Each face has a single level, and limiting the range to level 0 keeps the cube complete
    // without further mip levels.
    EXPECT_EQ(0, TexParameter(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BASE_LEVEL));
    EXPECT_EQ(0, TexParameter(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL));

    // An axis direction and the face index it must select, in the same order as the upload.
    struct Case {
        int x, y, z;
        int face; // -1: nothing written
    };
    const Case cases[] = {
        {1, 0, 0, 0},
        {-1, 0, 0, 1},
        {0, 1, 0, 2},
        {0, -1, 0, 3},
        {0, 0, 1, 4},
        {0, 0, -1, 5},
        // The first non-zero component decides.
        {0, -1, 1, 3},
        {1, 1, 1, 0},
        {0, 0, 0, -1},
    };
    // Gives every case its own image. These seeds lie above those of the initial faces, so a write
    // to the wrong face cannot happen to match what was already there.
    int seed = 50;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.z);
        const std::vector<uint8_t> image = Pattern(RPF_RGBA8, size * size, seed++);
        cube->GetCubeMapTexture()->SetCubeMapFaceImage(c.x, c.y, c.z, image.data());
        // The model accumulates: face 0 is replaced by the first case and again by (1, 1, 1). All
        // six faces are compared after each case, so a stray write is caught as well as a missing
        // one. For (0, 0, 0) the model stays as it was.
        if (c.face >= 0) {
            faces[c.face] = image;
        }
        for (int face = 0; face < 6; face++) {
            EXPECT_EQ(faces[face], readFace(face)) << "face " << face;
        }
    }

    uint8_t buffer[4];
    void *pixels = buffer;
    cube->GetImageData(pixels);
    EXPECT_EQ(nullptr, pixels);
}

TEST_F(TextureGL, CubeMapFaceOutsideTheAxesIsAnAssertionAndWritesNothing) {
    const int size = 2;
    const std::vector<uint8_t> original = Pattern(RPF_RGBA8, size * size, 1);
    const uint8_t *pointers[6] = {original.data(), original.data(), original.data(),
                                  original.data(), original.data(), original.data()};
    zanRefCountPtr<zanRHITexture> cube =
        State().AllocateCubeMapTexture(pointers, RTC_CLAMP_TO_EDGE, RTF_LINEAR, RPF_RGBA8, 0, size, size);
    const std::vector<uint8_t> image = Pattern(RPF_RGBA8, size * size, 9);

    // Under this setting a failed assertion reports on stderr and the call returns, which the
    // count below relies on. It is set to "1" again once the two calls are done.
    setenv("ZAN_HEADLESS", "Continue", 1);
    testing::internal::CaptureStderr();
    // Both directions have a component other than -1, 0 or 1, one on x and one on y, so neither
    // names a face.
    cube->GetCubeMapTexture()->SetCubeMapFaceImage(2, 0, 0, image.data());
    cube->GetCubeMapTexture()->SetCubeMapFaceImage(0, -3, 0, image.data());
    const std::string boxes = testing::internal::GetCapturedStderr();
    setenv("ZAN_HEADLESS", "1", 1);
    size_t count = 0;
    // Counts the reports by searching on from one character past the previous hit. Two bad calls
    // must give exactly two.
    for (size_t at = boxes.find("Condition: 0\n"); at != std::string::npos;
         at = boxes.find("Condition: 0\n", at + 1)) {
        count++;
    }
    EXPECT_EQ(2u, count) << boxes;

    State().BindTexture(cube.Get());
    for (int face = 0; face < 6; face++) {
        std::vector<uint8_t> read(original.size());
        glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face), 0, GL_RGBA,
                      GL_UNSIGNED_BYTE, read.data());
        EXPECT_EQ(original, read) << "face " << face;
    }
}

TEST_F(TextureGL, CreatingATextureLeavesTheUnitCacheTruthful) {
    // The state believes texture A is bound on unit 0; making more textures binds and unbinds
    // GL directly on that unit. Binding A afterwards must really bind it.
    const uint8_t texel[4] = {1, 1, 1, 1};
    const uint8_t *faces[6] = {texel, texel, texel, texel, texel, texel};
    zanRefCountPtr<zanRHITexture> a =
        State().Allocate2DTexture(texel, RTC_REPEAT, RTF_LINEAR, RPF_RGBA8, 0, 1, 1, 1, 1);
    zanRefCountPtr<zanRHITexture> cubeA =
        State().AllocateCubeMapTexture(faces, RTC_REPEAT, RTF_LINEAR, RPF_RGBA8, 0, 1, 1);
    State().SetActiveTexture(0);

    State().BindTexture(a.Get());
    zanRefCountPtr<zanRHITexture> b =
        State().Allocate2DTexture(texel, RTC_REPEAT, RTF_LINEAR, RPF_RGBA8, 0, 1, 1, 1, 1);
    State().BindTexture(a.Get());
    // Asks GL, not the state object, because the cached binding is the thing under test.
    EXPECT_EQ(a->GetName(), static_cast<uint32_t>(Integer(GL_TEXTURE_BINDING_2D)));

    State().BindTexture(cubeA.Get());
    zanRefCountPtr<zanRHITexture> cubeB =
        State().AllocateCubeMapTexture(faces, RTC_REPEAT, RTF_LINEAR, RPF_RGBA8, 0, 1, 1);
    // Repeats the check for cube maps: GL keeps a separate binding per target on each unit, so a
    // correct 2-D entry says nothing about this one.
    State().BindTexture(cubeA.Get());
    EXPECT_EQ(cubeA->GetName(), static_cast<uint32_t>(Integer(GL_TEXTURE_BINDING_CUBE_MAP)));

    // The face upload binds the cube directly, too.
    cubeB->GetCubeMapTexture()->SetCubeMapFaceImage(0, 0, 1, texel);
    State().BindTexture(cubeA.Get());
    EXPECT_EQ(cubeA->GetName(), static_cast<uint32_t>(Integer(GL_TEXTURE_BINDING_CUBE_MAP)));
}

TEST_F(TextureGL, ADeletedTextureIsForgottenOnEveryUnit) {
    const uint8_t red[4] = {255, 0, 0, 255};
    const uint8_t green[4] = {0, 255, 0, 255};
    zanRefCountPtr<zanRHITexture> first =
        State().Allocate2DTexture(red, RTC_REPEAT, RTF_LINEAR, RPF_RGBA8, 0, 1, 1, 1, 1);
    const uint32_t firstName = first->GetName();
    // Binds the same texture on several units that are not adjacent, so forgetting it has to cover
    // more than one cache entry.
    for (int unit : {1, 3, 4}) {
        State().SetActiveTexture(unit);
        State().BindTexture(first.Get());
    }
    // Makes a unit without the texture active before the release, so clearing just the active
    // unit's entry would not be enough.
    State().SetActiveTexture(0);
    // Drops the last reference, which deletes the GL texture. GL resets its own bindings of a
    // deleted name to 0, and the cached names must follow.
    first = nullptr;
    for (int unit : {1, 3, 4}) {
        EXPECT_EQ(0u, State().TextureUnits().GetBoundTextureName(unit)) << "unit " << unit;
    }

    // GL hands the freed name out again; binding the new texture on those units must not be
    // skipped as "already bound".
    zanRefCountPtr<zanRHITexture> second =
        State().Allocate2DTexture(green, RTC_REPEAT, RTF_LINEAR, RPF_RGBA8, 0, 1, 1, 1, 1);
    if (second->GetName() != firstName) {
        GTEST_LOG_(INFO) << "the driver did not reuse the name; the cache check above still holds";
    }
    for (int unit : {1, 3, 4}) {
        State().SetActiveTexture(unit);
        State().BindTexture(second.Get());
        EXPECT_EQ(second->GetName(), static_cast<uint32_t>(Integer(GL_TEXTURE_BINDING_2D)))
            << "unit " << unit;
        // Starts as neither red nor green, so a read that returns nothing, or one from another
        // texture, fails the comparison.
        uint8_t pixel[4] = {0, 0, 0, 0};
        void *pixels = pixel;
        second->GetImageData(pixels);
        EXPECT_EQ(0, memcmp(green, pixel, 4)) << "unit " << unit;
    }
    State().SetActiveTexture(0);
}

TEST_F(TextureGL, TexturesLiveInTheStateListUntilTheLastReference) {
    // Other textures may already be in the list, so the checks are relative to this count.
    const int before = zanRefResource::CountList(State().resources.textureList);
    const uint8_t texel[4] = {0, 0, 0, 0};
    zanRefCountPtr<zanRHITexture> a =
        State().Allocate2DTexture(texel, RTC_REPEAT, RTF_LINEAR, RPF_RGBA8, 12, 1, 1, 1, 1);
    EXPECT_EQ(12u, a->GetUsage());
    EXPECT_EQ(1, a->GetReferenceCount());
    {
        // A second reference to the same object: the list must still grow by just one, and the end
        // of this scope must not delete the texture.
        zanRefCountPtr<zanRHITexture> b = a;
        EXPECT_EQ(before + 1, zanRefResource::CountList(State().resources.textureList));
    }
    // Saved now, because the object is gone by the time GL is asked whether the name still exists.
    const GLuint name = a->GetName();
    EXPECT_TRUE(glIsTexture(name));
    a = nullptr;
    EXPECT_EQ(before, zanRefResource::CountList(State().resources.textureList));
    EXPECT_FALSE(glIsTexture(name));
}

TEST_F(TextureGL, AnisotropyFollowsTheSettingUpToTheGPUMaximum) {
    if (!zanRHI::cCtx->HasAnisotropicTextures()) {
        GTEST_SKIP() << "no anisotropic filtering on this GPU";
    }
    // The limit depends on the GPU, so expected values are computed from it: with a maximum of 16,
    // setting "2" gives 2 and "100000" is capped to 16. A maximum below 2 means 1 throughout.
    const int maximum = static_cast<int>(static_cast<zanRHIContextGL *>(zanRHI::cCtx)->GetMaxAnisotropy());
    struct Case {
        const char *setting;
        float expected;
    };
    const Case cases[] = {
        {"0", 1.0f}, // nothing applied: GL's own default
        {"1", 1.0f},
        {"2", maximum >= 2 ? 2.0f : 1.0f},
        {"100000", static_cast<float>(maximum < 2 ? 1 : maximum)},
    };
    const uint8_t texel[4] = {0, 0, 0, 0};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setting);
        zanRHI::cvarMaxAnisotropic.Set(c.setting);
        zanRefCountPtr<zanRHITexture> texture =
            State().Allocate2DTexture(texel, RTC_REPEAT, RTF_ANISOTROPIC, RPF_RGBA8, 0, 1, 1, 1, 1);
        State().BindTexture(texture.Get());
        // GL's level is at least 1, so starting from 0 makes a failed query visible.
        GLfloat level = 0;
        glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY, &level);
        EXPECT_EQ(c.expected, level);

        // A linear texture never gets it.
        zanRefCountPtr<zanRHITexture> linear =
            State().Allocate2DTexture(texel, RTC_REPEAT, RTF_LINEAR, RPF_RGBA8, 0, 1, 1, 1, 1);
        State().BindTexture(linear.Get());
        glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY, &level);
        EXPECT_EQ(1.0f, level);
    }

    // A changed setting reaches a texture the next time it is bound.
    zanRHI::cvarMaxAnisotropic.Set("1");
    zanRefCountPtr<zanRHITexture> texture =
        State().Allocate2DTexture(texel, RTC_REPEAT, RTF_ANISOTROPIC, RPF_RGBA8, 0, 1, 1, 1, 1);
    // Changed after the texture was created with "1", so the new level can only arrive through the
    // bind below.
    zanRHI::cvarMaxAnisotropic.Set("2");
    // Clears the remembered bindings, so that the next BindTexture cannot be skipped as already
    // bound.
    State().ClearTextureState();
    State().BindTexture(texture.Get());
    GLfloat level = 0;
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY, &level);
    EXPECT_EQ(maximum >= 2 ? 2.0f : 1.0f, level);
    // The setting is global and would otherwise carry over into later tests.
    zanRHI::cvarMaxAnisotropic.Set("0");
}

TEST_F(TextureGL, DepthTexturesGetStorageFromTheirFirstCopy) {
    zanRefCountPtr<zanRHITexture> depth =
        State().Allocate2DTexture(nullptr, RTC_CLAMP_TO_EDGE, RTF_NEAREST, RPF_DEPTH, 0, 16, 8, 1, 1);
    State().BindTexture(depth.Get());
    // Allocating a depth texture without data creates the object but no storage yet, so the size
    // seen after the copy must have come from the copy.
    EXPECT_EQ(0, LevelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH));

    zanRefCountPtr<zanRHIRenderTarget> target = State().AllocateRenderTarget(16, 8, 2, 1);
    zanRefCountPtr<zanRHITexture> colour =
        State().Allocate2DTexture(nullptr, RTC_CLAMP_TO_EDGE, RTF_NEAREST, RPF_RGBA8, 0, 16, 8, 1, 1);
    target->AddColorAttachment(0, colour.Get(), RPF_RGBA8, 0);
    ASSERT_TRUE(target->IsComplete());
    State().BindRenderTarget(target.Get(), 1);
    // 0.25 differs from the usual clear depth of 1, so the values read back later must come from
    // this clear. ClearBuffer(2) clears depth, whereas the colour test passes 1.
    State().SetClearDepth(0.25f);
    State().ClearBuffer(2);
    State().UnBindRenderTarget();
    // Puts the clear depth back for whatever clears next.
    State().SetClearDepth(1.0f);

    // glReadBuffer takes no depth attachment: the copy must not try one (the fixture checks
    // that GL reported no error).
    depth->Get2DTexture()->CopyRenderTarget(target.Get(), 0, 0, 0);
    // The copy has to read from the target's framebuffer, so it must leave the window's
    // framebuffer bound and the read buffer set to back again. The window's name is taken from the
    // state, as it need not be 0.
    EXPECT_EQ(static_cast<uint32_t>(State().frameBuffers.windowFrameBuffer),
              static_cast<uint32_t>(Integer(GL_FRAMEBUFFER_BINDING)));
    EXPECT_EQ(RBM_BACK, State().frameBuffers.readBuffer);
    State().BindTexture(depth.Get());
    EXPECT_EQ(16, LevelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH));
    EXPECT_EQ(8, LevelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT));
    // Prefilled with -1, which no depth can be, so texels that GL did not write fail.
    std::vector<float> depths(16 * 8, -1.0f);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
    for (float value : depths) {
        // A fixed-point depth buffer cannot store 0.25 exactly, hence the tolerance.
        EXPECT_NEAR(0.25f, value, 1e-3f);
    }
}

TEST_F(TextureGL, CopyRenderTargetTakesTheTargetsOrTheWindowsPixels) {
    zanRefCountPtr<zanRHIRenderTarget> target = State().AllocateRenderTarget(8, 8, 0, 1);
    zanRefCountPtr<zanRHITexture> attachments[2];
    for (int index = 0; index < 2; index++) {
        attachments[index] =
            State().Allocate2DTexture(nullptr, RTC_CLAMP_TO_EDGE, RTF_NEAREST, RPF_RGBA8, 0, 8, 8, 1, 1);
        target->AddColorAttachment(index, attachments[index].Get(), RPF_RGBA8, 0);
    }
    // Both attachments are bound for drawing, so the blue clear reaches attachment 1, the one
    // copied from below.
    State().BindRenderTarget(target.Get(), 2);
    State().SetClearColor(0, 0, 1, 1);
    State().ClearBuffer(1);
    // Must precede the yellow clear. Otherwise that clear would land in the target and both
    // sources would hold the same colour.
    State().UnBindRenderTarget();
    State().SetClearColor(1, 1, 0, 1);
    State().ClearBuffer(1);

    // One case per source. The two clear colours differ, so copying from the wrong framebuffer is
    // caught; clear components of 0 and 1 become bytes 0 and 255.
    struct Case {
        bool fromTarget;
        pixel_t expected;
    };
    const Case cases[] = {{true, {0, 0, 255, 255}}, {false, {255, 255, 0, 255}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fromTarget ? "from attachment 1" : "from the window");
        zanRefCountPtr<zanRHITexture> copy =
            State().Allocate2DTexture(nullptr, RTC_CLAMP_TO_EDGE, RTF_NEAREST, RPF_RGBA8, 0, 4, 4, 1, 1);
        const int before = State().GetCounters().stateChanges;
        // Attachment 1, starting at (2, 2). The copy takes its size from the 4 x 4 texture, so it
        // covers 2 to 5 on both axes and stays inside the 8 x 8 target. A null target selects the
        // window.
        copy->Get2DTexture()->CopyRenderTarget(c.fromTarget ? target.Get() : nullptr, 1, 2, 2);
        EXPECT_LT(before, State().GetCounters().stateChanges);
        EXPECT_EQ(State().frameBuffers.windowFrameBuffer,
                  static_cast<uint32_t>(Integer(GL_FRAMEBUFFER_BINDING)));
        State().BindTexture(copy.Get());
        std::vector<uint8_t> pixels = ReadBack(*copy, 4 * 4 * 4);
        // 4 x 4 RGBA8 is 64 bytes, so a step of 4 visits 16 pixels, and i / 4 is the pixel index
        // in the message.
        for (size_t i = 0; i < pixels.size(); i += 4) {
            EXPECT_EQ(c.expected, (pixel_t{pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]}))
                << "pixel " << i / 4;
        }
    }
}
