/*
 * Checks the string class zanStr, its UCS-4 counterpart zanUCS4Str and their static helpers,
 * mostly by running a table of inputs through one call and comparing with literal results. The
 * tests on growth and editing also look beneath the text, at the buffer size and the zero bytes
 * after the terminator, through the helpers at the top. Some state outlives a single test: the
 * base path, the ring of Format results and the ZAN_HEADLESS variable, so a test that depends on
 * one of them sets it up first. Requests that must end the process run in a child process through
 * gtest's exit checks.
 */
#include "framework/zstring.h"

#include "framework/array.h"
#include "framework/dict.h"
#include "framework/log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Turns the array into standard strings, in order and with empty pieces kept, so that gtest can
// compare whole lists with one == and print both sides on a mismatch.
std::vector<std::string> Pieces(const zanArray<zanStr> &array) {
    std::vector<std::string> pieces;
    for (unsigned i = 0; i < array.Length(); i++) {
        pieces.emplace_back(array[i].c_str());
    }
    return pieces;
}

// The numbers tell the compiler that argument 1 is the format and checking starts at argument 2.
// The attribute sits on a separate declaration because g++ does not accept it in this place on a
// definition.
const char *FormatVAThrough(const char *format, ...) __attribute__((format(printf, 1, 2)));
const char *FormatVAThrough(const char *format, ...) {
    va_list args;
    va_start(args, format);
    // The pointer belongs to the string class, not to the caller. It stays readable after va_end
    // because the text is already formatted, but later calls can reuse the storage, so results
    // must be compared or copied soon.
    const char *text = zanStr::FormatVA(format, args);
    va_end(args);
    return text;
}

// Bytes past the terminating zero must stay zero: later growth and Truncate rely on it.
bool TailIsZero(const zanStr &s) {
    // Starting at Length() includes the terminator itself. For an empty string with a 32-byte
    // buffer this reads all 32 bytes, so indexing has to work beyond the text, up to the buffer
    // size.
    for (int i = s.Length(); i < s.BufferSize(); i++) {
        if (s[i] != 0) {
            return false;
        }
    }
    return true;
}

} // namespace

TEST(String, BufferGrowsInStepsOf32AboveTheLength) {
    struct Case {
        int assigned;
        int appended;
        int bufferSize;
    };
    // The expected size is (length / 32 + 1) * 32, which leaves room for the terminator. 31
    // characters need 32 bytes and fit one step; 32 characters need 33 bytes and take two. For 10
    // + 22 the length is 32, so the result is 64, and 100 characters give 128.
    static const Case cases[] = {
        {0, 0, 32},  {31, 0, 32}, {32, 0, 64},  {63, 0, 64},   {64, 0, 96},
        {31, 1, 64}, {30, 1, 32}, {10, 22, 64}, {0, 100, 128},
    };
    for (const Case &c : cases) {
        zanStr s(std::string(static_cast<size_t>(c.assigned), 'x').c_str());
        s += std::string(static_cast<size_t>(c.appended), 'y').c_str();
        EXPECT_EQ(c.bufferSize, s.BufferSize()) << c.assigned << "+" << c.appended;
        EXPECT_EQ(c.assigned + c.appended, s.Length());
        EXPECT_TRUE(TailIsZero(s));
    }

    // One character at a time takes the CheckSize(length + 2) path.
    zanStr chars(std::string(31, 'x').c_str());
    chars += 'y';
    // 31 characters plus 2 is 33 bytes, which rounds up to 64.
    EXPECT_EQ(64, chars.BufferSize());
    EXPECT_STREQ((std::string(31, 'x') + "y").c_str(), chars.c_str());

    zanStr sized("keep me");
    // The second argument says whether the text survives the growth. 33 bytes is the smallest
    // request that no longer fits a 32-byte buffer.
    sized.CheckSize(33, true);
    EXPECT_EQ(64, sized.BufferSize());
    EXPECT_STREQ("keep me", sized.c_str());
    sized.CheckSize(40, true); // already large enough
    EXPECT_EQ(64, sized.BufferSize());
    // The size is rounded before the text is cut: 5 becomes 32, so all 7 characters stay although
    // 5 bytes could not hold them.
    sized.Resize(5, true); // rounds to 32 and keeps what fits
    EXPECT_EQ(32, sized.BufferSize());
    EXPECT_STREQ("keep me", sized.c_str());
    zanStr cut(std::string(40, 'a').c_str());
    cut.Resize(32, true);
    // 32 bytes hold 31 characters and the terminator, so 9 of the 40 are cut off.
    EXPECT_EQ(31, cut.Length());
    // With false the old text is dropped even though 100 bytes, rounded to 128, would have room
    // for it.
    cut.CheckSize(100, false);
    EXPECT_EQ(128, cut.BufferSize());
    EXPECT_STREQ("", cut.c_str());
}

// Appends grow the allocation underneath by doubling, so the buffer later grows inside it: the
// reported size must still follow the 32-byte steps, and bytes a caller left past the text
// inside the buffer must be gone after growth, as if the buffer were new.
TEST(String, GrowthInsideTheAllocationKeepsTheStepsAndAZeroTail) {
    zanStr built;
    std::string expected;
    for (int i = 0; i < 300; i++) {
        // Pieces of 1 and 6 characters make the length reach the 32-byte steps at changing
        // offsets. The 300 rounds add 100 * 1 + 200 * 6 = 1300 characters.
        const char *piece = (i % 3 == 0) ? "x" : "piece/";
        built += piece;
        expected += piece;
        // ASSERT rather than EXPECT, so the first bad step ends the test instead of repeating the
        // failure for the remaining rounds.
        ASSERT_EQ(static_cast<int>(expected.size()), built.Length());
        ASSERT_EQ((built.Length() / 32 + 1) * 32, built.BufferSize()) << i;
        ASSERT_TRUE(TailIsZero(built)) << i;
    }
    EXPECT_STREQ(expected.c_str(), built.c_str());

    // Each case grows a string of "abc" whose buffer holds a stray byte past the text; the
    // allocation is larger than the buffer, so the growth happens inside it.
    struct Case {
        const char *what;
        void (*grow)(zanStr &);
        std::string expected;
    };
    // Each case must outgrow the 128-byte buffer but stay within 160. The append needs 3 + 130 + 1
    // = 134 bytes. In the character case 3 + 124 letters and the terminator fill exactly 128, so
    // the single 'd' causes the growth. Only the two CheckSize cases leave position 60 past the
    // text; the others write over the stray byte there, so it is those two that show it being
    // cleared.
    const Case cases[] = {
        {"CheckSize keeping", [](zanStr &s) { s.CheckSize(129, true); }, "abc"},
        {"CheckSize emptying", [](zanStr &s) { s.CheckSize(129, false); }, ""},
        {"an append", [](zanStr &s) { s += std::string(130, 'z').c_str(); }, "abc" + std::string(130, 'z')},
        {"a character", [](zanStr &s) { s += std::string(124, 'z').c_str(), s += 'd'; },
         "abc" + std::string(124, 'z') + "d"},
        {"an assignment", [](zanStr &s) { s = std::string(140, 'q').c_str(); }, std::string(140, 'q')},
    };
    for (const Case &c : cases) {
        zanStr s(std::string(70, 'a').c_str()); // a 96-byte buffer
        s += std::string(40, 'b').c_str();      // 128 bytes, in an allocation of 192
        s.Truncate(3);
        // Truncation leaves "aaa"; three different letters make a shifted or partly copied text
        // visible.
        s[0] = 'a', s[1] = 'b', s[2] = 'c';
        // Writing through the index does not change the length, and the zero at position 3 still
        // ends the text, so the string reads "abc" while the byte lies hidden behind it.
        s[60] = 'X'; // left inside the buffer, past the text
        c.grow(s);
        EXPECT_EQ(c.expected, s.c_str()) << c.what;
        EXPECT_EQ(160, s.BufferSize()) << c.what; // every case needs 129 to 160 bytes
        EXPECT_TRUE(TailIsZero(s)) << c.what;
    }
}

// Appending or inserting part of a string into itself must read the text before its buffer
// is replaced; the sanitizer reports any read of the freed buffer.
TEST(String, AppendingFromItsOwnBufferSurvivesGrowth) {
    zanStr doubled(std::string(20, 'a').c_str());
    // 40 characters need a 64-byte buffer, so the 32-byte buffer being replaced is also the source
    // of the append.
    doubled += doubled;
    EXPECT_STREQ(std::string(40, 'a').c_str(), doubled.c_str());

    zanStr tail("0123456789012345678901234567");
    // Found rather than written as a constant offset, which g++ -O2 takes for one past the end of
    // the empty string's literal on a path that never runs.
    const int fromFour = tail.Find("4");
    // The source starts inside the buffer, not at its beginning, so comparing it with the start of
    // the text would not detect the overlap. 28 + 24 = 52 characters force the growth.
    tail.Concat(tail.c_str() + fromFour);
    EXPECT_STREQ("0123456789012345678901234567456789012345678901234567", tail.c_str());

    zanStr counted("abcdefghijklmnopqrstuvwxyz01234");
    // 31 characters fill the 32-byte buffer exactly, so adding "bcd" has to grow it while the
    // source points into the old one.
    counted.Concat(counted.c_str() + 1, 3);
    EXPECT_STREQ("abcdefghijklmnopqrstuvwxyz01234bcd", counted.c_str());

    zanStr inserted("abcdefghijklmnopqrstuvwxyz0123");
    // Two things endanger the source here: 30 + 4 characters outgrow the buffer, and making room
    // at the front moves the very bytes being inserted.
    inserted.Insert(inserted.c_str() + 26, 0);
    EXPECT_STREQ("0123abcdefghijklmnopqrstuvwxyz0123", inserted.c_str());

    zanStr shifted("abcdef");
    // Nothing grows in this case, but the source and the destination overlap by two bytes' offset,
    // so the copy has to cope with overlapping ranges.
    shifted = shifted.c_str() + 2;
    EXPECT_STREQ("cdef", shifted.c_str());

    zanStr self("same");
    const zanStr &alias = self;
    // Copying an object onto itself must not clear or release the text before reading it.
    self = alias;
    EXPECT_STREQ("same", self.c_str());
}

TEST(String, MovedFromStringIsEmptyAndReusable) {
    zanStr source("moved text");
    zanStr target(std::move(source));
    EXPECT_STREQ("moved text", target.c_str());
    EXPECT_EQ(0, source.Length());
    EXPECT_STREQ("", source.c_str());
    // The emptied source must still work as an ordinary string: it can be copied, gives "" rather
    // than null, and takes new text.
    zanStr copy(source);
    EXPECT_STREQ("", copy.c_str());
    source += "again";
    EXPECT_STREQ("again", source.c_str());

    zanStr assigned("old");
    assigned = std::move(target);
    EXPECT_STREQ("moved text", assigned.c_str());
    // Moving a string onto itself keeps its text. This is more than the standard library promises
    // for its own types, so a move assignment that empties its source must handle this case.
    assigned = std::move(assigned);
    EXPECT_STREQ("moved text", assigned.c_str());
}

TEST(String, ConstructionCopyAndOperators) {
    const zanStr base("abcdef");
    // The arguments after the string are a start and a count, not a start and an end: 2 and 3 give
    // positions 2 to 4. A start at or past the length gives an empty string, and npos takes the
    // rest.
    EXPECT_STREQ("cde", zanStr(base, 2, 3).c_str());
    EXPECT_STREQ("cdef", zanStr(base, 2, zanStr::npos).c_str());
    EXPECT_STREQ("", zanStr(base, 6, 1).c_str());
    EXPECT_STREQ("", zanStr(base, 7, 1).c_str());
    EXPECT_STREQ("", zanStr(nullptr).c_str());
    EXPECT_STREQ("abc", zanStr("abcdef", 3).c_str());

    zanStr copied;
    copied.Copy(base, 4);
    EXPECT_STREQ("abcd", copied.c_str());
    // A count beyond the source is cut to its length, 6.
    copied.Copy(base, 99);
    EXPECT_EQ(6, copied.Length());

    zanStr flag;
    // Assigning or appending a bool writes the word, unlike ToString(bool), which gives "1" or
    // "0".
    flag = true;
    EXPECT_STREQ("true", flag.c_str());
    flag += false;
    EXPECT_STREQ("truefalse", flag.c_str());

    EXPECT_STREQ("n=-7", (zanStr("n=") + -7).c_str());
    EXPECT_STREQ("f=0.500000", (zanStr("f=") + 0.5f).c_str());
    EXPECT_STREQ("x=true", (zanStr("x=") + true).c_str());
    EXPECT_STREQ("abcdefgh", (base + zanStr("gh")).c_str());

    EXPECT_TRUE(zanStr("B") < zanStr("a")); // bytes, not letters
    // Equal texts are not less than each other, which sorting and ordered containers need from
    // operator<.
    EXPECT_FALSE(zanStr("abc") < zanStr("abc"));

    zanStr cleared("clear me");
    cleared.Clear();
    EXPECT_EQ(0, cleared.Length());
    EXPECT_EQ(32, cleared.BufferSize());
    EXPECT_TRUE(TailIsZero(cleared));

    // Parsing stops at the first character that is not part of the number, so the letters after it
    // are ignored.
    EXPECT_EQ(-42, zanStr("-42abc").Atoi());
    EXPECT_FLOAT_EQ(2.5f, zanStr("2.5").Atof());
}

TEST(String, CompareIsTrueWhenTheTextsDiffer) {
    struct Case {
        const char *a;
        const char *b;
        bool differNoCase;
        bool differCase;
    };
    // True means different, as a nonzero strcmp result does, so a caller testing for equality has
    // to negate it. Null counts as an empty text on either side. Case folding covers only ASCII
    // letters: 0xC9 and 0xE9 differ in both comparisons, although they are one letter in two cases
    // in Latin-1.
    static const Case cases[] = {
        {"Abc", "aBC", false, true}, {"abc", "abc", false, false}, {"abc", "abd", true, true},
        {"abc", "ab", true, true},   {"", "", false, false},       {nullptr, "", false, false},
        {"a", nullptr, true, true},  {"\xC9", "\xE9", true, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.differNoCase, zanStr::Compare(c.a, c.b))
            << (c.a ? c.a : "null") << " / " << (c.b ? c.b : "null");
        EXPECT_EQ(c.differCase, zanStr::CompareCase(c.a, c.b))
            << (c.a ? c.a : "null") << " / " << (c.b ? c.b : "null");
    }
    EXPECT_FALSE(zanStr::Compare(zanStr("MAP01"), zanStr("map01")));
    EXPECT_TRUE(zanStr::CompareCase(zanStr("MAP01"), zanStr("map01")));
}

TEST(String, HashReadsBytesAsSignedChars) {
    struct Case {
        const char *text;
        uint32_t hash;
    };
    // Each byte does hash = hash * 65599 + byte, modulo 2^32. For "ab" that is 97 * 65599 + 98.
    // The byte 0xE9 is 233 - 256 = -23 as a signed char, and 0xFF subtracts 1 from the product.
    static const Case cases[] = {
        {"", 0u},
        {"a", 97u},
        {"ab", 97u * 65599u + 98u},
        {"abc", (97u * 65599u + 98u) * 65599u + 99u},
        {"\xE9", static_cast<uint32_t>(-23)},
        {"a\xFF", 97u * 65599u - 1u},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.hash, zanStr::Hash(c.text)) << c.text;
        EXPECT_EQ(c.hash, zanStr(c.text).Hash()) << c.text;
        EXPECT_EQ(c.hash, zanStr::Hash(c.text, strlen(c.text))) << c.text;
    }
    // 0xE9 would be the result if the byte were read as unsigned, so this guards the signed
    // reading on platforms where plain char is unsigned.
    EXPECT_NE(0xE9u, zanStr::Hash("\xE9"));
    EXPECT_EQ(0u, zanStr::Hash(nullptr));

    // Texts of every length across the four-byte steps, with high bytes in each place, hash as
    // one multiplication a byte does; the text ends at its zero byte, never past it.
    for (size_t length = 0; length <= 13; length++) {
        std::string text;
        uint32_t expected = 0;
        for (size_t i = 0; i < length; i++) {
            const char c = static_cast<char>(i % 3 == 1 ? 0x80 + 37 * i : 'a' + i);
            text += c;
            // The cast to signed char fixes the expected value whatever the sign of plain char.
            // Position 1 holds 0x80 + 37 = 165, which becomes -91 and is added modulo 2^32.
            expected = expected * 65599u + static_cast<uint32_t>(static_cast<signed char>(c));
        }
        // The explicit length 4 is needed: without it the constructor would stop at the leading
        // zero and add nothing, and reading past the terminator would go unnoticed.
        const std::string stored = text + std::string("\0xyz", 4);
        EXPECT_EQ(expected, zanStr::Hash(stored.c_str())) << length;
        // A piece of a longer text by its length, the bytes after it left unread.
        EXPECT_EQ(expected, zanStr::Hash((text + "tail").c_str(), length)) << length;
    }

    // The case-free hash reads unsigned bytes through tolower.
    EXPECT_EQ(zanStr::Hash("abc"), zanStr::HashNoCase("ABC"));
    EXPECT_EQ(zanStr::HashNoCase("Sys_QarRam"), zanStr("SYS_QARRAM").HashNoCase());
    // The same byte gives 233 here but -23 in Hash, so the two hashes are not interchangeable,
    // even for text without capitals.
    EXPECT_EQ(0xE9u, zanStr::HashNoCase("\xE9"));
}

TEST(String, FormatRingHoldsTheLastFourResults) {
    const char *results[5];
    for (int i = 0; i < 4; i++) {
        results[i] = zanStr::Format("format %d", i);
    }
    // This call comes after four Format results and must leave all of them intact, so FormatVA
    // cannot take its storage from the same four slots.
    const char *fromVA = FormatVAThrough("va %d", 7);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(std::string("format ") + std::to_string(i), results[i]);
    }
    results[4] = zanStr::Format("format %d", 4);
    // Compares the addresses, not the texts: the fifth result reuses the slot of the first, which
    // is why results[0] then reads "format 4".
    EXPECT_EQ(results[0], results[4]);
    EXPECT_STREQ("format 4", results[0]);
    EXPECT_STREQ("format 1", results[1]);
    EXPECT_STREQ("va 7", fromVA);

    const std::string longText(2000, 'z');
    // A result is cut to 1023 characters, leaving one byte of a 1024-byte slot for the terminator.
    EXPECT_EQ(1023u, strlen(zanStr::Format("%s", longText.c_str())));
    EXPECT_EQ(1023u, strlen(FormatVAThrough("%s", longText.c_str())));
}

// A wide character the "C" locale cannot encode makes vsnprintf fail.
TEST(String, EncodingErrorGivesAnEmptyResult) {
    static const wchar_t euro[] = {0x20AC, 0};
    char buffer[16];
    memset(buffer, 'x', sizeof(buffer));
    // The result is 0, where vsnprintf reports a negative value, so a caller may use it as a
    // length or an offset without a check. The buffer is terminated too, instead of keeping its
    // old bytes.
    EXPECT_EQ(0, zanStr::SNPrintf(buffer, sizeof(buffer), "%ls", euro));
    EXPECT_EQ(0, buffer[0]);

    // Whatever the runtime leaves in the slot that fails (here it last held "stale"), the
    // result reads empty.
    zanStr::Format("stale");
    // These three calls take the other slots, so the next one returns to the slot that holds
    // "stale".
    for (int i = 0; i < 3; i++) {
        zanStr::Format("%d", i);
    }
    EXPECT_STREQ("", zanStr::Format("%ls", euro));
}

TEST(String, SNPrintfCutsAtSizeMinusOne) {
    struct Case {
        size_t size;
        const char *text;
        int result;
        const char *buffer;
    };
    // The result counts the characters actually stored, unlike snprintf, which returns the length
    // the full text would have had. With size 5 and "abcdefgh" it is 4, not 8.
    static const Case cases[] = {
        {8, "abc", 3, "abc"}, {4, "abc", 3, "abc"}, {3, "abc", 2, "ab"},
        {1, "abc", 0, ""},    {8, "", 0, ""},       {5, "abcdefgh", 4, "abcd"},
    };
    for (const Case &c : cases) {
        char buffer[16];
        memset(buffer, '#', sizeof(buffer));
        EXPECT_EQ(c.result, zanStr::SNPrintf(buffer, c.size, "%s", c.text)) << c.size << " " << c.text;
        EXPECT_STREQ(c.buffer, buffer) << c.size << " " << c.text;
    }
    char untouched = '#';
    // With size 0 there is no room even for a terminator, so nothing may be written.
    EXPECT_EQ(0, zanStr::SNPrintf(&untouched, 0, "%s", "abc"));
    EXPECT_EQ('#', untouched);
}

TEST(String, StrncpyAlwaysTerminates) {
    struct Case {
        const char *src;
        int size;
        const char *expected;
    };
    // The size counts the terminator: 4 holds "abc" exactly, 1 holds only the zero byte, and a
    // null source gives an empty text.
    static const Case cases[] = {
        {"abcdef", 4, "abc"}, {"ab", 8, "ab"}, {"abc", 1, ""}, {"abc", 4, "abc"}, {nullptr, 4, ""},
    };
    for (const Case &c : cases) {
        char dst[16];
        memset(dst, '#', sizeof(dst));
        zanStr::Strncpy(dst, c.src, c.size);
        EXPECT_STREQ(c.expected, dst) << (c.src ? c.src : "null") << " " << c.size;
        // The whole array was filled with '#', so this byte, the first one outside the given size,
        // changes if the copy runs on.
        EXPECT_EQ('#', dst[c.size]) << "wrote past size";
    }
    char dst[4] = {'#', '#', '#', 0};
    // Size 0 leaves the destination as it was; the zero at its end was put there by the
    // initializer.
    zanStr::Strncpy(dst, "abc", 0);
    EXPECT_STREQ("###", dst);
}

TEST(String, SearchGivesMinusOneWhenNothingIsFound) {
    const zanStr text("models/pistol.md5mesh");
    struct Case {
        const char *what;
        int result;
        int expected;
    };
    // Results count from the start of the text, not from where the search began: the search from 7
    // for "./" gives 13. For a set of characters the earliest match of any of them wins, so '/' at
    // 6 is found although '.' is listed first. A search may start at the length, 21, and simply
    // finds nothing.
    const Case cases[] = {
        {"IndexOf pistol", text.IndexOf("pistol"), 7},
        {"IndexOf rifle", text.IndexOf("rifle"), -1},
        {"IndexOf static", zanStr::IndexOf("abcabc", "ca"), 2},
        {"Find from 0", text.Find("s", 0), 5},
        {"Find from 6", text.Find("s", 6), 9},
        {"Find at length", text.Find("h", static_cast<size_t>(text.Length())), -1},
        {"Find past match", text.Find("models", 1), -1},
        {"FindFirstOf", text.FindFirstOf("./", 0), 6},
        {"FindFirstOf from", text.FindFirstOf("./", 7), 13},
        {"FindFirstOf none", text.FindFirstOf("xyz", 0), -1},
        {"FindFirstNotOf", zanStr("   x ").FindFirstNotOf(" ", 0), 3},
        {"FindFirstNotOf none", zanStr("   ").FindFirstNotOf(" ", 0), -1},
        {"FindLastOf", text.FindLastOf('/'), 6},
        {"FindLastOf none", text.FindLastOf('\\'), -1},
        {"FindLastOf empty", zanStr().FindLastOf('a'), -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.expected, c.result) << c.what;
    }
    EXPECT_TRUE(text.Contains("md5"));
    EXPECT_TRUE(text.Contains(zanStr("pistol")));
    EXPECT_FALSE(text.Contains("MD5"));
    EXPECT_TRUE(zanStr::Contains("a.qar", ".qar"));
    // A null search text is not contained in anything, which differs from Compare, where null
    // stands for an empty text.
    EXPECT_FALSE(zanStr::Contains("a.qar", nullptr));
}

TEST(String, SubstrAndMidStayInsideTheText) {
    struct Case {
        int start;
        int count;
        const char *expected;
    };
    // A count too large is cut to what is left, so start 2 with 100 gives "cdef". A negative start
    // is refused instead of being moved to 0, and a count of zero or less gives an empty string.
    static const Case cases[] = {
        {0, 3, "abc"}, {2, 100, "cdef"}, {5, 1, "f"}, {6, 1, ""}, {-1, 3, ""}, {2, 0, ""}, {2, -1, ""},
    };
    const zanStr text("abcdef");
    for (const Case &c : cases) {
        EXPECT_STREQ(c.expected, text.Substr(c.start, c.count).c_str()) << c.start << "," << c.count;
    }
    EXPECT_STREQ("", zanStr().Substr(0, 1).c_str());
    EXPECT_STREQ("cdef", text.Mid(2).c_str());
    EXPECT_STREQ("cd", text.Mid(2, 2).c_str());
    EXPECT_STREQ("", text.Mid(7, 2).c_str());
}

TEST(String, EditingInPlace) {
    struct Case {
        const char *what;
        const char *start;
        void (*edit)(zanStr &);
        const char *expected;
    };
    // Insert accepts positions from 0 to the length; other positions and a null text change
    // nothing. Erase cuts a count that is too large, and a start at the end does nothing. ToUpper
    // and ToLower change ASCII letters only, leaving bytes such as 0xE9 alone. NormalizeSlashes
    // turns each backslash into one slash, while NormalizeSlashesEx also merges runs and drops a
    // trailing slash but keeps a leading one.
    static const Case cases[] = {
        {"Erase to the end", "abcdef", [](zanStr &s) { s.Erase(2, zanStr::npos); }, "ab"},
        {"Erase two", "abcdef", [](zanStr &s) { s.Erase(1, 2); }, "adef"},
        {"Erase past the end", "abcdef", [](zanStr &s) { s.Erase(6, 1); }, "abcdef"},
        {"Erase more than left", "abcdef", [](zanStr &s) { s.Erase(4, 100); }, "abcd"},
        {"Erase nothing", "abcdef", [](zanStr &s) { s.Erase(1, 0); }, "abcdef"},
        {"Insert into empty", "", [](zanStr &s) { s.Insert("xy", 0); }, "xy"},
        {"Insert past the end", "ab", [](zanStr &s) { s.Insert("xy", 3); }, "ab"},
        {"Insert at the end", "ab", [](zanStr &s) { s.Insert("xy", 2); }, "abxy"},
        {"Insert in the middle", "ab", [](zanStr &s) { s.Insert("xy", 1); }, "axyb"},
        {"Insert negative", "ab", [](zanStr &s) { s.Insert("xy", -1); }, "ab"},
        {"Insert null", "ab", [](zanStr &s) { s.Insert(nullptr, 0); }, "ab"},
        {"Truncate", "abcdef", [](zanStr &s) { s.Truncate(3); }, "abc"},
        {"Truncate past", "abc", [](zanStr &s) { s.Truncate(3); }, "abc"},
        {"ToUpper", "ab\xE9z1", [](zanStr &s) { s.ToUpper(); }, "AB\xE9Z1"},
        {"ToLower", "AB\xC9Z1", [](zanStr &s) { s.ToLower(); }, "ab\xC9z1"},
        {"NormalizeSlashes", "a\\b\\\\c/", [](zanStr &s) { s.NormalizeSlashes(); }, "a/b//c/"},
        {"NormalizeSlashesEx", "a\\\\b//c/", [](zanStr &s) { s.NormalizeSlashesEx(); }, "a/b/c"},
        {"NormalizeSlashesEx lead", "//a", [](zanStr &s) { s.NormalizeSlashesEx(); }, "/a"},
        {"NormalizeSlashesEx trail", "a///", [](zanStr &s) { s.NormalizeSlashesEx(); }, "a"},
    };
    for (const Case &c : cases) {
        zanStr s(c.start);
        c.edit(s);
        EXPECT_STREQ(c.expected, s.c_str()) << c.what;
        // Compares the stored length with the real one, which catches an edit that moves the
        // terminator without updating the length.
        EXPECT_EQ(static_cast<int>(strlen(c.expected)), s.Length()) << c.what;
        EXPECT_TRUE(TailIsZero(s)) << c.what;
    }

    zanStr grown("abcdefghijklmnopqrstuvwxyz01234");
    // 31 + 2 characters need 34 bytes, so the insertion and the growth to 64 happen in one call.
    grown.Insert("XY", 10);
    EXPECT_STREQ("abcdefghijXYklmnopqrstuvwxyz01234", grown.c_str());
    EXPECT_EQ(64, grown.BufferSize());
}

TEST(String, ReplaceCharactersAndSubstrings) {
    zanStr chars("a-b_c d");
    // The first argument is a set of single characters, not a text to find, and the result is the
    // number of characters changed. ReplaceNot takes the set to keep and changes everything
    // outside it.
    EXPECT_EQ(3, chars.Replace("-_ ", '.'));
    EXPECT_STREQ("a.b.c.d", chars.c_str());
    zanStr others("a1b2c3");
    EXPECT_EQ(3, others.ReplaceNot("0123456789", '_'));
    EXPECT_STREQ("_1_2_3", others.c_str());
    EXPECT_EQ(0, others.Replace(nullptr, 'x'));

    struct Case {
        const char *text;
        const char *find;
        const char *with;
        const char *expected;
    };
    // Matches are taken from left to right and do not overlap: in "aaa" the first two characters
    // become "b" and the last stays. An empty search text matches nothing, since otherwise the
    // search could go on without moving forward.
    static const Case cases[] = {
        {"aaaa", "aa", "b", "bb"},
        {"aaa", "aa", "b", "ba"},
        {"abab", "ab", "ab", "abab"},
        {"abc", "", "x", "abc"},
        {"a.b.c", ".", "..", "a..b..c"}, // inserted text is not searched again
        {"$key$ and $key$", "$key$", "E", "E and E"},
        {"xyz", "q", "w", "xyz"},
        {"abc", "abc", "", ""},
    };
    for (const Case &c : cases) {
        const zanStr text(c.text);
        EXPECT_STREQ(c.expected, text.ReplaceSubstr(zanStr(c.find), zanStr(c.with)).c_str()) << c.text;
        EXPECT_STREQ(c.text, text.c_str()) << "the source stays";
    }
}

TEST(String, ReplaceAllAppliesEveryDictionaryEntry) {
    // The key is the text to look for, here with its dollar signs, and the value replaces each
    // place where it occurs. The result is a new string, and an empty dictionary gives an equal
    // copy.
    zanDict words;
    words.Add("$key$", "Enter");
    words.Add("$escape$", "Esc");
    const zanStr text("Press $key$, or $escape$ to leave; $key$ again");
    EXPECT_STREQ("Press Enter, or Esc to leave; Enter again", text.ReplaceAll(words).c_str());
    EXPECT_STREQ(text.c_str(), text.ReplaceAll(zanDict()).c_str());
}

TEST(String, PathHelpers) {
    struct Case {
        const char *text;
        const char *path;
        const char *extension;
        const char *file;
    };
    // Both kinds of slash separate folders. StripExtension cuts at the dot even when it belongs to
    // a folder name, so "dir.old/file" becomes "dir". StripFile leaves "file.txt" as it is,
    // because it has no folder part.
    static const Case cases[] = {
        // text               StripPath    StripExtension  StripFile
        {"dir/sub\\file.txt", "file.txt", "dir/sub\\file", "dir/sub\\"},
        {"file.txt", "file.txt", "file", "file.txt"},
        {"dir/", "", "dir/", "dir/"},
        {"dir/file.txt", "file.txt", "dir/file", "dir/"},
        {"dir/file", "file", "dir/file", "dir/file"},
        {"dir.old/file", "file", "dir", "dir.old/"},
        {"", "", "", ""},
    };
    for (const Case &c : cases) {
        // Each helper gets its own copy, so a cut made by one cannot reach the input of the next.
        zanStr path(c.text);
        zanStr extension(c.text);
        zanStr file(c.text);
        EXPECT_STREQ(c.path, path.StripPath().c_str()) << c.text;
        EXPECT_STREQ(c.extension, extension.StripExtension().c_str()) << c.text;
        EXPECT_STREQ(c.file, file.StripFile().c_str()) << c.text;
    }
    zanStr chained("maps/e1m1.map");
    // The second call works on the result of the first: "maps/e1m1.map" becomes "e1m1.map" and
    // then "e1m1".
    EXPECT_STREQ("e1m1", chained.StripPath().StripExtension().c_str());
}

TEST(String, PathsThatLeaveTheBaseAreRefused) {
    struct Case {
        const char *name;
        bool inside;
    };
    // A component that is exactly ".." is refused wherever it stands, even in "a/..", which would
    // not climb above the base. Names that merely begin or end with dots pass. A leading slash of
    // either kind and a colon anywhere are refused too, which covers drive letters and stream
    // names. The empty name is accepted, null is not.
    static const Case cases[] = {
        {"config.cfg", true},    {"saves/save_01.sav", true},
        {"a\\b\\c.txt", true},   {"..hidden/..x/y..", true},
        {"./shot000.png", true}, {"", true},
        {"..", false},           {"../x", false},
        {"a/../../x", false},    {"a\\..\\x", false},
        {"a/..", false},         {"/etc/passwd", false},
        {"\\share\\x", false},   {"C:\\x", false},
        {"c:x", false},          {"file.txt:stream", false},
        {nullptr, false},
    };
    // The base is shared by the whole process and other tests change it, so it is set here again.
    zanStr::SetBasePath("/games/zan");
    for (const Case &c : cases) {
        const char *shown = c.name != nullptr ? c.name : "null";
        EXPECT_EQ(c.inside, zanStr::IsPathInsideBase(c.name)) << shown;
        // Starting with old text shows that a refused name clears the output, so a caller who
        // ignores the result does not go on with an earlier path.
        zanStr path("stale");
        EXPECT_EQ(c.inside, zanStr::FormatCheckedPath(c.name, path)) << shown;
        if (c.inside) {
            EXPECT_STREQ(zanStr::FormatPath(c.name).c_str(), path.c_str()) << shown;
        } else {
            EXPECT_STREQ("", path.c_str()) << shown;
        }
    }
}

TEST(String, FormatPathJoinsTheBaseFolder) {
    // Backslashes are converted in the base as well as in the name.
    zanStr::SetBasePath("C:\\games\\zan");
    EXPECT_STREQ("C:/games/zan/saves/save_01.sav", zanStr::FormatPath("saves\\save_01.sav").c_str());
    zanStr::SetBasePath("/games/zan");
    EXPECT_STREQ("/games/zan/config.cfg", zanStr::FormatPath("config.cfg").c_str());
    zanStr::SetBasePath("/games/zan/");
    EXPECT_STREQ("/games/zan/config.cfg", zanStr::FormatPath("config.cfg").c_str()) << "one separator";

    // Long names are joined whole: a path cut at a buffer limit would name another file.
    const std::string longName = std::string(1100, 'd') + "/file.txt";
    EXPECT_EQ("/games/zan/" + longName, zanStr::FormatPath(longName.c_str()).c_str());

    // With an empty base the name must stay relative, since "/x.txt" would point at the root. The
    // empty base remains set after this test, so later code that needs a folder has to set its
    // own.
    zanStr::SetBasePath("");
    EXPECT_STREQ("./x.txt", zanStr::FormatPath("x.txt").c_str()) << "an empty base is not the root";
}

TEST(String, SplitAppendsPieces) {
    struct Case {
        const char *text;
        char delimiter;
        std::vector<std::string> staticPieces;
        std::vector<std::string> memberPieces;
    };
    // A delimiter at the end closes the last piece and does not start an empty one: "a,,b," gives
    // three pieces and "," gives one. The two forms differ when no delimiter occurs: the static
    // one adds the whole text, the member adds nothing. An empty text adds nothing in either.
    const Case cases[] = {
        {"a,,b,", ',', {"a", "", "b"}, {"a", "", "b"}},
        {",a", ',', {"", "a"}, {"", "a"}},
        {"abc", ',', {"abc"}, {}},
        {"", ',', {}, {}},
        {"one two  three", ' ', {"one", "two", "", "three"}, {"one", "two", "", "three"}},
        {",", ',', {""}, {""}},
    };
    for (const Case &c : cases) {
        zanArray<zanStr> fromStatic;
        zanStr::Split(c.text, fromStatic, c.delimiter);
        EXPECT_EQ(c.staticPieces, Pieces(fromStatic)) << c.text;
        zanArray<zanStr> fromMember;
        zanStr(c.text).Split(fromMember, c.delimiter);
        EXPECT_EQ(c.memberPieces, Pieces(fromMember)) << c.text;
    }
    zanArray<zanStr> kept;
    // Split adds to the array without clearing it, so a caller who reuses an array has to empty it
    // first.
    kept.Push(zanStr("first"));
    zanStr::Split("x;y", kept, ';');
    EXPECT_EQ((std::vector<std::string>{"first", "x", "y"}), Pieces(kept));
}

TEST(String, ToStringInEveryRadix) {
    struct Case {
        int value;
        int radix;
        const char *expected;
    };
    // Only radix 10 shows a sign; the others print the 32-bit pattern, so -5 in radix 16 is 2^32 -
    // 5, or fffffffb. A radix outside 2 to 36 gives an empty string. The smallest int is written
    // as a subtraction because 2147483648 does not fit an int, and for the same reason the
    // conversion cannot simply negate it.
    static const Case cases[] = {
        {-5, 16, "fffffffb"},
        {-5, 10, "-5"},
        {255, 16, "ff"},
        {5, 2, "101"},
        {35, 36, "z"},
        {0, 10, "0"},
        {5, 1, ""},
        {5, 37, ""},
        {-2147483647 - 1, 10, "-2147483648"},
        {-1, 2, "11111111111111111111111111111111"},
    };
    for (const Case &c : cases) {
        EXPECT_STREQ(c.expected, zanStr::ToString(c.value, c.radix).c_str())
            << c.value << " radix " << c.radix;
    }
    EXPECT_STREQ("4294967295", zanStr::ToStringU(4294967295u, 10).c_str());
    EXPECT_STREQ("", zanStr::ToStringU(7, 0).c_str());
    EXPECT_STREQ("1", zanStr::ToString(true).c_str());
    EXPECT_STREQ("0", zanStr::ToString(false).c_str());
}

TEST(String, WriteToFileWritesTheText) {
    // mkdtemp replaces the X characters in place, so the name must be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/zstring_testXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    const std::string path = std::string(folder) + "/out.txt";

    EXPECT_TRUE(zanStr("line one\nline two\n").WriteToFile(path.c_str()));
    FILE *file = fopen(path.c_str(), "r");
    ASSERT_NE(nullptr, file);
    char read[64] = {};
    // Two lines of 9 characters each: the file holds the text without its terminator. The array
    // starts as zeros, so the bytes read can be compared as a string.
    EXPECT_EQ(18u, fread(read, 1, sizeof(read), file));
    fclose(file);
    EXPECT_STREQ("line one\nline two\n", read);

    const std::string emptyPath = std::string(folder) + "/empty.txt";
    // An empty string counts as a failure and does not even create the file, so callers cannot use
    // this to make an empty one.
    EXPECT_FALSE(zanStr().WriteToFile(emptyPath.c_str()));
    EXPECT_NE(0, access(emptyPath.c_str(), F_OK));
    EXPECT_FALSE(zanStr("x").WriteToFile((std::string(folder) + "/missing/x.txt").c_str()));

    // rmdir removes only empty folders, so the file has to go first.
    remove(path.c_str());
    rmdir(folder);
}

TEST(String, UTF8ToWindows1252) {
    struct Case {
        const char *utf8;
        const char *expected;
    };
    // Each character is decoded to its code point and then mapped to one byte. Below 128 and from
    // 160 to 255 the value stays; a few others come from a table, such as 0x20AC to 0x80; the rest
    // become the replacement. A malformed or cut sequence ends the conversion instead, keeping
    // what came before it, so "ab" survives.
    static const Case cases[] = {
        {"\xE2\x82\xAC", "\x80"},           // euro sign
        {"\xC3\xA9", "\xE9"},               // e acute
        {"\xE4\xB8\xAD", "?"},              // a CJK character
        {"\xE2\x84\xA2", "\x99"},           // trade mark, the table's last entry
        {"\xC5\x92", "\x8C"},               // OE ligature, the table's first entry
        {"\xC2\x80", "?"},                  // a C1 control
        {"\xC4\x80", "?"},                  // between 255 and the table
        {"\xE2\x80\x95", "?"},              // inside the table's range, not in it
        {"\xC2\xA0x\xC3\xBF", "\xA0x\xFF"}, // 160 and 255 map to themselves
        {"abc", "abc"},
        {"caf\xC3\xA9 \xE2\x80\x93 ok", "caf\xE9 \x96 ok"},
        {"\x80", ""},         // not UTF-8
        {"ab\xE2\x82", "ab"}, // cut short at the end
    };
    for (const Case &c : cases) {
        EXPECT_STREQ(c.expected, zanStr::UTF8CharToString(c.utf8, '?').c_str()) << c.utf8;
    }
    // A replacement of 0 drops the character instead of ending the text there. The literal is
    // split because the 'b' would otherwise be read as another digit of the hex escape.
    EXPECT_STREQ("ab", zanStr::UTF8CharToString("a\xE4\xB8\xAD"
                                                "b",
                                                0)
                           .c_str());
}

TEST(UCS4String, DecodesUTF8OrBytes) {
    zanUCS4Str text;
    // A failed decode leaves a null buffer and size 0, which differs from an empty text, whose
    // size is 1 for its terminator.
    EXPECT_FALSE(text.FromCString("\x80", zanUCS4Str::ENCODING_UTF8));
    EXPECT_EQ(nullptr, text.Data());
    EXPECT_EQ(0u, text.Size());

    // The same byte is valid here because each byte becomes one code point without decoding.
    EXPECT_TRUE(text.FromCString("\x80", zanUCS4Str::ENCODING_BYTES));
    ASSERT_EQ(2u, text.Size());
    EXPECT_EQ(0x80u, text[0]);
    EXPECT_EQ(0u, text[1]);

    struct Case {
        const char *utf8;
        std::vector<uint32_t> codePoints;
    };
    // The size includes the final zero. In the four-byte case the payload bits are 0, 0x1F, 0x18
    // and 0, which join to 0x1F600. The six-byte form carries 31 bits, so the largest value is
    // 0x7FFFFFFF, well beyond the Unicode range.
    const Case cases[] = {
        {"", {0}},
        {"A\xC3\xA9", {'A', 0xE9, 0}},
        {"\xE2\x82\xAC", {0x20AC, 0}},
        {"\xF0\x9F\x98\x80", {0x1F600, 0}},
        {"\xFD\xBF\xBF\xBF\xBF\xBF", {0x7FFFFFFF, 0}},
        {"x\xE2\x82", {'x', 0}}, // the cut sequence ends the text
    };
    for (const Case &c : cases) {
        // The same object takes each text in turn, so a decode must replace the previous contents
        // entirely.
        ASSERT_TRUE(text.FromCString(c.utf8, zanUCS4Str::ENCODING_UTF8)) << c.utf8;
        EXPECT_EQ(c.codePoints, std::vector<uint32_t>(text.Data(), text.Data() + text.Size())) << c.utf8;
    }

    zanUCS4Str copy(text);
    // A copy has its own buffer; sharing one would let both destructors release it.
    EXPECT_NE(text.Data(), copy.Data());
    EXPECT_EQ(text.Size(), copy.Size());
    zanUCS4Str moved(std::move(copy));
    EXPECT_EQ(nullptr, copy.Data());
    EXPECT_EQ(0u, copy.Size());
    EXPECT_EQ('x', moved[0]);
    EXPECT_FALSE(text.FromCString(nullptr, zanUCS4Str::ENCODING_UTF8));
}

TEST(UCS4String, LeadBytesAndCharacterCounts) {
    struct LeadCase {
        unsigned lead;
        int length;
    };
    // The lead byte alone decides the length. 0x80 to 0xBF are continuation bytes and cannot start
    // a character, and 0xFE and 0xFF do not occur in this encoding; these give -1. The pairs are
    // the first and last byte of each range.
    static const LeadCase leads[] = {
        {0x00, 1}, {0x7F, 1}, {0x80, -1}, {0xBF, -1}, {0xC0, 2}, {0xDF, 2}, {0xE0, 3},  {0xEF, 3},
        {0xF0, 4}, {0xF7, 4}, {0xF8, 5},  {0xFB, 5},  {0xFC, 6}, {0xFD, 6}, {0xFE, -1}, {0xFF, -1},
    };
    for (const LeadCase &c : leads) {
        EXPECT_EQ(c.length, zanUCS4Str::CharLengthUTF8(static_cast<unsigned char>(c.lead))) << c.lead;
    }

    struct CountCase {
        const char *text;
        int result;
        size_t count;
    };
    // The result is 0 for success and -1 for a bad byte, and the count covers the whole characters
    // before it. A sequence cut off by the end of the text is not an error, matching FromCString:
    // "ab" plus two stray bytes counts 2. The literals are split where the next letter would
    // extend the hex escape.
    static const CountCase counts[] = {
        {"", 0, 0},
        {"abc", 0, 3},
        {"a\xC3\xA9"
         "b",
         0, 3},
        {"ab\x80"
         "cd",
         -1, 2},
        {"ab\xE2\x82", 0, 2},
    };
    for (const CountCase &c : counts) {
        // 99 matches no expected count, so a call that leaves the output unset is noticed.
        size_t count = 99;
        EXPECT_EQ(c.result, zanUCS4Str::LengthUTF8(c.text, &count)) << c.text;
        EXPECT_EQ(c.count, count) << c.text;
    }
}

TEST(UCS4String, ContinueAfterABadIndexReadsZero) {
    // With this value a failed assertion lets the program go on instead of exiting, so the
    // fallback value of a bad index can be tested in this process.
    setenv("ZAN_HEADLESS", "Continue", 1);
    zanUCS4Str empty;
    EXPECT_EQ(0u, empty[0]);
    zanUCS4Str text;
    ASSERT_TRUE(text.FromCString("ab", zanUCS4Str::ENCODING_UTF8));
    // The size is 3 with the terminator, so 3 is the first index out of range.
    EXPECT_EQ(0u, text[3]);
    EXPECT_EQ('b', text[1]);
    // The environment outlives the test, so it is set back to the value under which assertions end
    // the process.
    setenv("ZAN_HEADLESS", "1", 1);
}

TEST(UCS4StringDeathTest, BadIndexAsserts) {
    // In this style gtest starts the test program anew for each child, so the checked statement
    // does not run in a fork of a process that may have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    zanUCS4Str text;
    ASSERT_TRUE(text.FromCString("ab", zanUCS4Str::ENCODING_UTF8));
    // The variable is set inside the statement, so it changes only the child, which exits with
    // code 1 after printing the condition.
    EXPECT_EXIT(
        {
            setenv("ZAN_HEADLESS", "1", 1);
            (void)text[3];
        },
        ::testing::ExitedWithCode(1), "Condition: idx < m_size");
    zanUCS4Str empty;
    // Index 0 would also fail the size check, since the size is 0; the expected message shows that
    // the null buffer is tested first.
    EXPECT_EXIT(
        {
            setenv("ZAN_HEADLESS", "1", 1);
            (void)empty[0];
        },
        ::testing::ExitedWithCode(1), "Condition: m_pBuffer != nullptr");
}

// A length past the bound is refused before anything grows or overflows its int.
TEST(String, AGrowthPastTheBoundIsFatalBeforeItGrows) {
    // The bound itself is allowed: maxLength - 1 plus 1 passes, one more does not. Two times 2^30
    // is 2^31, which overflows a 32-bit int, so the check cannot rely on a plain int sum.
    EXPECT_TRUE(zanStr::CanAppend(zanStr::maxLength - 1, 1));
    EXPECT_FALSE(zanStr::CanAppend(zanStr::maxLength, 1));
    EXPECT_FALSE(zanStr::CanAppend(1 << 30, 1 << 30));
    // The source "x" has far fewer characters than the length claims, so the refusal must also
    // come before the source is read. Resize counts bytes with the terminator: maxLength + 2 bytes
    // would hold maxLength + 1 characters, one too many.
    const struct {
        const char *name;
        void (*grow)(zanStr &s);
    } cases[] = {
        {"append", [](zanStr &s) { s.Concat("x", 0x7FFFFFFF); }},
        {"copy", [](zanStr &s) { s.CopyNew("x", 0x7FFFFFFF); }},
        {"room", [](zanStr &s) { s.CheckSize(0x7FFFFFFF, true); }},
        {"resize", [](zanStr &s) { s.Resize(zanStr::maxLength + 2, true); }},
    };
    for (const auto &c : cases) {
        zanStr s("ab");
        EXPECT_EXIT(c.grow(s), testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR), "a string may hold")
            << c.name;
    }
}
