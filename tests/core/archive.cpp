/*
 * Checks the archive, the data set and the dictionary and bit mask streams by comparing the bytes
 * they produce with images built by hand, and by wrapping such images and reading them back. An
 * archive image starts with a block count and one more offset than there are blocks, padded to 8
 * bytes, and the blocks follow. A data set image is a record size, a record count and the records.
 * The helpers build expected bytes and print them as hex, and one shared fixture with all kinds of
 * block serves several tests. Damaged images are wrapped in heap copies of exact size, so that
 * ASan can report a read outside them.
 */
#include "core/archive.h"

#include "core/cvar.h"
#include "framework/bitMask.h"
#include "framework/dict.h"
#include "framework/zstring.h"

#include "support/fullDisk.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using bytes_t = std::vector<unsigned char>;

// Little-endian 32-bit words, the archive's own integers.
bytes_t Words(std::initializer_list<int32_t> words) {
    bytes_t out;
    for (int32_t w : words) {
        // The conversion to unsigned gives negative words a defined bit pattern before the shifts:
        // -8 becomes 0xFFFFFFF8 and is stored as F8 FF FF FF.
        const uint32_t bits = uint32_t(w);
        for (int i = 0; i < 4; ++i) {
            out.push_back(uint8_t(bits >> (8 * i)));
        }
    }
    return out;
}

bytes_t Concat(std::initializer_list<bytes_t> parts) {
    bytes_t out;
    for (const bytes_t &p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// Takes ints so that characters and numbers can share one list; each is cut down to its low byte.
bytes_t Raw(std::initializer_list<int> values) {
    bytes_t out;
    for (int v : values) {
        out.push_back(uint8_t(v));
    }
    return out;
}

bytes_t Image(const zanArchive &archive) {
    unsigned char *data = nullptr;
    int size = 0;
    archive.ToRawData(&data, &size);
    // Copies the bytes out, so a result can be kept and compared after the archive has been
    // changed or destroyed. The pointer from ToRawData is not freed here, as it points at the
    // archive's own image.
    return bytes_t(data, data + size);
}

bytes_t Image(const zanArchiveDataSet &dataSet) {
    unsigned char *data = nullptr;
    int size = 0;
    dataSet.ToRawData(&data, &size);
    return bytes_t(data, data + size);
}

// A heap copy of exactly size bytes, so ASan sees any read past the end of a wrapped image.
struct exactCopy_s {
    exactCopy_s(const bytes_t &from, size_t size) : data(new unsigned char[size]) {
        // The size may be smaller than the source, which is how the truncation test cuts an image
        // short. It must not be larger, or this copy itself would read past the source.
        memcpy(data.get(), from.data(), size);
    }
    std::unique_ptr<unsigned char[]> data;
};

std::string Hex(const bytes_t &bytes) {
    std::string out;
    char digits[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        snprintf(digits, sizeof(digits), "%02x", bytes[i]);
        out += digits;
        // Breaks the line after every eighth byte, so each line of a failed comparison shows one
        // 8-byte unit, the alignment blocks have.
        out += (i % 8 == 7) ? "\n" : " ";
    }
    return out;
}

// One archive of every kind of block, and the image it must give.
void BuildEveryKindOfBlock(zanArchive &archive) {
    archive.Init();
    zanArchiveDataSet version(4, 2);
    unsigned char *records = version.GetChunk(nullptr);
    records[0] = 2; // record 0: version 2; record 1: revision 0
    // The order of the appends fixes the block numbers: 0 data set, 1 raw bytes, 2 dictionary, 3
    // bit mask, 4 empty, 5 nested archive. The tests reading this archive rely on these numbers.
    archive <<= version;
    archive.AddChunk(reinterpret_cast<const unsigned char *>("hello"), 5);
    zanDict dict;
    dict.Add("k", "v");
    archive <<= dict;
    zanBitMask mask;
    mask.Init(64);
    mask.Set(0);
    // Bit 9 is bit 1 of the second byte, so bits 0 and 9 give the bytes 01 02 in the fixture.
    mask.Set(9);
    archive <<= mask;
    // A chunk of 0 bytes still gets a block number. It shows in the header as two equal offsets,
    // 128 and 128.
    archive.AddChunk(reinterpret_cast<const unsigned char *>(""), 0);
    zanArchive nested;
    nested.Init();
    zanArchiveDataSet shorts;
    shorts.Init();
    const unsigned char record[2] = {0x34, 0x12};
    shorts.AddChunk(record, 2);
    nested <<= shorts;
    // Each call of Image returns its own temporary with equal contents. Both live until the whole
    // statement ends, so the data pointer stays valid while AddChunk reads from it.
    archive.AddChunk(Image(nested).data(), int(Image(nested).size()));
}

// The first eight words are the header: the count 6 and seven offsets, 32 bytes, so block 0 starts
// at 32. The differences between neighbouring offsets are the padded block sizes 16, 8, 48, 24, 0
// and 32, and the last offset, 160, is the size of the whole image.
const bytes_t everyKindOfBlock = Concat({
    Words({6, 32, 48, 56, 104, 128, 128, 160}), Words({4, 2, 2, 0}),           // block 0: data set
    Raw({'h', 'e', 'l', 'l', 'o', 0, 0, 0}),                                   // block 1: raw bytes
    Words({2, 16, 32, 48}),                                                    // block 2: dictionary
    Words({2, 1}), Raw({'k', 0, 0, 0, 0, 0, 0, 0}),                            //   key
    Words({2, 1}), Raw({'v', 0, 0, 0, 0, 0, 0, 0}),                            //   value
    Words({1, 16, 24, 0}), Raw({0x01, 0x02, 0, 0, 0, 0, 0, 0}),                // block 3: bit mask
                                                                               // block 4: empty
    Words({1, 16, 32, 0}), Words({2, 1}), Raw({0x34, 0x12, 0, 0, 0, 0, 0, 0}), // block 5: nested
});

// The header takes count + 2 words, rounded up to 8 bytes: 8 bytes for no blocks, 16 for one or
// two, 24 for three. Adding a block can therefore push the earlier ones back, and the offsets must
// follow, as the case with three chunks shows: its first block starts at 24 and not at 16.
TEST(Archive, BlocksArePaddedToEightAndOffsetsMoveWithTheHeader) {
    struct layoutCase_s {
        std::vector<int> chunkSizes;
        bytes_t expected;
    };
    const layoutCase_s cases[] = {
        {{}, Words({0, 8})},
        {{5, 8},
         Concat({Words({2, 16, 24, 32}), Raw({1, 1, 1, 1, 1, 0, 0, 0}), Raw({2, 2, 2, 2, 2, 2, 2, 2})})},
        {{3}, Concat({Words({1, 16, 24, 0}), Raw({1, 1, 1, 0, 0, 0, 0, 0})})},
        {{0}, Words({1, 16, 16, 0})},
        {{3, 0, 1},
         Concat(
             {Words({3, 24, 32, 32, 40, 0}), Raw({1, 1, 1, 0, 0, 0, 0, 0}), Raw({3, 0, 0, 0, 0, 0, 0, 0})})},
    };
    for (const layoutCase_s &c : cases) {
        zanArchive archive;
        archive.Init();
        for (size_t i = 0; i < c.chunkSizes.size(); ++i) {
            const bytes_t chunk(size_t(c.chunkSizes[i]) + 1, uint8_t(i + 1)); // never null, even for 0 bytes
            // The chunk is destroyed at the end of this round while the image is compared after
            // the loop, so AddChunk has to copy the bytes. Filling each chunk with its number plus
            // one tells the chunks apart from each other and from the zero padding.
            EXPECT_EQ(int(i), archive.AddChunk(chunk.data(), c.chunkSizes[i]));
        }
        EXPECT_EQ(Hex(c.expected), Hex(Image(archive)));
        EXPECT_EQ(int(c.expected.size()), archive.GetTotalSize());
        EXPECT_EQ(int(c.chunkSizes.size()), archive.GetBlockCount());
    }

    zanArchive archive;
    archive.Init();
    archive.AddChunk(bytes_t(5, 1).data(), 5);
    archive.AddChunk(bytes_t(8, 2).data(), 8);
    unsigned char *raw = nullptr;
    int size = 0;
    archive.ToRawData(&raw, &size);
    EXPECT_EQ(32, size);
    // GetChunk returns a pointer into the image itself and not a copy. It also makes the block
    // current, which the check of GetCurrentBlock below depends on.
    EXPECT_EQ(raw + 16, archive.GetChunk(0, &size));
    EXPECT_EQ(8, size) << "a block's size includes its padding";
    EXPECT_EQ(0, archive.GetCurrentBlock());
    // Block 0 starts at 16 and takes 8 bytes with its padding, so block 1 starts at 24.
    EXPECT_EQ(24, archive.GetOffset(1, &size));
    EXPECT_EQ(8, size);
}

TEST(Archive, EveryKindOfBlockIsWrittenAsTheFixtureAndReadBack) {
    zanArchive built;
    BuildEveryKindOfBlock(built);
    const bytes_t image = Image(built);
    ASSERT_EQ(Hex(everyKindOfBlock), Hex(image));

    // Written to a file and read back whole, as a loader does.
    char path[] = "/tmp/zanArchiveXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // mkstemp has already created the file, which reserves the name. Its descriptor is not needed,
    // as the file is opened again by name for writing and then for reading.
    close(fd);
    FILE *file = fopen(path, "wb");
    ASSERT_NE(nullptr, file);
    ASSERT_EQ(image.size(), fwrite(image.data(), 1, image.size(), file));
    ASSERT_EQ(0, fclose(file));
    bytes_t loaded(4096);
    file = fopen(path, "rb");
    ASSERT_NE(nullptr, file);
    // The buffer is larger than the 160-byte image, so fread stops at the end of the file and its
    // result gives the true length. Bytes left over at the end of the file would show up in the
    // comparison below.
    loaded.resize(fread(loaded.data(), 1, loaded.size(), file));
    fclose(file);
    unlink(path);
    ASSERT_EQ(Hex(everyKindOfBlock), Hex(loaded));

    exactCopy_s copy(loaded, loaded.size());
    // The archive wraps the memory of copy, so copy has to outlive it and the blocks taken from
    // it.
    zanArchive archive(copy.data.get(), loaded.size());
    ASSERT_TRUE(archive.IsValid());
    ASSERT_EQ(6, archive.GetBlockCount());

    int size = 0;
    unsigned char *block = archive.GetChunk(0, &size);
    zanArchiveDataSet version(block, size_t(size));
    ASSERT_TRUE(version.IsValid());
    EXPECT_EQ(2, version.GetChunkCount());
    // A read moves the position on by the size of its type, so the second read returns record 1
    // without a seek.
    EXPECT_EQ(2, version.Read<int32_t>());
    EXPECT_EQ(0, version.Read<int32_t>());

    block = archive.GetChunk(1, &size);
    // The image stores offsets only, so the 5 bytes that were added come back as 8. A reader that
    // needs the exact length has to store it inside the block, as a data set does.
    EXPECT_EQ(8, size);
    EXPECT_EQ(0, memcmp(block, "hello\0\0\0", 8));

    zanDict dict;
    // A stream read takes the block after the current one. GetChunk(1) above made block 1 current,
    // so this reads block 2, and the mask read further down goes on with block 3.
    EXPECT_TRUE(dict >>= archive);
    EXPECT_EQ(2, archive.GetCurrentBlock());
    ASSERT_NE(nullptr, dict.Find("k"));
    EXPECT_STREQ("v", dict.Find("k")->GetValue().c_str());

    zanBitMask mask;
    EXPECT_TRUE(mask >>= archive);
    EXPECT_EQ(8u, mask.GetSize());
    EXPECT_TRUE(mask.Test(0));
    EXPECT_TRUE(mask.Test(9));
    EXPECT_FALSE(mask.Test(1));

    archive.GetChunk(4, &size);
    EXPECT_EQ(0, size);

    block = archive.GetChunk(5, &size);
    // The nested image uses offsets counted from its own start, so the block can be wrapped as an
    // archive where it lies, without adjusting anything.
    zanArchive nested(block, size_t(size));
    ASSERT_TRUE(nested.IsValid());
    block = nested.GetChunk(0, &size);
    zanArchiveDataSet shorts(block, size_t(size));
    // The record's bytes 34 12 are read as a little-endian 16-bit value, 0x1234. The size passed
    // for the block includes 6 bytes of padding, which the record count of 1 leaves out.
    EXPECT_EQ(0x1234, shorts.Read<int16_t>());
}

TEST(Archive, DataSetsHoldEqualRecordsBackToBack) {
    zanArchiveDataSet empty;
    empty.Init();
    EXPECT_EQ(Hex(Words({0, 0})), Hex(Image(empty)));
    EXPECT_EQ(0, empty.GetChunkCount());
    // With a record count of 0 a read returns 0 and needs no check by the caller, unlike a data
    // set whose image was refused, where a read trips an assertion.
    EXPECT_EQ(0, empty.Read<int32_t>()) << "nothing to read";

    zanArchiveDataSet three;
    three.Init();
    for (int32_t value : {7, -1, 0x01020304}) {
        const bytes_t record = Words({value});
        // The first record sets the record size in the header, which was 0 after Init. Later
        // records have to be of the same size, or an assertion fails.
        three.AddChunk(record.data(), 4);
    }
    EXPECT_EQ(Hex(Words({4, 3, 7, -1, 0x01020304})), Hex(Image(three)));
    // 8 bytes of header and three records of 4 bytes make 20. A data set does not pad itself; the
    // archive does that when it stores the set, hence the 24 below.
    EXPECT_EQ(20, three.GetSize());
    zanArchive archive;
    archive.Init();
    archive <<= three;
    int size = 0;
    archive.GetChunk(0, &size);
    EXPECT_EQ(24, size);

    // Typed reads: little-endian, sign-extended by the type asked for, stopping at the end.
    ASSERT_TRUE(three.SeekChunk(1));
    EXPECT_EQ(-1, three.Read<int32_t>());
    ASSERT_TRUE(three.SeekChunk(2));
    // The record 0x01020304 lies in memory as 04 03 02 01. The reads take 04 03 as 0x0304, then
    // 02, then 01, which uses up the last record.
    EXPECT_EQ(0x0304, three.Read<int16_t>());
    EXPECT_EQ(0x02, three.Read<uint8_t>());
    EXPECT_EQ(0x01, three.Read<int8_t>());
    EXPECT_EQ(0, three.Read<int8_t>()) << "past the last record";
    ASSERT_TRUE(three.SeekChunk(1));
    // Record 1 is four FF bytes. The same two bytes give 65535 for the unsigned type and -1 for
    // the signed one.
    EXPECT_EQ(uint16_t(0xFFFF), three.Read<uint16_t>());
    EXPECT_EQ(int16_t(-1), three.Read<int16_t>());
    ASSERT_TRUE(three.SeekChunk(2));
    // These two reads take 3 of the last record's 4 bytes. One byte is left, too few for a 16-bit
    // value but enough for the 8-bit read that follows.
    three.Read<int16_t>();
    three.Read<int8_t>();
    EXPECT_EQ(0, three.Read<int16_t>()) << "a value that would pass the end reads as 0";
    EXPECT_EQ(0x01, three.Read<int8_t>()) << "and the position stays";

    // 0x3F800000 is the IEEE 754 pattern of 1.0f, so the float read has to reinterpret the bytes
    // and not convert the integer.
    const bytes_t one = Words({0x3F800000});
    zanArchiveDataSet floats;
    floats.Init();
    floats.AddChunk(one.data(), 4);
    floats.SeekChunk(0);
    EXPECT_EQ(1.0f, floats.Read<float>());
}

TEST(Archive, SizedDataSetsAreZeroFilledAndGrowWhenTheirHeaderAsks) {
    zanArchiveDataSet sized(16, 4);
    const bytes_t image = Image(sized);
    // Four records of 16 bytes and the 8-byte header make 72 bytes.
    ASSERT_EQ(72u, image.size());
    EXPECT_EQ(Hex(Concat({Words({16, 4}), bytes_t(64, 0)})), Hex(image));

    // An owned image grows to the records its header names, the new bytes zero.
    zanArchiveDataSet grown;
    grown.Init();
    grown.SetChunkSize(4);
    // The record size has to be known for the count to ask for memory: 300 records of 4 bytes plus
    // the header make 1208.
    grown.SetChunkCount(300);
    EXPECT_EQ(1208, grown.GetSize());
    EXPECT_EQ(Hex(Concat({Words({4, 300}), bytes_t(1200, 0)})), Hex(Image(grown)));

    // A wrapped one refuses a header its block cannot hold.
    setenv("ZAN_HEADLESS", "Continue", 1);
    bytes_t block = Concat({Words({4, 2}), Words({1, 2})});
    zanArchiveDataSet wrapped(block.data(), block.size());
    // Three records would need 8 + 3 * 4 = 20 bytes and the block has 16, so the count stays 2.
    // Lowering it to 1 is accepted, as fewer records always fit.
    wrapped.SetChunkCount(3);
    EXPECT_EQ(2, wrapped.GetChunkCount());
    wrapped.SetChunkCount(1);
    EXPECT_EQ(1, wrapped.GetChunkCount());
    // Sets back the mode in which a failed check ends the process. The environment is shared by
    // the whole test process, so "Continue" would otherwise carry over into the tests that run
    // later.
    setenv("ZAN_HEADLESS", "1", 1);
}

TEST(Archive, AppendingToADataSetGrowsItAndCopiesAWrappedOne) {
    zanArchiveDataSet many;
    many.Init();
    for (int32_t i = 0; i < 1000; ++i) {
        const bytes_t record = Words({i, -i});
        // The return value is the index of the new record, so it has to follow i through each
        // growth of the image.
        ASSERT_EQ(i, many.AddChunk(record.data(), 8));
    }
    EXPECT_EQ(8 + 8000, many.GetSize());
    ASSERT_TRUE(many.SeekChunk(999));
    EXPECT_EQ(999, many.Read<int32_t>());
    EXPECT_EQ(-999, many.Read<int32_t>());

    // A record taken from the data set itself survives the growth.
    int size = 0;
    unsigned char *records = many.GetChunk(&size);
    // GetChunk returns the first record, just past the header, so record 5 starts 8 * 5 bytes on.
    // The pointer refers to the image that this very call may have to enlarge.
    ASSERT_EQ(1000, many.AddChunk(records + 8 * 5, 8));
    ASSERT_TRUE(many.SeekChunk(1000));
    EXPECT_EQ(5, many.Read<int32_t>());

    // The header and one 2-byte record use 10 of the 16 bytes. A second record would fit into the
    // padding, so comparing with the saved copy shows that the append went to new memory and not
    // into the wrapped block.
    bytes_t block = Concat({Words({2, 1}), Raw({'a', 'b', 0, 0, 0, 0, 0, 0})});
    const bytes_t before = block;
    zanArchiveDataSet wrapped(block.data(), block.size());
    const unsigned char record[2] = {'c', 'd'};
    EXPECT_EQ(1, wrapped.AddChunk(record, 2));
    EXPECT_EQ(Hex(Concat({Words({2, 2}), Raw({'a', 'b', 'c', 'd'})})), Hex(Image(wrapped)));
    EXPECT_EQ(Hex(before), Hex(block)) << "the loaded image is not written to";
}

TEST(Archive, DictionariesRoundTripAndAddToWhatIsThere) {
    zanDict one;
    one.Add("a", "1");
    zanArchive archive;
    archive.Init();
    archive <<= one;
    // The dictionary is one block holding a nested archive, 16 + 48 = 64 bytes with the outer
    // header. Inside it keys and values alternate, and each text is a data set of one record whose
    // size counts the terminating zero: "a" gives record size 2.
    const bytes_t expected = Concat({
        Words({1, 16, 64, 0}),
        Words({2, 16, 32, 48}),
        Words({2, 1}),
        Raw({'a', 0, 0, 0, 0, 0, 0, 0}),
        Words({2, 1}),
        Raw({'1', 0, 0, 0, 0, 0, 0, 0}),
    });
    ASSERT_EQ(Hex(expected), Hex(Image(archive)));

    zanDict read;
    EXPECT_TRUE(read >>= archive);
    ASSERT_NE(nullptr, read.Find("a"));
    EXPECT_STREQ("1", read.Find("a")->GetValue().c_str());
    EXPECT_EQ(1u, read.Count());

    zanDict holding;
    holding.Add("a", "old");
    int size = 0;
    unsigned char *chunk = archive.GetChunk(0, &size);
    const zanArchive block(chunk, size_t(size));
    // ParseDict reads the blocks of the archive it is called on as pairs, so it needs the nested
    // archive and not the outer one. Entries are added without replacing an equal key, which is
    // why two entries named "a" remain.
    EXPECT_TRUE(block.ParseDict(holding));
    EXPECT_EQ(2u, holding.Count());
    EXPECT_STREQ("1", holding.Find("a")->GetValue().c_str()) << "the entry read last is found first";

    // A trailing block without its value is ignored.
    const bytes_t text = Concat({Words({2, 1}), Raw({'x', 0, 0, 0, 0, 0, 0, 0})});
    zanArchive unpaired;
    unpaired.Init();
    // Blocks 0 and 1 make one pair, and block 2 is a key without a value. The call still reports
    // success.
    for (int i = 0; i < 3; ++i) {
        unpaired.AddChunk(text.data(), int(text.size()));
    }
    zanDict fromUnpaired;
    EXPECT_TRUE(unpaired.ParseDict(fromUnpaired));
    EXPECT_EQ(1u, fromUnpaired.Count());

    // Many entries, empty texts and long ones, in the dictionary's own order.
    zanDict big;
    for (int i = 0; i < 200; ++i) {
        const std::string value =
            i % 7 == 0 ? "" : "value " + std::to_string(i) + std::string(size_t(i), 'x');
        // Every seventh value is empty and the others grow with i, so the blocks get many
        // different sizes and amounts of padding. An empty text still has a record, since its
        // terminator is stored.
        big.Add(zanStr::Format("key%d", i), value.c_str());
    }
    big.Add("", "empty key");
    zanArchive written;
    written.Init();
    written <<= big;
    const bytes_t image = Image(written);
    // The archive wraps the vector's memory, so image must stay alive and unchanged while it is
    // read. The cast is needed because the constructor takes a pointer to non-const bytes.
    zanArchive loaded(const_cast<unsigned char *>(image.data()), image.size());
    zanDict back;
    ASSERT_TRUE(back >>= loaded);
    EXPECT_EQ(big.Count(), back.Count());
    // Walks the chains of the source dictionary, so every entry is looked up in the result, the
    // one with the empty key included. The keys are distinct, so Find cannot return a different
    // entry with the same key.
    for (size_t b = 0; b < big.BucketCount(); ++b) {
        for (const zanHashKey *e = big.Bucket(b); e != nullptr; e = e->Next()) {
            ASSERT_NE(nullptr, back.Find(e->GetKey()));
            EXPECT_STREQ(e->GetValue().c_str(), back.Find(e->GetKey())->GetValue().c_str());
        }
    }
}

TEST(Archive, BitMasksRoundTripInWholeWords) {
    struct maskCase_s {
        size_t bytes;
        size_t readBack;
    };
    // The block does not store the mask's own size, so a mask comes back with its padding: 5 bytes
    // become 8 and 17 become 24. The added bytes have to be zero, or bits that were not set would
    // appear.
    const maskCase_s cases[] = {{8, 8}, {5, 8}, {16, 16}, {17, 24}};
    for (const maskCase_s &c : cases) {
        zanBitMask mask;
        mask.Allocate(c.bytes);
        for (int bit = 0; bit < int(8 * c.bytes); bit += 3) {
            mask.Set(bit);
        }
        zanArchive archive;
        archive.Init();
        archive <<= mask;
        zanBitMask back;
        ASSERT_TRUE(back >>= archive) << c.bytes;
        ASSERT_EQ(c.readBack, back.GetSize());
        EXPECT_EQ(0, memcmp(mask.GetMask(), back.GetMask(), c.bytes));
        for (size_t i = c.bytes; i < c.readBack; ++i) {
            EXPECT_EQ(0, back.GetMask()[i]) << "padding byte " << i;
        }
    }

    // A mask without bytes is written as a nested archive without blocks, and reading it
    // leaves the mask as it was.
    zanBitMask none;
    zanArchive archive;
    archive.Init();
    archive <<= none;
    EXPECT_EQ(Hex(Concat({Words({1, 16, 24, 0}), Words({0, 8})})), Hex(Image(archive)));
    zanBitMask kept;
    kept.Init(8);
    kept.Set(3);
    // The result is true although the mask was not replaced, so success only means that the block
    // was not damaged.
    EXPECT_TRUE(kept >>= archive);
    EXPECT_TRUE(kept.Test(3));
}

// The archive keeps a current block that stream reads move forward, while GetChunk and CopyChunk
// set it directly. Appending leaves it alone, so it is still -1 after six appends and the first
// stream read takes block 0.
TEST(Archive, StreamReadsTakeTheBlockAfterTheCurrentOne) {
    zanArchive archive;
    archive.Init();
    for (int i = 0; i < 6; ++i) {
        zanDict dict;
        dict.Add("block", zanStr::Format("%d", i));
        archive <<= dict;
    }
    EXPECT_EQ(-1, archive.GetCurrentBlock());
    zanDict first;
    EXPECT_TRUE(first >>= archive);
    EXPECT_STREQ("0", first.Find("block")->GetValue().c_str());
    // Makes block 3 current, so the next two stream reads return blocks 4 and 5.
    archive.GetChunk(3);
    zanDict fourth;
    zanDict fifth;
    EXPECT_TRUE(fourth >>= archive);
    EXPECT_TRUE(fifth >>= archive);
    EXPECT_STREQ("4", fourth.Find("block")->GetValue().c_str());
    EXPECT_STREQ("5", fifth.Find("block")->GetValue().c_str());
    EXPECT_EQ(5, archive.GetCurrentBlock());

    zanArchive target;
    target.Init();
    // The result is the new block's index in the target, 0, and not its index in the source. The
    // copy makes block 2 current in the source, but leaves the target's position before its first
    // block.
    EXPECT_EQ(0, target.CopyChunk(archive, 2));
    EXPECT_EQ(2, archive.GetCurrentBlock());
    zanDict copied;
    EXPECT_TRUE(copied >>= target);
    EXPECT_STREQ("2", copied.Find("block")->GetValue().c_str());
}

TEST(Archive, CopiesOwnTheirImage) {
    zanArchive built;
    BuildEveryKindOfBlock(built);
    // The image lives on the heap so that it can be deleted before the copies are read. A copy
    // that still pointed into it would then read freed memory.
    bytes_t *loaded = new bytes_t(Image(built));
    zanArchive wrapped(loaded->data(), loaded->size());
    wrapped.GetChunk(2);
    zanArchive copy;
    copy = wrapped;
    zanArchive constructed(wrapped);
    zanArchive fromPointer;
    // Assigning a pointer copies the archive it points to, with the same result as the other two
    // ways of copying.
    fromPointer = &wrapped;
    delete loaded;
    for (zanArchive *a : {&copy, &constructed, &fromPointer}) {
        EXPECT_EQ(Hex(everyKindOfBlock), Hex(Image(*a)));
        EXPECT_EQ(2, a->GetCurrentBlock());
        // Appending to a wrapped image trips an assertion, so this works only because each copy
        // has an image of its own. The current block, 2, was copied along with the image.
        a->AddChunk(reinterpret_cast<const unsigned char *>("more"), 4);
        EXPECT_EQ(7, a->GetBlockCount()) << "an owned copy can grow";
    }
    zanArchive none;
    zanArchive copyOfNone(none);
    EXPECT_FALSE(copyOfNone.IsValid());

    // Assigning a block of an archive's own image to it: the block is read before the image goes.
    int size = 0;
    unsigned char *block = copy.GetChunk(5, &size);
    // The temporary only wraps bytes inside the image that this assignment replaces. If the old
    // image were freed first, the source would be gone before it was copied.
    copy = zanArchive(block, size_t(size));
    ASSERT_TRUE(copy.IsValid());
    EXPECT_EQ(1, copy.GetBlockCount());
    EXPECT_EQ(Hex(Concat({Words({1, 16, 32, 0}), Words({2, 1}), Raw({0x34, 0x12, 0, 0, 0, 0, 0, 0})})),
              Hex(Image(copy)));
    const zanArchive &same = copy;
    copy = same; // both share the image: nothing happens
    EXPECT_EQ(32, copy.GetTotalSize());

    // The same for a data set holding an archive as its record.
    zanArchiveDataSet holder;
    holder.Init();
    holder <<= built;
    int recordSize = 0;
    unsigned char *record = holder.GetChunk(&recordSize);
    zanArchive inner(record, size_t(recordSize));
    block = inner.GetChunk(0, &size);
    const zanArchiveDataSet version(block, size_t(size));
    // The source is two levels down in holder's own image: block 0 of the archive that is holder's
    // only record. The assignment has to copy those 16 bytes before it lets the old image go.
    holder = &version;
    EXPECT_EQ(Hex(Words({4, 2, 2, 0})), Hex(Image(holder)));
}

TEST(Archive, MalformedImagesAreRefused) {
    struct refusal_s {
        const char *what;
        bytes_t image;
    };
    // Each image breaks one rule. For the count 0x40000000 the header size, (count + 2) * 4, wraps
    // in 32 bits to 8, just what the image has, so the size has to be computed in a wider type or
    // the count limited first. With one block the header is 12 bytes padded to 16, so a first
    // offset of 12 is refused as well as one of 8.
    const refusal_s cases[] = {
        {"shorter than a header", Words({0})},
        {"negative count", Words({-1, 8})},
        {"count past the image", Words({3, 16, 16})},
        {"count whose offsets wrap", Words({0x40000000, 8})},
        {"first block inside the header", Words({1, 8, 16, 0})},
        {"first block inside the padding", Words({1, 12, 16, 0})},
        {"offsets going back", Concat({Words({2, 16, 24, 20}), bytes_t(8, 0)})},
        {"negative offset", Concat({Words({2, 16, -8, 24}), bytes_t(8, 0)})},
        {"last offset past the image", Concat({Words({1, 16, 32, 0}), bytes_t(8, 0)})},
        {"empty archive claiming more", Words({0, 9})},
    };
    for (const refusal_s &c : cases) {
        exactCopy_s copy(c.image, c.image.size());
        zanArchive archive(copy.data.get(), c.image.size());
        EXPECT_FALSE(archive.IsValid()) << c.what;
        // The static check has to agree with the constructor, and it takes the bytes without
        // needing an archive.
        EXPECT_FALSE(zanArchive::IsWellFormed(copy.data.get(), c.image.size())) << c.what;
    }
    // The size given may be larger than the archive: a block's padding, trailing file bytes.
    bytes_t padded = Concat({Words({0, 8}), bytes_t(8, 0)});
    EXPECT_TRUE(zanArchive(padded.data(), padded.size()).IsValid());

    struct dataSetRefusal_s {
        const char *what;
        bytes_t image;
    };
    // Both large products are 2 to the power of 32: 0x40000000 * 4 and 0x10000 * 0x10000. In 32
    // bits they wrap to 0, and the records would seem to fit into the 4 bytes behind the header.
    const dataSetRefusal_s dataSets[] = {
        {"shorter than its header", Words({0})},
        {"negative record size", Words({-4, 1, 0})},
        {"negative record count", Words({4, -1, 0})},
        {"records past the block", Words({4, 2, 0})},
        {"a product that wraps in 32 bits", Words({0x40000000, 4, 0})},
        {"a product past 32 bits", Words({0x10000, 0x10000, 0})},
    };
    for (const dataSetRefusal_s &c : dataSets) {
        exactCopy_s copy(c.image, c.image.size());
        zanArchiveDataSet dataSet(copy.data.get(), c.image.size());
        EXPECT_FALSE(dataSet.IsValid()) << c.what;
        // A refused data set reports no records whatever its header says, so a loop over its count
        // does nothing. ReadEverything relies on that.
        EXPECT_EQ(0, dataSet.GetChunkCount()) << c.what;
    }
}

TEST(Archive, DamagedNestedBlocksChangeNothing) {
    const bytes_t key = Concat({Words({2, 1}), Raw({'k', 0, 0, 0, 0, 0, 0, 0})});
    const bytes_t value = Concat({Words({2, 1}), Raw({'v', 0, 0, 0, 0, 0, 0, 0})});
    // The record size is 2 and both bytes are letters. The zero that follows lies in the padding,
    // outside the record, and does not count as a terminator.
    const bytes_t unterminated = Concat({Words({2, 1}), Raw({'v', 'w', 0, 0, 0, 0, 0, 0})});
    // A record of 16 bytes needs 24 with its header, but the block has 16.
    const bytes_t tooLong = Concat({Words({16, 1}), Raw({'v', 0, 0, 0, 0, 0, 0, 0})});
    struct dictCase_s {
        const char *what;
        bytes_t nested;
    };
    const dictCase_s dicts[] = {
        {"value without terminator in its record", Concat({Words({2, 16, 32, 48}), key, unterminated})},
        {"value record past its block", Concat({Words({2, 16, 32, 48}), key, tooLong})},
        {"value block too short for a header", Concat({Words({2, 16, 32, 36}), key, Words({2})})},
        {"a good pair, then a damaged one",
         Concat({Words({4, 24, 40, 56, 72, 88}), key, value, key, tooLong})},
        {"nested archive past its block", Concat({Words({2, 16, 32, 64}), key, value})},
    };
    for (const dictCase_s &c : dicts) {
        zanArchive outer;
        outer.Init();
        outer.AddChunk(c.nested.data(), int(c.nested.size()));
        const bytes_t image = Image(outer);
        exactCopy_s copy(image, image.size());
        zanArchive archive(copy.data.get(), image.size());
        // The outer archive checks its own offsets only, so it is valid in each of these cases.
        // The damage lies inside the block and has to be found when the dictionary is read.
        ASSERT_TRUE(archive.IsValid()) << c.what;
        zanDict dict;
        dict.Add("kept", "1");
        EXPECT_FALSE(dict >>= archive) << c.what;
        // Reading is all or nothing: in the case with a good pair before the damaged one, that
        // pair must not have been added either.
        EXPECT_EQ(1u, dict.Count()) << c.what;
    }

    struct maskCase_s {
        const char *what;
        bytes_t nested;
    };
    // A nested archive with one block of 0 bytes is refused, whereas one with no blocks at all is
    // accepted and leaves the mask alone. The last image claims an end at 64, but is only 24 bytes
    // long.
    const maskCase_s masks[] = {
        {"an empty mask block", Words({1, 16, 16, 0})},
        {"a negative count", Words({-1, 16, 16, 0})},
        {"bytes past the block", Concat({Words({1, 16, 64, 0}), bytes_t(8, 0xFF)})},
    };
    for (const maskCase_s &c : masks) {
        zanArchive outer;
        outer.Init();
        outer.AddChunk(c.nested.data(), int(c.nested.size()));
        zanBitMask mask;
        mask.Init(8);
        mask.Set(1);
        EXPECT_FALSE(mask >>= outer) << c.what;
        EXPECT_EQ(8u, mask.GetSize()) << c.what;
        EXPECT_TRUE(mask.Test(1)) << c.what;
    }
}

// Reads every block of an archive as a data set, a dictionary, a bit mask and a nested archive.
void ReadEverything(zanArchive &archive) {
    // The limits on blocks and records bound the work whatever counts a changed byte leaves in a
    // header.
    for (int block = 0; block < archive.GetBlockCount() && block < 16; ++block) {
        int size = 0;
        unsigned char *chunk = archive.GetChunk(block, &size);
        if (chunk == nullptr) {
            continue;
        }
        zanArchiveDataSet dataSet(chunk, size_t(size));
        for (int record = 0; record < dataSet.GetChunkCount() && record < 8; ++record) {
            dataSet.SeekChunk(record);
            // Eight words can go past the end of a record, and for the last records past the end
            // of the data set, where the reads have to return 0.
            for (int i = 0; i < 8; ++i) {
                dataSet.Read<int32_t>();
            }
        }
        zanArchive nested(chunk, size_t(size));
        if (nested.IsValid()) {
            zanDict dict;
            nested.ParseDict(dict);
        }
        archive.GetChunk(block);
        zanDict dict;
        // The stream reads below take the block after this one, so the last block must not be the
        // starting point: an index past the end trips an assertion. The dictionary read moves the
        // position, so it is set back before the mask is read from the same block.
        if (block + 1 < archive.GetBlockCount()) {
            dict >>= archive;
            archive.GetChunk(block);
            zanBitMask mask;
            mask >>= archive;
        }
    }
}

TEST(Archive, TruncatedAndChangedImagesAreRefusedOrReadInBounds) {
    zanArchive built;
    BuildEveryKindOfBlock(built);
    const bytes_t image = Image(built);
    // The whole image ends at offsets[N], so every shorter length is refused.
    for (size_t length = 0; length < image.size(); ++length) {
        // Length 0 works too: new of an empty array returns a pointer that is not null, so the
        // archive gets to judge the size and does not trip over its check for null.
        exactCopy_s copy(image, length);
        zanArchive archive(copy.data.get(), length);
        EXPECT_FALSE(archive.IsValid()) << length;
    }
    // Any single changed byte either is refused or reads only inside the image (under ASan).
    for (size_t at = 0; at < image.size(); ++at) {
        // The values cover the cases that matter in a header word: 0x7F in the top byte makes it
        // very large, 0x80 and 0xFF make it negative, and 0 and 1 move offsets by small amounts.
        for (unsigned char value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
            bytes_t changed = image;
            changed[at] = value;
            exactCopy_s copy(changed, changed.size());
            zanArchive archive(copy.data.get(), changed.size());
            // There is nothing to compare here, since both outcomes are allowed. The check is that
            // neither ASan nor an assertion stops the reading.
            if (archive.IsValid()) {
                ReadEverything(archive);
            }
        }
    }
}

TEST(Archive, EndianSwapReversesTheHeaderWordsOnly) {
    // The swap turns a foreign image into this machine's order, so it is no round trip: a count
    // that does not fit the image once swapped (here 0x06000000), or that turns negative (128
    // becomes 0x80000000), stops it after the count, and the archive must still read only
    // inside its image.
    for (int blocks : {6, 128}) {
        zanArchive archive;
        if (blocks == 6) {
            BuildEveryKindOfBlock(archive);
        } else {
            archive.Init();
            for (int i = 0; i < blocks; ++i) {
                archive.AddChunk(reinterpret_cast<const unsigned char *>(""), 0);
            }
        }
        const bytes_t before = Image(archive);
        archive.EndianSwap();
        bytes_t expected = before;
        // Only the four bytes of the count are expected to change places, as the swap stops before
        // the offsets.
        std::swap(expected[0], expected[3]);
        std::swap(expected[1], expected[2]);
        unsigned char *raw = nullptr;
        int size = 0;
        archive.ToRawData(&raw, &size);
        // The total size is now 0, so the length has to come from the image taken before the swap.
        EXPECT_EQ(Hex(expected), Hex(bytes_t(raw, raw + before.size()))) << blocks;
        EXPECT_EQ(0, archive.GetTotalSize());
        // Six blocks turn into a count of 0x06000000, so index 100 passes the index check.
        // GetChunk then has to see that the header does not fit the image, and return null.
        if (archive.GetBlockCount() > 100) {
            EXPECT_EQ(nullptr, archive.GetChunk(100, &size)) << "the swapped count lets the index through";
            EXPECT_EQ(0, size);
        }
        archive.EndianSwap(); // now the offsets are swapped too, and point nowhere
        archive.GetChunk(3, &size);
        archive.GetTotalSize();
    }

    bytes_t empty = Words({0, 8});
    // The archive wraps the vector, so the swap happens in the vector's own bytes, which are
    // compared directly.
    zanArchive small(empty.data(), empty.size());
    small.EndianSwap();
    EXPECT_EQ(Hex(Words({0, 0x08000000})), Hex(empty)) << "a count of 0 swaps its one offset";

    zanArchiveDataSet dataSet(4, 2);
    dataSet.EndianSwap();
    EXPECT_EQ(Hex(Concat({Words({0x04000000, 0x02000000}), bytes_t(8, 0)})), Hex(Image(dataSet)));
    dataSet.SeekChunk(0);
    dataSet.Read<int32_t>(); // the records named by the swapped header are not read past the image
    // Unlike an archive, a data set has a header of two words that are swapped whatever they hold,
    // so a second swap restores it. The records are left as they are.
    dataSet.EndianSwap();
    EXPECT_EQ(Hex(Concat({Words({4, 2}), bytes_t(8, 0)})), Hex(Image(dataSet)));
}

TEST(Archive, DataSetWritesItsImageUnderTheBaseFolder) {
    char folder[] = "/tmp/zanArchiveXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    // WriteToFile puts its relative name under this folder, so the test has to set it before the
    // first write and reset it at the end.
    zan::cvarBasePath.Set(folder);
    zanArchiveDataSet dataSet;
    dataSet.Init();
    const bytes_t record = Words({42});
    dataSet.AddChunk(record.data(), 4);
    ASSERT_TRUE(dataSet.WriteToFile(zanStr("visibility.bin")));
    const std::string path = std::string(folder) + "/visibility.bin";
    FILE *file = fopen(path.c_str(), "rb");
    ASSERT_NE(nullptr, file);
    bytes_t read(64);
    read.resize(fread(read.data(), 1, read.size(), file));
    fclose(file);
    EXPECT_EQ(Hex(Words({4, 1, 42})), Hex(read));
    // A folder that does not exist is not created; the write fails.
    EXPECT_FALSE(dataSet.WriteToFile(zanStr("missing/folder/visibility.bin")));

    // A larger image on a disk that fills up part-way: the write fails, and the file written
    // before is still there, whole.
    zanArchiveDataSet larger;
    larger.Init();
    // 64 records of 4 bytes make an image of 264 bytes, so it cannot be mistaken for the 12-byte
    // file written before.
    for (int32_t i = 0; i < 64; i++) {
        const bytes_t word = Words({i});
        larger.AddChunk(word.data(), 4);
    }
    {
        // The braces end the life of the full disk before the file is opened again and read.
        FullDisk full(32);
        EXPECT_FALSE(larger.WriteToFile(zanStr("visibility.bin")));
    }
    file = fopen(path.c_str(), "rb");
    ASSERT_NE(nullptr, file);
    // The vector was cut to 12 bytes by the first read, so it gets its full size back. Otherwise a
    // longer file would be read only in part and could pass for the old one.
    read.assign(64, 0);
    read.resize(fread(read.data(), 1, read.size(), file));
    fclose(file);
    EXPECT_EQ(Hex(Words({4, 1, 42})), Hex(read)) << "the previous file is kept";
    EXPECT_NE(0, access((path + ".tmp").c_str(), F_OK)) << "and nothing is left beside it";
    // The file has to go before the folder, as rmdir removes empty folders only.
    unlink(path.c_str());
    rmdir(folder);
    zan::cvarBasePath.Set("");
}

class ArchiveDeathTest : public ::testing::Test {
  protected:
    // In this style googletest starts the test program afresh for each death check and runs the
    // test again up to that check, instead of continuing in a forked copy of a process that may
    // have threads.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ArchiveDeathTest, BlockAndRecordIndicesAreChecked) {
    zanArchive archive;
    archive.Init();
    archive.AddChunk(reinterpret_cast<const unsigned char *>("abc"), 3);
    struct assertCase_s {
        const char *condition;
        std::function<void()> call;
    };
    // The conditions are regular expressions matched against the error output, so the parentheses
    // in them are escaped. The cases that capture by reference use the archive above, whose only
    // valid index is 0, and the others build their own object in the failing state.
    const assertCase_s cases[] = {
        {"block < GetBlockCount\\(\\)", [&] { archive.GetChunk(1); }},
        {"block >= 0", [&] { archive.GetChunk(-1); }},
        {"m_pData",
         [] {
             zanArchive none;
             none.GetTotalSize();
         }},
        {"m_bAllocated",
         [] {
             bytes_t image = Words({0, 8});
             zanArchive wrapped(image.data(), image.size());
             wrapped.AddChunk(image.data(), 1);
         }},
        {"m_pData", [] { zanArchive wrapped(nullptr, 8); }},
        {"m_pData", [] { zanArchiveDataSet wrapped(nullptr, 8); }},
        {"size >= 0", [&] { archive.AddChunk(reinterpret_cast<const unsigned char *>("x"), -1); }},
        {"index < GetChunkCount\\(\\)",
         [] {
             zanArchiveDataSet dataSet(4, 2);
             dataSet.SeekChunk(2);
         }},
        {"GetChunkSize\\(\\) == size",
         [] {
             zanArchiveDataSet dataSet;
             dataSet.Init();
             dataSet.AddChunk(reinterpret_cast<const unsigned char *>("abcd"), 4);
             dataSet.AddChunk(reinterpret_cast<const unsigned char *>("abc"), 3);
         }},
        {"m_pReadData",
         [] {
             bytes_t image = Words({4, 9});
             // Nine records of 4 bytes would need 44 bytes and the image has 8, so it is refused
             // and there is nothing to read from.
             zanArchiveDataSet refused(image.data(), image.size());
             refused.Read<int32_t>();
         }},
    };
    for (const assertCase_s &c : cases) {
        // The statement runs in the child process, so setting the variable there does not change
        // it for this process.
        EXPECT_EXIT(
            {
                setenv("ZAN_HEADLESS", "1", 1);
                c.call();
            },
            ::testing::ExitedWithCode(1), std::string("Condition: ") + c.condition + "\n")
            << c.condition;
    }

    // After "Continue" the checks return nothing rather than read outside the image.
    setenv("ZAN_HEADLESS", "Continue", 1);
    archive.GetChunk(0);
    // A size that differs from 0 at the start shows that the failed call writes it. The failed
    // call also leaves block 0 current.
    int size = 99;
    EXPECT_EQ(nullptr, archive.GetChunk(1, &size));
    EXPECT_EQ(0, size);
    EXPECT_EQ(0, archive.GetCurrentBlock());
    zanArchiveDataSet dataSet(4, 2);
    EXPECT_FALSE(dataSet.SeekChunk(2));
    zanDict dict;
    archive.GetChunk(0);
    // Block 0 is current and is the last one, so the stream read has no block to take. It returns
    // false, as it does for a damaged block.
    EXPECT_FALSE(dict >>= archive);
    setenv("ZAN_HEADLESS", "1", 1);
}

} // namespace
