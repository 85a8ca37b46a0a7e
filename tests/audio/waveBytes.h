// Small WAVE files built in memory for the wave tests and the benchmark: a plain PCM file of
// any layout, and the raw pieces to assemble damaged or hostile ones.
//
//     std::string file = WaveBytes::Pcm(1, 16, 22050, 100);      // 100 frames of mono 16-bit
//     std::string bad = WaveBytes::Riff(WaveBytes::Chunk("fmt ", WaveBytes::Format(1, 4, 22050, 16)));
//
// HeapCopy puts the bytes in a block of exactly their size, so that AddressSanitizer reports
// any read past the end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace WaveBytes {

inline std::string Le(uint32_t value, int count) {
    std::string bytes;
    for (int i = 0; i < count; i++) {
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return bytes;
}

// A chunk: tag, size (the payload's unless given), payload.
inline std::string Chunk(const char *tag, const std::string &payload, int64_t size = -1) {
    const uint32_t written = size < 0 ? static_cast<uint32_t>(payload.size()) : static_cast<uint32_t>(size);
    return std::string(tag, 4) + Le(written, 4) + payload;
}

// The 16 bytes of a fmt chunk's payload.
inline std::string Format(int code, int channels, uint32_t rate, int bits) {
    const uint32_t block = static_cast<uint32_t>(channels * bits / 8);
    return Le(static_cast<uint32_t>(code), 2) + Le(static_cast<uint32_t>(channels), 2) + Le(rate, 4) +
           Le(rate * block, 4) + Le(block, 2) + Le(static_cast<uint32_t>(bits), 2);
}

// "RIFF", its length (the body's + 4 unless given), "WAVE", then the chunks.
inline std::string Riff(const std::string &chunks, int64_t length = -1) {
    const uint32_t written =
        length < 0 ? static_cast<uint32_t>(chunks.size() + 4) : static_cast<uint32_t>(length);
    return "RIFF" + Le(written, 4) + "WAVE" + chunks;
}

// Samples that are not silence: a ramp of bytes.
inline std::string Samples(size_t bytes) {
    std::string data(bytes, '\0');
    for (size_t i = 0; i < bytes; i++) {
        data[i] = static_cast<char>(i * 7);
    }
    return data;
}

inline std::string Pcm(int channels, int bits, uint32_t rate, size_t frames) {
    return Riff(Chunk("fmt ", Format(1, channels, rate, bits)) +
                Chunk("data", Samples(frames * static_cast<size_t>(channels * bits / 8))));
}

inline std::unique_ptr<unsigned char[]> HeapCopy(const std::string &bytes) {
    std::unique_ptr<unsigned char[]> copy(new unsigned char[bytes.size() > 0 ? bytes.size() : 1]);
    for (size_t i = 0; i < bytes.size(); i++) {
        copy[i] = static_cast<unsigned char>(bytes[i]);
    }
    return copy;
}

} // namespace WaveBytes
