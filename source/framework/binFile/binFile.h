// The binary stream: the one reader and writer of every binary format of the engine (models,
// animations, sound data, converted models). Values are little-endian and are assembled or
// emitted one byte at a time, so the encodings do not depend on the machine's byte order.
//
//     zanBinFile file;
//     if ( file.Open( "models/crate.zmdl", zan::hb_static ) ) {
//         int version = file.Read32();
//         zanVec3 origin = file.ReadVector3();
//     }
//
// A stream has one of four backings:
// - a whole file in memory, from the package file system (Open, OpenExternal) or a plain path
//   (OpenGeneric): the stream owns the buffer, which holds the file and a terminating 0;
// - a stdio handle (OpenStream to read, Create to write), every byte through the handle;
// - a memory buffer (OpenBuffer over the caller's bytes, CreateBuffer growable, OpenSystem
//   over a user-data file), owned by the stream when it was allocated for it or handed to it.
// Owned buffers are heap blocks (zanHeap), released with zanHeap::Free.
//
// Encodings: 8-bit unsigned; 16-bit and 32-bit signed; a float as its IEEE-754 bit pattern in
// 32 bits; vectors, quaternions (x, y, z, w) and matrices (element 0 first) as their floats; a
// string as its characters, with a 0 byte when asked for on writing (reading stops at the 0,
// which it consumes). Reads past the end of the data deliver 0 bytes, never memory outside
// the buffer. Close is safe to call any number of times; the destructor calls it.
//
// Opening by package name (Open, OpenExternal) is the package file system's call, and reading
// user data (OpenSystem) the system's: each registers itself as a source below (zan::cFiles,
// zan::cUserData) when its layer starts, so the foundation never reaches up to them and
// zanBinFile::Open keeps working for every caller. Without a source those opens fail.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

class zanStr;
template <class T> class zanArray;
class zanHeapBlock;
class zanVec2;
class zanVec3;
class zanVec4;
class zanQuat;
class zanMatrix;

// Whole files by name: the package file system (loose or packaged files).
class zanFileSource {
  public:
    virtual ~zanFileSource() = default;
    // The whole file in a new block of the zone, NUL-terminated; its size, or nosize with data
    // set to null when the file is missing, larger than limit or damaged.
    virtual uint64_t OpenFile(const char *name, unsigned char **data, zanHeapBlock &zone,
                              uint64_t limit) const = 0;
    // The loose file only, in a new zero-filled block of the "file" zone; nosize when it cannot
    // be opened or is larger than limit.
    virtual uint64_t OpenExternalFile(const char *name, unsigned char **data, uint64_t limit) const = 0;
};

// The user's data (save games), which the platform keeps.
class zanUserDataSource {
  public:
    virtual ~zanUserDataSource() = default;
    // The whole file under the base folder, NUL-terminated, in the "file" heap zone (the caller
    // frees it); size is its length, or nosize when it is missing; null when there is nothing.
    virtual unsigned char *ReadUserData(int slot, zanStr &path, size_t &size) = 0;
    // Writes length bytes to path as given; true only when the whole file was written and has
    // replaced the old one.
    virtual bool WriteUserData(int slot, zanStr &path, uint8_t *buffer, size_t length) = 0;
};

namespace zan {
extern zanFileSource *cFiles;        // null until the package file system registers
extern zanUserDataSource *cUserData; // null until the system registers
} // namespace zan

class zanBinFile {
  public:
    // The size of a file that is not found.
    static constexpr uint64_t nosize = ~static_cast<uint64_t>(0);
    // Larger files, loose or packaged, are refused: a size read from a damaged or hostile
    // archive must not turn into an allocation of gigabytes.
    static constexpr uint64_t maxFileSize = static_cast<uint64_t>(1) << 30;

    zanBinFile() = default;
    ~zanBinFile();
    zanBinFile(const zanBinFile &) = delete;
    zanBinFile &operator=(const zanBinFile &) = delete;

    // Opening replaces the backing without closing the previous one: callers close first.
    // A missing or empty file is a failure; open calls print nothing, their callers report,
    // but for a file refused for its size, which OpenGeneric names in a warning.

    // The whole file through the package file system (loose or packaged), in the given zone.
    bool Open(const char *path, zanHeapBlock &zone);
    // A loose file under the base folder only, in the "file" zone.
    bool OpenExternal(const char *path);
    // A file by its plain path, read whole into a zero-filled buffer of the "file" zone; a
    // file larger than limit (or maxFileSize) is refused.
    bool OpenGeneric(const char *path, uint64_t limit = maxFileSize);
    // Reads through a stdio handle ("rb"); nothing is loaded.
    bool OpenStream(const char *path);
    // Writes through a stdio handle ("wb").
    bool Create(const char *path);
    // A memory stream over the caller's bytes (length and capacity = size); with own, data
    // must be a heap block and the stream frees it on Close.
    bool OpenBuffer(unsigned char *data, size_t size, bool own);
    // An empty growable memory stream over a zero-filled buffer of size bytes ("static" zone).
    bool CreateBuffer(size_t size);
    // A memory stream over a user-data file (zanSystem::ReadUserData), which it owns; false when
    // the file is missing or empty.
    bool OpenSystem(int slot, zanStr &path);
    // Releases what the stream owns and returns it to the closed state.
    void Close();
    // Hands the buffer to the caller, who then owns it; the stream forgets it (length 0).
    unsigned char *ReleaseBuffer();

    // The file's size for a file-backed handle (the bytes written so far after Create), the
    // data length for a buffered stream, otherwise 0.
    uint64_t Length();
    uint64_t GetPosition() const { return position; }
    // A negative position is taken as 0.
    void SetPosition(long position);
    // For a file-backed handle: up to count bytes from the absolute offset; otherwise 0.
    size_t ReadStream(long offset, unsigned char *dest, size_t count);

    // A regular file that can be opened for reading; a folder is not a file.
    static bool Exists(const char *path);
    // Empties the list and fills it with the sorted entry names (without "." and "..") of a
    // folder under the base folder; nothing for a folder outside it or one that cannot be read.
    static void ListExternal(zanArray<zanStr> &list, const char *folder);
    // Writes the data to the file (text mode "w" when text), replacing it only once it is
    // complete (zanDiskFile::WriteAtomically); false when there is no data or the write fails,
    // and then the previous file is kept.
    bool WriteToFile(const char *path, bool text);

    uint8_t Read8();
    int16_t Read16();
    int32_t Read32();
    float ReadFloat();
    zanVec2 ReadVector2();
    zanVec3 ReadVector3();
    zanVec4 ReadVector4();
    zanQuat ReadQuaternion();
    zanMatrix ReadMatrix();
    zanStr ReadString();
    // For a memory stream: the next count bytes where they lie in its buffer, and the position
    // moved past them, so that large arrays are decoded straight from the file's bytes (with
    // Int16At and FloatAt); null, and the position kept, when fewer bytes are left or the
    // stream reads through a handle.
    const unsigned char *ReadInPlace(size_t count);
    // The encodings above, decoded from bytes in memory at any alignment.
    static int16_t Int16At(const unsigned char *bytes) { return FromLittleEndian<int16_t, uint16_t>(bytes); }
    static float FloatAt(const unsigned char *bytes) { return FromLittleEndian<float, uint32_t>(bytes); }

    void Write8(unsigned char value);
    void Write16(short value);
    void Write32(int value);
    void WriteFloat(float value);
    void WriteVector2(const zanVec2 &value);
    void WriteVector3(const zanVec3 &value);
    void WriteVector4(const zanVec4 &value);
    void WriteQuaternion(const zanQuat &value);
    void WriteMatrix(const zanMatrix &value);
    void WriteString(const zanStr &text, bool terminate);
    void WriteBuffer(const unsigned char *data, size_t count);

  private:
    template <class T, class Bits> static T FromLittleEndian(const unsigned char *bytes) {
        Bits bits = 0;
        if constexpr (std::endian::native == std::endian::little) {
            memcpy(&bits, bytes, sizeof(bits));
        } else {
            for (size_t b = 0; b < sizeof(bits); b++) {
                bits = static_cast<Bits>(bits | (static_cast<Bits>(bytes[b]) << (8 * b)));
            }
        }
        return std::bit_cast<T>(bits);
    }
    // A byte from the handle or the buffer; 0 past the end. Advances the position either way.
    uint8_t ReadByte();
    // Stores count bytes at the position: through the handle, into the buffer (growing it
    // when growable), or nowhere; see the .cpp for what a full buffer does.
    void Store(const unsigned char *data, size_t count);
    bool Reserve(uint64_t needed);
    bool TakeWholeFile(unsigned char *data, uint64_t size);
    // Streams through the open file (OpenStream, Create); false for a null one.
    bool TakeHandle(FILE *file);

    FILE *handle = nullptr;
    unsigned char *buffer = nullptr;
    uint64_t position = 0;
    uint64_t length = 0;
    uint64_t capacity = 0;
    bool fileBacked = false;
    bool growable = false;
    bool ownsBuffer = false;
};
