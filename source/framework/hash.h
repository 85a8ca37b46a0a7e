// Digests and checksums. zanCRC::Mem32 is a fast CRC-32 over a memory range (materials are
// keyed by the CRC of their parameters); zanHashData runs one of four published algorithms
// behind one interface, chosen by a type number: CRC-32, Adler-32, MD5 (RFC 1321) and SHA-1
// (FIPS 180-1). Feed it with AddData as often as needed, finish with WrapUp, then compare
// digests or print one as hexadecimal text:
//
//     zanHashData digest(HASH_SHA1);
//     digest.AddData(bytes, length);
//     digest.WrapUp();
//     char *text = digest.DigestToString(); // 40 hex digits, in the "static" zone
//     ...
//     zanFree(text);
//
// MD5 and SHA-1 count the message length in 64 bits, so inputs of 512 MiB and more (large
// packages) get their true digests. A zanHashData never allocates except in DigestToString; it
// belongs to one thread.
#pragma once

#include <cstdint>

enum hashtype_e {
    HASH_CRC32 = 0,
    HASH_ADLER32 = 1,
    HASH_MD5 = 2,
    HASH_SHA1 = 3,
};

class zanCRC {
  public:
    // The standard CRC-32 (the value zlib's crc32 gives) of the bytes, continued from crc:
    // pass 0 to start, or a previous result to extend it. A length below 1 returns crc.
    static uint32_t Mem32(const void *data, int length, uint32_t crc);

    // Eight tables for the reflected polynomial 0xEDB88320, for eight bytes per step; table 0
    // is the classic byte-at-a-time table.
    struct crcTables_s {
        uint32_t t[8][256];
    };
    static const crcTables_s crc32_tab;
};

class zanHashData {
  public:
    static constexpr int MAX_DIGEST_WORDS = 5;
    static constexpr int BLOCK_SIZE = 64;

    // CRC-32.
    zanHashData();
    explicit zanHashData(hashtype_e type);
    // As zanHashData(type), then AddData, then WrapUp when wrapUp is set.
    zanHashData(hashtype_e type, const unsigned char *data, unsigned length, bool wrapUp);

    // Clears the state, the count and the block, selects the type and starts its algorithm.
    void Initialize(hashtype_e type);
    // Feeds bytes; may be called any number of times.
    void AddData(const unsigned char *data, unsigned length);
    // Finishes the digest; call once, after the last AddData.
    void WrapUp();

    // The same type and the same digest words.
    bool Compare(const zanHashData &other) const;
    // Eight lower-case hex digits per digest word, most significant first; zero-terminated,
    // a zero-filled block of the "static" heap zone that the caller frees with zanFree.
    char *DigestToString() const;
    // Clears the five state words and reads up to 40 hex digits into them, eight per word,
    // most significant first; any character other than a hex digit reads as 0. The type, the
    // count and the block are kept.
    void StringToDigest(const char *text);

    hashtype_e GetType() const { return type; }
    int GetNumDigest() const;
    uint32_t GetState(int index) const { return state[index]; }

    // The algorithms' working state; only they write it (tests start bitCount where a long
    // stream would leave it).
    uint32_t state[MAX_DIGEST_WORDS];
    uint64_t bitCount;               // message length in bits (MD5 and SHA-1)
    unsigned char block[BLOCK_SIZE]; // message bytes not yet processed (MD5 and SHA-1)
    int32_t blockPos;
    bool overflow; // the bit count would pass 2^64: further input is refused
    hashtype_e type;
};

// One digest algorithm; zanHashData dispatches through a table of one static instance per
// type. The implementations hold no data of their own.
class HashAlgorithm {
  public:
    virtual void Initialize(zanHashData *hash) const = 0;
    virtual void digestData(zanHashData *hash, const unsigned char *data, unsigned length) const = 0;
    virtual void WrapUp(zanHashData *hash) const = 0;
    virtual int getNumDigest() const = 0;

  protected:
    // Never deleted through the base: the instances are static.
    ~HashAlgorithm() = default;
};
