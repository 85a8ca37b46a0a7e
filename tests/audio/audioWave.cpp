// The chunk search: aligned words only, the first occurrence, and never a byte outside the
// file however its lengths are damaged.
#include "audio/audioWave.h"

#include "audio/waveBytes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace WaveBytes;

struct found_s {
    long offset; // of the payload from the start, -1 when not found
    int64_t size;
};

// Searches a copy of the file. The payload pointer is only good while the copy lives, so it is
// turned into an offset before returning.
found_s Find(const std::string &file, const char *tag) {
    const auto copy = HeapCopy(file);
    // No case expects 77, so a size of 0 after a failed search was written by FindChunk itself.
    int64_t size = 77;
    const unsigned char *payload = zanAudioWave::FindChunk(copy.get(), file.size(), tag, &size);
    return {payload != nullptr ? static_cast<long>(payload - copy.get()) : -1, size};
}

TEST(AudioWave, FindChunkScansAlignedWordsUpToTheRiffLengthAndTheFileEnd) {
    const std::string fmt = Chunk("fmt ", Format(1, 1, 22050, 16));
    const std::string data = Chunk("data", Samples(8));
    struct Case {
        const char *what;
        std::string file;
        const char *tag;
        long offset;
        int64_t size;
    };
    // The offsets follow from the layout: a 12-byte RIFF header, the "fmt " header at 12 with its
    // 16 bytes at 20, the "data" header at 36 with its samples at 44. A RIFF length of 4 + 24
    // therefore ends at 8 + 28 = 36, just where the "data" tag starts, and a chunk size of 9 would
    // end at 53 in a file of 52 bytes.
    const Case cases[] = {
        {"RIFF at 0, sized by the RIFF length", Pcm(1, 16, 22050, 4), "RIFF", 8, 44},
        {"fmt", Riff(fmt + data), "fmt ", 20, 16},
        {"data after fmt", Riff(fmt + data), "data", 44, 8},
        {"first occurrence wins", Riff(Chunk("data", Samples(4)) + data), "data", 20, 4},
        {"a tag off the word grid is not seen", Riff("xx" + fmt + "xx" + data), "fmt ", -1, 0},
        {"past the RIFF length inside the file", Riff(fmt + data, 4 + 24), "data", -1, 0},
        {"negative RIFF length: bounded by the file", Riff(fmt + data, 0xFFFFFFF0u), "data", 44, 8},
        {"huge RIFF length, missing tag", Riff(fmt, 0x7FFFFFF0), "data", -1, 0},
        {"negative chunk size", Riff(fmt + Chunk("data", Samples(8), 0xFFFFFFF8u)), "data", -1, 0},
        {"chunk runs past the end", Riff(fmt + Chunk("data", Samples(8), 9)), "data", -1, 0},
        {"chunk exactly to the end", Riff(fmt + Chunk("data", Samples(8), 8)), "data", 44, 8},
        {"tag in the last word, no size", Riff(fmt + "data"), "data", -1, 0},
        {"shorter than a header", std::string("RIFF"), "RIFF", -1, 0},
    };
    for (const Case &c : cases) {
        const found_s found = Find(c.file, c.tag);
        EXPECT_EQ(c.offset, found.offset) << c.what;
        EXPECT_EQ(c.size, found.size) << c.what;
    }
}

TEST(AudioWave, FindChunkWithoutSizeAcceptsAnyFollowingWord) {
    // "WAVE" is followed by the "fmt " tag, which read as a size would run far past the end.
    const std::string file = Pcm(1, 8, 11025, 4);
    const auto copy = HeapCopy(file);
    // The tag is at 8 and the word after it at 12, so the payload starts at 16.
    EXPECT_EQ(copy.get() + 16, zanAudioWave::FindChunk(copy.get(), file.size(), "WAVE", nullptr));
    EXPECT_EQ(nullptr, zanAudioWave::FindChunk(nullptr, 0, "RIFF", nullptr));
}

// Which tags are found does not matter here, only that a payload that is found ends within the cut
// file; tags that are not found pass.
TEST(AudioWave, EveryTruncationOfAFileIsSearchedInsideItsBytes) {
    const std::string file = Pcm(2, 16, 44100, 16);
    // Both ends count: the empty file and the whole one.
    for (size_t length = 0; length <= file.size(); length++) {
        const std::string cut = file.substr(0, length);
        for (const char *tag : {"RIFF", "WAVE", "fmt ", "data", "LIST"}) {
            const found_s found = Find(cut, tag);
            if (found.offset >= 0) {
                EXPECT_LE(static_cast<size_t>(found.offset + found.size), length) << tag << " in " << length;
            }
        }
    }
}

} // namespace
