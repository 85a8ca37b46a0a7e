/*
 * Pins down how zanBinFile encodes values, moves its position and treats the ends of its data,
 * over memory buffers it grows, owns or borrows and over stdio handles. Most tests fill or open a
 * stream, then compare exact bytes, either through Contents or by reading the file back from a
 * temporary folder. Contents moves the position, so checks of the position come before it. The
 * ownership tests depend on who frees a block: HeapCopy makes blocks the stream may free, while
 * vectors stay with the test.
 */
#include "framework/binFile/binFile.h"

#include "framework/array.h"
#include "framework/heap.h"
#include "framework/zstring.h"
#include "math/matrix.h"
#include "math/quat.h"
#include "math/vector.h"

#include "support/printCapture.h"
#include "support/testFolder.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using bytes_t = std::vector<unsigned char>;

// The bytes a memory stream holds, without giving it up.
bytes_t Contents(zanBinFile &file) {
    // Reading goes through Read8 from position 0 and leaves the position at the end, so a caller
    // that still needs the old position must take it first.
    bytes_t out;
    const uint64_t end = file.Length();
    file.SetPosition(0);
    for (uint64_t i = 0; i < end; i++) {
        out.push_back(file.Read8());
    }
    return out;
}

using zanTest::ReadFile;

// A heap block holding the bytes, for streams that take ownership.
unsigned char *HeapCopy(const bytes_t &bytes) {
    // The block must come from zanMalloc because the stream that takes it over frees it; a
    // vector's own storage could not be given away like this.
    auto *block = static_cast<unsigned char *>(zanMalloc(bytes.size(), zan::hb_static));
    memcpy(block, bytes.data(), bytes.size());
    return block;
}

} // namespace

TEST(BinFile, ValueEncodingsAreLittleEndianByteByByte) {
    struct Case {
        const char *what;
        void (*write)(zanBinFile &);
        bytes_t expected;
    };
    // The low byte comes first: -2 as 16 bits is 0xFFFE and gives FE FF, and 1.0f has the bits
    // 0x3F800000 and gives 00 00 80 3F.
    const Case cases[] = {
        {"Write8", [](zanBinFile &f) { f.Write8(0xFF); }, {0xFF}},
        {"Write16", [](zanBinFile &f) { f.Write16(-2); }, {0xFE, 0xFF}},
        {"Write32", [](zanBinFile &f) { f.Write32(0x12345678); }, {0x78, 0x56, 0x34, 0x12}},
        {"WriteFloat", [](zanBinFile &f) { f.WriteFloat(1.0f); }, {0x00, 0x00, 0x80, 0x3F}},
        {"WriteString terminated",
         [](zanBinFile &f) { f.WriteString(zanStr("abc"), true); },
         {0x61, 0x62, 0x63, 0x00}},
        {"WriteString bare", [](zanBinFile &f) { f.WriteString(zanStr("abc"), false); }, {0x61, 0x62, 0x63}},
        {"WriteVector2",
         [](zanBinFile &f) { f.WriteVector2(zanVec2(1.0f, -2.0f)); },
         {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0}},
        {"WriteBuffer",
         [](zanBinFile &f) {
             // The 0 in the middle shows that the given size, not a terminator, decides how much
             // is written.
             const unsigned char raw[] = {1, 0, 2};
             f.WriteBuffer(raw, sizeof(raw));
         },
         {0x01, 0x00, 0x02}},
    };
    for (const Case &c : cases) {
        zanBinFile file;
        ASSERT_TRUE(file.CreateBuffer(16));
        c.write(file);
        // The position is compared before Contents rewinds the stream; it must have advanced by
        // exactly the number of bytes written.
        EXPECT_EQ(c.expected.size(), file.GetPosition()) << c.what;
        EXPECT_EQ(c.expected, Contents(file)) << c.what;
    }
}

TEST(BinFile, ReadsAssembleTheSameBytesBack) {
    // Split up, the bytes are FE FF for Read16, FF for Read8, four for Read32, four for the float
    // at offset 7, "ab" with its 0 at 11 to 13, and a lone 'c' at 14.
    bytes_t bytes = {0xFE, 0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12, 0x00,
                     0x00, 0x80, 0x3F, 0x61, 0x62, 0x00, 0x63};
    zanBinFile file;
    ASSERT_TRUE(file.OpenBuffer(bytes.data(), bytes.size(), false));
    EXPECT_EQ(-2, file.Read16());
    EXPECT_EQ(255, file.Read8());
    EXPECT_EQ(0x12345678, file.Read32());
    EXPECT_EQ(1.0f, file.ReadFloat());
    EXPECT_STREQ("ab", file.ReadString().c_str());
    EXPECT_EQ(14u, file.GetPosition()) << "the 0 is consumed";
    // The last string has no terminator: it ends with the data.
    EXPECT_STREQ("c", file.ReadString().c_str());
    EXPECT_EQ(15u, file.GetPosition());
}

TEST(BinFile, ReadInPlaceHandsOutTheBufferedBytesOrNothing) {
    // Values at odd offsets decode as the single reads do.
    bytes_t bytes = {0x00, 0xFE, 0xFF, 0x00, 0x00, 0x80, 0x3F, 0x07};
    zanBinFile file;
    ASSERT_TRUE(file.OpenBuffer(bytes.data(), bytes.size(), false));
    // Starting at 1 puts the 16-bit value at offset 1 and the float at offset 3, so neither is
    // aligned. Six of the eight bytes are taken, which leaves one.
    file.SetPosition(1);
    const unsigned char *view = file.ReadInPlace(6);
    ASSERT_EQ(bytes.data() + 1, view);
    EXPECT_EQ(7u, file.GetPosition());
    EXPECT_EQ(-2, zanBinFile::Int16At(view));
    EXPECT_EQ(1.0f, zanBinFile::FloatAt(view + 2));
    // Fewer bytes left than asked, or a position already past the end: nothing, nothing moved.
    EXPECT_EQ(nullptr, file.ReadInPlace(2));
    EXPECT_EQ(7u, file.GetPosition());
    // Taking the last byte puts the position at the end, where a request for 0 bytes still
    // succeeds. The Read32 that follows fails but pushes the position beyond the end, and from
    // there even 0 bytes are refused.
    EXPECT_NE(nullptr, file.ReadInPlace(1));
    EXPECT_NE(nullptr, file.ReadInPlace(0)) << "at the end";
    file.Read32();
    EXPECT_EQ(nullptr, file.ReadInPlace(0)) << "past the end";
    EXPECT_EQ(nullptr, file.ReadInPlace(static_cast<size_t>(-1)));

    // A stdio stream has no buffer to hand out.
    zanTestFolder folder;
    const std::string path = folder / "bytes.bin";
    zanBinFile writer;
    ASSERT_TRUE(writer.Create(path.c_str()));
    writer.Write32(1);
    writer.Close();
    zanBinFile stream;
    ASSERT_TRUE(stream.OpenStream(path.c_str()));
    EXPECT_EQ(nullptr, stream.ReadInPlace(4));
    // Reading 1 here also shows that the refused request left the handle at the start of the file.
    EXPECT_EQ(1, stream.Read32());
}

TEST(BinFile, MathTypesRoundTripInComponentOrder) {
    zanBinFile file;
    ASSERT_TRUE(file.CreateBuffer(0));
    zanMatrix matrix;
    for (int i = 0; i < 16; i++) {
        // The values run from -3.0 to 4.5 in steps of 0.5, so no two elements are equal and a
        // swapped or transposed order would show.
        matrix[i] = static_cast<float>(i) * 0.5f - 3.0f;
    }
    zanQuat quat;
    quat.x = 0.1f;
    quat.y = -0.2f;
    quat.z = 0.3f;
    quat.w = 0.9f;
    file.WriteVector2(zanVec2(1.0f, 2.0f));
    file.WriteVector3(zanVec3(3.0f, 4.0f, 5.0f));
    file.WriteVector4(zanVec4(6.0f, 7.0f, 8.0f, 9.0f));
    file.WriteQuaternion(quat);
    file.WriteMatrix(matrix);
    // The sum counts floats: 2 + 3 + 4 + 4 + 16 = 29, so 116 bytes with no padding or headers
    // between the values.
    EXPECT_EQ(4u * (2 + 3 + 4 + 4 + 16), file.Length());

    // The 2D vector takes the first 8 bytes, so this lands on the first float of the 3D one.
    file.SetPosition(8);
    EXPECT_EQ(3.0f, file.ReadFloat()) << "x comes first";
    file.SetPosition(0);
    const zanVec2 v2 = file.ReadVector2();
    const zanVec3 v3 = file.ReadVector3();
    const zanVec4 v4 = file.ReadVector4();
    const zanQuat q = file.ReadQuaternion();
    const zanMatrix m = file.ReadMatrix();
    EXPECT_EQ(2.0f, v2.y);
    EXPECT_EQ(5.0f, v3.z);
    EXPECT_EQ(9.0f, v4.w);
    EXPECT_EQ(0.1f, q.x);
    EXPECT_EQ(0.9f, q.w);
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(matrix[i], m[i]) << i;
    }
}

TEST(BinFile, MemoryWritesGrowOrStopAtTheEnd) {
    // A growable stream keeps what it had when it grows; one created with no room grows too.
    for (size_t initial : {size_t(0), size_t(4)}) {
        zanBinFile file;
        ASSERT_TRUE(file.CreateBuffer(initial));
        for (int i = 0; i < 1000; i++) {
            file.Write8(static_cast<unsigned char>(i));
        }
        // A wrong length must stop the test here, since the loop below indexes the contents up to
        // 999.
        ASSERT_EQ(1000u, file.Length()) << initial;
        const bytes_t contents = Contents(file);
        for (int i = 0; i < 1000; i++) {
            ASSERT_EQ(static_cast<unsigned char>(i), contents[i]) << initial << " at " << i;
        }
    }

    // A stream over a fixed buffer stores what fits, byte by byte for values, and nothing of a
    // block that does not fit.
    bytes_t bytes = {1, 2, 3, 4};
    zanBinFile fixed;
    ASSERT_TRUE(fixed.OpenBuffer(bytes.data(), bytes.size(), false));
    fixed.SetPosition(1);
    fixed.Write8(9);
    EXPECT_EQ((bytes_t{1, 9, 3, 4}), bytes);
    EXPECT_EQ(4u, fixed.Length()) << "overwriting leaves the length";
    fixed.SetPosition(2);
    // Only two bytes are left at position 2, so 0D and 0C are stored and 0B and 0A are dropped;
    // the position stops at 4.
    fixed.Write32(0x0A0B0C0D);
    EXPECT_EQ((bytes_t{1, 9, 0x0D, 0x0C}), bytes);
    EXPECT_EQ(4u, fixed.GetPosition());
    const unsigned char block[] = {7, 7};
    fixed.SetPosition(3);
    // Two bytes at position 3 would end at 5, past the 4 available. Unlike the value above, the
    // block is not stored in part, so the 7 does not appear even at offset 3.
    fixed.WriteBuffer(block, sizeof(block));
    EXPECT_EQ((bytes_t{1, 9, 0x0D, 0x0C}), bytes);
    EXPECT_EQ(3u, fixed.GetPosition()) << "a refused block leaves the position";

    // Writing past the written length of a growable stream leaves zeros in the gap.
    zanBinFile gap;
    ASSERT_TRUE(gap.CreateBuffer(2));
    // Position 100 lies far beyond the 2 bytes asked for, and setting it is allowed. The write
    // then has to extend the data to 101 bytes and clear the 100 before it.
    gap.SetPosition(100);
    gap.Write8(5);
    const bytes_t written = Contents(gap);
    ASSERT_EQ(101u, written.size());
    EXPECT_EQ(bytes_t(100, 0), bytes_t(written.begin(), written.begin() + 100));
    EXPECT_EQ(5, written[100]);

    // A stream with neither buffer nor handle stores nothing but counts.
    zanBinFile none;
    none.Write32(1);
    EXPECT_EQ(4u, none.GetPosition());
    EXPECT_EQ(0u, none.Length());
}

TEST(BinFile, ReadsPastTheEndGiveZeros) {
    // The exact-size heap copy lets AddressSanitizer catch any read beyond it.
    zanBinFile file;
    ASSERT_TRUE(file.OpenBuffer(HeapCopy({0x41, 0x42}), 2, true));
    // The bytes 41 42 assemble to 0x4241 and use up the data, so the reads that follow start at or
    // past the end and give zero values instead of failing.
    EXPECT_EQ(0x4241, file.Read16());
    EXPECT_EQ(0, file.Read32());
    EXPECT_EQ(0, file.Read8());
    EXPECT_EQ(0.0f, file.ReadFloat());
    EXPECT_STREQ("", file.ReadString().c_str());
    file.SetPosition(1);
    EXPECT_STREQ("B", file.ReadString().c_str()) << "cut at the end of the data";
    // A negative position is cut to 0 rather than wrapped to a huge unsigned one.
    file.SetPosition(-5);
    EXPECT_EQ(0u, file.GetPosition());
}

TEST(BinFile, CloseIsIdempotentForEveryBacking) {
    zanTestFolder folder;
    const std::string path = folder.Write("data.bin", "abcdef");
    {
        // Each backing gets its own block, so that the destructor runs on the closed stream as
        // well and a second release would show there.
        zanBinFile grown;
        ASSERT_TRUE(grown.CreateBuffer(8));
        grown.Write32(1);
        grown.Close();
        grown.Close(); // and the destructor: three releases, one free
        EXPECT_EQ(0u, grown.Length());
        grown.Write32(2);
        EXPECT_EQ(0u, grown.Length()) << "a closed stream holds nothing";
    }
    {
        zanBinFile owned;
        ASSERT_TRUE(owned.OpenBuffer(HeapCopy({1, 2, 3}), 3, true));
        owned.Close();
        owned.Close();
    }
    {
        zanBinFile generic;
        ASSERT_TRUE(generic.OpenGeneric(path.c_str()));
        generic.Close();
        generic.Close();
    }
    {
        zanBinFile stream;
        ASSERT_TRUE(stream.Create((folder / "out.bin").c_str()));
        stream.Write8('x');
        stream.Close();
        stream.Write8('y'); // the closed handle is not written through
        stream.Close();
        EXPECT_EQ("x", ReadFile(folder / "out.bin"));
    }
    {
        // A buffer the caller keeps is never freed by the stream.
        bytes_t caller = {1, 2};
        zanBinFile borrowed;
        ASSERT_TRUE(borrowed.OpenBuffer(caller.data(), caller.size(), false));
        borrowed.Close();
    }
}

TEST(BinFile, ReleaseBufferHandsOwnershipOver) {
    zanBinFile file;
    ASSERT_TRUE(file.CreateBuffer(4));
    // The three letters and the terminator fill the 4 bytes, so the released block can be compared
    // as a C string below.
    file.WriteString(zanStr("hey"), true);
    unsigned char *taken = file.ReleaseBuffer();
    ASSERT_NE(nullptr, taken);
    EXPECT_STREQ("hey", reinterpret_cast<char *>(taken));
    EXPECT_EQ(0u, file.Length());
    file.Close(); // must not free what was handed over
    // After the handover the block belongs to the caller, who must return it with zanFree, the
    // counterpart of zanMalloc.
    zanFree(taken);
}

TEST(BinFile, StdioStreams) {
    zanTestFolder folder;
    const std::string path = folder / "stream.bin";
    zanBinFile out;
    ASSERT_TRUE(out.Create(path.c_str()));
    out.Write32(0x04030201);
    out.WriteString(zanStr("name"), true);
    // Four bytes for the value and five for "name" with its terminator make 9.
    EXPECT_EQ(9u, out.Length()) << "the bytes written so far";
    out.Close();
    EXPECT_FALSE(out.Create((folder / "missing/stream.bin").c_str()));

    zanBinFile in;
    ASSERT_TRUE(in.OpenStream(path.c_str()));
    EXPECT_EQ(9u, in.Length());
    EXPECT_EQ(0x04030201, in.Read32());
    EXPECT_STREQ("name", in.ReadString().c_str());
    EXPECT_EQ(0, in.Read8()) << "past the end";
    // The string ended at 9, and the failed one-byte read moved the position on to 10. SetPosition
    // below still brings the stream back to valid data.
    EXPECT_EQ(10u, in.GetPosition()) << "a failed read still advances";
    in.SetPosition(1);
    EXPECT_EQ(2, in.Read8());
    unsigned char tail[8] = {};
    // From offset 4 only 5 of the 9 bytes remain, so 8 are asked for and 5 arrive. They include
    // the terminator, which lets tail be compared as a string.
    EXPECT_EQ(5u, in.ReadStream(4, tail, sizeof(tail)));
    EXPECT_STREQ("name", reinterpret_cast<char *>(tail));

    zanBinFile memory;
    ASSERT_TRUE(memory.CreateBuffer(4));
    EXPECT_EQ(0u, memory.ReadStream(0, tail, sizeof(tail))) << "only handles stream";

    zanBinFile folderStream;
    // On Linux, fopen can open a folder for reading and only the later reads fail, so a successful
    // fopen alone does not prove that there is a file.
    EXPECT_FALSE(folderStream.OpenStream(folder.Path().c_str())) << "a folder is not a file";
    EXPECT_FALSE(folderStream.OpenStream((folder / "missing").c_str()));
}

TEST(BinFile, OpenGenericAndExists) {
    zanTestFolder folder;
    // The length is given explicitly because a string built from the bare literal would end at the
    // embedded 0.
    const std::string full = folder.Write("full.bin", std::string("a\0b", 3));
    const std::string empty = folder.Write("empty.bin", "");
    folder.MakeFolder("dir.bin");

    zanBinFile file;
    ASSERT_TRUE(file.OpenGeneric(full.c_str()));
    EXPECT_EQ(3u, file.Length());
    EXPECT_EQ((bytes_t{'a', 0, 'b'}), Contents(file));
    file.Close();

    struct Case {
        std::string path;
        bool opens;
        bool exists;
    };
    const Case cases[] = {
        {full, true, true},
        {empty, false, true}, // an empty file counts as missing for opening
        {folder / "dir.bin", false, false},
        {folder / "missing.bin", false, false},
    };
    for (const Case &c : cases) {
        zanBinFile f;
        EXPECT_EQ(c.opens, f.OpenGeneric(c.path.c_str())) << c.path;
        EXPECT_EQ(c.exists, zanBinFile::Exists(c.path.c_str())) << c.path;
    }
}

TEST(BinFile, OpenGenericRefusesAFileOverItsLimitNamingIt) {
    zanTestFolder folder;
    const std::string path = folder.Write("defs.txt", "12345");
    zanBinFile atLimit;
    // The limit is inclusive: 5 bytes pass a limit of 5 and are refused at 4.
    EXPECT_TRUE(atLimit.OpenGeneric(path.c_str(), 5));
    // The capture starts after the successful open, so the text compared below belongs to the
    // refusal alone.
    PrintCapture printed;
    zanBinFile over;
    EXPECT_FALSE(over.OpenGeneric(path.c_str(), 4));
    EXPECT_EQ("zanBinFile::OpenGeneric: " + path +
                  " is 5 bytes long, more than the 4 it may have; not read\n",
              printed.Text());
}

TEST(BinFile, WriteToFile) {
    zanTestFolder folder;
    zanBinFile file;
    ASSERT_TRUE(file.CreateBuffer(0));
    EXPECT_FALSE(file.WriteToFile((folder / "empty.bin").c_str(), false)) << "nothing to write";
    file.WriteString(zanStr("line\n"), false);
    file.Write8(0);
    EXPECT_TRUE(file.WriteToFile((folder / "out.bin").c_str(), false));
    // The explicit length of 6 keeps the final 0 in the comparison. Both it and the newline must
    // reach the disk unchanged.
    EXPECT_EQ(std::string("line\n\0", 6), ReadFile(folder / "out.bin"));
    EXPECT_FALSE(file.WriteToFile((folder / "missing/out.bin").c_str(), true));
}
