/*
 * Implements a byte stream over either an open stdio handle or one block of memory, which may be a
 * file read whole, a caller's buffer or storage that grows with writes. Each opener records the
 * backing in the pointers and the fileBacked, growable and ownsBuffer flags, and reads, writes and
 * Close branch on that state alone. Numbers are assembled from ReadByte and split into Store calls
 * lowest byte first, so both backings share one little-endian layout. Openers do not release what
 * the stream held before, so Close has to come before a second open.
 */
#include "framework/binFile/binFile.h"

#include "framework/array.h"
#include "framework/directory/directory.h"
#include "framework/diskFile.h"
#include "framework/heap.h"
#include "framework/log.h"
#include "framework/zstring.h"
#include "math/matrix.h"
#include "math/quat.h"
#include "math/vector.h"

#include <bit>
#include <cinttypes>
#include <cstring>

// Memory streams that start without room grow to this before they double.
static constexpr uint64_t FIRST_GROWTH = 64;

// Null until an implementation is registered, and Open and OpenExternal return false while it is.
// constinit sets the null before any static initialiser runs, so a pointer registered early is not
// overwritten later.
constinit zanFileSource *zan::cFiles = nullptr;
constinit zanUserDataSource *zan::cUserData = nullptr;

zanBinFile::~zanBinFile() {
    Close();
}

// Takes over data even on failure: a block that comes with size 0 or nosize is freed here, so
// callers must not touch it afterwards. The handle is not reset, so the stream has to be closed on
// entry.
bool zanBinFile::TakeWholeFile(unsigned char *data, uint64_t size) {
    if (data == nullptr || size == 0 || size == nosize) {
        if (data != nullptr) {
            zanFree(data);
        }
        return false;
    }
    buffer = data;
    length = size;
    capacity = size;
    position = 0;
    // fileBacked without a handle marks a file held in memory. Reads need both for the stdio path,
    // so they use the buffer, while Close frees it on this flag alone and ownsBuffer can stay
    // false.
    fileBacked = true;
    growable = false;
    ownsBuffer = false;
    return true;
}

bool zanBinFile::Open(const char *path, zanHeapBlock &zone) {
    unsigned char *data = nullptr;
    if (zan::cFiles == nullptr) {
        return false;
    }
    const uint64_t size = zan::cFiles->OpenFile(path, &data, zone, maxFileSize);
    return TakeWholeFile(data, size);
}

bool zanBinFile::OpenExternal(const char *path) {
    unsigned char *data = nullptr;
    if (zan::cFiles == nullptr) {
        return false;
    }
    const uint64_t size = zan::cFiles->OpenExternalFile(path, &data, maxFileSize);
    // On nosize the pointer is withheld, so TakeWholeFile fails without freeing it.
    return TakeWholeFile(size == nosize ? nullptr : data, size);
}

bool zanBinFile::OpenGeneric(const char *path, uint64_t limit) {
    uint64_t size = 0;
    FILE *file = zanDiskFile::OpenRegularFile(path, &size);
    if (file == nullptr) {
        return false;
    }
    // The caller can lower the limit but never raise it above maxFileSize.
    limit = limit < maxFileSize ? limit : maxFileSize;
    if (size == 0 || size > limit) {
        if (size > limit) {
            zan::cLog->Warning("zanBinFile::OpenGeneric: %s is %" PRIu64 " bytes long, more than the %" PRIu64
                               " it may have; not read\n",
                               path, size, limit);
        }
        fclose(file);
        return false;
    }
    // One byte more than the file is allocated and left out of the length: a 10-byte file gets 11
    // bytes, the last still 0, so text in the buffer is terminated.
    unsigned char *data =
        static_cast<unsigned char *>(zanCalloc(static_cast<size_t>(size) + 1, zan::hb_file));
    const size_t read = fread(data, 1, static_cast<size_t>(size), file);
    fclose(file);
    // A short read fails the whole open, so no caller sees a partly filled buffer.
    if (read != size) {
        zanFree(data);
        return false;
    }
    return TakeWholeFile(data, size);
}

// Keeps the file open and reads on demand instead of loading it, so maxFileSize does not apply
// here.
bool zanBinFile::OpenStream(const char *path) {
    return TakeHandle(zanDiskFile::OpenRegularFile(path));
}

// An existing file is emptied as soon as it is opened, before anything is written.
bool zanBinFile::Create(const char *path) {
    if (path == nullptr) {
        return false;
    }
    return TakeHandle(fopen(path, "wb"));
}

bool zanBinFile::TakeHandle(FILE *file) {
    if (file == nullptr) {
        return false;
    }
    handle = file;
    buffer = nullptr;
    position = 0;
    // The length stays 0 for a handle; Length() asks the file itself.
    length = 0;
    capacity = 0;
    fileBacked = true;
    growable = false;
    ownsBuffer = false;
    return true;
}

// Null data still succeeds and gives an empty stream. With own set, Close releases data through
// zanFree, so it must come from that heap; otherwise the memory must outlive the stream. Writes
// cannot go past size.
bool zanBinFile::OpenBuffer(unsigned char *data, size_t size, bool own) {
    handle = nullptr;
    buffer = data;
    position = 0;
    length = data != nullptr ? size : 0;
    capacity = length;
    fileBacked = false;
    growable = false;
    ownsBuffer = own && data != nullptr;
    return true;
}

bool zanBinFile::OpenSystem(int slot, zanStr &path) {
    size_t size = 0;
    if (zan::cUserData == nullptr) {
        return false;
    }
    unsigned char *data = zan::cUserData->ReadUserData(slot, path, size);
    if (data == nullptr || size == 0 || size == nosize) {
        if (data != nullptr) {
            zanFree(data);
        }
        return false;
    }
    return OpenBuffer(data, size, true);
}

// The size is only room, not content: length starts at 0 and follows the writes. With size 0
// nothing is allocated until the first write.
bool zanBinFile::CreateBuffer(size_t size) {
    handle = nullptr;
    buffer = size > 0 ? static_cast<unsigned char *>(zanCalloc(size, zan::hb_static)) : nullptr;
    position = 0;
    length = 0;
    capacity = size;
    fileBacked = false;
    growable = true;
    ownsBuffer = true;
    return true;
}

void zanBinFile::Close() {
    if (handle != nullptr) {
        // fclose also hands over what stdio still buffers, so a created file is not complete
        // before this.
        fclose(handle);
    }
    // A file-backed buffer always belongs to the stream; a memory buffer only when it was
    // allocated for the stream or handed over.
    if (buffer != nullptr && (fileBacked || ownsBuffer)) {
        zanFree(buffer);
    }
    // Everything is cleared, so a second Close (or the destructor after Close) frees nothing
    // twice and a closed handle is never written through.
    handle = nullptr;
    buffer = nullptr;
    position = 0;
    length = 0;
    capacity = 0;
    fileBacked = false;
    growable = false;
    ownsBuffer = false;
}

// The caller gets the pointer and Close no longer frees it. Length is cleared too, so it must be
// read before the release. A buffer that was only lent still belongs to its lender.
unsigned char *zanBinFile::ReleaseBuffer() {
    unsigned char *released = buffer;
    buffer = nullptr;
    length = 0;
    capacity = 0;
    position = 0;
    ownsBuffer = false;
    fileBacked = false;
    growable = false;
    return released;
}

uint64_t zanBinFile::Length() {
    if (handle != nullptr) {
        if (!fileBacked) {
            return 0;
        }
        // The size is found by seeking to the end, so the old offset is saved and restored to keep
        // sequential reads and writes in place.
        const long here = ftell(handle);
        if (fseek(handle, 0, SEEK_END) != 0) {
            return 0;
        }
        const long end = ftell(handle);
        if (here >= 0) {
            fseek(handle, here, SEEK_SET);
        }
        return end > 0 ? static_cast<uint64_t>(end) : 0;
    }
    return length;
}

// Negative positions become 0, but a position past the end is kept. In a fresh growable stream of
// length 4, SetPosition(10) and then Write8 gives length 11, with bytes 4 to 9 reading as 0.
void zanBinFile::SetPosition(long newPosition) {
    position = newPosition > 0 ? static_cast<uint64_t>(newPosition) : 0;
    if (fileBacked && handle != nullptr) {
        fseek(handle, static_cast<long>(position), SEEK_SET);
    }
}

// Moves the file's offset but not position, so sequential reading needs a SetPosition afterwards.
// The result is the number of bytes read, fewer than count at the end of the file.
size_t zanBinFile::ReadStream(long offset, unsigned char *dest, size_t count) {
    if (!fileBacked || handle == nullptr || dest == nullptr || offset < 0) {
        return 0;
    }
    if (fseek(handle, offset, SEEK_SET) != 0) {
        return 0;
    }
    return fread(dest, 1, count, handle);
}

bool zanBinFile::Exists(const char *path) {
    return zanDiskFile::IsRegularFile(path);
}

void zanBinFile::ListExternal(zanArray<zanStr> &list, const char *folder) {
    // Emptied before any check, so a refused or unreadable folder leaves an empty list rather than
    // old names.
    list.Empty();
    zanStr path;
    if (!zanStr::FormatCheckedPath(folder, path)) {
        zan::cLog->DPrintf("zanBinFile::ListExternal: %s is outside the base folder\n",
                           folder != nullptr ? folder : "");
        return;
    }
    zanDirectory dir;
    if (!dir.OpenDirectory(path)) {
        return;
    }
    while (dir.ReadDirectory()) {
        zanStr name = dir.GetDirectory();
        if (name == zanStr(".") || name == zanStr("..")) {
            continue;
        }
        list.Push(name);
    }
}

// Works on memory only: a stream with a handle has no buffer and returns false. The data is
// written from its start up to length, wherever position stands.
bool zanBinFile::WriteToFile(const char *path, bool text) {
    if (buffer == nullptr || length == 0 || path == nullptr) {
        return false;
    }
    return zanDiskFile::WriteAtomically(path, buffer, static_cast<size_t>(length), text);
}

uint8_t zanBinFile::ReadByte() {
    uint8_t value = 0;
    if (fileBacked && handle != nullptr) {
        const int c = fgetc(handle);
        value = c == EOF ? 0 : static_cast<uint8_t>(c);
    } else if (buffer != nullptr && position < length) {
        value = buffer[position];
    }
    // The position advances past the end too, where reads give 0. A caller can therefore detect an
    // overrun by comparing the position with the length after a series of reads.
    position++;
    return value;
}

// Returns a pointer into the stream's own buffer, valid only until the buffer grows or is freed.
// On failure the position does not move.
const unsigned char *zanBinFile::ReadInPlace(size_t count) {
    // position is compared first so that length - position cannot wrap. With length 10 and
    // position 8, a count of 3 exceeds the 2 bytes left and gives null.
    if ((fileBacked && handle != nullptr) || buffer == nullptr || position > length ||
        count > length - position) {
        return nullptr;
    }
    const unsigned char *bytes = buffer + position;
    position += count;
    return bytes;
}

uint8_t zanBinFile::Read8() {
    return ReadByte();
}

int16_t zanBinFile::Read16() {
    // Two statements fix the order of the reads, which one expression would not. Bytes FE FF give
    // 0xFFFE, which is -2.
    const uint16_t lo = ReadByte();
    const uint16_t hi = ReadByte();
    return static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
}

int32_t zanBinFile::Read32() {
    // Collected unsigned, so the top byte is not shifted into a sign bit.
    uint32_t value = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        value |= static_cast<uint32_t>(ReadByte()) << shift;
    }
    return static_cast<int32_t>(value);
}

float zanBinFile::ReadFloat() {
    return std::bit_cast<float>(Read32());
}

// A math value read as its float components, in the order given (x first in every file).
template <class T, class... Components> static T ReadComponents(zanBinFile &file, Components... components) {
    T value;
    // A comma fold reads left to right.
    ((value.*components = file.ReadFloat()), ...);
    return value;
}

zanVec2 zanBinFile::ReadVector2() {
    return ReadComponents<zanVec2>(*this, &zanVec2::x, &zanVec2::y);
}

zanVec3 zanBinFile::ReadVector3() {
    return ReadComponents<zanVec3>(*this, &zanVec3::x, &zanVec3::y, &zanVec3::z);
}

zanVec4 zanBinFile::ReadVector4() {
    return ReadComponents<zanVec4>(*this, &zanVec4::x, &zanVec4::y, &zanVec4::z, &zanVec4::w);
}

zanQuat zanBinFile::ReadQuaternion() {
    return ReadComponents<zanQuat>(*this, &zanQuat::x, &zanQuat::y, &zanQuat::z, &zanQuat::w);
}

zanMatrix zanBinFile::ReadMatrix() {
    zanMatrix m;
    for (int i = 0; i < 16; i++) {
        m[i] = ReadFloat();
    }
    return m;
}

zanStr zanBinFile::ReadString() {
    zanStr text;
    if (fileBacked && handle != nullptr) {
        // c stays an int so that a 0xFF byte is not taken for EOF.
        for (int c = fgetc(handle); c != EOF; c = fgetc(handle)) {
            position++;
            if (c == 0) {
                break;
            }
            text += static_cast<char>(c);
        }
        return text;
    }
    if (buffer == nullptr) {
        return text;
    }
    // The string ends at its 0 byte or at the end of the data, whichever comes first.
    const uint64_t start = position;
    uint64_t end = start;
    while (end < length && buffer[end] != 0) {
        end++;
    }
    if (end > start) {
        text.Concat(reinterpret_cast<const char *>(buffer + start), static_cast<int>(end - start));
    }
    // Steps over the 0 byte only if there was one: "ab" plus its 0 moves the position by 3, an
    // unterminated "ab" at the end of the data by 2.
    position = end < length ? end + 1 : end;
    return text;
}

bool zanBinFile::Reserve(uint64_t needed) {
    if (needed <= capacity) {
        return true;
    }
    if (!growable || needed > maxFileSize) {
        return false;
    }
    // Doubling from 0 never makes room: a stream created with capacity 0 starts from a floor.
    uint64_t grown = capacity > 0 ? capacity : FIRST_GROWTH;
    // From capacity 0, a need of 200 bytes goes 64, 128, 256.
    while (grown < needed) {
        grown *= 2;
    }
    unsigned char *moved =
        static_cast<unsigned char *>(zanRealloc(buffer, static_cast<size_t>(grown), zan::hb_static));
    // Bytes the stream has not written yet read as 0, as they do in CreateBuffer's buffer.
    memset(moved + capacity, 0, static_cast<size_t>(grown - capacity));
    buffer = moved;
    capacity = grown;
    return true;
}

// Every write ends here. In memory it is all or nothing: if the bytes do not fit, neither data,
// length nor position changes.
void zanBinFile::Store(const unsigned char *data, size_t count) {
    if (handle != nullptr) {
        if (count > 0) {
            fwrite(data, 1, count, handle);
        }
        position += count;
        return;
    }
    // With no storage and no right to grow, only the position moves, counting the bytes. A
    // growable stream with no buffer yet goes on to Reserve.
    if (buffer == nullptr && !growable) {
        position += count;
        return;
    }
    const uint64_t end = position + count;
    // An end below the position means the sum wrapped: nothing that large can be stored.
    if (end < position || !Reserve(end)) {
        return;
    }
    if (count > 0) {
        memcpy(buffer + position, data, count);
    }
    // Overwriting earlier bytes keeps the length: 4 bytes written at position 4 of a 20-byte
    // stream leave it at 20.
    if (end > length) {
        length = end;
    }
    position = end;
}

void zanBinFile::Write8(unsigned char value) {
    Store(&value, 1);
}

void zanBinFile::Write16(short value) {
    // Unsigned, so the shift below brings in zeros: -2 is stored as FE FF, which Read16 turns back
    // into -2.
    const uint16_t bits = static_cast<uint16_t>(value);
    Write8(static_cast<unsigned char>(bits & 0xFF));
    Write8(static_cast<unsigned char>(bits >> 8));
}

void zanBinFile::Write32(int value) {
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) {
        Write8(static_cast<unsigned char>((bits >> shift) & 0xFF));
    }
}

void zanBinFile::WriteFloat(float value) {
    Write32(std::bit_cast<int>(value));
}

void zanBinFile::WriteVector2(const zanVec2 &value) {
    WriteFloat(value.x);
    WriteFloat(value.y);
}

void zanBinFile::WriteVector3(const zanVec3 &value) {
    WriteFloat(value.x);
    WriteFloat(value.y);
    WriteFloat(value.z);
}

void zanBinFile::WriteVector4(const zanVec4 &value) {
    WriteFloat(value.x);
    WriteFloat(value.y);
    WriteFloat(value.z);
    WriteFloat(value.w);
}

void zanBinFile::WriteQuaternion(const zanQuat &value) {
    WriteFloat(value.x);
    WriteFloat(value.y);
    WriteFloat(value.z);
    WriteFloat(value.w);
}

void zanBinFile::WriteMatrix(const zanMatrix &value) {
    for (int i = 0; i < 16; i++) {
        WriteFloat(value[i]);
    }
}

// Without the 0 byte ReadString would run on into whatever follows, so the reader must then know
// the length some other way.
void zanBinFile::WriteString(const zanStr &text, bool terminate) {
    for (int i = 0; i < text.Length(); i++) {
        Write8(static_cast<unsigned char>(text[i]));
    }
    if (terminate) {
        Write8(0);
    }
}

void zanBinFile::WriteBuffer(const unsigned char *data, size_t count) {
    // Null data writes nothing and leaves the position alone, whatever count says.
    if (data == nullptr) {
        return;
    }
    Store(data, count);
}
