/*
 * Computes CRC-32, Adler-32, MD5 and SHA-1 over data that may arrive in pieces. zanHashData holds
 * the running state and the type; each operation looks up the constant algorithm object for that
 * type and passes itself in, so the algorithm classes here keep no data of their own. The order is
 * Initialize, any number of AddData calls, then one WrapUp. The two checksums are up to date after
 * every AddData, but an MD5 or SHA-1 state is a digest only once WrapUp has padded the message.
 * zanCRC::Mem32 shares the CRC tables and needs no hash object.
 */
#include "framework/hash.h"

#include "framework/heap.h"

#include <cstring>

// Built at compile time: the tables are in place before anything runs, on every thread, so
// CRC-32 needs no first-use set-up.
static constexpr zanCRC::crcTables_s BuildCrcTables() {
    zanCRC::crcTables_s tables{};
    for (uint32_t n = 0; n < 256; n++) {
        uint32_t c = n;
        for (int bit = 0; bit < 8; bit++) {
            // The CRC runs low bit first, so the register shifts right and the bit that falls out
            // decides whether the polynomial is mixed in. For n = 128, seven shifts leave 1 and
            // the eighth gives 0xEDB88320, which is t[0][128].
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        }
        tables.t[0][n] = c;
    }
    // Table k advances a byte that is followed by k more bytes of the same eight-byte step.
    for (int k = 1; k < 8; k++) {
        for (uint32_t n = 0; n < 256; n++) {
            const uint32_t previous = tables.t[k - 1][n];
            // One more zero byte is pushed through the previous table's entry, so each table must
            // be complete before the next is built.
            tables.t[k][n] = tables.t[0][previous & 0xFF] ^ (previous >> 8);
        }
    }
    return tables;
}

constinit const zanCRC::crcTables_s zanCRC::crc32_tab = BuildCrcTables();

// A macro rather than std::rotl: the digests run over whole packages, and the test build does
// not inline calls. n is 1 to 31.
#define ZAN_ROTL32(x, n) (((x) << (n)) | ((x) >> (32 - (n))))

// The compression steps only index fixed local tables with loop counters. Checking each such
// access for undefined behaviour quarters the sanitizer build's speed over whole packages,
// so they run with the address checks alone.
#define ZAN_DIGEST_STEPS __attribute__((no_sanitize("undefined")))

// Building the word from single bytes gives the same value on every processor and works at any
// address: 01 02 03 04 loads as 0x04030201. The casts come before the shifts so that a top byte of
// 0x80 or more does not shift into the sign of an int.
static uint32_t LoadLittle32(const unsigned char *p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The same bytes 01 02 03 04 load as 0x01020304 here.
static uint32_t LoadBig32(const unsigned char *p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

// Lowest byte first: a count of 24 puts 0x18 in p[0] and zeros in the other seven.
static void StoreLittle64(unsigned char *p, uint64_t value) {
    for (int i = 0; i < 8; i++) {
        p[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

// Highest byte first: a count of 24 puts 0x18 in p[7].
static void StoreBig64(unsigned char *p, uint64_t value) {
    for (int i = 0; i < 8; i++) {
        p[i] = static_cast<unsigned char>(value >> (56 - 8 * i));
    }
}

// The running register, not the finished CRC: callers invert on entry and exit.
static uint32_t Crc32Bytes(uint32_t c, const unsigned char *p, size_t length) {
    const uint32_t(*t)[256] = zanCRC::crc32_tab.t;
    // Single bytes up to a four-byte boundary. The eight-byte step below equals eight of these
    // steps, so the result does not depend on where the data starts or is split.
    while (length > 0 && (reinterpret_cast<uintptr_t>(p) & 3) != 0) {
        c = t[0][(c ^ *p++) & 0xFF] ^ (c >> 8);
        length--;
    }
    while (length >= 8) {
        // The register is four bytes wide, so only the first four bytes are combined with it. The
        // first byte has seven more behind it and uses t[7]; the last has none and uses t[0].
        const uint32_t low = LoadLittle32(p) ^ c;
        const uint32_t high = LoadLittle32(p + 4);
        c = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
            t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
        p += 8;
        length -= 8;
    }
    // The tail of fewer than eight bytes.
    while (length > 0) {
        c = t[0][(c ^ *p++) & 0xFF] ^ (c >> 8);
        length--;
    }
    return c;
}

// crc is the finished CRC of the bytes before data, 0 when there are none, so a buffer can be done
// in pieces by passing each result to the next call. The inversion on entry undoes the one the
// previous call ended with. "123456789" from 0 gives 0xCBF43926. With no data, crc comes back
// unchanged.
uint32_t zanCRC::Mem32(const void *data, int length, uint32_t crc) {
    if (data == nullptr || length <= 0) {
        return crc;
    }
    return ~Crc32Bytes(~crc, static_cast<const unsigned char *>(data), static_cast<size_t>(length));
}

// ---------------------------------------------------------------------------------------------
// The algorithms

namespace {

// state[0] holds a finished CRC between calls, inverted back each time it is continued, which
// leaves WrapUp nothing to do.
class CRC32Hash final : public HashAlgorithm {
  public:
    // The state stays as cleared: a CRC starts from 0.
    void Initialize(zanHashData *) const override {}
    void digestData(zanHashData *hash, const unsigned char *data, unsigned length) const override {
        hash->state[0] = ~Crc32Bytes(~hash->state[0], data, length);
    }
    void WrapUp(zanHashData *) const override {}
    int getNumDigest() const override { return 1; }
};

class Adler32Hash final : public HashAlgorithm {
  public:
    // The largest prime below 65536, so both reduced sums fit in 16 bits.
    static constexpr uint32_t MODULUS = 65521;
    // The most bytes whose sums cannot pass 2^32 before the modulus is taken.
    static constexpr unsigned MAX_RUN = 5552;

    void Initialize(zanHashData *hash) const override { hash->state[0] = 1; }
    void digestData(zanHashData *hash, const unsigned char *data, unsigned length) const override {
        // One word carries both sums: a, the bytes plus 1, in the low half and b, the total of
        // every a so far, in the high half. The single byte 97 makes both 98, so the state becomes
        // 0x00620062.
        uint32_t a = hash->state[0] & 0xFFFF;
        uint32_t b = hash->state[0] >> 16;
        while (length > 0) {
            unsigned run = length < MAX_RUN ? length : MAX_RUN;
            length -= run;
            while (run-- > 0) {
                a += *data++;
                b += a;
            }
            // Both sums must be below the modulus when a run starts, or the limit on the run's
            // length would not hold.
            a %= MODULUS;
            b %= MODULUS;
        }
        hash->state[0] = a | (b << 16);
    }
    void WrapUp(zanHashData *) const override {}
    int getNumDigest() const override { return 1; }
};

// MD5 and SHA-1 share the buffering of input into 64-byte blocks and the padding.
class BlockHash : public HashAlgorithm {
  public:
    // Bytes wait in block until 64 are there, then are mixed into state at once. blockPos is
    // therefore 0 to 63 between calls, which Pad relies on. A first call with 100 bytes processes
    // one block and leaves 36 waiting. After an overflow, further input is ignored.
    void digestData(zanHashData *hash, const unsigned char *data, unsigned length) const override {
        if (length == 0 || hash->overflow) {
            return;
        }
        // Comparing in bytes by dividing the remaining bits avoids a multiplication that could
        // itself overflow. From a bitCount of 0 the limit is 2^61 - 1 bytes.
        const uint64_t roomBits = UINT64_MAX - hash->bitCount;
        if (length > roomBits / 8) {
            // A message of 2^61 bytes: what fits is digested, the rest refused.
            length = static_cast<unsigned>(roomBits / 8);
            hash->overflow = true;
        }
        // Widened before multiplying: in 32 bits, 2^29 bytes times 8 would wrap to 0.
        hash->bitCount += static_cast<uint64_t>(length) * 8;
        while (length > 0) {
            const unsigned room = zanHashData::BLOCK_SIZE - static_cast<unsigned>(hash->blockPos);
            const unsigned take = length < room ? length : room;
            memcpy(hash->block + hash->blockPos, data, take);
            hash->blockPos += static_cast<int32_t>(take);
            data += take;
            length -= take;
            if (hash->blockPos == zanHashData::BLOCK_SIZE) {
                ProcessBlock(hash->state, hash->block);
                hash->blockPos = 0;
            }
        }
    }

  protected:
    ~BlockHash() = default;

    // Mixes one full 64-byte block into state in place.
    virtual void ProcessBlock(uint32_t *state, const unsigned char *block) const = 0;

    // Appends 0x80 and zeros up to the length field, starting a new block when the field
    // does not fit behind the 0x80.
    void Pad(zanHashData *hash) const {
        // There is always room for this byte, since a full block never stays in the buffer. With
        // 55 bytes waiting the position becomes 56 and the length field still fits; with 56 it
        // becomes 57, so the block is zero-filled and processed and the field goes into a fresh
        // one. The last eight bytes are left for WrapUp to fill before it processes the block.
        hash->block[hash->blockPos++] = 0x80;
        if (hash->blockPos > zanHashData::BLOCK_SIZE - 8) {
            memset(hash->block + hash->blockPos, 0, zanHashData::BLOCK_SIZE - hash->blockPos);
            ProcessBlock(hash->state, hash->block);
            hash->blockPos = 0;
        }
        memset(hash->block + hash->blockPos, 0, zanHashData::BLOCK_SIZE - 8 - hash->blockPos);
    }
};

class MD5Hash final : public BlockHash {
  public:
    // The fifth state word stays 0, as MD5 uses four.
    void Initialize(zanHashData *hash) const override {
        hash->state[0] = 0x67452301;
        hash->state[1] = 0xefcdab89;
        hash->state[2] = 0x98badcfe;
        hash->state[3] = 0x10325476;
    }
    void WrapUp(zanHashData *hash) const override {
        Pad(hash);
        // Pad writes to the block directly and not through digestData, so bitCount still counts
        // the message alone, as the length field requires.
        StoreLittle64(hash->block + 56, hash->bitCount);
        ProcessBlock(hash->state, hash->block);
        hash->blockPos = 0;
        // MD5's text is its words' bytes in little-endian order; the swap lets the words print
        // most significant digit first like every other digest.
        for (int i = 0; i < 4; i++) {
            const uint32_t w = hash->state[i];
            // A word 0x67452301 becomes 0x01234567. This must follow the last ProcessBlock, which
            // needs the unswapped words.
            hash->state[i] = (w >> 24) | ((w >> 8) & 0xFF00) | ((w << 8) & 0xFF0000) | (w << 24);
        }
    }
    int getNumDigest() const override { return 4; }

  private:
    // floor(|sin(i + 1)| * 2^32).
    static constexpr uint32_t SINES[64] = {
        0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
        0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
        0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
        0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
        0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
        0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
        0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
        0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
    };
    // A row for each round, its four shifts used in turn: step 18 takes row 1, column 2, which is
    // 14.
    static constexpr int SHIFTS[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

    // One step of a round: f is the round's function of b, c and d.
#define ZAN_MD5_STEP(f, i, g)                                                                                \
    do {                                                                                                     \
        const uint32_t sum = a + (f) + SINES[i] + m[g];                                                      \
        a = d;                                                                                               \
        d = c;                                                                                               \
        c = b;                                                                                               \
        b += ZAN_ROTL32(sum, SHIFTS[(i) / 16][(i) % 4]);                                                     \
    } while (0)

    // The step macro works on the locals a, b, c, d and m by name. It computes sum from the old
    // values before moving them along, and its last line still adds to the old b.
    ZAN_DIGEST_STEPS void ProcessBlock(uint32_t *state, const unsigned char *block) const override {
        uint32_t m[16];
        for (int i = 0; i < 16; i++) {
            m[i] = LoadLittle32(block + 4 * i);
        }
        uint32_t a = state[0];
        uint32_t b = state[1];
        uint32_t c = state[2];
        uint32_t d = state[3];
        // Four rounds of sixteen steps, each round with its own function and message order.
        for (int i = 0; i < 16; i++) {
            ZAN_MD5_STEP((b & c) | (~b & d), i, i);
        }
        for (int i = 16; i < 32; i++) {
            // Each index formula visits all sixteen message words once per round. This round
            // starts with words 1, 6 and 11, the next one with word 5 and the last with word 0.
            ZAN_MD5_STEP((b & d) | (c & ~d), i, (5 * i + 1) % 16);
        }
        for (int i = 32; i < 48; i++) {
            ZAN_MD5_STEP(b ^ c ^ d, i, (3 * i + 5) % 16);
        }
        for (int i = 48; i < 64; i++) {
            ZAN_MD5_STEP(c ^ (b | ~d), i, (7 * i) % 16);
        }
        // Adding to the incoming state, rather than replacing it, makes each block's result depend
        // on all blocks before it. Unsigned sums wrap at 2^32, as the algorithm requires.
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
    }
#undef ZAN_MD5_STEP
};

class SHA1Hash final : public BlockHash {
  public:
    void Initialize(zanHashData *hash) const override {
        hash->state[0] = 0x67452301;
        hash->state[1] = 0xefcdab89;
        hash->state[2] = 0x98badcfe;
        hash->state[3] = 0x10325476;
        hash->state[4] = 0xc3d2e1f0;
    }
    void WrapUp(zanHashData *hash) const override {
        Pad(hash);
        // SHA-1 stores the bit count high byte first, the opposite of MD5. Its words already print
        // in the right order, so no swap follows.
        StoreBig64(hash->block + 56, hash->bitCount);
        ProcessBlock(hash->state, hash->block);
        hash->blockPos = 0;
    }
    int getNumDigest() const override { return 5; }

  private:
    ZAN_DIGEST_STEPS void ProcessBlock(uint32_t *state, const unsigned char *block) const override {
        uint32_t w[80];
        for (int t = 0; t < 16; t++) {
            w[t] = LoadBig32(block + 4 * t);
        }
        // Stretches the sixteen message words to eighty. Each new word needs only earlier ones, so
        // the loop must run upwards: w[16] mixes w[13], w[8], w[2] and w[0].
        for (int t = 16; t < 80; t++) {
            const uint32_t mixed = w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16];
            w[t] = ZAN_ROTL32(mixed, 1);
        }
        uint32_t a = state[0];
        uint32_t b = state[1];
        uint32_t c = state[2];
        uint32_t d = state[3];
        uint32_t e = state[4];
        // Four rounds of twenty steps, each round with its own function and constant.
#define ZAN_SHA1_STEP(f, k, t)                                                                               \
    do {                                                                                                     \
        const uint32_t temp = ZAN_ROTL32(a, 5) + (f) + e + (k) + w[t];                                       \
        e = d;                                                                                               \
        d = c;                                                                                               \
        c = ZAN_ROTL32(b, 30);                                                                               \
        b = a;                                                                                               \
        a = temp;                                                                                            \
    } while (0)
        // temp is taken from all five old values before they shift along, so the order of the
        // assignments in the macro matters. b is rotated by 30 on its way into c.
        for (int t = 0; t < 20; t++) {
            ZAN_SHA1_STEP((b & c) | (~b & d), 0x5a827999u, t);
        }
        for (int t = 20; t < 40; t++) {
            ZAN_SHA1_STEP(b ^ c ^ d, 0x6ed9eba1u, t);
        }
        for (int t = 40; t < 60; t++) {
            ZAN_SHA1_STEP((b & c) | (b & d) | (c & d), 0x8f1bbcdcu, t);
        }
        for (int t = 60; t < 80; t++) {
            ZAN_SHA1_STEP(b ^ c ^ d, 0xca62c1d6u, t);
        }
#undef ZAN_SHA1_STEP
        // As in MD5, the block's result is added to the state it started from, which chains the
        // blocks.
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
    }
};

// Initialised at compile time, so a hash made while other static objects are being constructed
// already finds its algorithm in place.
constinit const CRC32Hash hashCrc32;
constinit const Adler32Hash hashAdler32;
constinit const MD5Hash hashMd5;
constinit const SHA1Hash hashSha1;

// Indexed by hashtype_e.
constinit const HashAlgorithm *const hashAlgorithms[] = {&hashCrc32, &hashAdler32, &hashMd5, &hashSha1};

// type is used directly as the index, so it must be one of the four values the table covers.
const HashAlgorithm &AlgorithmOf(hashtype_e type) {
    return *hashAlgorithms[type];
}

} // namespace

// ---------------------------------------------------------------------------------------------
// zanHashData

zanHashData::zanHashData() {
    // An object made without a type is ready to take data as a CRC-32.
    Initialize(HASH_CRC32);
}

zanHashData::zanHashData(hashtype_e hashType) {
    Initialize(hashType);
}

// Digests a whole buffer in one go. With wrapUp false the message stays open, and the caller can
// add more before calling WrapUp.
zanHashData::zanHashData(hashtype_e hashType, const unsigned char *data, unsigned length, bool wrapUp) {
    Initialize(hashType);
    AddData(data, length);
    if (wrapUp) {
        WrapUp();
    }
}

// Starts a new message and can be called again to reuse the object. The clearing has to come
// before the algorithm's own Initialize: CRC-32 relies on the zeroed state, and the others set
// only the words they use.
void zanHashData::Initialize(hashtype_e hashType) {
    memset(state, 0, sizeof(state));
    bitCount = 0;
    memset(block, 0, sizeof(block));
    blockPos = 0;
    overflow = false;
    type = hashType;
    AlgorithmOf(type).Initialize(this);
}

void zanHashData::AddData(const unsigned char *data, unsigned length) {
    if (data == nullptr || length == 0) {
        return;
    }
    AlgorithmOf(type).digestData(this, data, length);
}

// Call it once, after the last AddData. For MD5 and SHA-1 another call would pad and mix again and
// so change the digest; for the checksums it does nothing.
void zanHashData::WrapUp() {
    AlgorithmOf(type).WrapUp(this);
}

int zanHashData::GetNumDigest() const {
    return AlgorithmOf(type).getNumDigest();
}

// Digests of different types are unequal even if their words agree. Only the words the type uses
// are compared, so MD5 and SHA-1 objects must have been wrapped up or filled by StringToDigest
// first.
bool zanHashData::Compare(const zanHashData &other) const {
    if (type != other.type) {
        return false;
    }
    const int words = GetNumDigest();
    for (int i = 0; i < words; i++) {
        if (state[i] != other.state[i]) {
            return false;
        }
    }
    return true;
}

char *zanHashData::DigestToString() const {
    static const char digits[] = "0123456789abcdef";
    const int words = GetNumDigest();
    // Eight hex digits a word and a terminator: 9 bytes for a checksum, 33 for MD5, 41 for SHA-1.
    // The loop does not write the last byte, so the block has to come zeroed. Each call allocates
    // a new block and hands it to the caller.
    char *text = static_cast<char *>(zanCalloc(static_cast<size_t>(words) * 8 + 1, zan::hb_static));
    char *out = text;
    for (int i = 0; i < words; i++) {
        // From the top four bits down, leading zeros included: 10 prints as "0000000a".
        for (int shift = 28; shift >= 0; shift -= 4) {
            *out++ = digits[(state[i] >> shift) & 0xF];
        }
    }
    return text;
}

static uint32_t HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return static_cast<uint32_t>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<uint32_t>(c - 'a' + 10);
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<uint32_t>(c - 'A' + 10);
    }
    // Any other character counts as 0 and still takes up a digit's place, so malformed text is not
    // reported.
    return 0;
}

// The reverse of DigestToString. Only state changes: type stays as it was, so the object must
// already have the type of the digest in the text for Compare to match. Null gives all zeros.
void zanHashData::StringToDigest(const char *text) {
    memset(state, 0, sizeof(state));
    if (text == nullptr) {
        return;
    }
    for (int i = 0; i < MAX_DIGEST_WORDS * 8 && text[i] != '\0'; i++) {
        // Eight characters fill a word from its top bits down: "1f" gives state[0] = 0x1f000000,
        // and the ninth character starts state[1]. Short text leaves the rest zero, and characters
        // beyond the largest digest are ignored.
        state[i / 8] |= HexDigitValue(text[i]) << (28 - 4 * (i % 8));
    }
}
