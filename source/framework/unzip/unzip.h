// Zip reader: opens a zip archive (the container of the game's .qar packages), walks its
// central directory and reads one entry at a time, stored or deflated (zlib inflates). It is
// the only code that understands the zip container; the package file system builds its name
// tables and file reads on it.
//
// Every read goes through a small source record that is either an open stdio file or a whole
// copy of the archive in memory, so the package file system can move packages into memory
// while the entry positions it saved stay valid. An entry's central-directory position can be
// saved and restored directly, so an entry is re-opened without a name search:
//
//     void *zip = unzOpen( "game.qar", false );
//     unzGoToFirstFile( zip );
//     unz_file_info_s info;
//     char name[512];
//     unzGetCurrentFileInfo( zip, &info, name, sizeof( name ) - 1, nullptr, 0, nullptr, 0 );
//     name[sizeof( name ) - 1] = 0;               // see unzGetCurrentFileInfo
//     unsigned long where;
//     unzGetCurrentFileInfoPosition( zip, &where );
//     ...
//     unzSetCurrentFileInfoPosition( zip, where );
//     unzOpenCurrentFile( zip );
//     unzReadCurrentFile( zip, buffer, size );
//     unzCloseCurrentFile( zip );
//     unzClose( zip );
//
// A package is outside input: every count, offset and size read from it is checked against
// the archive's real length before use, and a damaged archive gives the result codes below,
// never a read outside a buffer. Multi-disk archives, ZIP64 and encryption are not handled;
// no CRC-32 is tested. Records and buffers come from the heap's "static" zone. A handle and
// its open entry belong to one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Result codes. Inflate errors are passed through as zlib's own (negative) codes.
enum unzResult_e : int {
    UNZ_OK = 0,
    UNZ_SOURCE_ERROR = -1,   // a seek or read of the source failed
    UNZ_END_OF_LIST = -100,  // end of the entry list, or no current entry
    UNZ_BAD_ARGUMENT = -102, // null handle, no open entry, name too long
    UNZ_DAMAGED = -103,      // bad signature, inconsistent headers, unsupported method
    UNZ_OUT_OF_MEMORY = -104,
};

// Where an archive's bytes come from: a stdio file, or a whole copy of the archive in memory.
struct filec_s {
    FILE *file;
    unsigned char *image;
    uint64_t size;     // the length of the image, or of the file
    uint64_t position; // within the image
};

struct unz_global_info_s {
    uint64_t numEntries;
    uint64_t commentLength;
};

// The date of a central-directory header, taken from its DOS date and time.
struct unz_date_s {
    uint32_t seconds;
    uint32_t minutes;
    uint32_t hours;
    uint32_t dayOfMonth;
    uint32_t month; // 0 to 11
    uint32_t year;  // with century
};

struct unz_file_info_s {
    uint64_t versionMadeBy;
    uint64_t versionNeeded;
    uint64_t flag;
    uint64_t compressionMethod;
    uint64_t dosDate; // time in the low 16 bits, date in the high 16 bits
    uint64_t crc;
    uint64_t compressedSize;
    uint64_t uncompressedSize;
    uint64_t nameLength;
    uint64_t extraLength;
    uint64_t commentLength;
    uint64_t diskNumber;
    uint64_t internalAttributes;
    uint64_t externalAttributes;
    unz_date_s date;
};

// Opens a zip archive for reading; with loadToRAM the whole file is read into memory and the
// file closed at once. Null when the file is missing, not a regular file, or not a zip archive
// this reader accepts. No entry is current until unzGoToFirstFile.
void *unzOpen(const char *path, bool loadToRAM);

// A second handle on the same archive with a file handle of its own, a copy of the first
// handle's directory state and no open entry; null when the file cannot be opened.
void *unzReOpen(const char *path, void *handle);

// Closes an open entry, then the file (or frees the memory image), then the handle.
int unzClose(void *handle);

int unzGetGlobalInfo(void *handle, unz_global_info_s *info);

// Copies the archive comment; NUL-terminated when the buffer is larger than the comment.
// Returns the bytes copied.
int unzGetGlobalComment(void *handle, char *buffer, unsigned long size);

// Make the first or next central-directory entry current. UNZ_END_OF_LIST when there is no
// further entry (the last entry then stays current), UNZ_DAMAGED for a damaged header.
int unzGoToFirstFile(void *handle);
int unzGoToNextFile(void *handle);

// The current entry's information, name, extra field and comment; any buffer may be null or
// of size 0. Each is copied up to its buffer's size and what does not fit is skipped. The name
// is terminated only when it is shorter than nameSize, so pass one byte less than the buffer,
// terminate its last byte yourself, and treat an entry whose info.nameLength does not fit as
// one you cannot name. The extra field and the comment are never terminated.
int unzGetCurrentFileInfo(void *handle, unz_file_info_s *info, char *name, size_t nameSize, void *extra,
                          size_t extraSize, char *comment, size_t commentSize);

// The central-directory position of the current entry, and the way back to it: the entry at
// a position obtained before becomes current again (the entry index is not changed). The
// result of unzSetCurrentFileInfoPosition is that of reading the entry's header.
int unzGetCurrentFileInfoPosition(void *handle, unsigned long *position);
int unzSetCurrentFileInfoPosition(void *handle, unsigned long position);

// Searches the central directory for a name; caseMode 1 compares case-sensitively, any other
// value folds 'a' to 'z' onto 'A' to 'Z'. The first match becomes current; without a match the
// previous entry stays current and the result is UNZ_END_OF_LIST. Names longer than 255 bytes
// are refused, and entries with such names never match.
int unzLocateFile(void *handle, const char *name, int caseMode);

// -1, 0 or 1; caseMode as for unzLocateFile.
int unzStringFileNameCompare(const char *a, const char *b, int caseMode);

// The most bytes compressedSize bytes of the method can give: as many for a stored entry (0),
// deflate's ratio bound for any other. A larger uncompressed size is damage, and refusing it
// before any buffer is sized by it keeps a small package from costing a gigabyte.
uint64_t unzLargestUncompressedSize(uint64_t method, uint64_t compressedSize);

// Opens the current entry for reading (closing an entry still open); UNZ_DAMAGED when its
// local header disagrees with the directory, its data does not lie inside the archive, its
// uncompressed size is more than unzLargestUncompressedSize allows, or its method is neither
// stored (0) nor deflated (8).
int unzOpenCurrentFile(void *handle);

// Reads up to length uncompressed bytes of the open entry: the bytes delivered, 0 at the end,
// negative on error. Each 64 KiB chunk is read from the entry's own position, so directory
// calls between two reads do not disturb it.
int unzReadCurrentFile(void *handle, void *buffer, unsigned length);

int unzCloseCurrentFile(void *handle);

// Uncompressed bytes delivered so far from the open entry; UNZ_BAD_ARGUMENT without one.
int64_t unztell(void *handle);

// 1 when the open entry has no uncompressed bytes left, 0 otherwise; UNZ_BAD_ARGUMENT without one.
int unzeof(void *handle);

// Copies the open entry's local extra field from where the last call stopped; with a null
// buffer, the bytes that remain. Returns the bytes copied.
int unzGetLocalExtrafield(void *handle, void *buffer, unsigned size);
