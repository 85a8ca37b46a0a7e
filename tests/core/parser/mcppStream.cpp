/*
 * Tests the stream layer that the preprocessor reads through, working each stream by the function
 * pointers in its own record. Streams over memory are checked for clamping, whole-item counts and
 * line reading; streams from files and standard input are checked for how they are opened and
 * closed. The open and close callbacks are state shared by the whole layer, so the fixture sets
 * them before a test and clears them after it. The close callback notes each buffer in a list,
 * from which a test can tell what was handed back.
 */
#include "core/parser/mcppStream.h"

#include "support/testFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Which buffers the close callback was handed.
std::vector<void *> &Closed() {
    // The callback receives only the buffer, with no context argument, so the list has to be
    // reachable without the fixture.
    static std::vector<void *> closed;
    return closed;
}

// Records the pointer and frees nothing: the buffers here are local arrays, a vector's storage or
// static text, and freeing one would be an error.
void RecordClose(void *buffer) {
    Closed().push_back(buffer);
}

// The stream tests install callbacks of their own; the parser's are put back by nothing, so
// each test leaves the layer without any.
class McppStream : public ::testing::Test {
  protected:
    void SetUp() override {
        zan::mcpp_setopencallback(nullptr);
        zan::mcpp_setclosecallback(RecordClose);
        // The list outlives each test, so buffers closed by an earlier one would upset the count.
        Closed().clear();
    }
    void TearDown() override {
        zan::mcpp_setopencallback(nullptr);
        zan::mcpp_setclosecallback(nullptr);
    }
};

TEST_F(McppStream, MemorySeekIsClampedToTheBuffer) {
    unsigned char bytes[] = {'a', 'b', 'c', 'd', 'e', 'f'};
    mcppStream_t *stream = zan::mcpp_openmemory(bytes, sizeof(bytes));
    struct seekCase_t {
        long offset;
        int whence;
        long expected;
    };
    // The cases share one stream and their order matters, as each SEEK_CUR starts where the case
    // before it ended: 4, then -2 gives 2, then 1 gives 3. LONG_MAX from the end, at 6, would
    // overflow a plain long addition. The unknown whence 7 gives -1, and the last case shows that
    // it left the position at 6.
    const seekCase_t cases[] = {
        {4, SEEK_SET, 4},        {-2, SEEK_CUR, 2},   {1, SEEK_CUR, 3},        {-1, SEEK_END, 5},
        {100, SEEK_SET, 6},      {-100, SEEK_END, 0}, {LONG_MAX, SEEK_CUR, 6}, {LONG_MIN, SEEK_CUR, 0},
        {LONG_MAX, SEEK_END, 6}, {2, 7, -1},          {0, SEEK_CUR, 6},
    };
    for (const seekCase_t &c : cases) {
        EXPECT_EQ(c.expected, stream->seek(stream, c.offset, c.whence)) << c.offset << " from " << c.whence;
    }
    EXPECT_EQ(0, stream->error(stream));
    EXPECT_EQ(0, stream->close(stream));
}

TEST_F(McppStream, MemoryReadCopiesWhatIsLeftAndCountsWholeItems) {
    unsigned char bytes[] = {'a', 'b', 'c', 'd', 'e'};
    mcppStream_t *stream = zan::mcpp_openmemory(bytes, sizeof(bytes));
    char out[8] = {};
    EXPECT_EQ(0u, stream->read(stream, out, 0, 4));
    EXPECT_EQ(0u, stream->read(stream, out, 4, 0));
    // The product would wrap round to SIZE_MAX - 1, so it cannot serve as a byte count; the call
    // must return 0 and leave the position alone.
    EXPECT_EQ(0u, stream->read(stream, out, SIZE_MAX, 2)) << "size times count overflows";
    EXPECT_EQ(0, stream->seek(stream, 0, SEEK_CUR)) << "nothing was read";
    EXPECT_EQ(2u, stream->read(stream, out, 2, 2));
    EXPECT_EQ(std::string("abcd"), std::string(out, 4));
    // Four bytes are asked for and one is left: it is copied and the position moves to 5, yet 1 /
    // 2 gives 0 items. A count of 0 therefore does not mean that nothing was consumed.
    EXPECT_EQ(0u, stream->read(stream, out, 2, 2)) << "one byte left: no whole item";
    EXPECT_EQ('e', out[0]);
    EXPECT_EQ(5, stream->seek(stream, 0, SEEK_CUR));
    EXPECT_EQ(0u, stream->read(stream, out, 1, 1));
    stream->close(stream);
}

TEST_F(McppStream, GetsReadsLinesWithoutCarriageReturns) {
    const std::string text = "one\r\ntwo\r\rthree";
    std::vector<unsigned char> bytes(text.begin(), text.end());
    mcppStream_t *stream = zan::mcpp_openmemory(bytes.data(), bytes.size());
    char line[64];
    ASSERT_NE(nullptr, stream->gets(line, sizeof(line), stream));
    EXPECT_STREQ("one\n", line);
    // The limit cuts the line after three characters, and the next call carries on from there; the
    // two carriage returns in between appear in neither result.
    ASSERT_NE(nullptr, stream->gets(line, 4, stream));
    EXPECT_STREQ("two", line) << "size - 1 bytes";
    ASSERT_NE(nullptr, stream->gets(line, sizeof(line), stream));
    EXPECT_STREQ("three", line) << "the last line needs no line feed";
    EXPECT_EQ(nullptr, stream->gets(line, sizeof(line), stream)) << "at the end";
    // With size 1 the call succeeds even at the end of the text, so a loop waiting for null needs
    // a size of at least 2.
    EXPECT_EQ(line, stream->gets(line, 1, stream)) << "room for the terminator only";
    EXPECT_STREQ("", line);
    EXPECT_EQ(nullptr, stream->gets(line, 0, stream));
    stream->close(stream);
}

TEST_F(McppStream, MemoryWriteNeverGrowsTheBuffer) {
    unsigned char bytes[5] = {};
    mcppStream_t *stream = zan::mcpp_openmemory(bytes, sizeof(bytes));
    EXPECT_EQ(3u, stream->write(stream, "abc", 1, 3));
    // Three of the five bytes are taken, so of the four offered only "xy" goes in, which is one
    // item.
    EXPECT_EQ(1u, stream->write(stream, "xyz!", 2, 2)) << "only one item of two bytes fits";
    EXPECT_EQ(0u, stream->write(stream, "q", 1, 1));
    EXPECT_EQ(0u, stream->write(stream, "q", 0, 1));
    // The full buffer has no terminating 0, so the string is built with an explicit length.
    EXPECT_EQ(std::string("abcxy"), std::string(reinterpret_cast<char *>(bytes), sizeof(bytes)));
    stream->close(stream);
}

TEST_F(McppStream, ClosingHandsTheBufferToTheCloseCallback) {
    unsigned char bytes[] = {'x'};
    mcppStream_t *stream = zan::mcpp_openmemory(bytes, sizeof(bytes));
    EXPECT_EQ(0, stream->close(stream));
    mcppStream_t *empty = zan::mcpp_openmemory(nullptr, 0);
    char out = 0;
    EXPECT_EQ(0u, empty->read(empty, &out, 1, 1));
    EXPECT_EQ(0, empty->close(empty));
    ASSERT_EQ(1u, Closed().size()) << "a stream without a buffer hands nothing over";
    EXPECT_EQ(bytes, Closed()[0]);
}

// The text is static because the stream goes on using the buffer after this function has returned.
mcppStream_t *OpenFromTable(const char *path, const char *) {
    static unsigned char text[] = {'t', 'a', 'b', 'l', 'e'};
    return strcmp(path, "in/table.txt") == 0 ? zan::mcpp_openmemory(text, sizeof(text)) : nullptr;
}

TEST_F(McppStream, OpenUsesTheCallbackAndNeverFallsBackToTheDisk) {
    zanTestFolder folder;
    const std::string onDisk = folder.Write("disk.txt", "disk\nline two\n");

    mcppStream_t *file = zan::mcpp_fopen(onDisk.c_str(), "r");
    ASSERT_NE(nullptr, file) << "without a callback the file is opened with stdio";
    char line[32];
    EXPECT_STREQ("disk\n", file->gets(line, sizeof(line), file));
    // "disk\n" is 5 bytes and "line two\n" is 9. Unlike fseek, which returns 0 on success, seek
    // returns the new position.
    EXPECT_EQ(14, file->seek(file, 0, SEEK_END));
    EXPECT_EQ(5, file->seek(file, 5, SEEK_SET));
    EXPECT_EQ(3u, file->read(file, line, 1, 3));
    // A file stream refuses a position before the start, where a memory stream would clamp it to
    // 0; the refusal does not set the error state.
    EXPECT_EQ(-1, file->seek(file, -100, SEEK_SET));
    EXPECT_EQ(0, file->error(file));
    EXPECT_EQ(0, file->close(file));
    EXPECT_EQ(nullptr, zan::mcpp_fopen((folder / "missing.txt").c_str(), "r"));
    EXPECT_EQ(nullptr, zan::mcpp_openfile(nullptr, "r"));

    zan::mcpp_setopencallback(OpenFromTable);
    mcppStream_t *table = zan::mcpp_fopen("in/table.txt", "r");
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(5, table->seek(table, 0, SEEK_END));
    table->close(table);
    // This same path opened earlier without a callback, so null here shows that the callback's
    // refusal is final.
    EXPECT_EQ(nullptr, zan::mcpp_fopen(onDisk.c_str(), "r"));
}

TEST_F(McppStream, StandardInputIsOneStreamThatStaysOpen) {
    mcppStream_t *first = zan::mcpp_openstdin();
    ASSERT_NE(nullptr, first);
    EXPECT_TRUE(first->isStdin);
    EXPECT_EQ(stdin, first->file);
    // Later opens return this same record, so a close that freed it or cleared its file would
    // break the next user.
    EXPECT_EQ(0, first->close(first));
    EXPECT_EQ(first, zan::mcpp_openstdin());
    EXPECT_EQ(stdin, zan::mcpp_openstdin()->file) << "closing it kept the record";
}

} // namespace
