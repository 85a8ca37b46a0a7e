/*
 * Packs the pictures of a folder onto one PNG sheet and writes a text file with the rectangle of
 * each. GenerateSprite runs the steps in a fixed order: find and decode, choose a sheet size,
 * place, copy, flip, write. The lists fileNames, placed and the local pictures run in parallel, so
 * one index means the same picture in all three. The sheet size and the skyline are members shared
 * between the steps, and Reset clears them along with the lists, so that no run sees the state of
 * another.
 */
#include "tools/spriteMake.h"

#include "core/cmd.h"
#include "core/qar/pakFile.h"
#include "framework/binFile/binFile.h"
#include "framework/diskFile.h"
#include "framework/heap.h"
#include "framework/log.h"
#include "math/zmath.h"
#include "renderer/image.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The side is doubled from here, so starting at a power of two keeps every default side one.
constexpr int MIN_SHEET_SIDE = 4;

// The picture of a package file, decoded without ending the program on a variant the decoders
// do not read: a tool must survive any file in the folder. Empty, with a warning, when it fails.
void LoadPicture(const zanStr &name, zanImage &picture) {
    // FindImages passes only names containing .tga or .png, so whatever is not TGA is taken as
    // PNG. A name containing both counts as TGA.
    const imageFileType_t type = name.Contains(".tga") ? IFT_TGA : IFT_PNG;
    unsigned char *data = nullptr;
    const uint64_t size =
        zan::cPakFiles->OpenFile(name.c_str(), &data, zan::hb_static, zanImage::MAX_FILE_SIZE);
    if (size == zanPakFile::nosize) {
        zan::cLog->Warning("zanSpriteMake::FindImages: cannot read %s\n", name.c_str());
        return;
    }
    zanStr message;
    picture.SetPath(name.c_str());
    if (picture.Decode(type, data, static_cast<size_t>(size), message) != IDR_DECODED) {
        // The decoders' reasons name the file; not all of them end their line.
        while (message.Length() > 0 && message[message.Length() - 1] == '\n') {
            message.Truncate(size_t(message.Length() - 1));
        }
        zan::cLog->Warning("zanSpriteMake::FindImages: %s\n", message.c_str());
    }
    // Reached whether or not the decoding worked, so the file's bytes are released either way.
    zanFree(data);
}

} // namespace

void zanSpriteMake::Reset() {
    placed.Empty();
    fileNames.Empty();
    skyline.clear();
    sheetWidth = 0;
    sheetHeight = 0;
}

void zanSpriteMake::FindImages(const zanStr &folder, pictures_t &pictures) {
    zanArray<zanStr> listed;
    zan::cPakFiles->GetMatchingFiles(listed, folder.c_str(), FILEMATCH_CONTAINS, false);
    for (unsigned i = 0; i < listed.Length(); i++) {
        if (!listed[i].Contains(".tga") && !listed[i].Contains(".png")) {
            continue;
        }
        fileNames.Push(listed[i]);
        // The entry is added before loading and stays when loading fails; dropping it would shift
        // every later picture against fileNames.
        pictures.push_back(std::make_unique<zanImage>());
        LoadPicture(listed[i], *pictures.back());
    }
}

// Picks the smallest doubled side whose square has at least four times the summed area. For 10000
// pixels, 128 gives 4096 and is too small, while 256 gives 16384 and is taken. On false both sides
// are 0, which GenerateSprite detects from the sides, not from the result.
bool zanSpriteMake::SumTextureSize(const pictures_t &pictures) {
    int64_t sum = 0;
    for (const std::unique_ptr<zanImage> &picture : pictures) {
        // Widened before multiplying, so that large pictures cannot overflow an int.
        sum += static_cast<int64_t>(picture->GetBufferWidth()) * picture->GetBufferHeight();
    }
    sheetWidth = 0;
    sheetHeight = 0;
    if (sum == 0 || sum > MAX_PICTURE_AREA) {
        return false;
    }
    // A quarter of the square for the pictures leaves the skyline room for their odd shapes.
    int side = MIN_SHEET_SIDE;
    while (static_cast<int64_t>(side) * side / 4 < sum) {
        side *= 2;
    }
    sheetWidth = side;
    sheetHeight = side;
    return true;
}

// The skyline holds the first free row of each column. Every start column is tried, and the block
// rests on the highest column beneath it; the lowest resting row wins. On an 8 x 8 sheet a 4 x 3
// block goes to (0, 0), a 4 x 2 block then to (4, 0) and another 4 x 2 block to (4, 2), because
// row 2 is lower than row 3. On false, x and y mean nothing.
bool zanSpriteMake::MakeRoomForBlock(int width, int height, int &x, int &y) {
    if (skyline.empty() || width > sheetWidth) {
        return false;
    }
    int best = sheetHeight;
    x = 0;
    y = 0;
    for (int start = 0; start + width <= sheetWidth; start++) {
        int top = 0;
        bool below = true;
        for (int column = start; column < start + width; column++) {
            // A column as high as the best row already rules the start out, which saves the rest
            // of the scan and lets the leftmost of equal places win.
            if (skyline[static_cast<size_t>(column)] >= best) {
                below = false;
                break;
            }
            top = std::max(top, skyline[static_cast<size_t>(column)]);
        }
        if (below) {
            best = top;
            x = start;
            y = best;
        }
    }
    if (best + height > sheetHeight) {
        return false;
    }
    // The whole span rises to one height, so a gap under the block is given up: over columns at 3
    // and 0 it rests on row 3, and the three rows below it are not used again.
    std::fill(skyline.begin() + x, skyline.begin() + x + width, best + height);
    return true;
}

// Places the pictures in list order without sorting, so the order of the listing decides the
// layout. It appends to placed, which must be empty at the start; after a failure placed holds
// only the pictures that did fit, and the caller resets it.
bool zanSpriteMake::SetBlocks(const pictures_t &pictures, int &width, int &height) {
    skyline.assign(static_cast<size_t>(sheetWidth), 0);
    int right = 0;
    int bottom = 0;
    for (size_t i = 0; i < pictures.size(); i++) {
        const zanImage &picture = *pictures[i];
        spriteInfo_t sprite = {0, 0, picture.GetImageWidth(), picture.GetImageHeight()};
        if (!MakeRoomForBlock(sprite.width, sprite.height, sprite.x, sprite.y)) {
            zan::cLog->Warning("zanSpriteMake::SetBlocks: %s (%i x %i) does not fit on a %i x %i sheet; "
                               "nothing written\n",
                               fileNames[static_cast<unsigned>(i)].c_str(), sprite.width, sprite.height,
                               sheetWidth, sheetHeight);
            skyline.clear();
            return false;
        }
        placed.Push(sprite);
        right = std::max(right, sprite.x + sprite.width);
        bottom = std::max(bottom, sprite.y + sprite.height);
    }
    skyline.clear();
    if (right > 0 && bottom > 0) {
        // Trims the unused right and bottom parts: a 256 wide sheet filled only up to column 64
        // becomes 64 wide. The minimum keeps rounding from enlarging the sheet, and no position
        // changes.
        sheetWidth = std::min(sheetWidth, zanMath::RoundPowerOfTwo(right));
        sheetHeight = std::min(sheetHeight, zanMath::RoundPowerOfTwo(bottom));
    }
    width = sheetWidth;
    height = sheetHeight;
    return true;
}

void zanSpriteMake::MakeTexture(zanImage &sheet, const pictures_t &pictures) const {
    for (unsigned i = 0; i < placed.Length() && i < pictures.size(); i++) {
        sheet.Blit(*pictures[i], placed[i].x, placed[i].y);
    }
}

// Numbers the sprites by their place in the list and writes x, y, width and height as placed,
// before the sheet is flipped. A 4 x 3 picture placed first gives "sprite 0 0 0 4 3".
bool zanSpriteMake::GenerateSpriteInfo(const char *name, const zanStr &path) const {
    zanStr text = zanStr::Format("texture \"%s.png\"\n\n", name);
    for (unsigned i = 0; i < placed.Length() && i < fileNames.Length(); i++) {
        text += zanStr::Format("// %s\n", fileNames[i].c_str());
        text += zanStr::Format("sprite %u %i %i %i %i\n\n", i, placed[i].x, placed[i].y, placed[i].width,
                               placed[i].height);
    }
    return text.WriteToFile(path.c_str());
}

bool zanSpriteMake::GenerateSprite(const char *folderText, const char *name, int width, int height) {
    Reset();
    zanStr sheetPath;
    zanStr infoPath;
    const zanStr base(name);
    // Both output paths are checked before any picture is read, so a bad name fails early.
    if (!zanStr::FormatCheckedPath((base + ".png").c_str(), sheetPath) ||
        !zanStr::FormatCheckedPath((base + "_sprite.txt").c_str(), infoPath)) {
        zan::cLog->Warning("zanSpriteMake::GenerateSprite: %s lies outside the base folder\n", name);
        return false;
    }
    zanStr folder(folderText);
    folder.NormalizeSlashes();
    // The closing slash keeps "icons" from also matching a folder such as "icons2". The test for
    // an empty name must come first, as the index would otherwise be -1.
    if (folder.IsEmpty() || folder[folder.Length() - 1] != '/') {
        folder += '/';
    }
    pictures_t pictures;
    FindImages(folder, pictures);
    if (pictures.empty()) {
        zan::cLog->Warning("zanSpriteMake::GenerateSprite: no sprites found\n");
        Reset();
        return false;
    }
    // Pictures that all failed to decode were each named with the reason; the sizing rule would
    // only add that no sheet holds a set of nothing.
    const bool anyRead =
        std::any_of(pictures.begin(), pictures.end(),
                    [](const std::unique_ptr<zanImage> &p) { return p->GetPixels() != nullptr; });
    if (!anyRead) {
        zan::cLog->Warning("zanSpriteMake::GenerateSprite: no picture of %s could be read; nothing written\n",
                           folder.c_str());
        Reset();
        return false;
    }
    SumTextureSize(pictures);
    // Each given size replaces only its own side, even where the default came out as 0, so the
    // range check has to wait until after both.
    if (width > 0) {
        sheetWidth = width;
    }
    if (height > 0) {
        sheetHeight = height;
    }
    if (sheetWidth < 1 || sheetHeight < 1 || sheetWidth > MAX_SHEET_SIDE || sheetHeight > MAX_SHEET_SIDE) {
        zan::cLog->Warning("zanSpriteMake::GenerateSprite: no sheet size holds the pictures of %s; nothing "
                           "written\n",
                           folder.c_str());
        Reset();
        return false;
    }
    int finalWidth = 0;
    int finalHeight = 0;
    if (!SetBlocks(pictures, finalWidth, finalHeight)) {
        Reset();
        return false;
    }
    // The image reader refuses larger pictures: the game could never load the sheet.
    if (finalWidth > zanImage::MAX_DIMENSION || finalHeight > zanImage::MAX_DIMENSION) {
        zan::cLog->Warning(
            "zanSpriteMake::GenerateSprite: a %i x %i sheet is larger than the game reads (%i a "
            "side); nothing written\n",
            finalWidth, finalHeight, zanImage::MAX_DIMENSION);
        Reset();
        return false;
    }
    zanImage sheet(finalWidth, finalHeight, TCM_RGBA);
    MakeTexture(sheet, pictures);
    // Flipped after all pictures are in place, so they are turned over together with their
    // positions.
    sheet.FlipVertical();
    zanBinFile png;
    png.CreateBuffer(4096);
    // The chain stops at the first failure, so the sheet is written only once it is encoded and
    // both folders have passed.
    bool written = sheet.WritePNG(png) &&
                   zanDiskFile::CheckWriteFolder("zanSpriteMake::GenerateSprite", sheetPath.c_str(), true) &&
                   zanDiskFile::CheckWriteFolder("zanSpriteMake::GenerateSprite", infoPath.c_str(), true) &&
                   png.WriteToFile(sheetPath.c_str(), false);
    if (written) {
        zan::cLog->Printf("wrote %s\n", sheetPath.c_str());
        // The text is written only after the sheet. If it fails, the result is false although the
        // new sheet is already on disk.
        written = GenerateSpriteInfo(name, infoPath);
        if (written) {
            zan::cLog->Printf("wrote %s\n", infoPath.c_str());
        } else {
            zan::cLog->Warning("zanSpriteMake::GenerateSprite: cannot write %s\n", infoPath.c_str());
        }
    } else {
        zan::cLog->Warning("zanSpriteMake::GenerateSprite: cannot write %s\n", sheetPath.c_str());
    }
    Reset();
    return written;
}

namespace {

// One object serves every run of the command, which is why GenerateSprite begins with a Reset.
zanSpriteMake spriteMake;

void FCmd_makesprite() {
    if (zan::cCommands->GetArgc() < 3) {
        return;
    }
    // An absent or unreadable size is 0, the default.
    int size[2] = {0, 0};
    for (int i = 0; i < 2; i++) {
        const int given = atoi(zan::cCommands->GetArgv(3 + i));
        // A negative size counts as 0 and leaves that side to SumTextureSize; others go through
        // the power-of-two rounding.
        size[i] = given > 0 ? zanMath::RoundPowerOfTwo(given) : 0;
    }
    spriteMake.GenerateSprite(zan::cCommands->GetArgv(1), zan::cCommands->GetArgv(2), size[0], size[1]);
}

zanCommandItem cmd_makesprite("makesprite", FCmd_makesprite);

} // namespace
