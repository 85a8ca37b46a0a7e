#include "tools/spriteMake.h"

#include "core/cmd.h"
#include "framework/binFile/binFile.h"
#include "framework/heap.h"
#include "renderer/image.h"
#include "renderer/sprite.h"

#include "renderer/imageFixtures.h"
#include "support/printCapture.h"
#include "tools/toolFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <cstdint>
#include <string>

namespace {

// A picture of one opaque colour over its picture area; its padding (a TGA's power-of-two
// buffer) stays transparent.
std::string Picture(int width, int height, uint8_t red, bool tga) {
    zanImage picture(width, height, TCM_RGBA);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            uint8_t *p = picture.GetPixels() + (static_cast<size_t>(y) * picture.GetBufferWidth() + x) * 4;
            p[0] = red;
            p[3] = 255;
        }
    }
    zanBinFile file;
    file.CreateBuffer(1024);
    EXPECT_TRUE(tga ? picture.WriteTGA(file) : picture.WritePNG(file));
    const size_t length = static_cast<size_t>(file.Length());
    unsigned char *bytes = file.ReleaseBuffer();
    std::string out(reinterpret_cast<const char *>(bytes), length);
    zanFree(bytes);
    return out;
}

class MakeSprite : public zanToolTest::ToolTest {
  protected:
    void TearDown() override {
        zanRender::cSpriteManager->FreeAll();
        ToolTest::TearDown();
    }
    // The written sheet, decoded: top row first.
    bool Sheet(const std::string &name, zanImage &sheet) const {
        const std::string bytes = Read(name);
        zanStr message;
        return sheet.Decode(IFT_PNG, reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(),
                            message) == IDR_DECODED;
    }
    static const uint8_t *Pixel(const zanImage &sheet, int x, int y) {
        return sheet.GetPixels() + (static_cast<size_t>(y) * sheet.GetBufferWidth() + x) * 4;
    }
};

TEST_F(MakeSprite, FourPicturesMakeAStripWhichTheSpriteManagerLoads) {
    for (int i = 0; i < 4; i++) {
        base.Write("loose/four/pic" + std::to_string(i) + ".png",
                   Picture(32, 32, static_cast<uint8_t>(10 + i), false));
    }
    base.Write("loose/four/notes.txt", "not a picture");
    base.MakeFolder("sprites");
    PrintCapture printed;
    zan::cCommands->Execute("makesprite loose/four sprites/four");
    EXPECT_EQ("wrote " + (base / "sprites/four.png") + "\nwrote " + (base / "sprites/four_sprite.txt") + "\n",
              printed.Text());
    zanImage sheet;
    ASSERT_TRUE(Sheet("sprites/four.png", sheet));
    EXPECT_EQ(128, sheet.GetImageWidth());
    EXPECT_EQ(32, sheet.GetImageHeight());
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(10 + i, Pixel(sheet, 32 * i + 16, 5)[0]) << i;
    }
    EXPECT_EQ("texture \"sprites/four.png\"\n\n"
              "// loose/four/pic0.png\nsprite 0 0 0 32 32\n\n"
              "// loose/four/pic1.png\nsprite 1 32 0 32 32\n\n"
              "// loose/four/pic2.png\nsprite 2 64 0 32 32\n\n"
              "// loose/four/pic3.png\nsprite 3 96 0 32 32\n\n",
              Read("sprites/four_sprite.txt"));
    zanSprite *loaded = zanRender::cSpriteManager->Get("sprites/four");
    ASSERT_EQ(4u, loaded->sprites.Length());
    EXPECT_EQ(zanStr("sprites/four.png"), loaded->name);
    // The texture is the 128 x 32 sheet: the last sprite ends at both of its edges.
    EXPECT_EQ(96, loaded->sprites[3].x);
    EXPECT_FLOAT_EQ(0.75f, loaded->sprites[3].uMin);
    EXPECT_FLOAT_EQ(1.0f, loaded->sprites[3].uMax);
    EXPECT_FLOAT_EQ(1.0f, loaded->sprites[3].vMax);
}

// The 100 x 60 TGA has a 128 x 64 buffer. Beside a 16-pixel picture on a 128-wide sheet it lands
// at x 16, and its padding reaches past the sheet's right edge: clipped, and transparent where
// it lies on the sheet.
TEST_F(MakeSprite, APaddedPictureAtTheEdgeIsClippedToTheSheet) {
    base.Write("loose/mixed/a.png", Picture(16, 16, 50, false));
    base.Write("loose/mixed/b.tga", Picture(100, 60, 80, true));
    zan::cCommands->Execute("makesprite loose/mixed/ mixed 128");
    zanImage sheet;
    ASSERT_TRUE(Sheet("mixed.png", sheet));
    EXPECT_EQ(128, sheet.GetImageWidth());
    EXPECT_EQ(64, sheet.GetImageHeight());
    EXPECT_EQ(50, Pixel(sheet, 0, 0)[0]);
    EXPECT_EQ(80, Pixel(sheet, 16 + 99, 59)[0]);
    EXPECT_EQ(0, Pixel(sheet, 127, 10)[3]);
    EXPECT_EQ(0, Pixel(sheet, 50, 62)[3]);
    const std::string info = Read("mixed_sprite.txt");
    EXPECT_NE(std::string::npos, info.find("sprite 1 16 0 100 60\n")) << info;
}

// Each refusal warns and writes nothing, also when an earlier run left its size behind.
TEST_F(MakeSprite, SetsWithoutASheetOrWithAPictureThatDoesNotFitWriteNothing) {
    base.Write("loose/one/a.png", Picture(64, 64, 1, false));
    base.Write("loose/broken/a.png", "not a png");
    base.MakeFolder("loose/empty");
    struct refusal_t {
        const char *line;
        const char *warning;
    };
    const refusal_t cases[] = {
        {"makesprite loose/empty out", "zanSpriteMake::GenerateSprite: no sprites found\n"},
        {"makesprite loose/one out 32", "loose/one/a.png (64 x 64) does not fit on a 32 x 128 sheet"},
        {"makesprite loose/one out 64 32", "loose/one/a.png (64 x 64) does not fit on a 64 x 32 sheet"},
        {"makesprite loose/one out 100000", "no sheet size holds the pictures of loose/one/"},
        {"makesprite loose/broken out", "zanImage::LoadFromPNG: loose/broken/a.png: "},
        {"makesprite loose/broken out", "no picture of loose/broken/ could be read"},
        {"makesprite loose/one ../out",
         "zanSpriteMake::GenerateSprite: ../out lies outside the base folder\n"},
    };
    for (const refusal_t &c : cases) {
        // A run that works first: its sheet size must not carry over.
        zan::cCommands->Execute("makesprite loose/one previous");
        PrintCapture printed;
        zan::cCommands->Execute(c.line);
        EXPECT_NE(std::string::npos, printed.Text().find(c.warning)) << c.line << ": " << printed.Text();
        EXPECT_EQ(std::string::npos, printed.Text().find("wrote")) << c.line;
        EXPECT_FALSE(Exists("out.png")) << c.line;
        EXPECT_FALSE(Exists("out_sprite.txt")) << c.line;
    }
    // Too few arguments do nothing; a sheet whose folder is a file cannot be created and is
    // reported.
    PrintCapture printed;
    zan::cCommands->Execute("makesprite loose/one");
    EXPECT_EQ("", printed.Text());
    base.Write("taken", "a file");
    zan::cCommands->Execute("makesprite loose/one taken/out");
    EXPECT_EQ("zanSpriteMake::GenerateSprite: cannot write " + (base / "taken/out.png") + "\n",
              printed.Text());
}

// A picture the decoders do not read is named once, with the reason; a set of nothing but such
// pictures says that none could be read, not that no sheet size holds them.
TEST_F(MakeSprite, AnUnreadablePictureIsNamedOnceWithTheReason) {
    base.Write("loose/paletted/a.png", zanTestImages::PalettedPNG());
    base.Write("loose/mixed/a.png", zanTestImages::PalettedPNG());
    base.Write("loose/mixed/b.png", Picture(32, 32, 7, false));
    {
        PrintCapture printed;
        zan::cCommands->Execute("makesprite loose/paletted out");
        EXPECT_EQ(
            "zanSpriteMake::FindImages: Paletted PNGs is not yet supported for loose/paletted/a.png\n"
            "zanSpriteMake::GenerateSprite: no picture of loose/paletted/ could be read; nothing written\n",
            printed.Text());
        EXPECT_FALSE(Exists("out.png"));
    }
    // Beside a picture that reads, it stays in the set (with size 0) and the sheet is written.
    PrintCapture printed;
    zan::cCommands->Execute("makesprite loose/mixed out");
    EXPECT_EQ("zanSpriteMake::FindImages: Paletted PNGs is not yet supported for loose/mixed/a.png\n"
              "wrote " +
                  (base / "out.png") + "\nwrote " + (base / "out_sprite.txt") + "\n",
              printed.Text());
    EXPECT_NE(std::string::npos, Read("out_sprite.txt").find("sprite 1 0 0 32 32\n"))
        << Read("out_sprite.txt");
}

// The sheet's folders are made as needed, inside the base folder only: a folder that is a link
// out of it is refused with its name, and nothing is made or written there.
TEST_F(MakeSprite, MakesTheSheetsFoldersInsideTheBaseFolderOnly) {
    base.Write("loose/one/a.png", Picture(64, 64, 1, false));
    {
        PrintCapture printed;
        zan::cCommands->Execute("makesprite loose/one new/deeper/out");
        EXPECT_EQ("wrote " + (base / "new/deeper/out.png") + "\nwrote " +
                      (base / "new/deeper/out_sprite.txt") + "\n",
                  printed.Text());
    }
    zanTestFolder outside;
    std::filesystem::create_symlink(outside.Path(), base / "away");
    PrintCapture printed;
    zan::cCommands->Execute("makesprite loose/one away/more/out");
    EXPECT_NE(std::string::npos, printed.Text().find("zanSpriteMake::GenerateSprite: " + (base / "away") +
                                                     " lies outside the base folder; nothing written\n"))
        << printed.Text();
    EXPECT_TRUE(std::filesystem::is_empty(outside.Path()));
}

} // namespace
