/*
 * Builds zip archives in memory with zipWriter, writes them to a temporary folder and reads them
 * back through the unz calls. A handle from unzOpen has no current entry until unzGoToFirstFile
 * selects one; unzOpenCurrentFile then opens that entry for unzReadCurrentFile, and unzClose ends
 * both. The second argument of unzOpen chooses between reading from the file and from an image in
 * memory, and many tests run both ways because the results must be the same. Damaged archives are
 * good images with single fields patched at offsets taken from the writer's layout.
 */
#include "framework/unzip/unzip.h"

#include "support/zipWriter.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using zanTest::zipWriter;

namespace {

// Bytes that deflate cannot shrink, so a deflated entry spans several 64 KiB input chunks.
std::string NoiseBytes(size_t count, uint32_t seed) {
    std::string out(count, '\0');
    for (size_t i = 0; i < count; ++i) {
        // A linear congruential step, reduced modulo 2^32 by unsigned overflow. The byte is taken
        // from the top because the low bits of such a generator repeat after short periods. The
        // same seed gives the same bytes on each run.
        seed = seed * 1664525u + 1013904223u;
        out[i] = char(seed >> 24);
    }
    return out;
}

// Text that compresses well. Each line ends in its own offset, so no two lines are equal and a
// misplaced piece shows up in a comparison. The result is cut to exactly count bytes and depends
// on count alone, so a test may build it again to compare.
std::string TextBytes(size_t count) {
    std::string out;
    while (out.size() < count) {
        out += "the quick brown fox jumps over the lazy dog " + std::to_string(out.size()) + "\n";
    }
    out.resize(count);
    return out;
}

class UnzipTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "unzipXXXXXX";
        // mkdtemp replaces the X characters in place, so pattern holds the real folder name
        // afterwards.
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        folder = pattern;
    }
    void TearDown() override {
        // rmdir removes only an empty folder, so each file a test creates there has to be listed
        // in written. A path listed twice does no harm: the second unlink merely fails.
        for (const std::string &path : written) {
            unlink(path.c_str());
        }
        rmdir(folder.c_str());
    }

    // Puts the bytes into the test's folder, lists the path for TearDown and returns it. Calls
    // with the same name use the same path, so a handle that still reads from that file should be
    // closed first.
    std::string Write(const std::string &bytes, const std::string &name = "test.zip") {
        const std::string path = folder + "/" + name;
        EXPECT_TRUE(zipWriter::WriteFile(path, bytes));
        written.push_back(path);
        return path;
    }

    // The current entry's name, read into a buffer one byte larger than any name here.
    static std::string CurrentName(void *zip) {
        char name[1024];
        unz_file_info_s info;
        if (unzGetCurrentFileInfo(zip, &info, name, sizeof(name) - 1, nullptr, 0, nullptr, 0) != UNZ_OK) {
            return "<error>";
        }
        // A name that fills the size it was given comes back without a terminator. The last byte
        // was held back from the call, so it can end the string here.
        name[sizeof(name) - 1] = 0;
        return name;
    }

    // Opens the current entry and reads it whole in one call of its uncompressed size (plus
    // slack, which must stay unused); a further read must give 0.
    static std::string ReadCurrent(void *zip) {
        unz_file_info_s info;
        // Needs a current entry. The size comes from the directory and not from the data, so the
        // comparison below checks one against the other.
        EXPECT_EQ(UNZ_OK, unzGetCurrentFileInfo(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0));
        EXPECT_EQ(UNZ_OK, unzOpenCurrentFile(zip));
        std::string out(info.uncompressedSize + 16, '\0');
        const int got = unzReadCurrentFile(zip, out.data(), unsigned(out.size()));
        EXPECT_EQ(int(info.uncompressedSize), got);
        char more;
        EXPECT_EQ(0, unzReadCurrentFile(zip, &more, 1));
        // Only after the last byte has been delivered do the end flag and the position agree with
        // the full size.
        EXPECT_EQ(1, unzeof(zip));
        EXPECT_EQ(int64_t(info.uncompressedSize), unztell(zip));
        EXPECT_EQ(UNZ_OK, unzCloseCurrentFile(zip));
        // A negative count is an error code and must not turn into a huge size.
        out.resize(got > 0 ? size_t(got) : 0);
        return out;
    }

    std::string folder;
    // Paths that TearDown unlinks before it removes the folder.
    std::vector<std::string> written;
};

struct entryCase_s {
    const char *name;
    std::string data;
    uint16_t method;
};

// Covers both methods with empty, small and large data. The 200000-byte noise entries take more
// than three chunks of 65536 bytes, so reading them needs several refills, while the long text is
// small when packed and large when unpacked.
std::vector<entryCase_s> MixedEntries() {
    return {
        {"readme.txt", "hello, zip", zipWriter::STORED},
        {"defs/actors/imp.def", TextBytes(5000), zipWriter::DEFLATED},
        {"empty.txt", "", zipWriter::STORED},
        {"empty_deflated.txt", "", zipWriter::DEFLATED},
        {"maps/e1/big_stored.bin", NoiseBytes(200000, 1), zipWriter::STORED},
        {"maps/e1/big_deflated.bin", NoiseBytes(200000, 2), zipWriter::DEFLATED},
        {"text/long.txt", TextBytes(300000), zipWriter::DEFLATED},
    };
}

TEST_F(UnzipTest, EntriesReadBackByteForByteFromFileAndMemory) {
    zipWriter writer;
    const std::vector<entryCase_s> entries = MixedEntries();
    for (const entryCase_s &e : entries) {
        writer.Add(e.name, e.data, e.method);
    }
    const std::string path = Write(writer.Image());

    for (bool loadToRAM : {false, true}) {
        SCOPED_TRACE(loadToRAM ? "memory image" : "file");
        void *zip = unzOpen(path.c_str(), loadToRAM);
        ASSERT_NE(nullptr, zip);
        unz_global_info_s global;
        ASSERT_EQ(UNZ_OK, unzGetGlobalInfo(zip, &global));
        EXPECT_EQ(entries.size(), global.numEntries);
        EXPECT_EQ(0u, global.commentLength);

        // The result of each step is checked at the top of the next turn, so the one that follows
        // the last entry is left for the check after the loop.
        int err = unzGoToFirstFile(zip);
        for (const entryCase_s &e : entries) {
            ASSERT_EQ(UNZ_OK, err) << e.name;
            EXPECT_EQ(e.name, CurrentName(zip));
            // Compared inside EXPECT_TRUE so that a mismatch does not print hundreds of kilobytes.
            EXPECT_TRUE(ReadCurrent(zip) == e.data) << e.name;
            err = unzGoToNextFile(zip);
        }
        // Past the last entry the walk stops and leaves the last one current.
        EXPECT_EQ(UNZ_END_OF_LIST, err);
        EXPECT_EQ(entries.back().name, CurrentName(zip));
        EXPECT_EQ(UNZ_OK, unzClose(zip));
    }
}

TEST_F(UnzipTest, EntryInformationComesFromTheCentralDirectory) {
    zipWriter writer;
    zipWriter::entry_s &entry = writer.Add("a/b.txt", TextBytes(1000), zipWriter::DEFLATED);
    // The explicit length of 6 keeps the bytes after the embedded zero, which would otherwise end
    // the string.
    entry.extra = std::string("\x34\x12\x02\x00XY", 6);
    entry.comment = "entry comment";
    // 1999-12-31 23:59:58
    entry.dosTime = (23 << 11) | (59 << 5) | (58 / 2);
    // DOS dates count years from 1980, so 1999 is stored as 19 in the bits above month and day.
    // DOS times store seconds halved: 58 is kept as 29 and reads back as 58, while an odd second
    // could not be represented.
    entry.dosDate = ((1999 - 1980) << 9) | (12 << 5) | 31;
    const std::string image = writer.Image();
    void *zip = unzOpen(Write(image).c_str(), false);
    ASSERT_NE(nullptr, zip);
    ASSERT_EQ(UNZ_OK, unzGoToFirstFile(zip));

    unz_file_info_s info;
    char extra[16] = {};
    char comment[32] = {};
    ASSERT_EQ(UNZ_OK,
              unzGetCurrentFileInfo(zip, &info, nullptr, 0, extra, sizeof(extra), comment, sizeof(comment)));
    // 8 is the zip format's number for deflate.
    EXPECT_EQ(8u, info.compressionMethod);
    EXPECT_EQ(zipWriter::Crc(entry.data), info.crc);
    EXPECT_EQ(zipWriter::Deflate(entry.data).size(), info.compressedSize);
    EXPECT_EQ(1000u, info.uncompressedSize);
    EXPECT_EQ(7u, info.nameLength);
    EXPECT_EQ(6u, info.extraLength);
    EXPECT_EQ(13u, info.commentLength);
    // The raw value has the date in the upper 16 bits and the time in the lower 16.
    EXPECT_EQ(uint64_t(entry.dosDate) << 16 | entry.dosTime, info.dosDate);
    EXPECT_EQ(58u, info.date.seconds);
    EXPECT_EQ(59u, info.date.minutes);
    EXPECT_EQ(23u, info.date.hours);
    EXPECT_EQ(31u, info.date.dayOfMonth);
    // Months count from 0 in the decoded date, unlike in the stored one: December is 12 in the
    // archive and 11 here.
    EXPECT_EQ(11u, info.date.month);
    EXPECT_EQ(1999u, info.date.year);
    EXPECT_EQ(0, memcmp(extra, entry.extra.data(), 6));
    EXPECT_EQ("entry comment", std::string(comment, 13));

    // Buffers too small take what fits; the rest is skipped.
    char shortExtra[4] = {};
    char shortComment[5] = {};
    // The info pointer may be null when only the buffers are wanted.
    ASSERT_EQ(UNZ_OK, unzGetCurrentFileInfo(zip, nullptr, nullptr, 0, shortExtra, sizeof(shortExtra),
                                            shortComment, sizeof(shortComment)));
    EXPECT_EQ(0, memcmp(shortExtra, entry.extra.data(), 4));
    EXPECT_EQ("entry", std::string(shortComment, 5));

    // The local extra field of the open entry, in two pieces.
    ASSERT_EQ(UNZ_OK, unzOpenCurrentFile(zip));
    // With a null buffer the call returns how many bytes are still unread and consumes none: 6 at
    // first, then 2 once four have been taken. With a buffer it moves on, so a request for 10
    // gives the 2 that remain and the next one gives 0.
    EXPECT_EQ(6, unzGetLocalExtrafield(zip, nullptr, 0));
    char local[6] = {};
    EXPECT_EQ(4, unzGetLocalExtrafield(zip, local, 4));
    EXPECT_EQ(2, unzGetLocalExtrafield(zip, nullptr, 0));
    EXPECT_EQ(2, unzGetLocalExtrafield(zip, local + 4, 10));
    EXPECT_EQ(0, unzGetLocalExtrafield(zip, local, 10));
    EXPECT_EQ(0, memcmp(local, entry.extra.data(), 6));
    unzClose(zip);
}

TEST_F(UnzipTest, NameIsTerminatedOnlyWhenShorterThanTheBuffer) {
    zipWriter writer;
    writer.Add("abcdefgh", "x");
    void *zip = unzOpen(Write(writer.Image()).c_str(), false);
    ASSERT_NE(nullptr, zip);
    ASSERT_EQ(UNZ_OK, unzGoToFirstFile(zip));

    struct sizeCase_s {
        size_t bufferSize;
        // Compared with memcmp over bufferSize bytes, since a string comparison would stop at the
        // first terminator and miss the bytes behind it.
        const char *expected; // the buffer's first bufferSize bytes; '#' marks an untouched byte
    };
    const sizeCase_s cases[] = {
        {4, "abcd"},
        {8, "abcdefgh"},   // exactly the name: no terminator
        {9, "abcdefgh\0"}, // one byte more: terminated
        {12, "abcdefgh\0###"},
    };
    for (const sizeCase_s &c : cases) {
        char buffer[16];
        memset(buffer, '#', sizeof(buffer));
        ASSERT_EQ(UNZ_OK, unzGetCurrentFileInfo(zip, nullptr, buffer, c.bufferSize, nullptr, 0, nullptr, 0));
        EXPECT_EQ(0, memcmp(buffer, c.expected, c.bufferSize)) << c.bufferSize;
        // The byte right behind the size that was passed acts as a guard. The largest case is 12,
        // which keeps this index inside the 16-byte buffer.
        EXPECT_EQ('#', buffer[c.bufferSize]) << "wrote past the buffer of " << c.bufferSize;
    }
    unzClose(zip);
}

TEST_F(UnzipTest, LocateFileFoldsCaseOnRequestAndKeepsTheCurrentEntryWhenNothingMatches) {
    zipWriter writer;
    writer.Add("readme.txt", "r");
    writer.Add("defs/x.txt", "x");
    writer.Add("Defs/Y.txt", "y");
    void *zip = unzOpen(Write(writer.Image()).c_str(), false);
    ASSERT_NE(nullptr, zip);

    // Without a current entry there is nothing to search from.
    EXPECT_EQ(UNZ_END_OF_LIST, unzLocateFile(zip, "readme.txt", 1));
    ASSERT_EQ(UNZ_OK, unzGoToFirstFile(zip));

    // The last argument chooses the comparison: 1 is case-sensitive, while 0 and 2 fold the case
    // of letters.
    EXPECT_EQ(UNZ_OK, unzLocateFile(zip, "DEFS/X.TXT", 0));
    EXPECT_EQ("defs/x.txt", CurrentName(zip));
    EXPECT_EQ("x", ReadCurrent(zip));

    // Moves to the third entry, so that the failed search below has a position other than the
    // first to come back to.
    ASSERT_EQ(UNZ_OK, unzGoToNextFile(zip));
    EXPECT_EQ(UNZ_END_OF_LIST, unzLocateFile(zip, "DEFS/X.TXT", 1));
    EXPECT_EQ("Defs/Y.txt", CurrentName(zip));
    EXPECT_EQ("y", ReadCurrent(zip));
    // The index came back too: the walk goes on from there.
    EXPECT_EQ(UNZ_END_OF_LIST, unzGoToNextFile(zip));

    EXPECT_EQ(UNZ_OK, unzLocateFile(zip, "Defs/Y.txt", 1));
    // The search covers the whole archive and not just what follows the current entry: the last
    // entry is current here and the first one is found.
    EXPECT_EQ(UNZ_OK, unzLocateFile(zip, "README.TXT", 2));
    EXPECT_EQ("readme.txt", CurrentName(zip));
    unzClose(zip);
}

TEST_F(UnzipTest, LocateFileHandlesNamesAtTheLengthLimit) {
    const std::string name255(255, 'n');
    const std::string name256(256, 'n');
    // Its first 255 bytes equal the name of the last entry. It is also added before that entry, so
    // a comparison of truncated names would stop at the wrong one.
    const std::string name300 = std::string(255, 'p') + std::string(45, 'q');
    zipWriter writer;
    writer.Add(name300, "too long to name");
    writer.Add(name256, "just too long");
    writer.Add(name255, "fits");
    writer.Add(std::string(255, 'p'), "the prefix of the long one");
    void *zip = unzOpen(Write(writer.Image()).c_str(), false);
    ASSERT_NE(nullptr, zip);
    ASSERT_EQ(UNZ_OK, unzGoToFirstFile(zip));

    // A search name of 256 bytes is refused as an argument, although an entry with exactly that
    // name exists. The longest name that can be searched for has 255 bytes.
    EXPECT_EQ(UNZ_BAD_ARGUMENT, unzLocateFile(zip, name256.c_str(), 1));
    EXPECT_EQ(UNZ_OK, unzLocateFile(zip, name255.c_str(), 1));
    EXPECT_EQ("fits", ReadCurrent(zip));
    // The 300-byte entry is skipped, not compared by a truncated copy of its name.
    EXPECT_EQ(UNZ_OK, unzLocateFile(zip, std::string(255, 'P').c_str(), 0));
    EXPECT_EQ("the prefix of the long one", ReadCurrent(zip));
    unzClose(zip);
}

// The counts are 16-bit fields: all of them are honoured, not only those up to 32767.
TEST_F(UnzipTest, EntryCountsUpTo65535AreHonoured) {
    zipWriter writer;
    // Above 32767, so a count read as a signed 16-bit number would come out negative.
    const int count = 40000;
    for (int i = 0; i < count; ++i) {
        // Every thousandth entry holds its own number, which lets the search for f39000 below
        // prove that it reached the right data. The others are empty to keep the archive small.
        writer.Add("f" + std::to_string(i), i % 1000 == 0 ? std::to_string(i) : "", zipWriter::STORED);
    }
    void *zip = unzOpen(Write(writer.Image()).c_str(), true);
    ASSERT_NE(nullptr, zip);
    unz_global_info_s global;
    ASSERT_EQ(UNZ_OK, unzGetGlobalInfo(zip, &global));
    EXPECT_EQ(uint64_t(count), global.numEntries);
    int walked = 0;
    for (int err = unzGoToFirstFile(zip); err == UNZ_OK; err = unzGoToNextFile(zip)) {
        ++walked;
    }
    EXPECT_EQ(count, walked);
    EXPECT_EQ("f39999", CurrentName(zip));
    ASSERT_EQ(UNZ_OK, unzLocateFile(zip, "F39000", 0));
    EXPECT_EQ("39000", ReadCurrent(zip));
    unzClose(zip);
}

TEST_F(UnzipTest, SavedPositionsReachEntriesDirectly) {
    zipWriter writer;
    const std::vector<entryCase_s> entries = MixedEntries();
    for (const entryCase_s &e : entries) {
        writer.Add(e.name, e.data, e.method);
    }
    void *zip = unzOpen(Write(writer.Image()).c_str(), true);
    ASSERT_NE(nullptr, zip);
    std::vector<unsigned long> positions;
    for (int err = unzGoToFirstFile(zip); err == UNZ_OK; err = unzGoToNextFile(zip)) {
        unsigned long position = 0;
        // The position is an opaque number for the caller: it is saved during the walk and handed
        // back later.
        ASSERT_EQ(UNZ_OK, unzGetCurrentFileInfoPosition(zip, &position));
        positions.push_back(position);
    }
    ASSERT_EQ(entries.size(), positions.size());
    // Going backwards means that no entry can be reached by simply stepping on from the one
    // before. The decrement sits in the condition because i is unsigned and would wrap below zero.
    for (size_t i = entries.size(); i-- > 0;) {
        ASSERT_EQ(UNZ_OK, unzSetCurrentFileInfoPosition(zip, positions[i]));
        EXPECT_EQ(entries[i].name, CurrentName(zip));
        EXPECT_TRUE(ReadCurrent(zip) == entries[i].data) << entries[i].name;
    }

    // A position that holds no header says so, and leaves no entry to open.
    for (unsigned long bad : {positions[0] + 1, positions.back() + 100000ul, 0ul - 1}) {
        // The three positions are one byte into a real header, far behind the last header, and the
        // largest unsigned long. A failed jump clears the current entry, unlike a failed
        // unzLocateFile, which restores it: opening is then a bad argument, and the other calls
        // report the end of the list.
        EXPECT_NE(UNZ_OK, unzSetCurrentFileInfoPosition(zip, bad)) << bad;
        EXPECT_EQ(UNZ_BAD_ARGUMENT, unzOpenCurrentFile(zip));
        EXPECT_EQ(UNZ_END_OF_LIST, unzGetCurrentFileInfo(zip, nullptr, nullptr, 0, nullptr, 0, nullptr, 0));
        EXPECT_EQ(UNZ_END_OF_LIST, unzGoToNextFile(zip));
    }
    unzClose(zip);
}

TEST_F(UnzipTest, DirectoryCallsBetweenChunksDoNotDisturbTheOpenEntry) {
    zipWriter writer;
    // 300000 bytes of noise stay larger than one input chunk in either method, so the reader has
    // to fetch more input after the position has been moved away.
    const std::string stored = NoiseBytes(300000, 3);
    const std::string deflated = NoiseBytes(300000, 4);
    writer.Add("first.txt", "first");
    writer.Add("stored.bin", stored, zipWriter::STORED);
    writer.Add("deflated.bin", deflated, zipWriter::DEFLATED);
    const std::string path = Write(writer.Image());

    for (bool loadToRAM : {false, true}) {
        void *zip = unzOpen(path.c_str(), loadToRAM);
        ASSERT_NE(nullptr, zip);
        unsigned long first = 0;
        ASSERT_EQ(UNZ_OK, unzGoToFirstFile(zip));
        ASSERT_EQ(UNZ_OK, unzGetCurrentFileInfoPosition(zip, &first));
        for (const std::string *expected : {&stored, &deflated}) {
            ASSERT_EQ(UNZ_OK, unzLocateFile(zip, expected == &stored ? "stored.bin" : "deflated.bin", 1));
            ASSERT_EQ(UNZ_OK, unzOpenCurrentFile(zip));
            std::string got;
            // At most 40000 bytes a call means at least eight calls for each entry, so each of the
            // three disturbances below happens at least twice.
            char piece[40000];
            int n;
            int call = 0;
            while ((n = unzReadCurrentFile(zip, piece, sizeof(piece))) > 0) {
                got.append(piece, size_t(n));
                // Each of these moves the shared file position.
                switch (call++ % 3) {
                case 0:
                    // Overwrites the start of piece with a name, which does no harm because its
                    // bytes were appended to got before.
                    unzGetCurrentFileInfo(zip, nullptr, piece, 8, nullptr, 0, nullptr, 0);
                    break;
                case 1:
                    unzSetCurrentFileInfoPosition(zip, first);
                    break;
                default:
                    unzGoToFirstFile(zip);
                    unzGoToNextFile(zip);
                    break;
                }
            }
            // The loop ends on zero and on errors alike; only zero means that the entry was read
            // to its end.
            EXPECT_EQ(0, n);
            EXPECT_TRUE(got == *expected) << (loadToRAM ? "memory " : "file ") << got.size();
            unzCloseCurrentFile(zip);
            ASSERT_EQ(UNZ_OK, unzGoToFirstFile(zip));
        }
        unzClose(zip);
    }
}

// The reader looks for the end record from the back of the file, and only within a limited
// distance. Each case puts bytes before the archive, a comment behind it, or both, and says
// whether the record is still in reach.
TEST_F(UnzipTest, EndRecordIsFoundWithinTheLast65535BytesBehindPrependedData) {
    struct commentCase_s {
        size_t prefix;
        size_t comment;
        bool opens;
    };
    // The end record has 22 bytes before its comment. With a comment of 65513 bytes it starts
    // 65535 bytes from the end and is found; with 65514 it lies one byte too far and the archive
    // does not open.
    const commentCase_s cases[] = {
        {0, 0, true},           {0, 100, true},
        {0, 65535 - 22, true}, // the record starts exactly 65535 bytes before the end
        {0, 65535 - 21, false}, {0, 65535, false},
        {5000, 0, true},        {5000, 1027, true}, // the signature straddles two search blocks
        {5000, 1030, true},
    };
    for (const commentCase_s &c : cases) {
        SCOPED_TRACE(testing::Message() << "prefix " << c.prefix << " comment " << c.comment);
        zipWriter writer;
        writer.Add("a.txt", "alpha", zipWriter::STORED);
        writer.Add("b.txt", TextBytes(3000));
        std::string comment(c.comment, 'c');
        if (c.comment >= 4) {
            // A decoy inside the comment that differs from the end record's signature only in its
            // last byte, so a search that compares fewer than four bytes stops too early.
            comment.replace(comment.size() / 2, 4, "PK\x05\x07");
        }
        writer.SetComment(comment);
        // The offsets stored in the archive still count from its own first byte and not from the
        // start of the file, so the reader has to work out the length of the prefix and add it.
        const std::string image = std::string(c.prefix, 'J') + writer.Image();
        const std::string path = Write(image);
        for (bool loadToRAM : {false, true}) {
            void *zip = unzOpen(path.c_str(), loadToRAM);
            ASSERT_EQ(c.opens, zip != nullptr);
            if (zip == nullptr) {
                continue;
            }
            unz_global_info_s global;
            ASSERT_EQ(UNZ_OK, unzGetGlobalInfo(zip, &global));
            EXPECT_EQ(c.comment, global.commentLength);
            ASSERT_EQ(UNZ_OK, unzGoToFirstFile(zip));
            EXPECT_EQ("alpha", ReadCurrent(zip));
            ASSERT_EQ(UNZ_OK, unzGoToNextFile(zip));
            EXPECT_EQ(TextBytes(3000), ReadCurrent(zip));
            unzClose(zip);
        }
    }
}

TEST_F(UnzipTest, GlobalCommentIsTerminatedWhenTheBufferIsLarger) {
    zipWriter writer;
    writer.Add("a.txt", "a");
    writer.SetComment("package notes");
    void *zip = unzOpen(Write(writer.Image()).c_str(), false);
    ASSERT_NE(nullptr, zip);
    char buffer[32];
    memset(buffer, '#', sizeof(buffer));
    // The comment has 13 characters. A buffer of 13 is filled without a terminator, so the byte
    // behind it is still '#'; only a larger buffer gets the closing zero.
    EXPECT_EQ(13, unzGetGlobalComment(zip, buffer, 13));
    EXPECT_EQ("package notes#", std::string(buffer, 14));
    EXPECT_EQ(5, unzGetGlobalComment(zip, buffer, 5));
    EXPECT_EQ(13, unzGetGlobalComment(zip, buffer, sizeof(buffer)));
    EXPECT_STREQ("package notes", buffer);
    unzClose(zip);

    // A comment length that runs past the end of the file is cut to what is there.
    std::string image = writer.Image();
    // The comment length is the last field of the end record, at offset 20, right before the
    // comment itself. It claims 500 bytes where 13 follow.
    zipWriter::Patch16(image, writer.Layout().endRecord + 20, 500);
    zip = unzOpen(Write(image, "long_comment.zip").c_str(), true);
    ASSERT_NE(nullptr, zip);
    unz_global_info_s global;
    unzGetGlobalInfo(zip, &global);
    EXPECT_EQ(13u, global.commentLength);
    EXPECT_EQ(13, unzGetGlobalComment(zip, buffer, sizeof(buffer)));
    EXPECT_STREQ("package notes", buffer);
    unzClose(zip);
}

TEST_F(UnzipTest, ArchivesThatAreNotAcceptedAreRefused) {
    zipWriter writer;
    writer.Add("a.txt", "alpha");
    writer.Add("b.txt", "beta");
    const std::string good = writer.Image();
    const zipWriter::layout_s layout = writer.Layout();
    const size_t end = layout.endRecord;

    struct refusal_s {
        const char *what;
        std::string image;
    };
    std::vector<refusal_s> cases;
    // Each case starts from a fresh copy of the good image, so a refusal is due to the named
    // change alone.
    auto patched16 = [&](const char *what, size_t at, uint16_t value) {
        std::string image = good;
        zipWriter::Patch16(image, at, value);
        cases.push_back({what, image});
    };
    auto patched32 = [&](const char *what, size_t at, uint32_t value) {
        std::string image = good;
        zipWriter::Patch32(image, at, value);
        cases.push_back({what, image});
    };
    zipWriter empty;
    // An archive with no entries is refused as well, although its end record is well formed.
    cases.push_back({"only an end record, at position 0", empty.Image()});
    cases.push_back({"an empty file", ""});
    cases.push_back({"a short file", "PK\x05\x06"});
    cases.push_back({"no end record", good.substr(0, end)});
    // The fixed part of the record has 22 bytes, so this cut takes away its last one.
    cases.push_back({"end record cut short", good.substr(0, end + 21)});
    // Offsets inside the end record: 4 is the number of this disk, 6 the disk with the directory,
    // 8 the entries on this disk, 10 the entries in all, 12 the directory's size and 16 its
    // offset. The archive has two entries, so 1 and 3 both contradict the other count.
    patched16("entry counts differ", end + 8, 1);
    patched16("entry counts differ the other way", end + 10, 3);
    patched16("this disk is not 0", end + 4, 1);
    patched16("directory disk is not 0", end + 6, 1);
    patched32("directory runs past the end record", end + 16, uint32_t(layout.centralDirectory + 1));
    patched32("directory size past the end record", end + 12, uint32_t(end + 1));
    // Added to the directory's size in 32 bits, this offset would wrap to a small number and pass
    // a simple range check.
    patched32("directory offset wraps", end + 16, 0xFFFFFFFFu);
    {
        // More entries than the directory has room for.
        std::string image = good;
        zipWriter::Patch16(image, end + 8, 3);
        // Both counts have to change together, or the case would be refused because they differ
        // and not because of the missing room.
        zipWriter::Patch16(image, end + 10, 3);
        cases.push_back({"counts that do not fit the directory", image});
    }
    for (const refusal_s &c : cases) {
        const std::string path = Write(c.image, "refused.zip");
        EXPECT_EQ(nullptr, unzOpen(path.c_str(), false)) << c.what;
        EXPECT_EQ(nullptr, unzOpen(path.c_str(), true)) << c.what;
    }

    EXPECT_EQ(nullptr, unzOpen((folder + "/missing.zip").c_str(), false));
    // On Linux a folder can be opened for reading and only the read itself fails, so a successful
    // open is not enough to accept the path.
    EXPECT_EQ(nullptr, unzOpen(folder.c_str(), false)) << "a folder is not an archive";
    EXPECT_EQ(nullptr, unzOpen(folder.c_str(), true)) << "a folder is not an archive";
    EXPECT_EQ(nullptr, unzOpen(nullptr, false));
}

TEST_F(UnzipTest, DamagedHeadersAreReportedAndNothingIsLeftOpen) {
    zipWriter writer;
    writer.Add("a.txt", TextBytes(2000), zipWriter::DEFLATED);
    writer.Add("b.txt", "bravo", zipWriter::STORED);
    const std::string good = writer.Image();
    const zipWriter::layout_s layout = writer.Layout();
    const size_t central = layout.centralHeaders[0];
    const size_t local = layout.localHeaders[0];

    struct patch_s {
        size_t at;
        int width; // 16 or 32; 0 for none
        uint32_t value;
    };
    struct damage_s {
        const char *what;
        // A case that names one patch leaves the second one zeroed, and its width of 0 makes the
        // loop below skip it.
        patch_s patches[2];
        int firstResult; // of unzGoToFirstFile
        int openResult;  // of unzOpenCurrentFile, when the first entry is current
    };
    // The largest signed 32-bit number, far more than the file holds.
    const uint32_t huge = 0x7FFFFFFF;
    // Damage in the central header shows when the entry is selected, so there is no current entry
    // and opening is a bad argument. Damage in the local header, or in values that lead to it,
    // shows only when the entry is opened. The unsupported method and the huge size are patched
    // into both headers: if only one changed, the mismatch between them would already explain the
    // refusal.
    const damage_s cases[] = {
        {"central signature", {{central, 32, 0x02014b51}}, UNZ_DAMAGED, UNZ_BAD_ARGUMENT},
        {"name runs out of the directory", {{central + 28, 16, 0xFFFF}}, UNZ_DAMAGED, UNZ_BAD_ARGUMENT},
        {"comment runs out of the directory", {{central + 32, 16, 2000}}, UNZ_DAMAGED, UNZ_BAD_ARGUMENT},
        {"local signature", {{local, 32, 0}}, UNZ_OK, UNZ_DAMAGED},
        {"local method differs", {{local + 8, 16, 0}}, UNZ_OK, UNZ_DAMAGED},
        {"unsupported method", {{central + 10, 16, 12}, {local + 8, 16, 12}}, UNZ_OK, UNZ_DAMAGED},
        {"local CRC differs", {{local + 14, 32, 1}}, UNZ_OK, UNZ_DAMAGED},
        {"local compressed size differs", {{local + 18, 32, 1}}, UNZ_OK, UNZ_DAMAGED},
        {"local name length differs", {{local + 26, 16, 4}}, UNZ_OK, UNZ_DAMAGED},
        {"local extra runs into the directory", {{local + 28, 16, 0xFFFF}}, UNZ_OK, UNZ_DAMAGED},
        {"local header at the directory",
         {{central + 42, 32, uint32_t(layout.centralDirectory)}},
         UNZ_OK,
         UNZ_DAMAGED},
        {"local header offset wraps", {{central + 42, 32, 0xFFFFFFF0u}}, UNZ_OK, UNZ_DAMAGED},
        {"compressed size runs into the directory",
         {{central + 20, 32, huge}, {local + 18, 32, huge}},
         UNZ_OK,
         UNZ_DAMAGED},
    };
    for (const damage_s &c : cases) {
        SCOPED_TRACE(c.what);
        std::string image = good;
        for (const patch_s &p : c.patches) {
            if (p.width == 16) {
                zipWriter::Patch16(image, p.at, uint16_t(p.value));
            } else if (p.width == 32) {
                zipWriter::Patch32(image, p.at, p.value);
            }
        }
        const std::string path = Write(image, "damaged.zip");
        for (bool loadToRAM : {false, true}) {
            void *zip = unzOpen(path.c_str(), loadToRAM);
            ASSERT_NE(nullptr, zip);
            EXPECT_EQ(c.firstResult, unzGoToFirstFile(zip));
            // Called even when selecting the entry failed, to show that a failed selection leaves
            // nothing that can be opened.
            EXPECT_EQ(c.openResult, unzOpenCurrentFile(zip));
            char byte;
            EXPECT_EQ(UNZ_BAD_ARGUMENT, unzReadCurrentFile(zip, &byte, 1)) << "no entry may be left open";
            unzClose(zip);
        }
    }
}

TEST_F(UnzipTest, InconsistentSizesAndDamagedDataEndTheReadSafely) {
    const std::string text = TextBytes(20000);
    zipWriter writer;
    writer.Add("stored.txt", "stored bytes", zipWriter::STORED);
    writer.Add("deflated.txt", text, zipWriter::DEFLATED);
    zipWriter::entry_s &described = writer.Add("described.txt", text, zipWriter::DEFLATED);
    // The flag has to be set through the returned reference before the image is built.
    described.sizesInDescriptor = true;
    std::string image = writer.Image();
    const zipWriter::layout_s layout = writer.Layout();

    // The stored entry claims more than it holds, in both headers: a stored entry cannot give
    // more bytes than it stores, so it does not open.
    zipWriter::Patch32(image, layout.centralHeaders[0] + 24, 1000);
    // The uncompressed size is at offset 24 of the central header and at 22 of the local one. Both
    // now say 1000, so they agree, and the refusal comes from the 12 bytes that are really stored.
    zipWriter::Patch32(image, layout.localHeaders[0] + 22, 1000);
    void *zip = unzOpen(Write(image).c_str(), false);
    ASSERT_NE(nullptr, zip);
    ASSERT_EQ(UNZ_OK, unzGoToFirstFile(zip));
    EXPECT_EQ(UNZ_DAMAGED, unzOpenCurrentFile(zip));
    char buffer[2000];
    EXPECT_EQ(UNZ_BAD_ARGUMENT, unzReadCurrentFile(zip, buffer, sizeof(buffer)));

    // Sizes kept in a data descriptor: the directory's sizes are used.
    ASSERT_EQ(UNZ_OK, unzLocateFile(zip, "described.txt", 1));
    EXPECT_TRUE(ReadCurrent(zip) == text);
    unzClose(zip);

    // Deflate data overwritten in the middle gives zlib's error, not a success.
    std::string broken = writer.Image();
    // The packed data follows the 30 fixed bytes of the local header and the name. The damage
    // starts ten bytes further in, so the stream still begins correctly.
    const size_t data = writer.Layout().localHeaders[1] + 30 + strlen("deflated.txt");
    for (size_t i = 0; i < 64; ++i) {
        broken[data + 10 + i] = char(0xFF);
    }
    zip = unzOpen(Write(broken, "broken.zip").c_str(), true);
    ASSERT_NE(nullptr, zip);
    ASSERT_EQ(UNZ_OK, unzGoToFirstFile(zip));
    ASSERT_EQ(UNZ_OK, unzLocateFile(zip, "deflated.txt", 1));
    ASSERT_EQ(UNZ_OK, unzOpenCurrentFile(zip));
    std::string out(text.size(), '\0');
    int result = 0;
    int calls = 0;
    // Some bytes may be delivered before the damage is reached, so positive results are read past
    // until the error arrives. The limit of 100 calls turns a reader that never stops into a
    // failed test.
    do {
        result = unzReadCurrentFile(zip, out.data(), unsigned(out.size()));
    } while (result > 0 && ++calls < 100);
    EXPECT_LT(result, 0);
    unzClose(zip);
}

TEST_F(UnzipTest, TruncatedDeflateDataIsAnErrorNotAnEndlessLoop) {
    const std::string text = TextBytes(50000);
    zipWriter writer;
    writer.Add("deflated.txt", text, zipWriter::DEFLATED);
    std::string image = writer.Image();
    const zipWriter::layout_s layout = writer.Layout();
    // The directory says the data is half as long as it is.
    const uint32_t half = uint32_t(zipWriter::Deflate(text).size() / 2);
    zipWriter::Patch32(image, layout.centralHeaders[0] + 20, half);
    // The compressed size is at offset 20 of the central header and at 18 of the local one. Both
    // are changed alike so that the entry still opens and the shortage is met while reading.
    zipWriter::Patch32(image, layout.localHeaders[0] + 18, half);
    void *zip = unzOpen(Write(image).c_str(), false);
    ASSERT_NE(nullptr, zip);
    ASSERT_EQ(UNZ_OK, unzGoToFirstFile(zip));
    ASSERT_EQ(UNZ_OK, unzOpenCurrentFile(zip));
    std::string out(text.size(), '\0');
    size_t total = 0;
    int result = 0;
    for (int calls = 0; calls < 100; ++calls) {
        // Each call writes behind what has already arrived and asks only for the room that is
        // left, so the bytes before the error can be compared as one piece.
        result = unzReadCurrentFile(zip, out.data() + total, unsigned(out.size() - total));
        if (result <= 0) {
            break;
        }
        total += size_t(result);
    }
    // Zero would claim a regular end of the entry, and the caller would take half the data for the
    // whole.
    EXPECT_LT(result, 0);
    EXPECT_LT(total, text.size());
    EXPECT_EQ(0, memcmp(out.data(), text.data(), total)) << "bytes delivered before the error are good";
    unzClose(zip);
}

TEST_F(UnzipTest, MemoryImageKeepsWorkingAfterTheFileIsGone) {
    zipWriter writer;
    const std::vector<entryCase_s> entries = MixedEntries();
    for (const entryCase_s &e : entries) {
        writer.Add(e.name, e.data, e.method);
    }
    const std::string path = Write(writer.Image());
    void *zip = unzOpen(path.c_str(), true);
    ASSERT_NE(nullptr, zip);
    // The file goes away before any entry has been read, so the data has to come from the image.
    // The path stays listed, and the unlink in TearDown then simply fails.
    ASSERT_EQ(0, unlink(path.c_str()));
    int err = unzGoToFirstFile(zip);
    for (const entryCase_s &e : entries) {
        ASSERT_EQ(UNZ_OK, err);
        EXPECT_TRUE(ReadCurrent(zip) == e.data) << e.name;
        err = unzGoToNextFile(zip);
    }
    unzClose(zip);
}

// Two handles on the same archive must not share their read state: the second one is opened, read
// and closed while the first is in the middle of an entry.
TEST_F(UnzipTest, ReOpenGivesAnIndependentHandle) {
    zipWriter writer;
    const std::string big = NoiseBytes(150000, 5);
    writer.Add("a.txt", "alpha");
    writer.Add("big.bin", big, zipWriter::DEFLATED);
    const std::string path = Write(writer.Image());
    for (bool loadToRAM : {false, true}) {
        void *first = unzOpen(path.c_str(), loadToRAM);
        ASSERT_NE(nullptr, first);
        ASSERT_EQ(UNZ_OK, unzGoToFirstFile(first));
        ASSERT_EQ(UNZ_OK, unzLocateFile(first, "big.bin", 1));
        ASSERT_EQ(UNZ_OK, unzOpenCurrentFile(first));
        std::string fromFirst(70000, '\0');
        // 70000 bytes is more than one chunk of 65536, so the first handle is in the middle of a
        // later chunk when the second is made.
        ASSERT_EQ(70000, unzReadCurrentFile(first, fromFirst.data(), 70000));

        void *second = unzReOpen(path.c_str(), first);
        ASSERT_NE(nullptr, second);
        char byte;
        EXPECT_EQ(UNZ_BAD_ARGUMENT, unzReadCurrentFile(second, &byte, 1)) << "no entry open on the copy";
        // The copy takes over the current entry of the first handle, but not its open state.
        EXPECT_EQ("big.bin", CurrentName(second));
        EXPECT_TRUE(ReadCurrent(second) == big);
        ASSERT_EQ(UNZ_OK, unzGoToFirstFile(second));
        EXPECT_EQ("alpha", ReadCurrent(second));
        EXPECT_EQ(UNZ_OK, unzClose(second));

        std::string rest(big.size(), '\0');
        // The first handle goes on where it stopped and gives the remaining 80000 bytes, even
        // though the other handle has read the same entry and been closed.
        ASSERT_EQ(int(big.size() - 70000), unzReadCurrentFile(first, rest.data(), unsigned(rest.size())));
        EXPECT_TRUE(fromFirst + rest.substr(0, big.size() - 70000) == big);
        unzClose(first);
    }
    EXPECT_EQ(nullptr, unzReOpen((folder + "/missing.zip").c_str(), nullptr));
}

TEST_F(UnzipTest, CallsWithoutAHandleOrOpenEntryAreRefused) {
    unz_global_info_s global;
    unsigned long position;
    char buffer[8];
    // Each call checks for a null handle and answers with the same code, including unztell and
    // unzeof, whose normal results are a position and a flag. Callers of those two have to look
    // for that code before using the number.
    EXPECT_EQ(UNZ_BAD_ARGUMENT, unzClose(nullptr));
    EXPECT_EQ(UNZ_BAD_ARGUMENT, unzGetGlobalInfo(nullptr, &global));
    EXPECT_EQ(UNZ_BAD_ARGUMENT, unzGetGlobalComment(nullptr, buffer, sizeof(buffer)));
    EXPECT_EQ(UNZ_BAD_ARGUMENT, unzGoToFirstFile(nullptr));
    EXPECT_EQ(UNZ_BAD_ARGUMENT, unzGoToNextFile(nullptr));
    EXPECT_EQ(UNZ_BAD_ARGUMENT, unzGetCurrentFileInfo(nullptr, nullptr, buffer, 8, nullptr, 0, nullptr, 0));
    EXPECT_EQ(UNZ_BAD_ARGUMENT, unzGetCurrentFileInfoPosition(nullptr, &position));
    EXPECT_EQ(UNZ_BAD_ARGUMENT, unzSetCurrentFileInfoPosition(nullptr, 0));
    EXPECT_EQ(UNZ_BAD_ARGUMENT, unzLocateFile(nullptr, "a", 0));
    EXPECT_EQ(UNZ_BAD_ARGUMENT, unzOpenCurrentFile(nullptr));
    EXPECT_EQ(UNZ_BAD_ARGUMENT, unzReadCurrentFile(nullptr, buffer, 8));
    EXPECT_EQ(UNZ_BAD_ARGUMENT, unzCloseCurrentFile(nullptr));
    EXPECT_EQ(UNZ_BAD_ARGUMENT, unztell(nullptr));
    EXPECT_EQ(UNZ_BAD_ARGUMENT, unzeof(nullptr));
    EXPECT_EQ(UNZ_BAD_ARGUMENT, unzGetLocalExtrafield(nullptr, buffer, 8));

    zipWriter writer;
    writer.Add("a.txt", "alpha");
    void *zip = unzOpen(Write(writer.Image()).c_str(), false);
    ASSERT_NE(nullptr, zip);
    EXPECT_EQ(UNZ_BAD_ARGUMENT, unzOpenCurrentFile(zip)) << "no current entry yet";
    EXPECT_EQ(UNZ_BAD_ARGUMENT, unzReadCurrentFile(zip, buffer, 8));
    // The handle is valid from here on but has no open entry, and the calls that need one give the
    // same answer as for a null handle.
    EXPECT_EQ(UNZ_BAD_ARGUMENT, unzCloseCurrentFile(zip));
    EXPECT_EQ(UNZ_BAD_ARGUMENT, unztell(zip));
    EXPECT_EQ(UNZ_BAD_ARGUMENT, unzeof(zip));
    EXPECT_EQ(UNZ_BAD_ARGUMENT, unzGetLocalExtrafield(zip, buffer, 8));
    ASSERT_EQ(UNZ_OK, unzGoToFirstFile(zip));
    ASSERT_EQ(UNZ_OK, unzOpenCurrentFile(zip));
    // A request for zero bytes returns 0 without being at the end, so a caller that may ask for
    // nothing has to use unzeof to tell the two apart.
    EXPECT_EQ(0, unzReadCurrentFile(zip, buffer, 0));
    EXPECT_EQ(0, unzeof(zip));
    EXPECT_EQ(0, unztell(zip));
    // Opening again replaces the open entry; closing the archive closes it too.
    ASSERT_EQ(UNZ_OK, unzOpenCurrentFile(zip));
    // Eight bytes are asked for and the five of "alpha" arrive: a short count near the end is not
    // an error, and the reopened entry starts from its first byte.
    EXPECT_EQ(5, unzReadCurrentFile(zip, buffer, sizeof(buffer)));
    EXPECT_EQ(UNZ_OK, unzClose(zip));
}

TEST(UnzipNameCompare, FoldsOnlyAsciiLettersUnlessCaseSensitive) {
    struct compareCase_s {
        const char *a;
        const char *b;
        int caseMode;
        int expected;
    };
    // The results are exactly -1, 0 or 1, and a longer name sorts after its own prefix. Bytes from
    // 0x80 up are not folded, so 0xe9 and 0xc9 stay different, and they compare as unsigned: 0xe9
    // sorts after 'e', where a signed char would put it before.
    const compareCase_s cases[] = {
        {"defs/x.txt", "DEFS/X.TXT", 0, 0},
        {"defs/x.txt", "DEFS/X.TXT", 2, 0},
        {"defs/x.txt", "DEFS/X.TXT", 1, 1},
        {"abc", "abd", 1, -1},
        {"abc", "ab", 0, 1},
        {"ab", "abc", 0, -1},
        {"", "", 1, 0},
        {"a_", "A_", 0, 0},
        {"[", "a", 0, 1}, // '[' sorts after 'A' once 'a' is folded
        {"\xe9", "\xc9", 0, 1},
        {"\xe9", "e", 1, 1},
    };
    for (const compareCase_s &c : cases) {
        EXPECT_EQ(c.expected, unzStringFileNameCompare(c.a, c.b, c.caseMode))
            << c.a << " / " << c.b << " mode " << c.caseMode;
    }
}

// Every truncation and every single-byte change of a small archive is read through every
// call without a crash or a read outside a buffer (the test build runs under ASan); every call
// gives one of its documented results, and an archive cut short is refused.
TEST_F(UnzipTest, TruncatedAndCorruptedArchivesNeverReadOutOfBounds) {
    zipWriter writer;
    writer.Add("s.txt", "stored text", zipWriter::STORED);
    zipWriter::entry_s &e = writer.Add("dir/d.txt", TextBytes(300), zipWriter::DEFLATED);
    e.extra = "XXXX";
    e.comment = "cc";
    writer.Add("empty", "", zipWriter::STORED);
    writer.SetComment("zc");
    const std::string good = writer.Image();

    // The results that walking and searching may give. A bad argument is not among them, because
    // the handle is valid whenever this is used.
    const auto isDirectoryResult = [](int result) {
        return result == UNZ_OK || result == UNZ_END_OF_LIST || result == UNZ_DAMAGED ||
               result == UNZ_SOURCE_ERROR;
    };
    // A count no larger than asked for, or an error: the reader's own, or zlib's for bad data.
    const auto isReadResult = [](int result, size_t asked) {
        return (result >= 0 && size_t(result) <= asked) || result == UNZ_SOURCE_ERROR ||
               result == UNZ_DAMAGED || result == Z_DATA_ERROR || result == Z_BUF_ERROR ||
               result == Z_MEM_ERROR;
    };
    // True when the archive opened.
    auto exercise = [&](const std::string &image, bool loadToRAM) {
        // Every mutant goes to the same path, and the handle is closed before the next one is
        // written.
        const std::string path = Write(image, "mutant.zip");
        void *zip = unzOpen(path.c_str(), loadToRAM);
        if (zip == nullptr) {
            return false;
        }
        char comment[8];
        EXPECT_LE(unzGetGlobalComment(zip, comment, sizeof(comment)), int(sizeof(comment)));
        std::vector<unsigned long> positions;
        int err = unzGoToFirstFile(zip);
        // The good archive has three entries. The guard ends the walk after ten, whatever count a
        // changed byte makes the archive claim.
        for (int guard = 0; err == UNZ_OK && guard < 10; err = unzGoToNextFile(zip), ++guard) {
            char name[16];
            unz_file_info_s info;
            // The extra field and the comment share one buffer, since only the result and the
            // bounds matter here and not the contents.
            EXPECT_EQ(UNZ_OK, unzGetCurrentFileInfo(zip, &info, name, sizeof(name) - 1, comment,
                                                    sizeof(comment), comment, sizeof(comment)));
            unsigned long position;
            EXPECT_EQ(UNZ_OK, unzGetCurrentFileInfoPosition(zip, &position));
            positions.push_back(position);
            const int opened = unzOpenCurrentFile(zip);
            EXPECT_TRUE(opened == UNZ_OK || opened == UNZ_DAMAGED || opened == UNZ_SOURCE_ERROR) << opened;
            if (opened == UNZ_OK) {
                char data[128];
                int got = 0;
                // Twenty reads of 128 bytes are ample for the 300-byte entry, and the limit keeps
                // a changed size field from stretching the loop.
                for (int n = 0; n < 20; ++n) {
                    got = unzReadCurrentFile(zip, data, sizeof(data));
                    EXPECT_TRUE(isReadResult(got, sizeof(data))) << got;
                    if (got <= 0) {
                        break;
                    }
                }
                // Asked for after the data has been read, which must not disturb the extra field's
                // own position.
                const int extra = unzGetLocalExtrafield(zip, data, sizeof(data));
                EXPECT_TRUE(isReadResult(extra, sizeof(data))) << extra;
                EXPECT_EQ(UNZ_OK, unzCloseCurrentFile(zip));
            }
        }
        EXPECT_TRUE(isDirectoryResult(err)) << err;
        // A position that named an entry once names it again.
        for (unsigned long position : positions) {
            EXPECT_EQ(UNZ_OK, unzSetCurrentFileInfoPosition(zip, position));
        }
        // May find the entry, run to the end of the list or meet damage on the way, depending on
        // which byte was changed.
        const int located = unzLocateFile(zip, "DIR/D.TXT", 0);
        EXPECT_TRUE(isDirectoryResult(located)) << located;
        EXPECT_EQ(UNZ_OK, unzClose(zip));
        return true;
    };
    // Cut before the end of the end record, the archive is refused; a cut in the archive comment
    // behind it only shortens the comment.
    const size_t commentStart = good.size() - strlen("zc");
    // Even lengths are read from memory and odd ones from the file, so both ways are covered
    // without doubling the work. The comment is two bytes long, so among the cuts only the one
    // that removes it whole and the one that halves it still open.
    for (size_t length = 0; length < good.size(); ++length) {
        SCOPED_TRACE(testing::Message() << "cut to " << length << " bytes");
        EXPECT_EQ(length >= commentStart, exercise(good.substr(0, length), length % 2 == 0));
    }
    for (size_t at = 0; at < good.size(); ++at) {
        // All bits clear, all bits set, and only the top bit set, which is where a signed reading
        // of a field would go wrong.
        for (unsigned char value : {0x00, 0xFF, 0x80}) {
            SCOPED_TRACE(testing::Message() << "byte " << at << " set to " << int(value));
            std::string mutant = good;
            mutant[at] = char(value);
            // The result is ignored, since a changed byte may or may not keep the archive from
            // opening; the checks inside are what count.
            exercise(mutant, at % 2 == 0);
        }
    }
}

} // namespace

TEST_F(UnzipTest, AnUncompressedSizeTheCompressedBytesCannotGiveIsDamage) {
    // Zeros deflate at close to the format's best ratio, so the bound must still admit them.
    const std::string zeros(8 << 20, '\0');
    zipWriter writer;
    writer.Add("zeros.bin", zeros, zipWriter::DEFLATED);
    writer.Add("stored.bin", "stored", zipWriter::STORED);
    const std::string good = writer.Image();
    const zipWriter::layout_s layout = writer.Layout();
    const uint64_t packed = zipWriter::Deflate(zeros).size();
    // Guards the test itself: with a poorer ratio the real size would lie far below the bound and
    // would not show whether the bound is too strict.
    ASSERT_GT(zeros.size() / packed, 1000u) << "the fixture is near deflate's ratio";

    struct case_t {
        const char *what;
        // Index into the layout's header lists, in the order in which the entries were added: 0 is
        // the zeros and 1 the stored entry.
        size_t entry;
        uint64_t claimed;
        int opened;
    };
    // The largest size that the reader accepts for this many packed bytes. A claim is judged when
    // the entry is opened, before any data is unpacked, so the bound itself opens although the
    // data is shorter.
    const uint64_t bound = unzLargestUncompressedSize(zipWriter::DEFLATED, packed);
    const case_t cases[] = {
        {"the real size", 0, zeros.size(), UNZ_OK},
        {"the bound itself", 0, bound, UNZ_OK},
        {"one byte past the bound", 0, bound + 1, UNZ_DAMAGED},
        {"a gigabyte", 0, (uint64_t(1) << 30) - 1, UNZ_DAMAGED},
        {"a stored entry's own size", 1, 6, UNZ_OK},
        {"a stored entry claiming one more", 1, 7, UNZ_DAMAGED},
    };
    for (const case_t &c : cases) {
        std::string image = good;
        zipWriter::Patch32(image, layout.centralHeaders[c.entry] + 24, uint32_t(c.claimed));
        // Both headers get the same claim, so that a refusal comes from the bound and not from a
        // difference between them.
        zipWriter::Patch32(image, layout.localHeaders[c.entry] + 22, uint32_t(c.claimed));
        void *zip = unzOpen(Write(image, "ratio.zip").c_str(), false);
        ASSERT_NE(nullptr, zip) << c.what;
        ASSERT_EQ(UNZ_OK, unzGoToFirstFile(zip)) << c.what;
        ASSERT_EQ(UNZ_OK, unzLocateFile(zip, c.entry == 0 ? "zeros.bin" : "stored.bin", 1)) << c.what;
        EXPECT_EQ(c.opened, unzOpenCurrentFile(zip)) << c.what;
        unzClose(zip);
    }
    // A stored entry gives back exactly the bytes it holds, so its bound is its own size.
    EXPECT_EQ(6u, unzLargestUncompressedSize(zipWriter::STORED, 6));
    EXPECT_GE(unzLargestUncompressedSize(zipWriter::DEFLATED, 0), 2u) << "an empty stream is allowed";
}

TEST_F(UnzipTest, AFifoNamedLikeAPackageIsRefusedWithoutWaiting) {
    const std::string fifo = folder + "/mod.qar";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    // Not made through Write, so it has to be listed by hand for TearDown.
    written.push_back(fifo);
    // In a child with an alarm: an open that waits for a writer ends there, not in a hang.
    for (bool loadToRAM : {false, true}) {
        // Opening a FIFO for reading normally blocks until a writer comes. If that happened, the
        // alarm would end the child by a signal, which does not count as exit code 0; code 1 means
        // that the FIFO was accepted as an archive.
        EXPECT_EXIT(
            {
                alarm(5);
                _exit(unzOpen(fifo.c_str(), loadToRAM) == nullptr ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << loadToRAM;
    }
}
