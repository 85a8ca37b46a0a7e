// Test packer: builds small zip archives in memory at test time, so every test that needs a
// package makes its own from a few named entries instead of shipping binary fixtures.
//
//     zanTest::zipWriter zip;
//     zip.Add( "defs/x.txt", "hello" );                         // deflated
//     zip.Add( "maps/e1.map", bytes, zanTest::zipWriter::STORED );
//     zip.Add( "empty.txt", "" );
//     std::string image = zip.Image();                          // the archive's bytes
//     zip.WriteTo( path );                                      // or straight to a file
//
// Entries may be tweaked before the image is taken (extra fields, comments, sizes in a data
// descriptor); the layout accessors give the offsets that damage tests patch. Header-only,
// on zlib's deflate.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>
#include <zlib.h>

namespace zanTest {

class zipWriter {
  public:
    static constexpr uint16_t STORED = 0;
    static constexpr uint16_t DEFLATED = 8;
    // 2021-06-15 12:34:56, as a DOS time and date.
    static constexpr uint16_t DEFAULT_DOS_TIME = (12 << 11) | (34 << 5) | (56 / 2);
    static constexpr uint16_t DEFAULT_DOS_DATE = ((2021 - 1980) << 9) | (6 << 5) | 15;

    struct entry_s {
        std::string name;
        std::string data;
        uint16_t method = DEFLATED;
        std::string extra;              // written into both the local and the central header
        std::string comment;            // central header only
        bool sizesInDescriptor = false; // flag bit 3: local sizes and CRC zero, a descriptor after the data
        uint16_t dosTime = DEFAULT_DOS_TIME;
        uint16_t dosDate = DEFAULT_DOS_DATE;
    };

    // Byte offsets of the last image taken, for tests that damage it.
    struct layout_s {
        std::vector<size_t> localHeaders;
        std::vector<size_t> centralHeaders;
        size_t centralDirectory = 0;
        size_t endRecord = 0;
    };

    entry_s &Add(const std::string &name, const std::string &data, uint16_t method = DEFLATED) {
        entry_s added;
        added.name = name;
        added.data = data;
        added.method = method;
        entries.push_back(added);
        return entries.back();
    }

    void SetComment(const std::string &text) { comment = text; }

    const layout_s &Layout() const { return layout; }

    std::string Image() {
        std::string out;
        layout = layout_s{};
        std::vector<std::string> packed;
        for (const entry_s &e : entries) {
            const std::string data = e.method == DEFLATED ? Deflate(e.data) : e.data;
            const uint32_t crc = Crc(e.data);
            layout.localHeaders.push_back(out.size());
            const bool descriptor = e.sizesInDescriptor;
            Put32(out, 0x04034b50);
            Put16(out, 20);
            Put16(out, descriptor ? 0x8 : 0);
            Put16(out, e.method);
            Put16(out, e.dosTime);
            Put16(out, e.dosDate);
            Put32(out, descriptor ? 0 : crc);
            Put32(out, descriptor ? 0 : uint32_t(data.size()));
            Put32(out, descriptor ? 0 : uint32_t(e.data.size()));
            Put16(out, uint16_t(e.name.size()));
            Put16(out, uint16_t(e.extra.size()));
            out += e.name;
            out += e.extra;
            out += data;
            if (descriptor) {
                Put32(out, 0x08074b50);
                Put32(out, crc);
                Put32(out, uint32_t(data.size()));
                Put32(out, uint32_t(e.data.size()));
            }
            packed.push_back(data);
        }
        layout.centralDirectory = out.size();
        for (size_t i = 0; i < entries.size(); ++i) {
            const entry_s &e = entries[i];
            layout.centralHeaders.push_back(out.size());
            Put32(out, 0x02014b50);
            Put16(out, 20);
            Put16(out, 20);
            Put16(out, e.sizesInDescriptor ? 0x8 : 0);
            Put16(out, e.method);
            Put16(out, e.dosTime);
            Put16(out, e.dosDate);
            Put32(out, Crc(e.data));
            Put32(out, uint32_t(packed[i].size()));
            Put32(out, uint32_t(e.data.size()));
            Put16(out, uint16_t(e.name.size()));
            Put16(out, uint16_t(e.extra.size()));
            Put16(out, uint16_t(e.comment.size()));
            Put16(out, 0);
            Put16(out, 0);
            Put32(out, 0);
            Put32(out, uint32_t(layout.localHeaders[i]));
            out += e.name;
            out += e.extra;
            out += e.comment;
        }
        layout.endRecord = out.size();
        Put32(out, 0x06054b50);
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, uint16_t(entries.size()));
        Put16(out, uint16_t(entries.size()));
        Put32(out, uint32_t(layout.endRecord - layout.centralDirectory));
        Put32(out, uint32_t(layout.centralDirectory));
        Put16(out, uint16_t(comment.size()));
        out += comment;
        return out;
    }

    bool WriteTo(const std::string &path) { return WriteFile(path, Image()); }

    static bool WriteFile(const std::string &path, const std::string &bytes) {
        FILE *file = fopen(path.c_str(), "wb");
        if (file == nullptr) {
            return false;
        }
        const bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        return fclose(file) == 0 && written;
    }

    // Little-endian field patching for damage tests.
    static void Patch16(std::string &image, size_t at, uint16_t value) {
        image[at] = char(value & 0xFF);
        image[at + 1] = char(value >> 8);
    }
    static void Patch32(std::string &image, size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            image[at + i] = char((value >> (8 * i)) & 0xFF);
        }
    }

    static std::string Deflate(const std::string &data) {
        z_stream stream = {};
        if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
            Z_OK) {
            return std::string();
        }
        std::string out(deflateBound(&stream, uLong(data.size())), '\0');
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
        stream.avail_in = uInt(data.size());
        stream.next_out = reinterpret_cast<Bytef *>(out.data());
        stream.avail_out = uInt(out.size());
        deflate(&stream, Z_FINISH);
        out.resize(stream.total_out);
        deflateEnd(&stream);
        return out;
    }

    static uint32_t Crc(const std::string &data) {
        return uint32_t(crc32(0, reinterpret_cast<const Bytef *>(data.data()), uInt(data.size())));
    }

  private:
    static void Put16(std::string &out, uint16_t value) {
        out += char(value & 0xFF);
        out += char(value >> 8);
    }
    static void Put32(std::string &out, uint32_t value) {
        Put16(out, uint16_t(value & 0xFFFF));
        Put16(out, uint16_t(value >> 16));
    }

    std::deque<entry_s> entries; // references from Add stay valid as entries are added
    std::string comment;
    layout_s layout;
};

} // namespace zanTest
