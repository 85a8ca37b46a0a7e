// libFuzzer entry for the archive container: the input is an archive image (a map or a save
// file as loaded), wrapped with its exact size and read as every kind of block, nested to a
// small depth. Any read outside the image is a finding; a malformed image must be refused.
#include "core/archive.h"

#include "framework/bitMask.h"
#include "framework/dict.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

void ReadBlocks(zanArchive &archive, int depth) {
    const int count = archive.GetBlockCount();
    archive.GetTotalSize();
    for (int block = 0; block < count && block < 32; ++block) {
        int size = 0;
        unsigned char *chunk = archive.GetChunk(block, &size);
        if (chunk == nullptr) {
            continue;
        }
        zanArchiveDataSet dataSet(chunk, size_t(size));
        for (int record = 0; record < dataSet.GetChunkCount() && record < 16; ++record) {
            dataSet.SeekChunk(record);
            dataSet.Read<int8_t>();
            dataSet.Read<int16_t>();
            dataSet.Read<int32_t>();
            dataSet.Read<float>();
        }
        zanArchive nested(chunk, size_t(size));
        if (nested.IsValid()) {
            zanDict dict;
            nested.ParseDict(dict);
            if (depth < 3) {
                ReadBlocks(nested, depth + 1);
            }
        }
        if (block + 1 < count) {
            zanDict dict;
            dict >>= archive;
            archive.GetChunk(block);
            zanBitMask mask;
            mask >>= archive;
            archive.GetChunk(block);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // An exact copy, so the sanitizer sees any read past the end of the image.
    std::unique_ptr<unsigned char[]> image(new unsigned char[size]);
    memcpy(image.get(), data, size);
    zanArchive archive(image.get(), size);
    if (!archive.IsValid()) {
        return 0;
    }
    ReadBlocks(archive, 0);
    zanArchive copy(archive);
    image.reset();
    ReadBlocks(copy, 0);
    copy.AddChunk(reinterpret_cast<const unsigned char *>("end"), 3);
    return 0;
}
