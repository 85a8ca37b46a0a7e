/*
 * Checks the four digest types of zanHashData and the running checksum zanCRC::Mem32 against fixed
 * values and zlib. A digest is either built from all its input in one constructor call that also
 * finishes it, or created by type, fed through AddData and closed with WrapUp. Both ways end in
 * DigestToString, whose text the helpers copy and free. For stream lengths too large to feed,
 * tests set the bit count directly before adding data.
 */
#include "framework/hash.h"

#include "framework/heap.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const unsigned char *Bytes(const std::string &text) {
    return reinterpret_cast<const unsigned char *>(text.data());
}

// DigestToString hands over a heap block that the caller must release with zanFree, so the text is
// copied first and no test has to track it.
std::string DigestText(const zanHashData &digest) {
    char *text = digest.DigestToString();
    std::string copy = text;
    zanFree(text);
    return copy;
}

// The final true finishes the digest inside the constructor, so no WrapUp follows. The size is
// narrowed to unsigned, which bounds the input to below 4 GiB.
std::string Digest(hashtype_e type, const std::string &input) {
    zanHashData digest(type, Bytes(input), static_cast<unsigned>(input.size()), true);
    return DigestText(digest);
}

// The bytes of the generated streams below: a pattern that is not periodic within a block.
std::vector<unsigned char> Pattern(size_t length) {
    std::vector<unsigned char> bytes(length);
    for (size_t j = 0; j < length; j++) {
        // Without the j >> 8 term the bytes would repeat every 256. With it, byte 0 is 0 while
        // byte 256 is 1: 256 * 31 is 0x1F00, whose low byte is 0, plus 1.
        bytes[j] = static_cast<unsigned char>((j * 31 + (j >> 8)) & 0xFF);
    }
    return bytes;
}

} // namespace

TEST(Hash, PublishedVectorsOfEveryType) {
    const std::string million(1000000, 'a');
    // The input is held by pointer, so the strings must outlive the table. The name is what a
    // failure prints, in place of a million letters.
    struct Case {
        const std::string *input;
        const char *name;
        const char *crc32, *adler32, *md5, *sha1;
    };
    const std::string empty, abc = "abc", check = "123456789";
    // 56 bytes plus the 0x80 marker and the eight-byte length make 65, one more than a 64-byte
    // block holds, so MD5 and SHA-1 need a second block.
    const std::string twoBlocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    const Case cases[] = {
        {&empty, "empty", "00000000", "00000001", "d41d8cd98f00b204e9800998ecf8427e",
         "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {&abc, "abc", "352441c2", "024d0127", "900150983cd24fb0d6963f7d28e17f72",
         "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {&check, "123456789", "cbf43926", "091e01de", "25f9e794323b453885f5181f1b624d0b",
         "f7c3bc1d808e04732adf679965ccc34ca7ae3441"},
        {&twoBlocks, "56 letters", "171a3f5f", "807416f9", "8215ef0796a20bcaaae116d3876c664a",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {&million, "a million a", "dc25bfbc", "15d870f9", "7707d6ae4e027c70eea2a935c2296f21",
         "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.crc32, Digest(HASH_CRC32, *c.input)) << c.name;
        EXPECT_EQ(c.adler32, Digest(HASH_ADLER32, *c.input)) << c.name;
        EXPECT_EQ(c.md5, Digest(HASH_MD5, *c.input)) << c.name;
        EXPECT_EQ(c.sha1, Digest(HASH_SHA1, *c.input)) << c.name;
    }
}

// The padding either fits behind the last data byte or needs a block of its own; the lengths
// around both block edges take each path.
TEST(Hash, LengthsAroundTheBlockEdges) {
    struct Case {
        size_t length;
        const char *md5, *sha1;
    };
    // 55 + 1 + 8 is exactly 64, so 55 is the last length whose padding fits in the first block;
    // 119 and 120 are the same pair one block later.
    const Case cases[] = {
        {55, "fe4c050c7a3d8b0c93d5baae6ca77fa1", "c14fc85e7dea8d19b9aa3026a1ae3701c3ec8b28"},
        {56, "6cf06c0659a33472a3005a497c53b3ab", "b0ffb6351257ebfa01897b52e995c9cc5411876a"},
        {63, "b45d7746939fd1f4ce3d417b18ed2635", "0679db1bbcd13962c6f0c8dd85604a1b092837de"},
        {64, "a36738582497d785e6c27f09c9b8a15d", "ac7197d7596adad1f0b03720203b2c1077e3d2c7"},
        {65, "ac810d9d23a3425a15adb534769f920b", "55f48dd0859ae90519776676f30138e466c9316b"},
        {119, "052904ad6cf3e237cba0b945f08c0a88", "843343293bd76c83452a900c9071f22831823d70"},
        {120, "cd8ff5e7fddeb2b0377b28ac1dab4f26", "f24a724971c69fb626d08bc0cd627cdaa7a8a700"},
    };
    for (const Case &c : cases) {
        const std::vector<unsigned char> bytes = Pattern(c.length);
        const std::string input(bytes.begin(), bytes.end());
        EXPECT_EQ(c.md5, Digest(HASH_MD5, input)) << c.length;
        EXPECT_EQ(c.sha1, Digest(HASH_SHA1, input)) << c.length;
    }
}

// Feeding in pieces gives the digest of the whole, whatever the cut points.
TEST(Hash, PiecewiseInputEqualsOneCall) {
    const std::vector<unsigned char> bytes = Pattern(300);
    // Seen in 64-byte blocks, 63 + 1 completes a block, the next 64 are a whole one and 2 are
    // left. In the third row 100 leaves 36 bytes over, so the following 64 straddle an edge. The
    // last row starts with an empty piece, which must change nothing.
    const std::vector<size_t> pieces[] = {{1, 1, 1}, {63, 1, 64, 2}, {7, 57, 100, 64}, {0, 300}};
    for (hashtype_e type : {HASH_CRC32, HASH_ADLER32, HASH_MD5, HASH_SHA1}) {
        for (const std::vector<size_t> &cut : pieces) {
            size_t total = 0;
            for (size_t piece : cut) {
                total += piece;
            }
            // Covers the same leading bytes as the pieces add up to, 3, 130, 228 or 300, not the
            // whole pattern each time.
            zanHashData whole(type, bytes.data(), static_cast<unsigned>(total), true);
            zanHashData fed(type);
            size_t offset = 0;
            for (size_t piece : cut) {
                fed.AddData(bytes.data() + offset, static_cast<unsigned>(piece));
                offset += piece;
            }
            fed.WrapUp();
            EXPECT_EQ(DigestText(whole), DigestText(fed))
                << "type " << type << ", " << cut.size() << " pieces";
        }
    }
}

// Large packages are hashed with SHA-1: the length in the padding must carry past 2^32 bits
// (512 MiB) and hold counts up to 2^64 bits. The counter starts, on a block boundary, where a
// long stream would have left it, and 1000 bytes of the pattern follow. The expected values are
// OpenSSL's MD5 and SHA-1 with their length counters set the same way; from 0 they are md5sum's
// and sha1sum's of the 1000 bytes.
TEST(Hash, LengthCountCarriesPast512MiBUpTo2To64Bits) {
    struct Case {
        uint64_t startBits;
        const char *md5, *sha1;
    };
    // The 1000 bytes add 8000 bits. From 2^32 - 512 the count crosses 2^32 after the first 64
    // bytes. UINT64_MAX - 8191 is 2^64 - 8192, so the count ends 192 bits short of 2^64 and must
    // not report overflow.
    const Case cases[] = {
        {0, "b734d05775d6e6c54bcc784940b64443", "3b9a66613ac82154bf2cf76c33aebb72c7b9514a"},
        {(uint64_t(1) << 32) - 512, "87ff42fce399050d193d4c025f245bf6",
         "868afca8df90150612ce2e883f8e67d41e982254"},
        {UINT64_MAX - 8191, "dd727137e32eee56731318e27e789fda", "29c40c480b37e3fef9abd58ffaf38b73dc23dcf3"},
    };
    const std::vector<unsigned char> bytes = Pattern(1000);
    for (const Case &c : cases) {
        for (const hashtype_e type : {HASH_MD5, HASH_SHA1}) {
            zanHashData digest(type);
            // Changes the count alone and must come before any data. The chaining state stays that
            // of a fresh digest, so the expected values are not those of a real stream of this
            // length.
            digest.bitCount = c.startBits;
            digest.AddData(bytes.data(), static_cast<unsigned>(bytes.size()));
            EXPECT_FALSE(digest.overflow);
            digest.WrapUp();
            EXPECT_EQ(type == HASH_MD5 ? c.md5 : c.sha1, DigestText(digest))
                << "type " << type << ", from bit " << c.startBits;
        }
    }
}

// Past 2^64 bits the count cannot be written: what fits is digested and the rest refused, now
// and later. 63 of the 64 bytes fit behind a count of 2^64 - 512 bits.
TEST(Hash, InputPastTheLengthCountIsRefused) {
    const std::vector<unsigned char> bytes = Pattern(64);
    struct Case {
        hashtype_e type;
        const char *expected;
    };
    const Case cases[] = {{HASH_MD5, "50262ea969d5cc451a06c5d82b1ea0b7"},
                          {HASH_SHA1, "bfc1e3cbc50381822bae92c88433d788b664564e"}};
    for (const Case &c : cases) {
        zanHashData digest(c.type);
        // This is 2^64 - 512. 63 bytes bring the count to 2^64 - 8, and the 64th would make it
        // 2^64, which 64 bits cannot hold.
        digest.bitCount = UINT64_MAX - 511;
        digest.AddData(bytes.data(), 64);
        EXPECT_TRUE(digest.overflow);
        // If even one of these ten bytes were taken, the digest would no longer match the one over
        // the first 63.
        digest.AddData(bytes.data(), 10);
        digest.WrapUp();
        EXPECT_EQ(c.expected, DigestText(digest)) << "type " << c.type;
    }
}

TEST(Hash, Mem32IsZlibsCrc32AndContinues) {
    EXPECT_EQ(0x352441c2u, zanCRC::Mem32("abc", 3, 0));
    // The third argument is the checksum so far, with 0 to start, so "a" followed by "bc" must
    // equal "abc" in one call.
    EXPECT_EQ(0x352441c2u, zanCRC::Mem32("bc", 2, zanCRC::Mem32("a", 1, 0)));
    EXPECT_EQ(0u, zanCRC::Mem32("abc", 0, 0));
    // A negative length counts as no data and gives the seed back unchanged, just as a length of
    // zero does.
    EXPECT_EQ(0x1234u, zanCRC::Mem32("abc", -5, 0x1234));

    // Every alignment of the start and every length around the eight-byte steps.
    const std::vector<unsigned char> bytes = Pattern(200);
    // Eight consecutive start offsets meet every remainder modulo 8, wherever the vector's storage
    // happens to begin.
    for (size_t start = 0; start < 8; start++) {
        for (size_t length = 0; length < 40; length++) {
            const uLong expected = crc32(0, bytes.data() + start, static_cast<uInt>(length));
            EXPECT_EQ(expected, zanCRC::Mem32(bytes.data() + start, static_cast<int>(length), 0))
                << "start " << start << ", length " << length;
        }
    }
    const uLong seeded = crc32(0xdeadbeef, bytes.data() + 3, 150);
    EXPECT_EQ(seeded, zanCRC::Mem32(bytes.data() + 3, 150, 0xdeadbeef));
}

TEST(Hash, CompareNeedsTheSameTypeAndWords) {
    const std::string abc = "abc";
    const zanHashData md5(HASH_MD5, Bytes(abc), 3, true);
    const zanHashData sha1(HASH_SHA1, Bytes(abc), 3, true);
    const zanHashData crcA(HASH_CRC32, Bytes(abc), 3, true);
    const zanHashData crcB(HASH_CRC32, Bytes(abc), 3, true);
    // Hashes just "ab", so the type agrees with crcA and the difference lies in the word alone.
    const zanHashData crcOther(HASH_CRC32, Bytes(abc), 2, true);
    EXPECT_FALSE(md5.Compare(sha1));
    EXPECT_TRUE(crcA.Compare(crcB));
    EXPECT_FALSE(crcA.Compare(crcOther));
    EXPECT_TRUE(md5.Compare(zanHashData(HASH_MD5, Bytes(abc), 3, true)));
}

TEST(Hash, StringToDigestReadsMostSignificantDigitFirst) {
    struct Case {
        const char *text;
        uint32_t words[5];
    };
    // Digits fill each word from its top four bits down, eight to a word, and words without digits
    // become 0. A character that is not a hex digit still uses up its place as 0: "1g1" gives 1,
    // 0, 1 and so 0x10100000. Upper and lower case count alike.
    const Case cases[] = {
        {"ff", {0xff000000, 0, 0, 0, 0}},
        {"zz", {0, 0, 0, 0, 0}},
        {"", {0, 0, 0, 0, 0}},
        {"0123456789ABCDEFabcdef", {0x01234567, 0x89abcdef, 0xabcdef00, 0, 0}},
        {"a9993e364706816aba3e25717850c26c9cd0d89d",
         {0xa9993e36, 0x4706816a, 0xba3e2571, 0x7850c26c, 0x9cd0d89d}},
        // Digits past 40 have no word to go to.
        {"1111111122222222333333334444444455555555ffff",
         {0x11111111, 0x22222222, 0x33333333, 0x44444444, 0x55555555}},
        {"1g1", {0x10100000, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        // A new SHA-1 digest starts from non-zero words, so the zeros expected for short texts
        // show that StringToDigest overwrites all five.
        zanHashData digest(HASH_SHA1);
        digest.StringToDigest(c.text);
        for (int i = 0; i < 5; i++) {
            EXPECT_EQ(c.words[i], digest.GetState(i)) << c.text << ", word " << i;
        }
        EXPECT_EQ(HASH_SHA1, digest.GetType());
    }

    // A printed digest reads back to an equal one.
    const std::string abc = "abc";
    const zanHashData sha1(HASH_SHA1, Bytes(abc), 3, true);
    zanHashData readBack(HASH_SHA1);
    readBack.StringToDigest(DigestText(sha1).c_str());
    EXPECT_TRUE(readBack.Compare(sha1));
}

TEST(Hash, DigestTextIsAStaticZoneBlockOfTheRightLength) {
    const zanHashData md5(HASH_MD5);
    char *text = md5.DigestToString();
    // The block has to be looked up before zanFree releases it. Its size of 33 is the 32 digits
    // plus the terminating zero.
    memBlock_s *block = zanHeap::GetBlock(text, __FILE__, __LINE__);
    EXPECT_EQ(&zan::hb_static, block->zone);
    EXPECT_EQ(33u, block->size);
    EXPECT_EQ(32u, strlen(text));
    zanFree(text);

    // Indexed by the enumerator's value, so the order here must follow hashtype_e: CRC32,
    // Adler-32, MD5, SHA-1. Each digest byte prints as two digits, which makes 40 for SHA-1's 20
    // bytes.
    const int lengths[] = {8, 8, 32, 40};
    for (hashtype_e type : {HASH_CRC32, HASH_ADLER32, HASH_MD5, HASH_SHA1}) {
        EXPECT_EQ(static_cast<size_t>(lengths[type]), DigestText(zanHashData(type)).size()) << type;
    }

    // Re-initialising starts over from nothing.
    const std::string abc = "abc";
    // The false leaves the MD5 digest open with "abc" already fed. Initialize must drop both those
    // bytes and the type, because the result expected below is the SHA-1 of empty input.
    zanHashData reused(HASH_MD5, Bytes(abc), 3, false);
    reused.Initialize(HASH_SHA1);
    reused.WrapUp();
    EXPECT_EQ("da39a3ee5e6b4b0d3255bfef95601890afd80709", DigestText(reused));
    // Without arguments the type is CRC32, and its text is readable without a WrapUp: no data
    // gives 0.
    zanHashData defaulted;
    EXPECT_EQ(HASH_CRC32, defaulted.GetType());
    EXPECT_EQ("00000000", DigestText(defaulted));
}
