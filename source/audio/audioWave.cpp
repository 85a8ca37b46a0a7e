/*
 * Finds a chunk in a loaded WAVE file by comparing its 4-byte words with the tag packed the same
 * way.
 */
#include "audio/audioWave.h"

namespace {

// Built byte by byte, low byte first, so neither alignment nor the host's byte order matters.
uint32_t ReadWord(const unsigned char *at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

} // namespace

unsigned char *zanAudioWave::FindChunk(unsigned char *data, size_t size, const char *tag, int64_t *outSize) {
    if (outSize != nullptr) {
        *outSize = 0;
    }
    if (data == nullptr || size < 8) {
        return nullptr;
    }
    // The RIFF length counts from byte 8; a negative one wraps to a huge count of words, which
    // the bytes actually loaded then bound.
    const uint32_t riffLength = ReadWord(data + 4);
    // A length of 36 gives 44 bytes, so 11 words.
    const uint64_t riffWords = static_cast<uint32_t>(riffLength + 8u) / 4u;
    const uint64_t loadedWords = size / 4;
    const uint64_t words = riffWords < loadedWords ? riffWords : loadedWords;
    const uint32_t packed = static_cast<uint32_t>(static_cast<unsigned char>(tag[0])) |
                            static_cast<uint32_t>(static_cast<unsigned char>(tag[1])) << 8 |
                            static_cast<uint32_t>(static_cast<unsigned char>(tag[2])) << 16 |
                            static_cast<uint32_t>(static_cast<unsigned char>(tag[3])) << 24;
    for (uint64_t i = 0; i < words; i++) {
        if (ReadWord(data + i * 4) != packed) {
            continue;
        }
        // Skips the tag and the size: a tag at word 3 (byte 12) has its payload at byte 20.
        const uint64_t payload = (i + 2) * 4;
        // A tag in the last word has no size after it; stopping here keeps the size read inside
        // the data and size - payload from wrapping.
        if (payload > size) {
            return nullptr;
        }
        if (outSize != nullptr) {
            const int64_t chunkSize = static_cast<int32_t>(ReadWord(data + (i + 1) * 4));
            if (chunkSize < 0 || static_cast<uint64_t>(chunkSize) > size - payload) {
                return nullptr;
            }
            *outSize = chunkSize;
        }
        return data + payload;
    }
    return nullptr;
}
