// Archive block container: the engine's binary container for map files, save games and
// visibility data. An archive is one contiguous, position-independent image of numbered blocks;
// a block is a raw byte run that may itself hold a data set (an array of equal-size records), a
// nested archive, a dictionary or a bit mask. This module owns the image format; the users only
// say what their blocks hold.
//
// An archive is built in memory by appending blocks, then written whole:
//
//     zanArchive save;
//     save.Init();
//     zanArchiveDataSet header( 4, 2 );            // two 4-byte records, zero-filled
//     ...fill header.GetChunk( nullptr )...
//     save <<= header;                            // block 0
//     save <<= gameVars;                          // block 1: a dictionary
//     save.ToRawData( &image, &size );            // the bytes to write
//
// and read by wrapping a loaded image, without copying it, and fetching blocks by index:
//
//     zanArchive map( image, size );              // refused (IsValid false) when malformed
//     if ( !map.IsValid() || map.GetBlockCount() < 7 ) { ...the file is damaged... }
//     int bytes;
//     unsigned char *block = map.GetChunk( 3, &bytes );
//     zanArchiveDataSet vertices( block, bytes );
//     vertices.SeekChunk( 10 );
//     float x = vertices.Read<float>();
//
// Images are outside input (mods ship maps, saves are user-writable files), so a wrapped image
// always comes with its size and is checked before use: block offsets inside the image, data
// sets whose records fit their block, dictionary texts terminated inside their block. Reads past
// the end of a data set's records give 0. Wrapped images stay owned by the loader, which keeps
// them alive as long as any archive or data set wraps them; assigning a wrapped archive to
// another makes an owned copy.
//
// Image layout (all integers signed 32-bit little-endian, offsets from the start of the image):
//     N, offsets[0..N] (offsets[N] is the image size), zero padding to a multiple of 8 (H),
//     then the blocks, each padded with zero bytes to a multiple of 8.
// A data set: record size S, record count M, then S x M bytes of records.
// A dictionary block: a nested archive of alternating key and value blocks, each a data set of
// one record holding the text and its terminating zero. A bit-mask block: a nested archive with
// one block of the mask's bytes, or none when the mask is empty.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "framework/assertion.h"

class zanStr;
class zanDict;
class zanBitMask;
class zanArchiveDataSet;

class zanArchive {
  public:
    zanArchive();
    // Wraps a loaded image of size bytes for reading, without copying or owning it. A malformed
    // image is refused: the archive stays without an image and IsValid is false.
    zanArchive(unsigned char *image, size_t size);
    // Deep copies into an owned image; the copy takes over the other's current block. A copy of
    // an archive without image is empty.
    zanArchive(const zanArchive &other);
    zanArchive &operator=(const zanArchive &other);
    zanArchive &operator=(const zanArchive *other);
    void Copy(const zanArchive &other);
    ~zanArchive();

    // Whether there is an image: built, copied or wrapped and found well formed.
    bool IsValid() const { return m_pData != nullptr; }
    // Whether image holds a well-formed archive within its size bytes.
    static bool IsWellFormed(const unsigned char *image, size_t size);

    // An owned empty image {0, 8}.
    void Init();

    int GetBlockCount() const;
    // offsets[N], the size of the whole image.
    int GetTotalSize() const;
    void ToRawData(unsigned char **ptr, int *size) const;
    // Writes the whole image as the user's data (zanSystem::WriteUserData, slot 0) under name,
    // or under the base folder's name when inBasePath; false when that write fails.
    bool WriteToFile(const zanStr &name, bool inBasePath) const;

    // Where a block starts, and its size with padding when size is given.
    int GetOffset(int block, int *size) const;
    // The block's first byte and its size (padding included); the block becomes the current one.
    unsigned char *GetChunk(int block, int *size = nullptr);
    // The same block in another copy of the image at base; the current block is not changed.
    unsigned char *GetChunk(unsigned char *base, int block, int *size = nullptr) const;
    // The block fetched last; -1 after construction. The >>= reads take the block after it.
    int GetCurrentBlock() const { return m_iCurrentBlock; }

    // Appends a block of size bytes (0 is allowed) and returns its index; -1 when it cannot.
    int AddChunk(const unsigned char *chunk, int size);
    // Appends block of other (padding included); other's current block becomes block.
    int CopyChunk(zanArchive &other, int block);
    // Appends the data set's whole image as one block.
    int operator<<=(const zanArchiveDataSet &dataSet);
    // Appends one dictionary block, entries in bucket order and chain order.
    int operator<<=(const zanDict &dict);

    // On an archive that wraps a dictionary block: adds its entries (added, not replaced; a
    // trailing unpaired block is ignored). A malformed block adds nothing and gives false.
    bool ParseDict(zanDict &dict) const;

    // Reverses the byte order of N and of the offsets in place (the blocks are untouched);
    // stops after N when the swapped count is negative or its offsets would not fit the image.
    void EndianSwap();

  private:
    friend bool operator>>=(zanDict &dict, zanArchive &archive);
    friend bool operator>>=(zanBitMask &mask, zanArchive &archive);

    void Free();
    bool HasImage() const;
    bool CheckBlock(int block) const;
    // The start and end of a block, when both lie inside the image.
    bool BlockSpan(int block, int32_t *start, int32_t *end) const;
    // The block after the current one, which becomes current; null when there is none.
    unsigned char *NextChunk(int *size);

    unsigned char *m_pData;
    bool m_bAllocated;
    int m_iCurrentBlock;
    size_t m_imageSize; // bytes of the image that may be read: the wrapped size, or offsets[N]
};

// Appends one bit-mask block.
int operator<<=(zanArchive &archive, const zanBitMask &mask);
// Read the block after the archive's current block, which becomes current, into the dictionary
// (entries added) or the bit mask (new bytes; an empty block leaves the mask unchanged). False
// for a malformed block, which changes nothing.
bool operator>>=(zanDict &dict, zanArchive &archive);
bool operator>>=(zanBitMask &mask, zanArchive &archive);

class zanArchiveDataSet {
  public:
    zanArchiveDataSet();
    // An owned image of chunkCount records of chunkSize bytes, all zero.
    zanArchiveDataSet(int chunkSize, int chunkCount);
    // Wraps a data-set image of size bytes (a block from zanArchive::GetChunk) without owning it;
    // the read position is at the first record. A malformed image (negative header fields, or
    // records that do not fit size) is refused: IsValid is false.
    zanArchiveDataSet(unsigned char *image, size_t size);
    ~zanArchiveDataSet();
    // Copies would share an owned image; the pointer assignment below makes a deep copy.
    zanArchiveDataSet(const zanArchiveDataSet &) = delete;
    zanArchiveDataSet &operator=(const zanArchiveDataSet &) = delete;
    // A deep copy of other's image into an owned buffer of exactly its size.
    zanArchiveDataSet &operator=(const zanArchiveDataSet *other);

    bool IsValid() const { return m_pData != nullptr; }

    // An owned empty image {0, 0}.
    void Init();

    int GetChunkSize() const;
    int GetChunkCount() const;
    // An owned image grows (zero-filled) to hold the records the header then names; a wrapped
    // one refuses a header its block cannot hold.
    void SetChunkSize(int size);
    void SetChunkCount(int count);
    // 8 + S x M.
    int GetSize() const;
    // The first record, and S x M when size is given.
    unsigned char *GetChunk(int *size);
    void ToRawData(unsigned char **ptr, int *size) const;

    // Appends one record of size bytes and returns its index; the first record sets the record
    // size, every later one must match it. A wrapped image becomes an owned copy first.
    int AddChunk(const unsigned char *chunk, int size);
    // Appends an archive's whole image as one record.
    int operator<<=(const zanArchive &archive);

    // Reverses the byte order of the two header words.
    void EndianSwap();
    // Writes the image to the file under the base folder, replacing it only once it is complete;
    // false when that fails, and then the previous file is kept.
    bool WriteToFile(const zanStr &name) const;

    // Moves the read position to the start of record index.
    bool SeekChunk(int index);
    // The 1-, 2- or 4-byte little-endian value at the read position, which advances by its
    // size. A value that would pass the end of the records reads as 0 and the position stays.
    template <typename T> T Read();

  private:
    void Free();
    bool HasImage() const;
    // 8 + S x M, kept within the image.
    int64_t UsedBytes() const;
    bool Reserve(int64_t bytes);
    bool HeaderFits(int64_t chunkSize, int64_t chunkCount);

    unsigned char *m_pData;
    unsigned char *m_pReadData;
    int m_iCapacity;    // bytes allocated for an owned image; 0 for a wrapped one
    size_t m_imageSize; // bytes the image may use: the capacity, or the wrapped block's size
};

template <typename T> T zanArchiveDataSet::Read() {
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4, "records hold 1-, 2- or 4-byte values");
    if (!zanCheck(m_pReadData)) {
        return T();
    }
    const unsigned char *end = m_pData + UsedBytes();
    if (m_pReadData > end || size_t(end - m_pReadData) < sizeof(T)) {
        return T();
    }
    uint32_t bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i) {
        bits |= uint32_t(m_pReadData[i]) << (8 * i);
    }
    m_pReadData += sizeof(T);
    T value;
    if constexpr (sizeof(T) == 1) {
        const uint8_t narrow = uint8_t(bits);
        memcpy(&value, &narrow, 1);
    } else if constexpr (sizeof(T) == 2) {
        const uint16_t narrow = uint16_t(bits);
        memcpy(&value, &narrow, 2);
    } else {
        memcpy(&value, &bits, 4);
    }
    return value;
}
