/*
 * Checks zanImage from three sides: decoding TGA, BMP and PNG bytes, editing the pixel buffer in
 * place, and writing it out again. Most tests build a file in memory, hand it to Decode or a
 * LoadFrom call, and compare the result with a reference picture through PixelAt and
 * ExpectPicture. The tests on ImageFile go through LoadFromFile instead, with a folder and a
 * package service set up for each test, and those on ImageReadBack need a real GL window. Two
 * facts run through the whole: a buffer can be larger than its picture, and the writers take
 * buffer row 0 as the bottom row.
 */
#include "renderer/image.h"

#include "core/cvar.h"
#include "core/qar/pakFileLocal.h"
#include "framework/binFile/binFile.h"
#include "framework/heap.h"
#include "framework/log.h"
#include "framework/zstring.h"
#include "math/color.h"
#include "support/serviceSwap.h"
#include "support/testFolder.h"
#include "support/zipWriter.h"

#include "renderer/imageFixtures.h"
#include "support/glTestWindow.h"
#include "support/printCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

using zanTestImages::Bytes;
using zanTestImages::picture_t;
using zanTestImages::Reference;
using zanTestImages::rgba_t;

namespace {

// The row stride is the buffer width, not the image width: in a 3 x 5 picture with a 4 x 8 buffer,
// pixel (2, 1) starts at byte (1 * 4 + 2) * 4 = 24. Four bytes per pixel are assumed, so the image
// must be TCM_RGBA, and x and y must lie inside the buffer because nothing is checked here.
rgba_t PixelAt(const zanImage &image, int x, int y) {
    const uint8_t *p = image.GetPixels() + (size_t(y) * size_t(image.GetBufferWidth()) + size_t(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// The picture's pixels at the top-left of the image (alpha 255 where the file has none) and
// zero everywhere else in the buffer.
void ExpectPicture(const zanImage &image, const picture_t &picture, bool fileHasAlpha,
                   const std::string &what, bool pictureIsTheImage = true) {
    // A failed ASSERT leaves this helper but not the test that called it, so a caller's loop goes
    // on to its next file. That is why each message carries the name passed in what.
    ASSERT_NE(nullptr, image.GetPixels()) << what;
    ASSERT_EQ(TCM_RGBA, image.GetColorMode()) << what;
    // Passing false skips the size check, for an image whose own size already includes the padding
    // around the picture.
    if (pictureIsTheImage) {
        ASSERT_EQ(picture.width, image.GetImageWidth()) << what;
        ASSERT_EQ(picture.height, image.GetImageHeight()) << what;
    }
    for (int y = 0; y < image.GetBufferHeight(); y++) {
        for (int x = 0; x < image.GetBufferWidth(); x++) {
            // Padding must be zero in alpha too, even for files without alpha. For a 3 x 5 picture
            // in a 4 x 8 buffer that covers column 3 and rows 5 to 7.
            rgba_t expected = {0, 0, 0, 0};
            if (x < picture.width && y < picture.height) {
                expected = picture.At(x, y);
                // The reference has alpha values that such a file cannot carry, so the decoder has
                // to fill in 255.
                if (!fileHasAlpha) {
                    expected.a = 255;
                }
            }
            const rgba_t got = PixelAt(image, x, y);
            ASSERT_TRUE(expected == got) << what << " at " << x << ", " << y << ": (" << int(got.r) << ", "
                                         << int(got.g) << ", " << int(got.b) << ", " << int(got.a) << ")";
        }
    }
}

// The buffer sizes are what Decode should produce, not something stored in the file.
struct fixture_t {
    const char *name;
    imageFileType_t type;
    std::string bytes;
    bool hasAlpha;
    int bufferWidth;
    int bufferHeight;
};

// One file of each variant the decoders read, all holding the reference picture.
std::vector<fixture_t> Fixtures() {
    using namespace zanTestImages;
    // The picture is 3 x 5. The TGA and BMP decoders round each side up to a power of two, giving
    // 4 x 8, while the PNG decoder keeps 3 x 5. A new variant added here is also run through the
    // truncation test, so its last byte must be one the decoder needs.
    return {
        {"TGA true colour, 24 bits", IFT_TGA, TGA({2, 24}), false, 4, 8},
        {"TGA true colour, 32 bits", IFT_TGA, TGA({2, 32}), true, 4, 8},
        {"TGA true colour carrying a colour map", IFT_TGA, TGA({2, 32, true}), true, 4, 8},
        {"TGA colour-mapped, 24-bit map", IFT_TGA, TGA({1, 24}), false, 4, 8},
        {"TGA colour-mapped, 32-bit map", IFT_TGA, TGA({1, 32}), true, 4, 8},
        {"BMP 8 bits, 256-entry palette", IFT_BMP, BMP({8}), false, 4, 8},
        {"BMP 8 bits, short palette", IFT_BMP, BMP({8, 40, 16}), false, 4, 8},
        {"BMP 16 bits (5-5-5)", IFT_BMP, BMP({16}), false, 4, 8},
        {"BMP 24 bits", IFT_BMP, BMP({24}), false, 4, 8},
        {"BMP 32 bits", IFT_BMP, BMP({32}), true, 4, 8},
        {"BMP 24 bits, 124-byte header", IFT_BMP, BMP({24, 124}), false, 4, 8},
        {"BMP 8 bits, 124-byte header", IFT_BMP, BMP({8, 124}), false, 4, 8},
        {"PNG RGBA", IFT_PNG, PNG(6), true, 3, 5},
        {"PNG RGB", IFT_PNG, PNG(2), false, 3, 5},
        {"PNG RGBA, 16 bits", IFT_PNG, PNG(6, 16), true, 3, 5},
        {"PNG RGB, 16 bits", IFT_PNG, PNG(2, 16), false, 3, 5},
    };
}

} // namespace

TEST(Image, EveryFormatDecodesToTheSameRGBA) {
    for (const fixture_t &f : Fixtures()) {
        zanImage image;
        zanStr message;
        // Decode is told the type and does not print here; it returns a result code and puts the
        // reason in message, which is shown if the assertion fails.
        ASSERT_EQ(IDR_DECODED, image.Decode(f.type, Bytes(f.bytes), f.bytes.size(), message))
            << f.name << ": " << message.c_str();
        EXPECT_EQ(f.bufferWidth, image.GetBufferWidth()) << f.name;
        EXPECT_EQ(f.bufferHeight, image.GetBufferHeight()) << f.name;
        EXPECT_TRUE(image.OwnsPixels()) << f.name;
        ExpectPicture(image, Reference(), f.hasAlpha, f.name);
    }
}

TEST(Image, GreyPNGsBecomeRGBA) {
    // The red channel of the reference is the grey level.
    picture_t grey = Reference();
    // Alpha is left as it was, because the grey-and-alpha files still have to return it. For the
    // plain grey files ExpectPicture replaces it with 255.
    for (rgba_t &c : grey.pixels) {
        c.g = c.b = c.r;
    }
    struct greyCase_t {
        const char *name;
        std::string bytes;
        bool hasAlpha;
    };
    const greyCase_t cases[] = {
        {"grey", zanTestImages::PNG(0), false},
        {"grey and alpha", zanTestImages::PNG(4), true},
        {"grey, 16 bits", zanTestImages::PNG(0, 16), false},
        {"grey and alpha, 16 bits", zanTestImages::PNG(4, 16), true},
    };
    for (const greyCase_t &c : cases) {
        zanImage image;
        zanStr message;
        ASSERT_EQ(IDR_DECODED, image.Decode(IFT_PNG, Bytes(c.bytes), c.bytes.size(), message))
            << c.name << ": " << message.c_str();
        ExpectPicture(image, grey, c.hasAlpha, c.name);
    }
}

TEST(Image, EveryTruncationOfAValidFileIsRefused) {
    for (const fixture_t &f : Fixtures()) {
        // Lengths run from 0 to one byte short of the file, so the complete file is not among
        // them. A cut anywhere, in the header, the palette or the pixels, has to give the same
        // result code.
        for (size_t length = 0; length < f.bytes.size(); length++) {
            // An exact-size copy, so the sanitizer sees any read past the end.
            const std::vector<uint8_t> cut(f.bytes.begin(), f.bytes.begin() + std::ptrdiff_t(length));
            zanImage image;
            zanStr message;
            // Length 0 goes in as a null pointer, so the decoder must look at the length before it
            // reads.
            const imageDecodeResult_t result =
                image.Decode(f.type, length > 0 ? cut.data() : nullptr, length, message);
            ASSERT_EQ(IDR_DAMAGED, result) << f.name << " cut to " << length << " bytes: " << message.c_str();
            // A decoder that fails half way must not leave a partly filled buffer behind.
            ASSERT_EQ(nullptr, image.GetPixels()) << f.name << " cut to " << length;
            ASSERT_FALSE(message.IsEmpty()) << f.name << " cut to " << length;
        }
    }
}

TEST(Image, DamagedHeadersAreRefusedWithAWarning) {
    using namespace zanTestImages;
    // Overwrites bytes in place and keeps the length, so the offsets of the fields after the patch
    // stay valid.
    const auto patch = [](std::string bytes, size_t offset, const std::string &with) {
        bytes.replace(offset, with.size(), with);
        return bytes;
    };
    const auto le16 = [](unsigned v) {
        std::string s;
        Put16(s, v);
        return s;
    };
    const auto le32 = [](uint32_t v) {
        std::string s;
        Put32(s, v);
        return s;
    };
    // A 40000 x 40000 RGBA PNG whose header is intact (CRC and all) but whose data is a few
    // bytes: its buffer would be gigabytes.
    std::string lines(64, '\0');
    // 40000 * 40000 * 4 is 6.4 billion bytes, which does not fit in 32 bits: a size computed in
    // 32-bit arithmetic would wrap to a smaller, plausible number.
    const std::string hugePNG = PNGFile(PNGHeader(40000, 40000, 8, 6), lines);
    // Each row is one filter byte and four bytes of RGBA, so the data is complete and the height
    // is the one thing left to refuse.
    const std::string tallPNG = PNGFile(PNGHeader(1, 20000, 8, 6), std::string(20000 * 5, '\0'));
    std::string badCRC = PNG(6);
    // The signature takes 8 bytes, the chunk length and type another 8 and the IHDR data 13, which
    // puts the checksum at offset 29. Flipping one bit there leaves the width, height and format
    // readable.
    badCRC[8 + 8 + 13] ^= 0x01; // the IHDR checksum

    struct damaged_t {
        const char *name;
        imageFileType_t type;
        std::string bytes;
        const char *reason;
    };
    // The offsets are header fields. In a TGA, 5 is the colour map length, 12 the width and 14 the
    // height; the first case writes both sides at once, and 0xFFFB is -5 as a signed 16-bit value.
    // In a BMP, 10 is the start of the pixels, 18 the width, 22 the height and 46 the number of
    // palette entries. The last column is a word the warning must contain, so that a file refused
    // for a different reason fails the test.
    const damaged_t cases[] = {
        {"TGA 32767 x 32767", IFT_TGA, patch(TGA({2, 32}), 12, le16(32767) + le16(32767)), "size"},
        {"TGA of width 0", IFT_TGA, patch(TGA({2, 32}), 12, le16(0)), "size"},
        {"TGA of negative height", IFT_TGA, patch(TGA({2, 32}), 14, le16(0xFFFB)), "size"},
        {"TGA index past its colour map", IFT_TGA, patch(TGA({1, 24}), 5, le16(3)), "colour map"},
        {"TGA colour map past the file", IFT_TGA, patch(TGA({1, 24}), 5, le16(60000)), "cut short"},
        {"BMP 2^31 - 1 pixels wide", IFT_BMP, patch(BMP({24}), 18, le32(0x7FFFFFFF)), "size"},
        {"BMP of height -2^31", IFT_BMP, patch(BMP({24}), 22, le32(0x80000000)), "size"},
        {"BMP 20000 pixels high", IFT_BMP, patch(BMP({24}), 22, le32(20000)), "size"},
        {"BMP index past a short palette", IFT_BMP, patch(BMP({8, 40, 16}), 46, le32(4)), "palette"},
        {"BMP pixels past the file", IFT_BMP, patch(BMP({24}), 10, le32(0x7FFFFFF0)), "cut short"},
        {"PNG 40000 x 40000 from 64 bytes", IFT_PNG, hugePNG, "size"},
        {"PNG 20000 pixels high", IFT_PNG, tallPNG, "size"},
        {"PNG with a broken header checksum", IFT_PNG, badCRC, "CRC"},
        {"PNG without its signature", IFT_PNG, "GIF89a" + PNG(6).substr(6), "PNG"},
    };
    for (const damaged_t &c : cases) {
        PrintCapture printed;
        zanImage image;
        // Starts as true so that a type the switch does not handle fails the check below instead
        // of passing unnoticed.
        bool decoded = true;
        switch (c.type) {
        case IFT_TGA:
            decoded = image.LoadFromTGA(Bytes(c.bytes), c.bytes.size());
            break;
        case IFT_BMP:
            decoded = image.LoadFromBMP(Bytes(c.bytes), c.bytes.size());
            break;
        case IFT_PNG:
            decoded = image.LoadFromPNG(Bytes(c.bytes), c.bytes.size());
            break;
        }
        EXPECT_FALSE(decoded) << c.name;
        EXPECT_EQ(nullptr, image.GetPixels()) << c.name;
        // Exactly one print is expected per file. This has to be an ASSERT, since the next line
        // indexes the first text.
        ASSERT_EQ(1u, printed.Texts().size()) << c.name << ": " << printed.Text();
        EXPECT_TRUE(PrintCapture::SameColor(zanColor::yellow, printed.Texts()[0].color)) << c.name;
        EXPECT_NE(std::string::npos, printed.Text().find("zanImage::LoadFrom"))
            << c.name << ": " << printed.Text();
        EXPECT_NE(std::string::npos, printed.Text().find(c.reason)) << c.name << ": " << printed.Text();
    }
}

// Uses Decode, which reports an unsupported variant through its result. The LoadFrom calls end the
// program for one, as the death test below shows for a TGA.
TEST(Image, UnsupportedVariantsNameTheVariant) {
    using namespace zanTestImages;
    // Changes three header bytes of a 24-bit true-colour file: the image type at 2, the bits per
    // colour map entry at 7 and the bits per pixel at 16. The body behind them stays as it was.
    const auto withType = [](int type, int depth, int mapBits) {
        std::string bytes = TGA({2, 24});
        bytes[2] = char(type);
        bytes[7] = char(mapBits);
        bytes[16] = char(depth);
        return bytes;
    };
    // Writes a single byte, the low one of a little-endian field: offset 28 holds the bits per
    // pixel and 30 the compression. Values must therefore stay small.
    const auto bmpWith = [](size_t offset, unsigned value) {
        std::string bytes = BMP({24});
        bytes[offset] = char(value);
        return bytes;
    };
    struct unsupported_t {
        imageFileType_t type;
        std::string bytes;
        const char *message;
    };
    // These images come from memory and have no path, which is why the bitmap messages show empty
    // brackets and the TGA texts stop after "for ". The first two TGA types listed, 1 and 2, are
    // supported in themselves and fail on their depths; the other types are refused whatever the
    // depth.
    const unsupported_t cases[] = {
        {IFT_TGA, withType(1, 8, 16), "16-bit color map not supported for "},
        {IFT_TGA, withType(1, 24, 24), "24 bits (indexed) is not supported for "},
        {IFT_TGA, withType(1, 32, 24), "32 bits (indexed) is not supported for "},
        {IFT_TGA, withType(1, 16, 24), "unknown pixel bit for "},
        {IFT_TGA, withType(2, 16, 0), "unknown pixel bit for "},
        {IFT_TGA, withType(9, 8, 24), "RLE indexed images is not supported for "},
        {IFT_TGA, withType(10, 24, 0), "RLE images is not supported for "},
        {IFT_TGA, withType(10, 8, 0), "RLE images is not supported for "},
        {IFT_TGA, withType(3, 8, 0), "grayscale images is not supported for "},
        {IFT_TGA, withType(11, 8, 0), "RLE grayscale images is not supported for "},
        {IFT_TGA, withType(0, 24, 0), " has unknown tga type"},
        {IFT_TGA, withType(4, 24, 0), " has unknown tga type"},
        {IFT_TGA, withType(12, 24, 0), " has unknown tga type"},
        {IFT_BMP, "BA" + BMP({24}).substr(2), "bitmap () has unknown header ID ('BM' only supported\n"},
        {IFT_BMP, bmpWith(30, 1), "compression not supported for bitmap ()\n"},
        {IFT_BMP, bmpWith(28, 4), "monochrome and 4-bit pixels not supported for bitmap ()\n"},
        {IFT_BMP, bmpWith(28, 12), "bitmap () has unknown pixel format (12)\n"},
        {IFT_PNG, PalettedPNG(), "Paletted PNGs is not yet supported"},
    };
    for (const unsupported_t &c : cases) {
        zanImage image;
        zanStr message;
        EXPECT_EQ(IDR_UNSUPPORTED, image.Decode(c.type, Bytes(c.bytes), c.bytes.size(), message))
            << c.message;
        EXPECT_NE(nullptr, strstr(message.c_str(), c.message)) << "got: " << message.c_str();
        EXPECT_EQ(nullptr, image.GetPixels()) << c.message;
    }
}

TEST(ImageDeathTest, AnUnsupportedVariantEndsTheProgram) {
    // In this style the child process runs the test again from its start up to the death
    // statement, instead of carrying on from a fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string grey = zanTestImages::TGA({2, 24});
    grey[2] = 11;
    // The image is loaded in the child, so the exit does not end the test run. Both the exit code
    // and the text on stderr have to match.
    EXPECT_EXIT(
        {
            zanImage image;
            image.LoadFromTGA(Bytes(grey), grey.size());
        },
        testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR), "RLE grayscale images is not supported for");
}

// LoadFromFile reads loose files of a base folder of the test's own.
class ImageFile : public testing::Test {
  protected:
    void SetUp() override {
        zan::cvarBasePath.Set(base.Path().c_str());
        zan::cvarDeveloper.Set("1");
        pakSwap.emplace(zan::cPakFiles, &pak);
    }
    // The package service is shut down while it is still the one in use, and then the swap is
    // ended. Developer mode goes back to 0 so that it does not carry over into later tests.
    void TearDown() override {
        pak.Shutdown();
        pakSwap.reset();
        zan::cvarDeveloper.Set("0");
    }

    zanTestFolder base;
    zanPakFileLocal pak;
    // Optional so that the swap can begin in SetUp, after the base path is set, and end in
    // TearDown. It points at pak and is declared after it: members are destroyed in reverse order,
    // so the swap would go first even if TearDown had not reset it.
    std::optional<zanTest::ServiceSwap<zanPakFile>> pakSwap;
};

TEST_F(ImageFile, TheExtensionChoosesTheDecoder) {
    const std::string png = zanTestImages::PNG(6);
    const std::string tga = zanTestImages::TGA({2, 32});
    const std::string bmp = zanTestImages::BMP({32});
    struct file_t {
        const char *name;
        const std::string *bytes;
        bool decoded;
    };
    // The contents are valid in each case, so a refusal can only come from the name. Lower and
    // upper case extensions are recognised but the mixed "Png" is not, and PNG bytes under a .jpg
    // name are not detected from their signature.
    const file_t files[] = {
        {"gfx/a.png", &png, true},     {"gfx/b.PNG", &png, true},  {"gfx/c.tga", &tga, true},
        {"gfx/d.TGA", &tga, true},     {"gfx/e.bmp", &bmp, true},  {"gfx/f.BMP", &bmp, true},
        {"gfx/g.png.old", &png, true}, // the text anywhere in the path counts
        {"gfx/h.Png", &png, false},    {"gfx/i.jpg", &png, false},
    };
    for (const file_t &f : files) {
        base.Write(f.name, *f.bytes);
        PrintCapture printed;
        zanImage image;
        image.LoadFromFile(f.name);
        // The path is kept even when the extension is refused.
        EXPECT_STREQ(f.name, image.GetPath());
        if (f.decoded) {
            EXPECT_NE(nullptr, image.GetPixels()) << f.name;
            EXPECT_EQ("", printed.Text()) << f.name;
        } else {
            EXPECT_EQ(nullptr, image.GetPixels()) << f.name;
            EXPECT_EQ(std::string("zanImage::LoadFromFile(") + f.name + ") - Unknown file extension\n",
                      printed.Text());
        }
    }
}

TEST_F(ImageFile, AMissingFileLeavesTheImageEmptySilently) {
    // A file of zero bytes counts as missing here, although Decode itself calls zero bytes
    // damaged.
    base.Write("gfx/empty.png", "");
    for (const char *name : {"gfx/missing.png", "gfx/empty.png"}) {
        PrintCapture printed;
        zanImage image;
        image.LoadFromFile(name);
        EXPECT_EQ(nullptr, image.GetPixels()) << name;
        EXPECT_EQ("", printed.Text()) << name;
    }
}

TEST_F(ImageFile, ADamagedFileIsNamedInTheWarning) {
    const std::string png = zanTestImages::PNG(6);
    base.Write("gfx/cut.png", png.substr(0, png.size() / 2));
    PrintCapture printed;
    zanImage image;
    image.LoadFromFile("gfx/cut.png");
    EXPECT_EQ(nullptr, image.GetPixels());
    // Position 0 means that the warning begins with the function and the path, not merely that it
    // mentions them.
    EXPECT_EQ(0u, printed.Text().find("zanImage::LoadFromPNG: gfx/cut.png: ")) << printed.Text();
}

TEST_F(ImageFile, APictureLargerThanATextureIsRefusedBeforeItIsDecoded) {
    using namespace zanTestImages;
    // Every side past the limit is refused from the header alone: the 16384-square picture of
    // zeros would be a 1 GiB buffer made from a file of about a megabyte.
    const std::string tga = TGA({2, 32});
    struct oversized_t {
        const char *name;
        std::string bytes;
    };
    // The wide PNG has its full row, one filter byte and 4097 * 4 bytes of pixels, so nothing but
    // the size is wrong with it. The TGA height is stored low byte first: 01 10 reads as 0x1001,
    // which is 4097, one past the limit.
    const oversized_t cases[] = {
        {"gfx/zeros.png", ZeroPNG(16384)},
        {"gfx/wide.png", PNGFile(PNGHeader(4097, 1, 8, 6), std::string(4097 * 4 + 1, '\0'))},
        {"gfx/tall.tga", std::string(tga).replace(14, 2, "\x01\x10", 2)},
    };
    for (const oversized_t &c : cases) {
        base.Write(c.name, c.bytes);
        PrintCapture printed;
        zanImage image;
        image.LoadFromFile(c.name);
        EXPECT_EQ(nullptr, image.GetPixels()) << c.name;
        EXPECT_NE(std::string::npos, printed.Text().find(std::string(c.name) + ": its size"))
            << printed.Text();
        EXPECT_NE(std::string::npos, printed.Text().find("between 1 and 4096 pixels a side"))
            << printed.Text();
    }
    // The limit itself is a picture.
    base.Write("gfx/edge.png", PNGFile(PNGHeader(4096, 1, 8, 6), std::string(4096 * 4 + 1, '\0')));
    zanImage edge;
    edge.LoadFromFile("gfx/edge.png");
    EXPECT_EQ(4096, edge.GetImageWidth());
}

// A run-length TGA is refused in a package as anywhere else, naming the file it came from.
class ImageFileDeathTest : public ImageFile {};

// The picture exists solely inside the package and not as a loose file, so the name in the message
// shows that the path survives the package lookup.
TEST_F(ImageFileDeathTest, ARunLengthTGAInAPackageEndsTheProgramNamingTheFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string runLength = zanTestImages::TGA({2, 32});
    // Image type 10 is run-length true colour. The pixels stay uncompressed, which does not matter
    // because the type alone is refused.
    runLength[2] = 10;
    zanTest::zipWriter zip;
    zip.Add("gfx/hud/packed.tga", runLength);
    zip.WriteTo(base / "pictures.qar");
    // Must come before the death statement: the child repeats these steps and needs the package
    // loaded when it reaches the load.
    pak.LoadZipFile("pictures.qar", true, false);
    EXPECT_EXIT(
        {
            zanImage image;
            image.LoadFromFile("gfx/hud/packed.tga");
        },
        testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR),
        "RLE images is not supported for gfx/hud/packed.tga");
}

TEST_F(ImageFile, ALongPathIsCutToTheField) {
    const std::string name = std::string(600, 'x') + ".png";
    zanImage image;
    image.LoadFromFile(name.c_str());
    // One byte of the field is kept for the terminator. The cut falls inside the run of x, so the
    // extension is lost from the stored path as well.
    EXPECT_EQ(std::string(zanImage::PATH_SIZE - 1, 'x'), image.GetPath());
}

namespace {

// The bytes a writer produced into a growable memory stream.
std::string Written(zanBinFile &file) {
    // The length is taken before ReleaseBuffer, which hands the memory over to the caller. From
    // then on it is this function's to free, with zanFree.
    const size_t length = size_t(file.Length());
    unsigned char *data = file.ReleaseBuffer();
    std::string bytes(reinterpret_cast<const char *>(data), length);
    zanFree(data);
    return bytes;
}

// Reads from the original and writes to a copy, so no row is overwritten before it has been read.
// With 5 rows, row 0 takes row 4 and row 2 stays in place.
picture_t Flipped(const picture_t &picture) {
    picture_t flipped = picture;
    for (int y = 0; y < picture.height; y++) {
        for (int x = 0; x < picture.width; x++) {
            flipped.pixels[size_t(y) * size_t(picture.width) + size_t(x)] =
                picture.At(x, picture.height - 1 - y);
        }
    }
    return flipped;
}

} // namespace

TEST(Image, WritePNGThenReadingBackGivesTheSamePixels) {
    // The writer takes buffer row 0 as the bottom row: flipped first, the picture reads back
    // as it was; written as decoded, it reads back upside down.
    zanImage original;
    const std::string source = zanTestImages::PNG(6);
    zanStr message;
    ASSERT_EQ(IDR_DECODED, original.Decode(IFT_PNG, Bytes(source), source.size(), message));
    for (bool flipFirst : {true, false}) {
        if (flipFirst) {
            original.FlipVertical();
        }
        zanBinFile file;
        // 64 bytes is just the starting size; the stream grows as the writer needs more.
        ASSERT_TRUE(file.CreateBuffer(64));
        ASSERT_TRUE(original.WritePNG(file));
        const std::string png = Written(file);
        zanImage back;
        ASSERT_EQ(IDR_DECODED, back.Decode(IFT_PNG, Bytes(png), png.size(), message)) << message.c_str();
        ExpectPicture(back, flipFirst ? Reference() : Flipped(Reference()), true,
                      flipFirst ? "flipped, then written" : "written as decoded");
        // Undoes the flip, so the second pass writes the picture exactly as it was decoded.
        if (flipFirst) {
            original.FlipVertical();
        }
    }
}

TEST(Image, WritePNGWritesTheWholeBufferAndRGBImagesAsRGB) {
    // A 3 x 5 TGA has a 4 x 8 buffer; the padding is written too.
    zanImage padded;
    const std::string tga = zanTestImages::TGA({2, 32});
    zanStr message;
    ASSERT_EQ(IDR_DECODED, padded.Decode(IFT_TGA, Bytes(tga), tga.size(), message));
    // Turns the whole 4 x 8 buffer over, padding included. The writer turns it over again, which
    // puts the picture back at the top left of the file.
    padded.FlipVertical();
    zanBinFile file;
    ASSERT_TRUE(file.CreateBuffer(64));
    ASSERT_TRUE(padded.WritePNG(file));
    const std::string png = Written(file);
    zanImage back;
    ASSERT_EQ(IDR_DECODED, back.Decode(IFT_PNG, Bytes(png), png.size(), message));
    EXPECT_EQ(4, back.GetImageWidth());
    EXPECT_EQ(8, back.GetImageHeight());
    // The file read back is a 4 x 8 image that merely contains the 3 x 5 picture, so the image
    // size must not be compared with the picture's.
    ExpectPicture(back, Reference(), true, "the picture in its padded buffer", false);
    EXPECT_TRUE((rgba_t{0, 0, 0, 0}) == PixelAt(back, 3, 7));

    zanImage rgb(2, 2, TCM_RGB);
    const uint8_t colours[12] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    memcpy(rgb.GetPixels(), colours, sizeof(colours));
    zanBinFile rgbFile;
    ASSERT_TRUE(rgbFile.CreateBuffer(64));
    ASSERT_TRUE(rgb.WritePNG(rgbFile));
    const std::string rgbPNG = Written(rgbFile);
    // The colour type follows the 8-byte signature, 8 bytes of chunk length and type, 4 each of
    // width and height, and 1 of bit depth: offset 25.
    EXPECT_EQ(2, rgbPNG[8 + 8 + 9]) << "colour type 2";
    zanImage rgbBack;
    ASSERT_EQ(IDR_DECODED, rgbBack.Decode(IFT_PNG, Bytes(rgbPNG), rgbPNG.size(), message));
    EXPECT_TRUE((rgba_t{70, 80, 90, 255}) == PixelAt(rgbBack, 0, 0)) << "buffer row 1 is the top row";
    EXPECT_TRUE((rgba_t{40, 50, 60, 255}) == PixelAt(rgbBack, 1, 1));
}

TEST(Image, WriteTGAThenReadingBackGivesTheSamePixels) {
    for (texColorMode_t mode : {TCM_RGBA, TCM_RGB}) {
        zanImage image(4, 2, mode);
        const int bytes = image.GetBytesPerPixel();
        for (int i = 0; i < 8 * bytes; i++) {
            // For up to 32 bytes the values run from 1 to 218 without wrapping, so no two are
            // equal, and a swapped channel, pixel or row shows up.
            image.GetPixels()[i] = uint8_t(i * 7 + 1);
        }
        zanBinFile file;
        ASSERT_TRUE(file.CreateBuffer(64));
        ASSERT_TRUE(image.WriteTGA(file));
        const std::string tga = Written(file);
        // An 18-byte header and the raw pixels with no footer: 50 bytes for RGBA and 42 for RGB.
        ASSERT_EQ(18u + 8u * size_t(bytes), tga.size());
        EXPECT_EQ(bytes * 8, tga[16]);
        // In the descriptor byte, bit 5 is clear, which means that the rows run from the bottom
        // up. The same value is expected for both colour modes.
        EXPECT_EQ(8, tga[17]);
        zanImage back;
        zanStr message;
        ASSERT_EQ(IDR_DECODED, back.Decode(IFT_TGA, Bytes(tga), tga.size(), message)) << message.c_str();
        // Buffer row 0 went out as the file's bottom row, and comes back as the bottom row.
        for (int y = 0; y < 2; y++) {
            for (int x = 0; x < 4; x++) {
                const uint8_t *in = image.GetPixels() + (size_t(1 - y) * 4 + size_t(x)) * size_t(bytes);
                const rgba_t expected = {in[0], in[1], in[2], bytes == 4 ? in[3] : uint8_t(255)};
                EXPECT_TRUE(expected == PixelAt(back, x, y)) << x << ", " << y;
            }
        }
    }
}

TEST(Image, WritingAnEmptyImageFails) {
    PrintCapture printed;
    zanImage empty;
    zanBinFile file;
    ASSERT_TRUE(file.CreateBuffer(64));
    EXPECT_FALSE(empty.WritePNG(file));
    EXPECT_FALSE(empty.WriteTGA(file));
    // The refusal comes before anything is written, and each of the two calls prints one message.
    EXPECT_EQ(0u, file.Length());
    EXPECT_EQ(2u, printed.Texts().size());
}

TEST(Image, ConstructorsSizeTheBuffer) {
    zanImage rgba(3, 5, TCM_RGBA);
    EXPECT_EQ(3, rgba.GetImageWidth());
    EXPECT_EQ(5, rgba.GetImageHeight());
    EXPECT_EQ(4, rgba.GetBufferWidth());
    EXPECT_EQ(8, rgba.GetBufferHeight());
    EXPECT_TRUE(rgba.OwnsPixels());
    // Checks the 128 bytes of the 4 x 8 buffer. New images must start clear because Blit takes
    // alpha 0 to mean a free pixel.
    for (int i = 0; i < 4 * 8 * 4; i++) {
        ASSERT_EQ(0, rgba.GetPixels()[i]);
    }
    zanImage rgb(64, 0, TCM_RGB);
    EXPECT_EQ(64, rgb.GetBufferWidth());
    EXPECT_EQ(1, rgb.GetBufferHeight()) << "0 rounds to 1";
    EXPECT_EQ(3, rgb.GetBytesPerPixel());

    // An image built on the caller's memory edits it in place and must not free it. Byte 15 is the
    // alpha of the last of the four pixels.
    uint8_t mine[16] = {};
    {
        zanImage wrapped(mine, 2, 2, TCM_RGBA);
        EXPECT_EQ(mine, wrapped.GetPixels());
        EXPECT_FALSE(wrapped.OwnsPixels());
        wrapped.FillAlpha(9);
    }
    EXPECT_EQ(9, mine[15]) << "the caller's pixels outlive the image";

    zanImage empty;
    EXPECT_EQ(nullptr, empty.GetPixels());
    EXPECT_EQ(TCM_RGBA, empty.GetColorMode());
    EXPECT_EQ(0, empty.GetBufferWidth());
}

// The alpha of the target decides: a pixel at 0 is free and one at 255 is taken. This is what lets
// several pictures share one sheet without covering each other.
TEST(Image, BlitsWriteOnlyFreePixels) {
    zanImage sheet(8, 8, TCM_RGBA);
    const uint8_t opaque[4 * 4] = {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255};
    const uint8_t other[4 * 4] = {99, 99, 99, 255, 99, 99, 99, 255, 99, 99, 99, 255, 99, 99, 99, 255};
    sheet.Blit(opaque, 2, 3, 2, 2, TCM_RGBA);
    EXPECT_TRUE((rgba_t{1, 2, 3, 255}) == PixelAt(sheet, 2, 3));
    EXPECT_TRUE((rgba_t{10, 11, 12, 255}) == PixelAt(sheet, 3, 4));
    sheet.Blit(other, 2, 3, 2, 2, TCM_RGBA);
    EXPECT_TRUE((rgba_t{1, 2, 3, 255}) == PixelAt(sheet, 2, 3)) << "an opaque pixel is never covered";

    // A clear source pixel leaves alpha 0, so a later picture may still cover it.
    const uint8_t clear[4] = {50, 60, 70, 0};
    // The colour is copied even though the pixel stays free, which is why 50, 60, 70 can be read
    // back.
    sheet.Blit(clear, 0, 0, 1, 1, TCM_RGBA);
    EXPECT_TRUE((rgba_t{50, 60, 70, 0}) == PixelAt(sheet, 0, 0));
    const uint8_t rgb[3] = {5, 6, 7};
    sheet.Blit(rgb, 0, 0, 1, 1, TCM_RGB);
    EXPECT_TRUE((rgba_t{5, 6, 7, 255}) == PixelAt(sheet, 0, 0)) << "an RGB source is opaque";

    // Into an RGB image every pixel is written.
    zanImage rgbSheet(2, 1, TCM_RGB);
    rgbSheet.Blit(rgb, 1, 0, 1, 1, TCM_RGB);
    // An RGB target has no alpha to mark a pixel as taken, so the second blit replaces the first.
    // The check at byte 3 is the second pixel.
    rgbSheet.Blit(opaque, 1, 0, 1, 1, TCM_RGBA);
    EXPECT_EQ(0, memcmp(rgbSheet.GetPixels() + 3, opaque, 3));

    // A whole image: its buffer, padding included.
    zanImage picture(3, 3, TCM_RGBA);
    // Fills the padding too, so the picture's 4 x 4 buffer is opaque throughout and the blit at
    // (4, 4) ends exactly at (7, 7).
    picture.FillAlpha(255);
    zanImage target(8, 8, TCM_RGBA);
    target.Blit(picture, 4, 4);
    EXPECT_EQ(255, PixelAt(target, 7, 7).a) << "the picture's 4 x 4 buffer reaches the corner";
    EXPECT_EQ(0, PixelAt(target, 3, 3).a);
}

TEST(Image, BlitsAreClippedToTheBuffer) {
    std::vector<uint8_t> block(6 * 6 * 4, 255);
    struct clip_t {
        int x, y;
        int inside; // pixels of the 6 x 6 block that land in the 8 x 8 sheet
    };
    // The count is the overlap in x times the overlap in y. At (5, 5) 3 columns and 3 rows fit,
    // giving 9; at (-3, 0) 3 columns by 6 rows give 18; at (0, -5) one row of 6 is left. Positions
    // wholly outside must write nothing and must not fail.
    const clip_t cases[] = {{5, 5, 9}, {-3, 0, 18}, {0, -5, 6}, {-6, 0, 0}, {8, 8, 0}, {1, 1, 36}};
    for (const clip_t &c : cases) {
        zanImage sheet(8, 8, TCM_RGBA);
        sheet.Blit(block.data(), c.x, c.y, 6, 6, TCM_RGBA);
        int covered = 0;
        for (int i = 0; i < 64; i++) {
            covered += sheet.GetPixels()[i * 4 + 3] == 255 ? 1 : 0;
        }
        EXPECT_EQ(c.inside, covered) << c.x << ", " << c.y;
    }
}

TEST(Image, BlitToBestXYPacksLeftmostLowest) {
    std::vector<uint8_t> square(10 * 10 * 4, 255);
    zanImage sheet(64, 64, TCM_RGBA);
    // Starts outside the sheet, so a call that succeeds without setting the position is noticed.
    int x = -1;
    int y = -1;
    ASSERT_TRUE(sheet.BlitToBestXY(square.data(), 10, 10, TCM_RGBA, x, y));
    EXPECT_EQ(0, x);
    EXPECT_EQ(0, y);
    ASSERT_TRUE(sheet.BlitToBestXY(square.data(), 10, 10, TCM_RGBA, x, y));
    // A placed picture takes its size plus a gap of 4 pixels: 10 + 4 = 14. The second square
    // covers columns 14 to 23, and column 24 is the first of its gap.
    EXPECT_EQ(14, x);
    EXPECT_EQ(0, y);
    EXPECT_EQ(255, PixelAt(sheet, 14, 0).a);
    EXPECT_EQ(0, PixelAt(sheet, 24, 0).a) << "the gap stays free";

    // Columns 0-27 are now at row 14: a picture 37 wide must go below them.
    std::vector<uint8_t> wide(37 * 2 * 4, 255);
    // 64 - 28 leaves 36 columns beside the squares, one too few for 37, so the best place is
    // column 0 at row 14.
    ASSERT_TRUE(sheet.BlitToBestXY(wide.data(), 37, 2, TCM_RGBA, x, y));
    EXPECT_EQ(0, x);
    EXPECT_EQ(14, y);

    std::vector<uint8_t> tooWide(61 * 4, 255);
    EXPECT_FALSE(sheet.BlitToBestXY(tooWide.data(), 61, 1, TCM_RGBA, x, y)) << "61 + 4 > 64";
    std::vector<uint8_t> tooTall(4 * 61 * 4, 255);
    EXPECT_FALSE(sheet.BlitToBestXY(tooTall.data(), 1, 61, TCM_RGBA, x, y));

    zanImage empty;
    EXPECT_FALSE(empty.BlitToBestXY(square.data(), 10, 10, TCM_RGBA, x, y));
}

TEST(Image, FlipsAndFillAlphaCoverTheWholeBuffer) {
    zanImage image(2, 3, TCM_RGBA); // buffer 2 x 4
    for (int i = 0; i < 8; i++) {
        image.GetPixels()[i * 4] = uint8_t(i);
    }
    image.FlipVertical();
    // The flip goes by the buffer's 4 rows, not the image's 3: rows 0 and 3 change places, as do 1
    // and 2. The padding row ends up on top, so the picture no longer starts at the top left.
    const uint8_t afterVertical[8] = {6, 7, 4, 5, 2, 3, 0, 1};
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(afterVertical[i], image.GetPixels()[i * 4]) << i;
    }
    image.FlipHorizontal();
    const uint8_t afterBoth[8] = {7, 6, 5, 4, 3, 2, 1, 0};
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(afterBoth[i], image.GetPixels()[i * 4]) << i;
    }
    image.FillAlpha(77);
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(77, image.GetPixels()[i * 4 + 3]) << i;
    }

    zanImage rgb(1, 1, TCM_RGB);
    rgb.GetPixels()[0] = 1;
    rgb.FillAlpha(5);
    EXPECT_EQ(1, rgb.GetPixels()[0]) << "an RGB image has no alpha to fill";
    zanImage oneRow(4, 1, TCM_RGBA);
    oneRow.GetPixels()[0] = 3;
    // With one row there is nothing to exchange, and the pixels must come through unchanged.
    oneRow.FlipVertical();
    EXPECT_EQ(3, oneRow.GetPixels()[0]);
}

// Read-back from the real window.
class ImageReadBack : public zanGLTestWindow {
  public:
    // gtest constructs the fixture before it calls SetUp, so the size is in place by then. Neither
    // side is the other's size, and 48 is not a power of two, so swapped or rounded sides would
    // show.
    ImageReadBack() {
        windowWidth = 48;
        windowHeight = 32;
    }
};

TEST_F(ImageReadBack, AScreenReadBackIsWrittenUpright) {
    State().SetClearColor(0, 0, 1, 1);
    State().ClearBuffer(1);
    UseColorProgram();
    DrawQuad(-1, 0, 1, 1, 0, pixel_t{255, 0, 0, 255}); // the top half red

    zanImage screen;
    screen.LoadFromScreenBuffer();
    ASSERT_NE(nullptr, screen.GetPixels());
    // The read-back keeps the window's 48 columns and does not round them up to 64 as the sizing
    // constructor would.
    EXPECT_EQ(48, screen.GetBufferWidth());
    EXPECT_EQ(32, screen.GetBufferHeight());
    EXPECT_TRUE((rgba_t{0, 0, 255, 255}) == PixelAt(screen, 0, 0)) << "row 0 is the bottom of the window";
    EXPECT_TRUE((rgba_t{255, 0, 0, 255}) == PixelAt(screen, 47, 31));

    zanBinFile file;
    ASSERT_TRUE(file.CreateBuffer(64));
    // No flip is needed: GL returns the bottom row first, and the writer takes row 0 as the bottom
    // row.
    ASSERT_TRUE(screen.WritePNG(file));
    const std::string png = Written(file);
    zanImage shot;
    zanStr message;
    ASSERT_EQ(IDR_DECODED, shot.Decode(IFT_PNG, Bytes(png), png.size(), message));
    EXPECT_TRUE((rgba_t{255, 0, 0, 255}) == PixelAt(shot, 10, 0))
        << "the top of the file is the top of the window";
    EXPECT_TRUE((rgba_t{0, 0, 255, 255}) == PixelAt(shot, 10, 31));
}

TEST_F(ImageReadBack, AViewportLargerThanTheWindowIsNotRead) {
    // Twice the window on each side. Reading that area would take in pixels outside the window, so
    // the call has to print a message and leave the image empty.
    State().SetViewport(0, 0, 96, 64);
    PrintCapture printed;
    zanImage screen;
    screen.LoadFromScreenBuffer();
    EXPECT_EQ(nullptr, screen.GetPixels());
    EXPECT_NE(std::string::npos, printed.Text().find("zanImage::LoadFromScreenBuffer")) << printed.Text();
    State().ResetViewPort();
}
