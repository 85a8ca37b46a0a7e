// The sprite-sheet maker: "makesprite folder name [width] [height]" packs every TGA and PNG
// picture the package file system lists under the folder into one power-of-two RGBA sheet,
// written as <zf_basepath>/<name>.png, and describes it in <zf_basepath>/<name>_sprite.txt, the
// form the sprite-sheet manager reads ("sprites/smoke" is then the sheet's name in effects).
//
//     makesprite textures/smoke/ sprites/smoke          // the sheet sized by the pictures' area
//     makesprite textures/smoke/ sprites/smoke 512 256  // a sheet of at most 512 x 256
//
// The sheet starts as the smallest square of 4 to 8192 pixels a side whose area is at least four
// times the pictures' (their power-of-two buffers counted), or the width and height given
// (rounded up to powers of two). The pictures are placed in list order on a skyline, each at the
// lowest place it fits, the leftmost of equals, with no gap; the sheet then shrinks to the
// power-of-two extent the pictures use. Each picture is copied whole, padding included, clipped
// to the sheet; a pixel keeps the first picture that covered it. Sprite i of the description is
// picture i, with its own size (not its buffer's).
//
// Nothing is written, with a warning, when no picture is found, when none of them decodes, when no
// sheet size holds the set (an area too large, a side above 8192, or a sheet the game could not
// read back), or when a picture does not fit on the sheet. A picture that does not decode stays
// in the list with size 0 and one warning naming it and the reason. Main thread only.
#pragma once

#include "framework/array.h"
#include "framework/zstring.h"

#include <cstdint>
#include <memory>
#include <vector>

class zanImage;

class zanSpriteMake {
  public:
    struct spriteInfo_t {
        int x, y; // pixels from the sheet's top-left corner
        int width, height;
    };
    using pictures_t = std::vector<std::unique_ptr<zanImage>>;

    // The largest side the sizing rule picks; the sum it sizes by is at most this sheet's quarter.
    static constexpr int MAX_SHEET_SIDE = 8192;
    static constexpr int64_t MAX_PICTURE_AREA =
        static_cast<int64_t>(MAX_SHEET_SIDE / 2) * (MAX_SHEET_SIDE / 2);

    // The whole run; width and height are 0 for the default size. False when nothing was written.
    bool GenerateSprite(const char *folder, const char *name, int width, int height);
    // Lists the folder's TGA and PNG files into the name list and loads each one: picture i is
    // the file of name i.
    void FindImages(const zanStr &folder, pictures_t &pictures);
    // The default square sheet; false, with no size set, when the pictures' area is 0 or too large.
    bool SumTextureSize(const pictures_t &pictures);
    // Places every picture and gives the final sheet size; false (with a warning) when one does
    // not fit.
    bool SetBlocks(const pictures_t &pictures, int &width, int &height);
    // Writes the description of the placed pictures; false when it cannot be written.
    bool GenerateSpriteInfo(const char *name, const zanStr &path) const;
    // Copies every picture to its place on the sheet.
    void MakeTexture(zanImage &sheet, const pictures_t &pictures) const;
    // One placement on the skyline; false when the picture does not fit on the sheet.
    bool MakeRoomForBlock(int width, int height, int &x, int &y);

  private:
    // Back to the state before a run: no names, no placements, no sheet size.
    void Reset();

    zanArray<spriteInfo_t> placed;
    std::vector<int> skyline; // per sheet column, the first free row; only while placing
    int sheetWidth = 0;
    int sheetHeight = 0;
    zanArray<zanStr> fileNames; // the pictures' files
};
