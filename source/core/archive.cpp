/*
 * Builds and reads two binary containers, each held in a single memory block with little-endian
 * header fields. An archive holds blocks of differing sizes behind a table of offsets, and a data
 * set holds records of one size behind a size and a count. Either may wrap a caller's memory,
 * which it never frees, or own a heap image, which is replaced when it must grow, so chunk
 * pointers taken earlier then dangle. They nest: dictionaries and bit masks are stored as an
 * archive inside a block. The extraction operators step through blocks with a cursor, so reads
 * must follow the order of writes.
 */
#include "core/archive.h"

#include "framework/binFile/binFile.h"
#include "framework/bitMask.h"
#include "framework/dict.h"
#include "framework/diskFile.h"
#include "framework/zstring.h"

#include <climits>
#include <cstdio>
#include <initializer_list>

namespace {

constexpr int64_t ARCHIVE_LIMIT = INT32_MAX; // offsets and sizes are signed 32-bit fields

// Assembles the value byte by byte, so it works at any alignment and on any host. The shifts are
// done unsigned because a top byte of 0x80 or more would overflow a signed int.
int32_t Read32(const unsigned char *at) {
    const uint32_t bits =
        uint32_t(at[0]) | (uint32_t(at[1]) << 8) | (uint32_t(at[2]) << 16) | (uint32_t(at[3]) << 24);
    return int32_t(bits);
}

void Write32(unsigned char *at, int32_t value) {
    const uint32_t bits = uint32_t(value);
    at[0] = uint8_t(bits);
    at[1] = uint8_t(bits >> 8);
    at[2] = uint8_t(bits >> 16);
    at[3] = uint8_t(bits >> 24);
}

void Swap32(unsigned char *at) {
    const unsigned char b0 = at[0];
    const unsigned char b1 = at[1];
    at[0] = at[3];
    at[1] = at[2];
    at[2] = b1;
    at[3] = b0;
}

// Adding 7 and clearing the low three bits moves 11 up to 16 and leaves 16 as it is. Inputs here
// are never negative.
int64_t RoundUp8(int64_t n) {
    return (n + 7) & ~int64_t(7);
}

// The header size H for a count of blocks: N and offsets[0..N], padded to a multiple of 8.
int64_t HeaderSize(int64_t count) {
    // The count takes 4 bytes and the N + 1 offsets take 4 each, giving 4N + 8. No blocks need 8
    // bytes, one needs 12 padded to 16, two need exactly 16, and three need 20 padded to 24.
    return RoundUp8(4 * count + 8);
}

// A zero-filled buffer; images are built once per save or export, so the general allocator serves.
unsigned char *AllocateImage(int64_t size) {
    // The trailing parentheses do the zeroing, which AddChunk relies on for the padding after a
    // block. The caller owns the result and must release it with delete[].
    return new unsigned char[size_t(size)]();
}

// The text of a dictionary block: a data set whose records hold a terminated text.
const char *DictionaryText(unsigned char *block, int size) {
    if (block == nullptr || size < 0) {
        return nullptr;
    }
    // This only wraps the block, so the pointer returned below refers to the block itself and
    // stays usable after this local object is gone.
    zanArchiveDataSet text(block, size_t(size));
    int bytes = 0;
    if (!text.IsValid()) {
        return nullptr;
    }
    const unsigned char *chars = text.GetChunk(&bytes);
    // A terminator must lie within the record bytes, or reading the text as a C string would run
    // past the block.
    if (bytes <= 0 || memchr(chars, 0, size_t(bytes)) == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<const char *>(chars);
}

} // namespace

// --- zanArchive -------------------------------------------------------------------------------

zanArchive::zanArchive() : m_pData(nullptr), m_bAllocated(false), m_iCurrentBlock(-1), m_imageSize(0) {
}

// Wraps the image without copying it: the caller keeps ownership and must keep it alive, and
// AddChunk refuses to extend it. A malformed image is dropped, leaving the archive without one.
zanArchive::zanArchive(unsigned char *image, size_t size)
    : m_pData(image), m_bAllocated(false), m_iCurrentBlock(-1), m_imageSize(size) {
    if (!zanCheck(m_pData)) {
        m_imageSize = 0;
        return;
    }
    if (!IsWellFormed(image, size)) {
        m_pData = nullptr;
        m_imageSize = 0;
    }
}

// Copying an archive that has no image is legitimate, so the pointer is tested directly rather
// than letting HasImage in Copy fail its check.
zanArchive::zanArchive(const zanArchive &other) : zanArchive() {
    if (other.m_pData != nullptr) {
        Copy(other);
    }
}

zanArchive &zanArchive::operator=(const zanArchive &other) {
    Copy(other);
    return *this;
}

zanArchive &zanArchive::operator=(const zanArchive *other) {
    if (zanCheck(other)) {
        Copy(*other);
    }
    return *this;
}

// Makes an owned copy even when the other only wraps memory, and takes over its cursor so reading
// continues at the same block. If the other has no image, this archive keeps what it had.
void zanArchive::Copy(const zanArchive &other) {
    if (!other.HasImage() || other.m_pData == m_pData) {
        return;
    }
    int64_t total = other.GetTotalSize();
    if (total <= 0) {
        total = int64_t(other.m_imageSize); // a swapped header names no size: keep every byte
    }
    // The other may wrap a block of this very image, so it is read before the image goes.
    unsigned char *copy = AllocateImage(total > 0 ? total : 1);
    memcpy(copy, other.m_pData, size_t(total));
    const int currentBlock = other.m_iCurrentBlock;
    Free();
    m_pData = copy;
    m_bAllocated = true;
    m_imageSize = size_t(total);
    m_iCurrentBlock = currentBlock;
}

zanArchive::~zanArchive() {
    Free();
}

void zanArchive::Free() {
    if (m_bAllocated) {
        delete[] m_pData;
    }
    m_pData = nullptr;
    m_bAllocated = false;
    m_imageSize = 0;
}

bool zanArchive::HasImage() const {
    return zanCheck(m_pData);
}

// Accepts an image only if the offset table fits, the first block starts at or after the header,
// the offsets never decrease and the last one lies within the size. Bytes after the last offset
// are allowed, since a nested image may be followed by its block's padding.
bool zanArchive::IsWellFormed(const unsigned char *image, size_t size) {
    if (image == nullptr || size < 8) {
        return false;
    }
    const int64_t count = Read32(image);
    // The sum is computed in 64 bits, so a huge count cannot wrap round to a small table size.
    if (count < 0 || uint64_t(4 * count + 8) > size) {
        return false;
    }
    int64_t previous = Read32(image + 4);
    if (previous < HeaderSize(count)) {
        return false;
    }
    for (int64_t i = 1; i <= count; ++i) {
        const int64_t offset = Read32(image + 4 + 4 * i);
        if (offset < previous) {
            return false;
        }
        previous = offset;
    }
    return uint64_t(previous) <= size;
}

void zanArchive::Init() {
    // The new image is allocated before the old one is freed, so an allocation that throws leaves
    // the archive as it was.
    unsigned char *image = AllocateImage(8);
    Write32(image, 0);
    // With no blocks, the single offset is both the start of the first block to come and the total
    // size, 8.
    Write32(image + 4, 8);
    Free();
    m_pData = image;
    m_bAllocated = true;
    m_imageSize = 8;
}

int zanArchive::GetBlockCount() const {
    if (m_pData == nullptr || m_imageSize < 4) {
        return 0;
    }
    return Read32(m_pData);
}

// The last offset doubles as the total size. Returns 0 when the header cannot be used, which
// callers treat as nothing to hand out.
int zanArchive::GetTotalSize() const {
    if (!HasImage()) {
        return 0;
    }
    const int64_t count = GetBlockCount();
    if (count < 0 || uint64_t(4 * count + 8) > m_imageSize) {
        return 0;
    }
    // Only a swapped header can name a size outside the image; none of it is handed out then.
    const int32_t total = Read32(m_pData + 4 + 4 * count);
    return total >= 0 && uint64_t(total) <= m_imageSize ? total : 0;
}

// Lends the image without copying. On failure neither output is written, so callers preset the
// pointer to null and test it afterwards.
void zanArchive::ToRawData(unsigned char **ptr, int *size) const {
    if (!HasImage() || !zanCheck(ptr) || !zanCheck(size)) {
        return;
    }
    *ptr = m_pData;
    *size = GetTotalSize();
}

// Writes the image with its header, up to the last offset. Without a zan::cUserData it returns
// false.
bool zanArchive::WriteToFile(const zanStr &name, bool inBasePath) const {
    // Checked once: an archive without an image fails its check here only.
    if (!HasImage()) {
        return false;
    }
    zanStr path = inBasePath ? zanStr::FormatPath(name.c_str()) : name;
    return zan::cUserData != nullptr &&
           zan::cUserData->WriteUserData(0, path, m_pData, size_t(GetTotalSize()));
}

bool zanArchive::CheckBlock(int block) const {
    return HasImage() && zanCheck(block >= 0) && zanCheck(block < GetBlockCount());
}

// Block i runs from offset i to offset i + 1, so both table entries must lie inside the image
// before they are read. The values are checked again here because the header may have changed
// since construction.
bool zanArchive::BlockSpan(int block, int32_t *start, int32_t *end) const {
    const uint64_t at = 4 + 4 * uint64_t(block);
    if (block < 0 || at + 8 > m_imageSize) {
        return false;
    }
    *start = Read32(m_pData + at);
    *end = Read32(m_pData + at + 4);
    return *start >= 0 && *end >= *start && uint64_t(*end) <= m_imageSize;
}

// A return of 0 means failure: a real block cannot start there, as the header comes first.
int zanArchive::GetOffset(int block, int *size) const {
    int32_t start = 0;
    int32_t end = 0;
    if (!CheckBlock(block) || !BlockSpan(block, &start, &end)) {
        if (size != nullptr) {
            *size = 0;
        }
        return 0;
    }
    if (size != nullptr) {
        *size = end - start;
    }
    return start;
}

unsigned char *zanArchive::GetChunk(int block, int *size) {
    unsigned char *chunk = GetChunk(m_pData, block, size);
    // The cursor moves only on success, so a failed read can be retried and NextChunk carries on
    // from the last block that was found.
    if (chunk != nullptr) {
        m_iCurrentBlock = block;
    }
    return chunk;
}

// Applies this archive's offsets to base, which must therefore have the same layout as this image.
// The cursor is not touched, which lets const readers such as ParseDict use it.
unsigned char *zanArchive::GetChunk(unsigned char *base, int block, int *size) const {
    int32_t start = 0;
    int32_t end = 0;
    if (size != nullptr) {
        *size = 0;
    }
    if (!CheckBlock(block) || base == nullptr || !BlockSpan(block, &start, &end)) {
        return nullptr;
    }
    if (size != nullptr) {
        *size = end - start;
    }
    return base + start;
}

// The cursor of a new archive is -1, so the first call gives block 0. Past the last block it
// returns null and the cursor stays put.
unsigned char *zanArchive::NextChunk(int *size) {
    return GetChunk(m_iCurrentBlock + 1, size);
}

// Appends a copy of the chunk by building a whole new image, and returns the new block's index or
// -1. Adding 5 bytes to an empty archive grows the header from 8 to 16 and the total to 16 + 8 =
// 24, with offsets 16 and 24. Adding 3 more bytes leaves the header at 16 and gives offsets 16, 24
// and 32. The recorded block length includes the padding, so exact lengths must be kept inside the
// block.
int zanArchive::AddChunk(const unsigned char *chunk, int size) {
    if (!zanCheck(m_pData) || !zanCheck(size >= 0) || !zanCheck(chunk) || !zanCheck(m_bAllocated)) {
        return -1;
    }
    const int64_t count = GetBlockCount();
    const int64_t oldTotal = GetTotalSize();
    const int64_t oldHeader = HeaderSize(count);
    const int64_t newHeader = HeaderSize(count + 1);
    if (count < 0 || oldTotal < oldHeader || uint64_t(oldTotal) > m_imageSize) {
        return -1; // the image is not in this machine's byte order (EndianSwap)
    }
    const int64_t blocks = oldTotal - oldHeader;
    const int64_t newTotal = newHeader + blocks + RoundUp8(size);
    if (!zanCheck(newTotal <= ARCHIVE_LIMIT)) {
        return -1;
    }
    unsigned char *image = AllocateImage(newTotal);
    Write32(image, int32_t(count + 1));
    for (int64_t i = 0; i <= count; ++i) {
        // Every old offset moves by the growth of the header, which is 0 or 8 bytes. The old
        // total, moved likewise, becomes the start of the new block.
        Write32(image + 4 + 4 * i, int32_t(Read32(m_pData + 4 + 4 * i) + (newHeader - oldHeader)));
    }
    Write32(image + 4 + 4 * (count + 1), int32_t(newTotal));
    memcpy(image + newHeader, m_pData + oldHeader, size_t(blocks));
    // The chunk may lie in the old image, so that goes only after the copy.
    memcpy(image + newHeader + blocks, chunk, size_t(size));
    delete[] m_pData;
    m_pData = image;
    m_imageSize = size_t(newTotal);
    return int(count);
}

// Moves the other archive's cursor to the copied block. Copying within one archive works too,
// because AddChunk copies the chunk before it frees the old image.
int zanArchive::CopyChunk(zanArchive &other, int block) {
    int size = 0;
    const unsigned char *chunk = other.GetChunk(block, &size);
    if (chunk == nullptr) {
        return -1;
    }
    return AddChunk(chunk, size);
}

int zanArchive::operator<<=(const zanArchiveDataSet &dataSet) {
    unsigned char *image = nullptr;
    int size = 0;
    dataSet.ToRawData(&image, &size);
    if (image == nullptr) {
        return -1;
    }
    return AddChunk(image, size);
}

// Stores the dictionary as a nested archive of alternating blocks, keys at even indexes and values
// at odd ones, in bucket order.
int zanArchive::operator<<=(const zanDict &dict) {
    zanArchive nested;
    nested.Init();
    for (size_t bucket = 0; bucket < dict.BucketCount(); ++bucket) {
        for (const zanHashKey *entry = dict.Bucket(bucket); entry != nullptr; entry = entry->Next()) {
            for (const zanStr *text : {&entry->GetKey(), &entry->GetValue()}) {
                zanArchiveDataSet record;
                record.Init();
                // The terminator is stored with the text. "ab" makes a 3-byte record in an 11-byte
                // data set, which the archive pads to 16, and the data set's own header preserves
                // the exact length.
                record.AddChunk(reinterpret_cast<const unsigned char *>(text->c_str()), text->Length() + 1);
                nested <<= record;
            }
        }
    }
    unsigned char *image = nullptr;
    int size = 0;
    nested.ToRawData(&image, &size);
    return AddChunk(image, size);
}

bool zanArchive::ParseDict(zanDict &dict) const {
    if (!HasImage()) {
        return false;
    }
    const int count = GetBlockCount();
    // Every pair is checked before any is added, so a damaged block adds nothing.
    for (int pass = 0; pass < 2; ++pass) {
        // Blocks are taken in pairs: with 5 blocks, i reaches 1 and the unpaired block 4 is
        // ignored.
        for (int i = 0; 2 * i + 1 < count; ++i) {
            int keySize = 0;
            int valueSize = 0;
            unsigned char *keyBlock = GetChunk(m_pData, 2 * i, &keySize);
            unsigned char *valueBlock = GetChunk(m_pData, 2 * i + 1, &valueSize);
            const char *key = DictionaryText(keyBlock, keySize);
            const char *value = DictionaryText(valueBlock, valueSize);
            if (key == nullptr || value == nullptr) {
                return false;
            }
            if (pass == 1) {
                dict.Add(key, value);
            }
        }
    }
    return true;
}

// Consumes the next block even if it then turns out not to hold a dictionary, since NextChunk has
// already moved the cursor.
bool operator>>=(zanDict &dict, zanArchive &archive) {
    int size = 0;
    unsigned char *block = archive.NextChunk(&size);
    if (block == nullptr) {
        return false;
    }
    const zanArchive nested(block, size_t(size));
    return nested.IsValid() && nested.ParseDict(dict);
}

// An empty mask is stored as a nested archive with no blocks, so it still takes a place in the
// sequence and the reader stays in step.
int operator<<=(zanArchive &archive, const zanBitMask &mask) {
    zanArchive nested;
    nested.Init();
    if (mask.GetSize() > 0) {
        if (!zanCheck(mask.GetSize() <= size_t(ARCHIVE_LIMIT))) {
            return -1;
        }
        nested.AddChunk(mask.GetMask(), int(mask.GetSize()));
    }
    unsigned char *image = nullptr;
    int size = 0;
    nested.ToRawData(&image, &size);
    return archive.AddChunk(image, size);
}

bool operator>>=(zanBitMask &mask, zanArchive &archive) {
    int size = 0;
    unsigned char *block = archive.NextChunk(&size);
    if (block == nullptr) {
        return false;
    }
    zanArchive nested(block, size_t(size));
    if (!nested.IsValid()) {
        return false;
    }
    // This is how an empty mask was written. It counts as success and leaves the target mask
    // unchanged.
    if (nested.GetBlockCount() == 0) {
        return true;
    }
    int bytes = 0;
    const unsigned char *maskBytes = nested.GetChunk(0, &bytes);
    // A written mask always has bytes; an empty block is damage, not a mask to allocate.
    if (maskBytes == nullptr || bytes <= 0) {
        return false;
    }
    mask.Allocate(size_t(bytes));
    memcpy(mask.GetMask(), maskBytes, size_t(bytes));
    return true;
}

void zanArchive::EndianSwap() {
    if (!HasImage() || m_imageSize < 4) {
        return;
    }
    Swap32(m_pData);
    const int64_t count = Read32(m_pData);
    if (count < 0 || uint64_t(4 * count + 8) > m_imageSize) {
        return;
    }
    for (int64_t i = 0; i <= count; ++i) {
        Swap32(m_pData + 4 + 4 * i);
    }
}

// --- zanArchiveDataSet ------------------------------------------------------------------------

zanArchiveDataSet::zanArchiveDataSet()
    : m_pData(nullptr), m_pReadData(nullptr), m_iCapacity(0), m_imageSize(0) {
}

zanArchiveDataSet::zanArchiveDataSet(int chunkSize, int chunkCount) : zanArchiveDataSet() {
    // The product is formed in 64 bits: 65536 records of 65536 bytes come to 2^32, which would
    // wrap to 0 in 32 bits. Bad arguments give an empty owned set instead of no image.
    if (!zanCheck(chunkSize >= 0) || !zanCheck(chunkCount >= 0) ||
        !zanCheck(8 + int64_t(chunkSize) * chunkCount <= ARCHIVE_LIMIT)) {
        Init();
        return;
    }
    // Zero-filled: records written before every byte is set must not carry heap garbage into files.
    const int64_t size = 8 + int64_t(chunkSize) * chunkCount;
    m_pData = AllocateImage(size);
    m_iCapacity = int(size);
    m_imageSize = size_t(size);
    Write32(m_pData, chunkSize);
    Write32(m_pData + 4, chunkCount);
    m_pReadData = m_pData + 8;
}

// Wraps the caller's memory without owning it. The pointer is set for good only once the header's
// sizes prove to fit, so a rejected image leaves the set without one.
zanArchiveDataSet::zanArchiveDataSet(unsigned char *image, size_t size) : zanArchiveDataSet() {
    m_pData = image;
    if (!zanCheck(m_pData)) {
        return;
    }
    m_pData = nullptr;
    if (size < 8) {
        return;
    }
    const int64_t chunkSize = Read32(image);
    const int64_t chunkCount = Read32(image + 4);
    if (chunkSize < 0 || chunkCount < 0 || uint64_t(8 + chunkSize * chunkCount) > size) {
        return;
    }
    m_pData = image;
    m_pReadData = image + 8;
    m_imageSize = size;
}

zanArchiveDataSet::~zanArchiveDataSet() {
    Free();
}

void zanArchiveDataSet::Free() {
    // Capacity doubles as the ownership mark: an owned image has at least 8 bytes, and 0 means the
    // memory belongs to the caller.
    if (m_iCapacity != 0) {
        delete[] m_pData;
    }
    m_pData = nullptr;
    m_pReadData = nullptr;
    m_iCapacity = 0;
    m_imageSize = 0;
}

// The result is owned even when the other only wraps memory, and reading restarts at the first
// record. A source without an image changes nothing.
zanArchiveDataSet &zanArchiveDataSet::operator=(const zanArchiveDataSet *other) {
    if (!zanCheck(other) || !other->HasImage()) {
        return *this;
    }
    const int size = other->GetSize();
    // The other may wrap a record of this very image, so it is copied before the image goes.
    unsigned char *copy = AllocateImage(size);
    memcpy(copy, other->m_pData, size_t(size));
    Free();
    m_pData = copy;
    m_pReadData = copy + 8;
    m_iCapacity = size;
    m_imageSize = size_t(size);
    return *this;
}

void zanArchiveDataSet::Init() {
    unsigned char *image = AllocateImage(8);
    Free();
    m_pData = image;
    m_pReadData = image + 8;
    m_iCapacity = 8;
    m_imageSize = 8;
}

bool zanArchiveDataSet::HasImage() const {
    return zanCheck(m_pData);
}

// Counts the header and the records it declares, not the spare capacity Reserve may have added, so
// that spare room never reaches a file or an archive.
int64_t zanArchiveDataSet::UsedBytes() const {
    if (m_pData == nullptr) {
        return 0;
    }
    int64_t used = 8 + int64_t(GetChunkSize()) * GetChunkCount();
    // Only a swapped header can disagree with the image; the records never reach past it.
    if (used < 8) {
        used = 8;
    }
    if (uint64_t(used) > m_imageSize) {
        used = int64_t(m_imageSize);
    }
    return used;
}

int zanArchiveDataSet::GetChunkSize() const {
    return m_pData != nullptr ? Read32(m_pData) : 0;
}

int zanArchiveDataSet::GetChunkCount() const {
    return m_pData != nullptr ? Read32(m_pData + 4) : 0;
}

// Decides whether a new header may be written: an owned image grows to hold it, while a wrapped
// one must already have the room. It has to run before the write, because Reserve copies by the
// old header.
bool zanArchiveDataSet::HeaderFits(int64_t chunkSize, int64_t chunkCount) {
    if (!HasImage() || chunkSize < 0 || chunkCount < 0) {
        return false;
    }
    const int64_t needed = 8 + chunkSize * chunkCount;
    if (m_iCapacity != 0) {
        return zanCheck(needed <= ARCHIVE_LIMIT) && Reserve(needed);
    }
    return zanCheck(uint64_t(needed) <= m_imageSize);
}

// Only the header field changes. Records already present are not moved, so their bytes are simply
// divided differently.
void zanArchiveDataSet::SetChunkSize(int size) {
    if (zanCheck(size >= 0) && HeaderFits(size, GetChunkCount())) {
        Write32(m_pData, size);
    }
}

void zanArchiveDataSet::SetChunkCount(int count) {
    if (zanCheck(count >= 0) && HeaderFits(GetChunkSize(), count)) {
        Write32(m_pData + 4, count);
    }
}

int zanArchiveDataSet::GetSize() const {
    return int(UsedBytes());
}

// Returns all the records as one run, and the size is their total without the 8-byte header.
unsigned char *zanArchiveDataSet::GetChunk(int *size) {
    if (size != nullptr) {
        *size = m_pData != nullptr ? GetSize() - 8 : 0;
    }
    return m_pData != nullptr ? m_pData + 8 : nullptr;
}

void zanArchiveDataSet::ToRawData(unsigned char **ptr, int *size) const {
    if (!HasImage() || !zanCheck(ptr) || !zanCheck(size)) {
        return;
    }
    *ptr = m_pData;
    *size = GetSize();
}

// Room for bytes in an owned image, keeping what it holds; the new bytes are zero.
bool zanArchiveDataSet::Reserve(int64_t bytes) {
    if (m_iCapacity != 0 && bytes <= m_iCapacity) {
        return true;
    }
    // Doubling keeps repeated adds from copying each time: an 8-byte image asked for 11 bytes gets
    // 16. A wrapped image has capacity 0, so it gets just the bytes asked for and becomes an owned
    // copy, leaving the caller's memory alone.
    int64_t capacity = 2 * int64_t(m_iCapacity);
    if (capacity < bytes) {
        capacity = bytes;
    }
    // Both callers have already checked bytes against the limit, so this cut never leaves less
    // than was asked for.
    if (capacity > ARCHIVE_LIMIT) {
        capacity = ARCHIVE_LIMIT;
    }
    // The read position is kept as an offset, because the pointer itself would refer to the old
    // image.
    const int64_t readOffset = m_pReadData != nullptr ? m_pReadData - m_pData : 8;
    unsigned char *image = AllocateImage(capacity);
    memcpy(image, m_pData, size_t(GetSize()));
    if (m_iCapacity != 0) {
        delete[] m_pData;
    }
    m_pData = image;
    m_pReadData = image + readOffset;
    m_iCapacity = int(capacity);
    m_imageSize = size_t(capacity);
    return true;
}

// Appends one record and returns its index, or -1. The first record fixes the size and later ones
// must match it. Records are packed without padding, so a third 12-byte record goes at 8 + 24 =
// 32.
int zanArchiveDataSet::AddChunk(const unsigned char *chunk, int size) {
    if (!HasImage() || !zanCheck(size > 0) || !zanCheck(chunk)) {
        return -1;
    }
    const int count = GetChunkCount();
    if (count == 0) {
        Write32(m_pData, size);
    } else if (!zanCheck(GetChunkSize() == size)) {
        return -1;
    }
    const int64_t used = 8 + int64_t(size) * count;
    if (!zanCheck(used + size <= ARCHIVE_LIMIT)) {
        return -1;
    }
    const uintptr_t from = reinterpret_cast<uintptr_t>(chunk);
    const uintptr_t image = reinterpret_cast<uintptr_t>(m_pData);
    // The whole image is tested, spare capacity included. The temporary copy lies outside it, so
    // the nested call goes straight on to the append.
    if (from >= image && from < image + m_imageSize) {
        // The record comes from this image, which Reserve may replace.
        unsigned char *copy = AllocateImage(size);
        memcpy(copy, chunk, size_t(size));
        const int added = AddChunk(copy, size);
        delete[] copy;
        return added;
    }
    Reserve(used + size);
    memcpy(m_pData + used, chunk, size_t(size));
    // The count is raised last, once the record's bytes are in place.
    Write32(m_pData + 4, count + 1);
    return count;
}

// Stores the archive's image as one record, so archives put in the same set must all have the same
// total size.
int zanArchiveDataSet::operator<<=(const zanArchive &archive) {
    unsigned char *image = nullptr;
    int size = 0;
    archive.ToRawData(&image, &size);
    if (image == nullptr) {
        return -1;
    }
    return AddChunk(image, size);
}

// Swaps the two header fields and leaves the records alone. A second call restores the header, and
// in between the size and count read as other numbers.
void zanArchiveDataSet::EndianSwap() {
    if (!HasImage()) {
        return;
    }
    Swap32(m_pData);
    Swap32(m_pData + 4);
}

// Writes the header and the records in use, without spare capacity.
bool zanArchiveDataSet::WriteToFile(const zanStr &name) const {
    if (!HasImage()) {
        return false;
    }
    const zanStr path = zanStr::FormatPath(name.c_str());
    return zanDiskFile::WriteAtomically(path.c_str(), m_pData, size_t(GetSize()), false);
}

// Points the read position at a record: index 2 of 12-byte records is at offset 32. An index
// outside the set returns false and leaves the position where it was.
bool zanArchiveDataSet::SeekChunk(int index) {
    if (!zanCheck(index < GetChunkCount()) || index < 0) {
        return false;
    }
    int64_t offset = 8 + int64_t(index) * GetChunkSize();
    if (offset > UsedBytes()) {
        offset = UsedBytes();
    }
    m_pReadData = m_pData + offset;
    return true;
}
