/*
 * Reads ZIP archives, either through an open file or from a copy held in memory, and hands out
 * entry data by inflating deflate streams or copying stored bytes. Opening finds the end record
 * and works out where the central directory lies; the cursor calls then load one directory header
 * at a time into the archive record. Opening an entry checks its local header against that record
 * and creates a reader, which the read call drains piece by piece. A fresh archive has no current
 * entry, so a cursor call must succeed before an entry can be located, described or opened. The
 * archive and its reader use the same file handle, so they seek before reading.
 */
#include "framework/unzip/unzip.h"

#include "framework/diskFile.h"
#include "framework/heap.h"

#include <climits>
#include <cstring>
#include <zlib.h>

namespace {

constexpr uint32_t END_RECORD_SIGNATURE = 0x06054b50;
constexpr uint32_t CENTRAL_HEADER_SIGNATURE = 0x02014b50;
constexpr uint32_t LOCAL_HEADER_SIGNATURE = 0x04034b50;
// The three sizes cover the fixed part of each record; names, extra fields and comments follow it
// and are measured by length fields inside.
constexpr uint64_t END_RECORD_SIZE = 22;
constexpr uint64_t CENTRAL_HEADER_SIZE = 46;
constexpr uint64_t LOCAL_HEADER_SIZE = 30;
// The end record is looked for only this far back, which bounds the comment it can carry.
constexpr uint64_t END_RECORD_SEARCH_LIMIT = 65535;
// One step of 1024 bytes plus the 4 bytes by which neighbouring blocks overlap.
constexpr uint64_t END_RECORD_SEARCH_BLOCK = 1028;
constexpr uint64_t READ_BUFFER_SIZE = 65536;
// Counted without the terminator, so a buffer for such a name needs 256 bytes.
constexpr uint64_t LONGEST_SEARCH_NAME = 255;
// Set in a local header whose own CRC and size fields cannot be relied on; the central directory's
// values are then used without comparison.
constexpr uint64_t FLAG_DATA_DESCRIPTOR = 0x8;
// Deflate cannot expand one compressed byte into more than 1032 bytes: its longest match (258
// bytes) costs at least two bits, a length code and a distance code of one bit each. A small
// fixed allowance on top keeps entries of a few compressed bytes (an empty stream is two) from
// being judged by a product near zero; 4 KiB is nothing a hostile package can multiply.
constexpr uint64_t DEFLATE_MAX_RATIO = 1032;
constexpr uint64_t DEFLATE_SIZE_ALLOWANCE = 4096;

// The part of a directory header that callers do not receive through unz_file_info_s.
struct unz_file_info_internal_s {
    uint64_t localHeaderOffset;
};

// State of one open entry. It starts as a snapshot of the directory's values, so moving the
// archive's cursor afterwards does not disturb reading.
struct unzEntryReader_s {
    unsigned char *readBuffer;
    // Stored entries use its next and avail fields as plain copy cursors, without calling zlib.
    z_stream stream;
    uint64_t compressedPosition; // of the next compressed byte, relative to the zip data
    // Tells the close whether inflateEnd is due; it stays false for stored entries.
    bool streamInitialised;
    uint64_t localExtraOffset;
    uint64_t localExtraSize;
    uint64_t localExtraRead;
    uint64_t crcRunning;
    uint64_t crcExpected;
    // Bytes not yet fetched from the source. Input already fetched but not consumed is counted by
    // stream.avail_in instead.
    uint64_t compressedLeft;
    // Starts at the size the directory states and limits every read; together with delivered it
    // always adds up to that size.
    uint64_t uncompressedLeft;
    uint64_t delivered;
    // A copy of the archive's source that shares its file handle or image but does not own them,
    // so closing the reader must leave them alone.
    filec_s source;
    uint64_t method;
    uint64_t bytesBefore;
};

} // namespace

// The record behind the opaque handle. It owns its source and at most one open reader.
struct unzArchive_s {
    filec_s source;
    unz_global_info_s globalInfo;
    uint64_t bytesBefore; // data prepended to the zip data, added to every stored offset
    // Zero-based, and compared with the entry count to detect the end of the list.
    uint64_t entryIndex;
    uint64_t entryPosition; // of the current entry's header, relative to the zip data
    // True only while entryInfo and entryInternal hold the header at entryPosition; a failed
    // header read clears it.
    bool entryValid;
    // Measured from the start of the source, prepended bytes included, unlike directoryOffset,
    // which is relative to the zip data.
    uint64_t endRecordPosition;
    uint64_t directorySize;
    uint64_t directoryOffset;
    unz_file_info_s entryInfo;
    unz_file_info_internal_s entryInternal;
    unzEntryReader_s *entry;
};

namespace {

// The reader's records and buffers live in the "static" zone; a failed allocation is fatal there.
void *StaticAlloc(size_t size) {
    return zanMalloc(size, zan::hb_static);
}

void StaticFree(void *memory) {
    zanFree(memory);
}

// Assembling from single bytes makes the result independent of the host's byte order and of
// alignment.
uint16_t ReadLE16(const unsigned char *bytes) {
    return uint16_t(bytes[0] | (bytes[1] << 8));
}

// Each byte is widened before its shift, because shifting a promoted int by 24 could reach the
// sign bit. The bytes 50 4B 03 04 (hex) give 0x04034b50, the local header signature.
uint32_t ReadLE32(const unsigned char *bytes) {
    return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) |
           (uint32_t(bytes[3]) << 24);
}

int SourceSeek(filec_s *source, uint64_t position) {
    if (source->file != nullptr) {
        // A larger value would not fit a signed 64-bit offset. A file position beyond the end is
        // accepted here and shows up as a short read later.
        if (position > uint64_t(LLONG_MAX) || fseeko(source->file, off_t(position), SEEK_SET) != 0) {
            return UNZ_SOURCE_ERROR;
        }
        return UNZ_OK;
    }
    // A position equal to the size is allowed, since a read of zero bytes there is valid.
    if (source->image == nullptr || position > source->size) {
        return UNZ_SOURCE_ERROR;
    }
    source->position = position;
    return UNZ_OK;
}

// Reads exactly count bytes; a short read fails, from a file as from an image.
int SourceRead(filec_s *source, void *buffer, uint64_t count) {
    // Returning before the buffer is touched lets callers pass a null buffer with a zero count.
    if (count == 0) {
        return UNZ_OK;
    }
    if (source->file != nullptr) {
        return fread(buffer, 1, count, source->file) == count ? UNZ_OK : UNZ_SOURCE_ERROR;
    }
    // The remaining room is found by subtraction, after the position is checked, so a huge count
    // cannot wrap the sum. A refused read leaves the position where it was.
    if (source->image == nullptr || source->position > source->size ||
        count > source->size - source->position) {
        return UNZ_SOURCE_ERROR;
    }
    memcpy(buffer, source->image + source->position, count);
    source->position += count;
    return UNZ_OK;
}

int SourceReadAt(filec_s *source, uint64_t position, void *buffer, uint64_t count) {
    int err = SourceSeek(source, position);
    if (err == UNZ_OK) {
        err = SourceRead(source, buffer, count);
    }
    return err;
}

// Only for the record that owns the handle or image. Clearing it afterwards makes a second close
// harmless.
void SourceClose(filec_s *source) {
    if (source->file != nullptr) {
        fclose(source->file);
    }
    if (source->image != nullptr) {
        StaticFree(source->image);
    }
    *source = filec_s{};
}

// The position of the end-of-central-directory record, searched backwards from the end in
// overlapping blocks; 0 when there is none (so a record at position 0 is not accepted).
uint64_t FindEndRecord(filec_s *source) {
    const uint64_t size = source->size;
    if (size < 4) {
        return 0;
    }
    // The lowest position searched: a source of 100000 bytes is scanned down to 34465, a source of
    // 65535 bytes or fewer down to 0.
    const uint64_t limit = size > END_RECORD_SEARCH_LIMIT ? size - END_RECORD_SEARCH_LIMIT : 0;
    uint64_t blockEnd = size;
    uint64_t blockStart = size - (size < END_RECORD_SEARCH_BLOCK ? size : END_RECORD_SEARCH_BLOCK);
    if (blockStart < limit) {
        blockStart = limit;
    }
    unsigned char *block = static_cast<unsigned char *>(StaticAlloc(END_RECORD_SEARCH_BLOCK));
    uint64_t found = 0;
    for (;;) {
        const uint64_t length = blockEnd - blockStart;
        if (SourceReadAt(source, blockStart, block, length) != UNZ_OK) {
            break;
        }
        // Scans downwards from the last place where four bytes fit, so the signature nearest the
        // end wins. A block of 1028 bytes is tested from offset 1024 to 0.
        for (uint64_t at = length - 4 + 1; at-- > 0;) {
            if (ReadLE32(block + at) == END_RECORD_SIGNATURE) {
                found = blockStart + at;
                break;
            }
        }
        if (found != 0 || blockStart == limit) {
            break;
        }
        // Each block starts 1024 bytes before the last, so a signature across the seam is seen.
        const uint64_t step = END_RECORD_SEARCH_BLOCK - 4;
        // With 5000 bytes the first block is 3972 to 5000 and the next 2948 to 3976. The last
        // block is shortened to begin exactly at the limit, which ends the loop.
        blockEnd = blockStart + 4;
        blockStart = blockStart - limit > step ? blockStart - step : limit;
    }
    StaticFree(block);
    return found;
}

// The high 16 bits hold the day and the low 16 bits the time, in units of two seconds. A time word
// of 0x6A3C gives 13 hours, 17 minutes and 56 seconds. Stored months 1 to 12 become 0 to 11, and
// years count from 1980.
void ConvertDosDate(uint64_t dosDate, unz_date_s *date) {
    const uint64_t day = dosDate >> 16;
    const uint64_t time = dosDate & 0xFFFF;
    date->seconds = uint32_t(2 * (time & 0x1F));
    date->minutes = uint32_t((time >> 5) & 0x3F);
    date->hours = uint32_t((time >> 11) & 0x1F);
    date->dayOfMonth = uint32_t(day & 0x1F);
    date->month = uint32_t(((day >> 5) & 0x0F) - 1);
    date->year = uint32_t(((day >> 9) & 0x7F) + 1980);
}

// Reads the central-directory header at position (relative to the zip data). The header and
// its variable fields must lie inside the central directory; the buffers are filled as
// unzGetCurrentFileInfo describes.
int ReadEntryHeader(unzArchive_s *zip, uint64_t position, unz_file_info_s *info,
                    unz_file_info_internal_s *internal, char *name, size_t nameSize, void *extra,
                    size_t extraSize, char *comment, size_t commentSize) {
    // The order of the tests matters: each one ensures that the next subtraction of unsigned
    // values does not wrap.
    if (zip->directorySize < CENTRAL_HEADER_SIZE || position < zip->directoryOffset ||
        position - zip->directoryOffset > zip->directorySize - CENTRAL_HEADER_SIZE) {
        return UNZ_DAMAGED;
    }
    const uint64_t start = position + zip->bytesBefore;
    // Bytes from this header to the end of the directory. With a directory of 200 bytes and a
    // header 150 bytes into it, 50 remain: the 46 fixed bytes and at most 4 of variable fields.
    const uint64_t room = zip->directorySize - (position - zip->directoryOffset);

    unsigned char header[CENTRAL_HEADER_SIZE];
    int err = SourceReadAt(&zip->source, start, header, sizeof(header));
    if (err != UNZ_OK) {
        return err;
    }
    if (ReadLE32(header) != CENTRAL_HEADER_SIGNATURE) {
        return UNZ_DAMAGED;
    }
    // Collected in a local so that the caller's info is written only after every requested part
    // has been read.
    unz_file_info_s read = {};
    read.versionMadeBy = ReadLE16(header + 4);
    read.versionNeeded = ReadLE16(header + 6);
    read.flag = ReadLE16(header + 8);
    read.compressionMethod = ReadLE16(header + 10);
    read.dosDate = ReadLE32(header + 12);
    read.crc = ReadLE32(header + 16);
    read.compressedSize = ReadLE32(header + 20);
    read.uncompressedSize = ReadLE32(header + 24);
    read.nameLength = ReadLE16(header + 28);
    read.extraLength = ReadLE16(header + 30);
    read.commentLength = ReadLE16(header + 32);
    read.diskNumber = ReadLE16(header + 34);
    read.internalAttributes = ReadLE16(header + 36);
    read.externalAttributes = ReadLE32(header + 38);
    ConvertDosDate(read.dosDate, &read.date);
    // The three lengths come from 16-bit fields, so this 64-bit sum cannot wrap.
    if (CENTRAL_HEADER_SIZE + read.nameLength + read.extraLength + read.commentLength > room) {
        return UNZ_DAMAGED;
    }
    const uint64_t nameAt = start + CENTRAL_HEADER_SIZE;
    const uint64_t extraAt = nameAt + read.nameLength;
    const uint64_t commentAt = extraAt + read.extraLength;

    if (name != nullptr && nameSize > 0) {
        // A name that fills the buffer gets no terminator: 8 characters in 8 bytes are copied
        // bare, while in 9 bytes they are followed by a zero. The extra field and the comment are
        // never terminated.
        const uint64_t copied = read.nameLength < nameSize ? read.nameLength : nameSize;
        err = SourceReadAt(&zip->source, nameAt, name, copied);
        if (err != UNZ_OK) {
            return err;
        }
        if (read.nameLength < nameSize) {
            name[read.nameLength] = 0;
        }
    }
    if (extra != nullptr && extraSize > 0) {
        err = SourceReadAt(&zip->source, extraAt, extra,
                           read.extraLength < extraSize ? read.extraLength : extraSize);
        if (err != UNZ_OK) {
            return err;
        }
    }
    if (comment != nullptr && commentSize > 0) {
        err = SourceReadAt(&zip->source, commentAt, comment,
                           read.commentLength < commentSize ? read.commentLength : commentSize);
        if (err != UNZ_OK) {
            return err;
        }
    }
    if (info != nullptr) {
        *info = read;
    }
    if (internal != nullptr) {
        internal->localHeaderOffset = ReadLE32(header + 42);
    }
    return UNZ_OK;
}

// On failure the previous entry's info stays in the record, but the cleared entryValid keeps the
// other calls from using it.
int ReadCurrentEntryHeader(unzArchive_s *zip) {
    const int err = ReadEntryHeader(zip, zip->entryPosition, &zip->entryInfo, &zip->entryInternal, nullptr, 0,
                                    nullptr, 0, nullptr, 0);
    zip->entryValid = err == UNZ_OK;
    return err;
}

unzArchive_s *AsArchive(void *handle) {
    return static_cast<unzArchive_s *>(handle);
}

} // namespace

// An upper bound for judging a stated size before any data is unpacked. For deflate, 100
// compressed bytes allow up to 100 * 1032 + 4096 = 107296.
uint64_t unzLargestUncompressedSize(uint64_t method, uint64_t compressedSize) {
    if (method == 0) {
        return compressedSize;
    }
    // The sizes come from 32-bit fields, so the product cannot overflow.
    return compressedSize * DEFLATE_MAX_RATIO + DEFLATE_SIZE_ALLOWANCE;
}

// Returns null on any failure, with the file closed and the image freed. No entry is current yet
// in the returned archive.
void *unzOpen(const char *path, bool loadToRAM) {
    uint64_t fileSize = 0;
    FILE *file = zanDiskFile::OpenRegularFile(path, &fileSize);
    if (file == nullptr) {
        return nullptr;
    }
    if (fileSize < END_RECORD_SIZE) {
        fclose(file);
        return nullptr;
    }
    filec_s source = {};
    source.size = fileSize;
    // In memory mode the file is read whole and closed at once; otherwise the handle stays open
    // and belongs to the archive until unzClose.
    if (loadToRAM) {
        source.image = static_cast<unsigned char *>(StaticAlloc(fileSize));
        const bool whole = fread(source.image, 1, fileSize, file) == fileSize;
        fclose(file);
        if (!whole) {
            SourceClose(&source);
            return nullptr;
        }
    } else {
        source.file = file;
    }

    const uint64_t endPosition = FindEndRecord(&source);
    unsigned char record[END_RECORD_SIZE];
    // A signature with fewer than 22 bytes from its start to the end of the source fails here,
    // because the whole record cannot be read.
    if (endPosition == 0 || SourceReadAt(&source, endPosition, record, sizeof(record)) != UNZ_OK) {
        SourceClose(&source);
        return nullptr;
    }
    const uint64_t disk = ReadLE16(record + 4);
    const uint64_t directoryDisk = ReadLE16(record + 6);
    const uint64_t entriesOnDisk = ReadLE16(record + 8);
    const uint64_t entries = ReadLE16(record + 10);
    const uint64_t directorySize = ReadLE32(record + 12);
    const uint64_t directoryOffset = ReadLE32(record + 16);
    uint64_t commentLength = ReadLE16(record + 20);
    // Every entry takes a full header in the directory, so a count that cannot fit is damage.
    if (entriesOnDisk != entries || disk != 0 || directoryDisk != 0 ||
        endPosition < directoryOffset + directorySize || entries * CENTRAL_HEADER_SIZE > directorySize) {
        SourceClose(&source);
        return nullptr;
    }
    // A comment length that runs past the end is cut rather than refused: a stated 50 with 10
    // bytes left becomes 10.
    const uint64_t commentRoom = source.size - endPosition - END_RECORD_SIZE;
    if (commentLength > commentRoom) {
        commentLength = commentRoom;
    }

    unzArchive_s *zip = static_cast<unzArchive_s *>(StaticAlloc(sizeof(unzArchive_s)));
    *zip = unzArchive_s{};
    zip->source = source;
    zip->globalInfo.numEntries = entries;
    zip->globalInfo.commentLength = commentLength;
    // The directory should end where the end record starts; any gap is taken as data in front of
    // the zip data. An end record at 1300 with a directory at offset 1000 of size 200 gives 100,
    // so stored offset 0 lies at byte 100.
    zip->bytesBefore = endPosition - (directoryOffset + directorySize);
    zip->endRecordPosition = endPosition;
    zip->directorySize = directorySize;
    zip->directoryOffset = directoryOffset;
    return zip;
}

// Gives a second handle on an archive without parsing its directory again, so path must lead to
// the same archive as handle. The current entry is carried over.
void *unzReOpen(const char *path, void *handle) {
    unzArchive_s *first = AsArchive(handle);
    if (first == nullptr) {
        return nullptr;
    }
    uint64_t fileSize = 0;
    FILE *file = zanDiskFile::OpenRegularFile(path, &fileSize);
    if (file == nullptr) {
        return nullptr;
    }
    unzArchive_s *zip = static_cast<unzArchive_s *>(StaticAlloc(sizeof(unzArchive_s)));
    *zip = *first;
    // The copied source belongs to the first handle and must not be closed twice. The new archive
    // reads from its own file even when the first one is held in memory.
    zip->source = filec_s{};
    zip->source.file = file;
    zip->source.size = fileSize;
    // The first archive's reader stays with it; sharing the pointer would free it twice.
    zip->entry = nullptr;
    return zip;
}

int unzClose(void *handle) {
    unzArchive_s *zip = AsArchive(handle);
    if (zip == nullptr) {
        return UNZ_BAD_ARGUMENT;
    }
    // The reader goes first, while the archive record that points to it still exists.
    if (zip->entry != nullptr) {
        unzCloseCurrentFile(zip);
    }
    SourceClose(&zip->source);
    StaticFree(zip);
    return UNZ_OK;
}

int unzGetGlobalInfo(void *handle, unz_global_info_s *info) {
    unzArchive_s *zip = AsArchive(handle);
    if (zip == nullptr || info == nullptr) {
        return UNZ_BAD_ARGUMENT;
    }
    *info = zip->globalInfo;
    return UNZ_OK;
}

// Returns the number of comment bytes copied, without the terminator. A 5-byte comment in a
// 16-byte buffer returns 5 and is terminated; in a 4-byte buffer it returns 4 and is not.
int unzGetGlobalComment(void *handle, char *buffer, unsigned long size) {
    unzArchive_s *zip = AsArchive(handle);
    if (zip == nullptr || (buffer == nullptr && size > 0)) {
        return UNZ_BAD_ARGUMENT;
    }
    const uint64_t length = zip->globalInfo.commentLength;
    const uint64_t copied = length < size ? length : size;
    const int err = SourceReadAt(&zip->source, zip->endRecordPosition + END_RECORD_SIZE, buffer, copied);
    if (err != UNZ_OK) {
        return err;
    }
    if (size > length) {
        buffer[length] = 0;
    }
    return int(copied);
}

int unzGoToFirstFile(void *handle) {
    unzArchive_s *zip = AsArchive(handle);
    if (zip == nullptr) {
        return UNZ_BAD_ARGUMENT;
    }
    zip->entryIndex = 0;
    zip->entryPosition = zip->directoryOffset;
    if (zip->globalInfo.numEntries == 0) {
        zip->entryValid = false;
        return UNZ_END_OF_LIST;
    }
    return ReadCurrentEntryHeader(zip);
}

int unzGoToNextFile(void *handle) {
    unzArchive_s *zip = AsArchive(handle);
    if (zip == nullptr) {
        return UNZ_BAD_ARGUMENT;
    }
    // At the last entry nothing is changed, so that entry stays current after the end is reported.
    if (!zip->entryValid || zip->entryIndex + 1 >= zip->globalInfo.numEntries) {
        return UNZ_END_OF_LIST;
    }
    const unz_file_info_s &info = zip->entryInfo;
    // Directory headers lie back to back, so the lengths of the current one lead to the next.
    // Lengths of 10, 4 and 0 move the position by 60.
    zip->entryPosition += CENTRAL_HEADER_SIZE + info.nameLength + info.extraLength + info.commentLength;
    zip->entryIndex += 1;
    return ReadCurrentEntryHeader(zip);
}

int unzGetCurrentFileInfo(void *handle, unz_file_info_s *info, char *name, size_t nameSize, void *extra,
                          size_t extraSize, char *comment, size_t commentSize) {
    unzArchive_s *zip = AsArchive(handle);
    if (zip == nullptr) {
        return UNZ_BAD_ARGUMENT;
    }
    if (!zip->entryValid) {
        return UNZ_END_OF_LIST;
    }
    return ReadEntryHeader(zip, zip->entryPosition, info, nullptr, name, nameSize, extra, extraSize, comment,
                           commentSize);
}

// The position is relative to the zip data and can be handed to unzSetCurrentFileInfoPosition to
// return to this entry.
int unzGetCurrentFileInfoPosition(void *handle, unsigned long *position) {
    unzArchive_s *zip = AsArchive(handle);
    if (zip == nullptr || position == nullptr) {
        return UNZ_BAD_ARGUMENT;
    }
    *position = zip->entryPosition;
    return UNZ_OK;
}

// The position is not taken on trust: the header read rejects one outside the central directory or
// without a header signature.
int unzSetCurrentFileInfoPosition(void *handle, unsigned long position) {
    unzArchive_s *zip = AsArchive(handle);
    if (zip == nullptr) {
        return UNZ_BAD_ARGUMENT;
    }
    zip->entryPosition = position;
    // The caller learns whether the entry could be read, not just that the handle was good.
    return ReadCurrentEntryHeader(zip);
}

// Mode 1 compares bytes exactly; any other mode first raises a to z to capitals, ASCII only. The
// folding affects order as well: "a" sorts before "_" when folded but after it in mode 1.
int unzStringFileNameCompare(const char *a, const char *b, int caseMode) {
    const unsigned char *left = reinterpret_cast<const unsigned char *>(a != nullptr ? a : "");
    const unsigned char *right = reinterpret_cast<const unsigned char *>(b != nullptr ? b : "");
    for (;; ++left, ++right) {
        unsigned char l = *left;
        unsigned char r = *right;
        if (caseMode != 1) {
            if (l >= 'a' && l <= 'z') {
                l = l - 'a' + 'A';
            }
            if (r >= 'a' && r <= 'z') {
                r = r - 'a' + 'A';
            }
        }
        if (l != r) {
            return l < r ? -1 : 1;
        }
        if (l == 0) {
            return 0;
        }
    }
}

// Walks the directory from the first entry and leaves the cursor on the first match. When nothing
// matches or a header cannot be read, the cursor returns to where it was. The cost grows with the
// number of entries.
int unzLocateFile(void *handle, const char *name, int caseMode) {
    unzArchive_s *zip = AsArchive(handle);
    // strnlen stops after 256 characters, which is enough to tell that a name is too long.
    if (zip == nullptr || name == nullptr || strnlen(name, LONGEST_SEARCH_NAME + 1) > LONGEST_SEARCH_NAME) {
        return UNZ_BAD_ARGUMENT;
    }
    if (!zip->entryValid) {
        return UNZ_END_OF_LIST;
    }
    const uint64_t savedIndex = zip->entryIndex;
    const uint64_t savedPosition = zip->entryPosition;
    const unz_file_info_s savedInfo = zip->entryInfo;
    const unz_file_info_internal_s savedInternal = zip->entryInternal;

    char entryName[LONGEST_SEARCH_NAME + 2];
    int err = unzGoToFirstFile(zip);
    while (err == UNZ_OK) {
        // A longer name cannot equal the search and would not be terminated in the buffer.
        if (zip->entryInfo.nameLength <= LONGEST_SEARCH_NAME) {
            err = unzGetCurrentFileInfo(zip, nullptr, entryName, LONGEST_SEARCH_NAME + 1, nullptr, 0, nullptr,
                                        0);
            if (err != UNZ_OK) {
                break;
            }
            if (unzStringFileNameCompare(entryName, name, caseMode) == 0) {
                return UNZ_OK;
            }
        }
        err = unzGoToNextFile(zip);
    }
    // The saved header is put back instead of being read again, so restoring cannot fail. The flag
    // may have been cleared by a failed read, and it was true on entry.
    zip->entryIndex = savedIndex;
    zip->entryPosition = savedPosition;
    zip->entryInfo = savedInfo;
    zip->entryInternal = savedInternal;
    zip->entryValid = true;
    return err == UNZ_END_OF_LIST ? UNZ_END_OF_LIST : err;
}

// Prepares the current entry for reading. A reader already open is closed first, so it is gone
// even when this call then fails.
int unzOpenCurrentFile(void *handle) {
    unzArchive_s *zip = AsArchive(handle);
    if (zip == nullptr || !zip->entryValid) {
        return UNZ_BAD_ARGUMENT;
    }
    if (zip->entry != nullptr) {
        unzCloseCurrentFile(zip);
    }
    const unz_file_info_s &info = zip->entryInfo;
    // Entry data lies between the start of the zip data and the central directory.
    const uint64_t directoryStart = zip->directoryOffset + zip->bytesBefore;
    // The whole fixed header must fit before the directory: with the directory at 5000, the last
    // accepted start is 4970.
    const uint64_t localStart = zip->entryInternal.localHeaderOffset + zip->bytesBefore;
    if (localStart > directoryStart || directoryStart - localStart < LOCAL_HEADER_SIZE) {
        return UNZ_DAMAGED;
    }
    unsigned char header[LOCAL_HEADER_SIZE];
    const int err = SourceReadAt(&zip->source, localStart, header, sizeof(header));
    if (err != UNZ_OK) {
        return err;
    }
    const uint64_t flag = ReadLE16(header + 6);
    const uint64_t method = ReadLE16(header + 8);
    const bool sizesInDescriptor = (flag & FLAG_DATA_DESCRIPTOR) != 0;
    const uint64_t nameLength = ReadLE16(header + 26);
    const uint64_t extraLength = ReadLE16(header + 28);
    // Only stored (0) and deflated (8) entries are accepted, and the local header must agree with
    // the directory on method and name length.
    if (ReadLE32(header) != LOCAL_HEADER_SIGNATURE || method != info.compressionMethod ||
        (method != 0 && method != 8) || nameLength != info.nameLength) {
        return UNZ_DAMAGED;
    }
    if (!sizesInDescriptor &&
        (ReadLE32(header + 14) != info.crc || ReadLE32(header + 18) != info.compressedSize ||
         ReadLE32(header + 22) != info.uncompressedSize)) {
        return UNZ_DAMAGED;
    }
    // Uses the extra length from the local header, which may differ from the one in the directory.
    const uint64_t dataOffset =
        zip->entryInternal.localHeaderOffset + LOCAL_HEADER_SIZE + nameLength + extraLength;
    const uint64_t dataStart = dataOffset + zip->bytesBefore;
    // Compressed data must end at or before the directory. With data at 1000 and the directory at
    // 5000, at most 4000 bytes are accepted.
    if (dataStart > directoryStart || info.compressedSize > directoryStart - dataStart ||
        info.uncompressedSize > unzLargestUncompressedSize(method, info.compressedSize)) {
        return UNZ_DAMAGED;
    }

    unzEntryReader_s *entry = static_cast<unzEntryReader_s *>(StaticAlloc(sizeof(unzEntryReader_s)));
    *entry = unzEntryReader_s{};
    entry->readBuffer = static_cast<unsigned char *>(StaticAlloc(READ_BUFFER_SIZE));
    entry->compressedPosition = dataOffset;
    entry->localExtraOffset = zip->entryInternal.localHeaderOffset + LOCAL_HEADER_SIZE + nameLength;
    entry->localExtraSize = extraLength;
    entry->crcExpected = info.crc;
    entry->crcRunning = crc32(0, nullptr, 0);
    entry->compressedLeft = info.compressedSize;
    entry->uncompressedLeft = info.uncompressedSize;
    entry->source = zip->source;
    entry->method = method;
    entry->bytesBefore = zip->bytesBefore;
    // The stream was zeroed with the rest of the record, which makes zlib use its default
    // allocator and start with no input.
    if (method == 8) {
        // Package entries are raw deflate data, without a zlib header.
        if (inflateInit2(&entry->stream, -MAX_WBITS) != Z_OK) {
            StaticFree(entry->readBuffer);
            StaticFree(entry);
            return UNZ_OUT_OF_MEMORY;
        }
        entry->streamInitialised = true;
    }
    // Set only once the reader is complete, so every failure above leaves the archive without an
    // open entry.
    zip->entry = entry;
    return UNZ_OK;
}

// Returns the number of bytes delivered, 0 at the end of the entry, or an error code. The loop
// alternates between refilling the input buffer and producing output until the request is met or
// the data ends.
int unzReadCurrentFile(void *handle, void *buffer, unsigned length) {
    unzArchive_s *zip = AsArchive(handle);
    if (zip == nullptr || zip->entry == nullptr) {
        return UNZ_BAD_ARGUMENT;
    }
    unzEntryReader_s *entry = zip->entry;
    if (entry->readBuffer == nullptr) {
        return UNZ_END_OF_LIST;
    }
    if (length == 0) {
        return 0;
    }
    if (buffer == nullptr) {
        return UNZ_BAD_ARGUMENT;
    }
    // The count of bytes delivered must stay representable in the result.
    uint64_t space = length;
    // Output never exceeds the stated size: with 100 bytes left, a request for 4096 delivers 100.
    if (space > entry->uncompressedLeft) {
        space = entry->uncompressedLeft;
    }
    if (space > uint64_t(INT_MAX)) {
        space = INT_MAX;
    }
    if (space == 0) {
        return 0;
    }
    z_stream &stream = entry->stream;
    stream.next_out = static_cast<Bytef *>(buffer);
    stream.avail_out = uInt(space);
    int delivered = 0;
    for (;;) {
        // Refills only when all earlier input is used up, since the new chunk overwrites the
        // buffer from its start.
        if (stream.avail_in == 0 && entry->compressedLeft > 0) {
            const uint64_t chunk =
                entry->compressedLeft < READ_BUFFER_SIZE ? entry->compressedLeft : READ_BUFFER_SIZE;
            // The source may be shared with the archive's directory calls: seek every time.
            if (SourceReadAt(&entry->source, entry->compressedPosition + entry->bytesBefore,
                             entry->readBuffer, chunk) != UNZ_OK) {
                return UNZ_SOURCE_ERROR;
            }
            entry->compressedPosition += chunk;
            entry->compressedLeft -= chunk;
            stream.next_in = entry->readBuffer;
            stream.avail_in = uInt(chunk);
        }
        if (entry->method == 0) {
            // Copies the smaller of the free output and the loaded input. With 65536 bytes loaded
            // and 100000 wanted, the first pass copies 65536 and the next pass fetches more.
            const uInt copied = stream.avail_out < stream.avail_in ? stream.avail_out : stream.avail_in;
            memcpy(stream.next_out, stream.next_in, copied);
            stream.next_out += copied;
            stream.avail_out -= copied;
            stream.next_in += copied;
            stream.avail_in -= copied;
            delivered += int(copied);
            entry->uncompressedLeft -= copied;
            entry->delivered += copied;
            if (stream.avail_out == 0 || (stream.avail_in == 0 && entry->compressedLeft == 0)) {
                return delivered;
            }
            continue;
        }
        const uInt outBefore = stream.avail_out;
        const int result = inflate(&stream, Z_SYNC_FLUSH);
        // inflate does not report a count, so the output is measured by how far avail_out fell.
        const uInt produced = outBefore - stream.avail_out;
        delivered += int(produced);
        entry->uncompressedLeft -= produced;
        entry->delivered += produced;
        if (result == Z_STREAM_END) {
            return delivered;
        }
        if (result != Z_OK) {
            // A raw stream never asks for a dictionary; anything but progress is damage.
            return result < 0 ? result : Z_DATA_ERROR;
        }
        // With output space left, the loop goes round for more input. If the compressed data has
        // run out, inflate then makes no progress and its error is returned, even when this call
        // has already written some bytes.
        if (stream.avail_out == 0) {
            return delivered;
        }
    }
}

int unzCloseCurrentFile(void *handle) {
    unzArchive_s *zip = AsArchive(handle);
    if (zip == nullptr || zip->entry == nullptr) {
        return UNZ_BAD_ARGUMENT;
    }
    unzEntryReader_s *entry = zip->entry;
    // inflateEnd releases zlib's own memory through the stream, so it must run before the record
    // holding the stream is freed.
    if (entry->streamInitialised) {
        inflateEnd(&entry->stream);
    }
    StaticFree(entry->readBuffer);
    StaticFree(entry);
    zip->entry = nullptr;
    return UNZ_OK;
}

// Counts uncompressed bytes handed out, not the position in the compressed data.
int64_t unztell(void *handle) {
    unzArchive_s *zip = AsArchive(handle);
    if (zip == nullptr || zip->entry == nullptr) {
        return UNZ_BAD_ARGUMENT;
    }
    return int64_t(zip->entry->delivered);
}

// Judged by output still owed, so an entry with a stated size of zero is at its end as soon as it
// is opened.
int unzeof(void *handle) {
    unzArchive_s *zip = AsArchive(handle);
    if (zip == nullptr || zip->entry == nullptr) {
        return UNZ_BAD_ARGUMENT;
    }
    return zip->entry->uncompressedLeft == 0 ? 1 : 0;
}

// With a null buffer it returns how many bytes are left to read; otherwise it copies the next
// piece and moves on. An extra field of 20 bytes read 8 at a time returns 8, 8, 4 and then 0.
int unzGetLocalExtrafield(void *handle, void *buffer, unsigned size) {
    unzArchive_s *zip = AsArchive(handle);
    if (zip == nullptr || zip->entry == nullptr) {
        return UNZ_BAD_ARGUMENT;
    }
    unzEntryReader_s *entry = zip->entry;
    const uint64_t remaining = entry->localExtraSize - entry->localExtraRead;
    if (buffer == nullptr) {
        return int(remaining);
    }
    const uint64_t copied = remaining < size ? remaining : size;
    if (copied == 0) {
        return 0;
    }
    // Seeking here does not upset the entry's data, because unzReadCurrentFile seeks to its own
    // position before each refill.
    const int err = SourceReadAt(
        &entry->source, entry->localExtraOffset + entry->bytesBefore + entry->localExtraRead, buffer, copied);
    if (err != UNZ_OK) {
        return err;
    }
    entry->localExtraRead += copied;
    return int(copied);
}
