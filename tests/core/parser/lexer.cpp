/*
 * Tests zanLexer from single tokens to defines and the skipping of brace bodies. Most tests build
 * a lexer with MakeLexer, read it with Find or a typed getter, and compare type, text and position
 * against a table of cases. Input that the lexer refuses ends the process, so those cases run as
 * death tests that match the exit code and the message. The define table belongs to the whole
 * process, so tests that fill it here use the LexerDefines fixture, which empties it before and
 * after.
 */
#include "core/parser/lexer.h"

#include "framework/heap.h"
#include "framework/log.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every lexer here reads a heap copy of exactly the text's bytes, with no 0 after them, so the
// address sanitizer catches any read past the end.
std::unique_ptr<zanLexer> MakeLexer(const std::string &text, unsigned int flags = 0,
                                    const char *name = "test.txt") {
    // Stays null for an empty text, so the lexer is then given a null pointer with length 0.
    unsigned char *bytes = nullptr;
    if (!text.empty()) {
        // The buffer has to come from zanMalloc because the lexer takes it over.
        // ATakenTextIsTheCallersToFree takes it back and releases it with zanFree.
        bytes = static_cast<unsigned char *>(zanMalloc(text.size(), zan::hb_static));
        memcpy(bytes, text.data(), text.size());
    }
    auto lexer = std::make_unique<zanLexer>(name, bytes, text.size());
    lexer->SetFlags(flags);
    return lexer;
}

// One token as the tables state it. The line is the one the lexer has reached, so a string or
// newline token that crosses a line feed carries the later line.
struct token_t {
    int type;
    std::string text;
    int line; // the lexer's line after the token was read

    bool operator==(const token_t &other) const {
        return type == other.type && text == other.text && line == other.line;
    }
};

// gtest picks this up for its failure messages; without it a mismatch would be shown as raw bytes.
std::ostream &operator<<(std::ostream &out, const token_t &t) {
    return out << "{" << t.type << ", \"" << t.text << "\", line " << t.line << "}";
}

// Reads the whole text and returns its tokens. Each token's length is checked against its text on
// the way, and the type left at the end must be TK_EOF, not that of the last token.
std::vector<token_t> Tokenize(const std::string &text, unsigned int flags = 0) {
    std::unique_ptr<zanLexer> lexer = MakeLexer(text, flags);
    std::vector<token_t> tokens;
    while (lexer->Find()) {
        tokens.push_back({lexer->GetTokenType(), lexer->GetToken(), lexer->GetLine()});
        EXPECT_EQ(strlen(lexer->GetToken()), lexer->GetTokenLength());
    }
    EXPECT_EQ(zanLexer::TK_EOF, lexer->GetTokenType());
    return tokens;
}

using zanTest::Literal;

// The fatal error as the system prints it, for a lexer named test.txt.
std::string FatalMessage(const std::string &message, int line, int column) {
    // The message goes through Literal because it holds parentheses, dots and braces, which
    // EXPECT_EXIT would read as a regular expression.
    return Literal("test.txt : " + message + "\n(line = " + std::to_string(line) +
                   ", pos = " + std::to_string(column) + ")");
}

// Stops before the line number, for tables in which only the message matters. The pattern need
// only match a part of the output, so the open end is enough.
std::string FatalMessage(const std::string &message) {
    return Literal("test.txt : " + message + "\n(line = ");
}

class LexerDeathTest : public ::testing::Test {
  protected:
    // In this style gtest starts the test program again for each death statement, so the statement
    // does not run in a fork of a process that may have other threads.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The define table is process-wide and keeps every record; these tests start and end empty.
class LexerDefines : public ::testing::Test {
  protected:
    // Emptied here so that no define left by another test changes a token, and again in TearDown
    // so that none of these names replaces an identifier later.
    void SetUp() override { zanLexer::defines.DeleteAll(); }
    void TearDown() override { zanLexer::defines.DeleteAll(); }
};

using zl = zanLexer;

// A number starts with a digit, '-' or '.' and runs on over those characters, so "3-4" is one
// number, while "1.5e3" splits into 1.5 and the identifier e3. Bytes above 0x7F continue a name or
// a number but start neither: the leading two bytes of the "\xC3\xA9t" case are dropped.
TEST(Lexer, TokenTypes) {
    // With LF_DOT_ENDS_IDENTIFIER a dot splits a name only after a letter or an underscore. After
    // a digit or '-' it stays inside: "a1.5" and "b-.x" are one token each, but "c_.y" gives
    // three.
    struct tokenCase_t {
        const char *text;
        unsigned int flags;
        std::vector<token_t> expected;
    };
    // The literal is split because c and d are hex digits and would be taken into the \x7F escape.
    // The string is named because the table keeps only a pointer to its bytes.
    const std::string withDelete = std::string("ab\x7F") + "cd";
    // The byte 0x7F ends a token and vanishes. In a string it cuts the text, but reading goes on
    // to the closing quote, so the case with ab and cd in quotes gives "ab" and then x. With
    // LF_NEWLINES a line feed becomes a token, except one that ends a // comment or lies in a
    // block comment. A block comment that is never closed ends the text without an error.
    const tokenCase_t cases[] = {
        {"# : ; ' $ / = { } ( ) [ ] ,",
         0,
         {{zl::TK_POUND, "#", 1},
          {zl::TK_COLON, ":", 1},
          {zl::TK_SEMICOLON, ";", 1},
          {zl::TK_QUOTE, "'", 1},
          {zl::TK_DOLLAR, "$", 1},
          {zl::TK_FORWARDSLASH, "/", 1},
          {zl::TK_EQUAL, "=", 1},
          {zl::TK_LBRACE, "{", 1},
          {zl::TK_RBRACE, "}", 1},
          {zl::TK_LPAREN, "(", 1},
          {zl::TK_RPAREN, ")", 1},
          {zl::TK_LBRACKET, "[", 1},
          {zl::TK_RBRACKET, "]", 1},
          {zl::TK_COMMA, ",", 1}}},
        {"a/b", 0, {{zl::TK_IDENTIFIER, "a", 1}, {zl::TK_FORWARDSLASH, "/", 1}, {zl::TK_IDENTIFIER, "b", 1}}},
        {"x<=1", 0, {{zl::TK_IDENTIFIER, "x", 1}, {zl::TK_LEQUAL, "<=", 1}, {zl::TK_NUMBER, "1", 1}}},
        {"x< =1",
         0,
         {{zl::TK_IDENTIFIER, "x", 1},
          {zl::TK_LESS, "<", 1},
          {zl::TK_EQUAL, "=", 1},
          {zl::TK_NUMBER, "1", 1}}},
        {"a>b>=c>",
         0,
         {{zl::TK_IDENTIFIER, "a", 1},
          {zl::TK_GREATER, ">", 1},
          {zl::TK_IDENTIFIER, "b", 1},
          {zl::TK_GEQUAL, ">=", 1},
          {zl::TK_IDENTIFIER, "c", 1},
          {zl::TK_GREATER, ">", 1}}},
        {"-12.5 3-4", 0, {{zl::TK_NUMBER, "-12.5", 1}, {zl::TK_NUMBER, "3-4", 1}}},
        {"1.5e3", 0, {{zl::TK_NUMBER, "1.5", 1}, {zl::TK_IDENTIFIER, "e3", 1}}},
        {"- .", 0, {{zl::TK_NUMBER, "-", 1}, {zl::TK_NUMBER, ".", 1}}},
        {"_a1-b.c", 0, {{zl::TK_IDENTIFIER, "_a1-b.c", 1}}},
        {"foo.bar", 0, {{zl::TK_IDENTIFIER, "foo.bar", 1}}},
        {"foo.bar",
         zl::LF_DOT_ENDS_IDENTIFIER,
         {{zl::TK_IDENTIFIER, "foo", 1}, {zl::TK_NUMBER, ".", 1}, {zl::TK_IDENTIFIER, "bar", 1}}},
        {"a1.5 b-.x c_.y",
         zl::LF_DOT_ENDS_IDENTIFIER,
         {{zl::TK_IDENTIFIER, "a1.5", 1},
          {zl::TK_IDENTIFIER, "b-.x", 1},
          {zl::TK_IDENTIFIER, "c_", 1},
          {zl::TK_NUMBER, ".", 1},
          {zl::TK_IDENTIFIER, "y", 1}}},
        {"\"a b\" c", 0, {{zl::TK_STRING, "a b", 1}, {zl::TK_IDENTIFIER, "c", 1}}},
        {"\"\"", 0, {{zl::TK_STRING, "", 1}}},
        {"\"two\nlines\" x", 0, {{zl::TK_STRING, "two\nlines", 2}, {zl::TK_IDENTIFIER, "x", 2}}},
        {"\"// not /* a comment\"", 0, {{zl::TK_STRING, "// not /* a comment", 1}}},
        {"\"abc\"",
         zl::LF_QUOTES,
         {{zl::TK_QUOTE, "\"", 1}, {zl::TK_IDENTIFIER, "abc", 1}, {zl::TK_QUOTE, "\"", 1}}},
        {"a & b",
         zl::LF_SYMBOLS,
         {{zl::TK_IDENTIFIER, "a", 1}, {zl::TK_SYMBOL, "&", 1}, {zl::TK_IDENTIFIER, "b", 1}}},
        {"a \t b", 0, {{zl::TK_IDENTIFIER, "a", 1}, {zl::TK_IDENTIFIER, "b", 1}}},
        {"a \t b",
         zl::LF_BLANKS,
         {{zl::TK_IDENTIFIER, "a", 1}, {zl::TK_WHITESPACE, " \t ", 1}, {zl::TK_IDENTIFIER, "b", 1}}},
        {"a b\nc",
         zl::LF_NEWLINES,
         {{zl::TK_IDENTIFIER, "a", 1},
          {zl::TK_IDENTIFIER, "b", 1},
          {zl::TK_NEWLINE, "\n", 2},
          {zl::TK_IDENTIFIER, "c", 2}}},
        {"a // note\nb /* x\ny */ c",
         zl::LF_NEWLINES,
         {{zl::TK_IDENTIFIER, "a", 1}, {zl::TK_IDENTIFIER, "b", 2}, {zl::TK_IDENTIFIER, "c", 3}}},
        {"// comment\nfoo", 0, {{zl::TK_IDENTIFIER, "foo", 2}}},
        {"/* spans\n a line */ 7", 0, {{zl::TK_NUMBER, "7", 2}}},
        {"a/**/b /***/ c",
         0,
         {{zl::TK_IDENTIFIER, "a", 1}, {zl::TK_IDENTIFIER, "b", 1}, {zl::TK_IDENTIFIER, "c", 1}}},
        {"a /* never closed", 0, {{zl::TK_IDENTIFIER, "a", 1}}},
        {"a\r\nb\n\n", 0, {{zl::TK_IDENTIFIER, "a", 1}, {zl::TK_IDENTIFIER, "b", 2}}},
        {"caf\xC3\xA9 x", 0, {{zl::TK_IDENTIFIER, "caf\xC3\xA9", 1}, {zl::TK_IDENTIFIER, "x", 1}}},
        {"\xC3\xA9t\xC3\xA9 12\xC3\xA9",
         0,
         {{zl::TK_IDENTIFIER, "t\xC3\xA9", 1}, {zl::TK_NUMBER, "12\xC3\xA9", 1}}},
        {"\"\xC3\xA9t\xC3\xA9\"", 0, {{zl::TK_STRING, "\xC3\xA9t\xC3\xA9", 1}}},
        {withDelete.c_str(), 0, {{zl::TK_IDENTIFIER, "ab", 1}, {zl::TK_IDENTIFIER, "cd", 1}}},
        {"12\x7F"
         "3 \x7F x",
         0,
         {{zl::TK_NUMBER, "12", 1}, {zl::TK_NUMBER, "3", 1}, {zl::TK_IDENTIFIER, "x", 1}}},
        {"\"ab\x7F"
         "cd\" x",
         0,
         {{zl::TK_STRING, "ab", 1}, {zl::TK_IDENTIFIER, "x", 1}}},
        {"", 0, {}},
    };
    for (const tokenCase_t &c : cases) {
        // The text is a C string, so no row can contain a 0 byte; the next test covers that case.
        EXPECT_EQ(c.expected, Tokenize(c.text, c.flags)) << "text: " << c.text << " flags: " << c.flags;
    }
}

// The text ends at a 0 byte, wherever it sits.
TEST(Lexer, ZeroByteEndsTheText) {
    // The length is passed because a std::string made from the bare literal would stop at the 0
    // itself.
    EXPECT_EQ((std::vector<token_t>{{zl::TK_IDENTIFIER, "a", 1}}), Tokenize(std::string("a\0b", 3)));

    std::unique_ptr<zanLexer> lexer = MakeLexer(std::string("x\0y", 3));
    EXPECT_TRUE(lexer->CheckState());
    EXPECT_TRUE(lexer->Find());
    // After x the next byte is the 0, so CheckState is false although two of the three bytes are
    // unread. Find had just succeeded, so it is this call that turns the token type into TK_EOF.
    EXPECT_FALSE(lexer->CheckState());
    EXPECT_EQ(zl::TK_EOF, lexer->GetTokenType());
}

TEST(Lexer, EmptyTextEndsAtOnce) {
    std::unique_ptr<zanLexer> lexer = MakeLexer("");
    // CheckState comes before any Find here, and the type is already TK_EOF afterwards.
    EXPECT_FALSE(lexer->CheckState());
    EXPECT_EQ(zl::TK_EOF, lexer->GetTokenType());
    EXPECT_FALSE(lexer->Find());
    EXPECT_EQ(zl::TK_EOF, lexer->GetTokenType());
    // At the end GetChar gives 0 and does not read a byte.
    EXPECT_EQ(0, lexer->GetChar());
}

// Every token kind can sit on the last byte of an unterminated buffer; none reads past it.
TEST(Lexer, TextWithoutATerminatorIsNeverReadPast) {
    // Each text stops where the lexer would like to see one more byte: after '<' for a '=', after
    // '/' for a second '/' or '*', inside a comment for its end.
    const char *endings[] = {"abc", "12", "<", ">", "/", "a/", "/*", "/* *", "//", "  ", "#", "x\r", "\n"};
    for (const char *text : endings) {
        // The second set of flags turns blanks, line feeds and symbols into tokens, which sends
        // the same endings through other branches.
        for (unsigned int flags : {0u, zl::LF_BLANKS | zl::LF_NEWLINES | zl::LF_SYMBOLS}) {
            std::unique_ptr<zanLexer> lexer = MakeLexer(text, flags);
            // Reading is all that is wanted here; the result is checked once Find has given up.
            while (lexer->Find()) {
            }
            EXPECT_FALSE(lexer->CheckState()) << text;
            EXPECT_EQ(0, lexer->GetChar()) << text;
        }
    }
}

TEST(Lexer, LongestTokensFitTheBuffer) {
    // The limit counts the characters of the token itself. The quotes around a string do not
    // count, so the quoted case is two bytes longer in the source.
    const std::string longest(zl::MAX_TOKEN_LENGTH, 'a');
    const std::string cases[] = {"\"" + longest + "\"", longest, std::string(zl::MAX_TOKEN_LENGTH, '7')};
    for (const std::string &text : cases) {
        // The word after the long token shows that the lexer stopped exactly at its end.
        std::unique_ptr<zanLexer> lexer = MakeLexer(text + " end");
        ASSERT_TRUE(lexer->Find());
        EXPECT_EQ(static_cast<unsigned int>(zl::MAX_TOKEN_LENGTH), lexer->GetTokenLength())
            << text.substr(0, 2);
        ASSERT_TRUE(lexer->Find());
        EXPECT_STREQ("end", lexer->GetToken());
    }
    std::unique_ptr<zanLexer> lexer = MakeLexer("\"" + longest + "\"");
    // The string token is fetched through its own getter, so it needs room for the longest text as
    // well.
    lexer->GetString();
    EXPECT_EQ(longest, lexer->GetStringToken());

    // With LF_BLANKS a run of blanks is gathered into one token, so the same limit holds for it.
    const std::string blanks(zl::MAX_TOKEN_LENGTH, ' ');
    lexer = MakeLexer(blanks + "x", zl::LF_BLANKS);
    ASSERT_TRUE(lexer->Find());
    EXPECT_EQ(zl::TK_WHITESPACE, lexer->GetTokenType());
    EXPECT_EQ(blanks, lexer->GetToken());
}

TEST_F(LexerDeathTest, OverlongTokensAreFatal) {
    const std::string tooLong(zl::MAX_TOKEN_LENGTH + 1, 'a');
    struct overlongCase_t {
        std::string text;
        unsigned int flags;
        const char *message;
        int column; // after the byte that does not fit
    };
    // Columns count from 1. In a name the first byte too many is number MAX_TOKEN_LENGTH + 1, and
    // the column after it is MAX_TOKEN_LENGTH + 2; the opening quote moves this on by one for a
    // string. The row with \xC3 shows that bytes are counted, not characters.
    const overlongCase_t cases[] = {
        {"\"" + tooLong + "\"", 0, "string is too long", zl::MAX_TOKEN_LENGTH + 3},
        {tooLong, 0, "token is too long", zl::MAX_TOKEN_LENGTH + 2},
        {std::string(zl::MAX_TOKEN_LENGTH + 1, '5'), 0, "token is too long", zl::MAX_TOKEN_LENGTH + 2},
        {"x" + std::string(zl::MAX_TOKEN_LENGTH, '\xC3'), 0, "token is too long", zl::MAX_TOKEN_LENGTH + 2},
        {std::string(zl::MAX_TOKEN_LENGTH + 1, '\t'), zl::LF_BLANKS, "token is too long",
         zl::MAX_TOKEN_LENGTH + 2},
    };
    for (const overlongCase_t &c : cases) {
        EXPECT_EXIT(
            {
                std::unique_ptr<zanLexer> lexer = MakeLexer(c.text, c.flags);
                lexer->Find();
            },
            ::testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR), FatalMessage(c.message, 1, c.column))
            << c.text.substr(0, 3);
    }
}

TEST_F(LexerDeathTest, UnclosedStringIsFatal) {
    EXPECT_EXIT(
        {
            std::unique_ptr<zanLexer> lexer = MakeLexer("a\n\"abc");
            lexer->Find();
            lexer->Find();
        },
        ::testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR), FatalMessage("missing closing quote", 2, 5));
    // The 0 byte ends the text even inside a string, so the quote after cd does not close it. The
    // quote, a and b fill columns 1 to 3, which puts the error at column 4.
    EXPECT_EXIT(
        {
            std::unique_ptr<zanLexer> lexer = MakeLexer(std::string("\"ab\0cd\"", 7));
            lexer->Find();
        },
        ::testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR), FatalMessage("missing closing quote", 1, 4));
}

TEST_F(LexerDeathTest, UnknownSymbolNamesFileLineAndColumn) {
    EXPECT_EXIT(
        {
            std::unique_ptr<zanLexer> lexer = MakeLexer("a\nbc&");
            while (lexer->Find()) {
            }
        },
        ::testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR),
        "Error - " + FatalMessage("Unknown symbol: &", 2, 4));
    // A buffer cut from a larger text counts from where it stood in that text.
    EXPECT_EXIT(
        {
            std::unique_ptr<zanLexer> lexer = MakeLexer("a\nbc&");
            lexer->PlaceAt(7, 10);
            while (lexer->Find()) {
            }
        },
        ::testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR),
        "Error - " + FatalMessage("Unknown symbol: &", 8, 4));
    // On the first line the column shifts too: x stands at 5 and '&' at 6, so the message says 7.
    // In the case before, the error is on the second line of the piece, so the line goes from 7 to
    // 8 and the column stays 4.
    EXPECT_EXIT(
        {
            std::unique_ptr<zanLexer> lexer = MakeLexer("x&");
            lexer->PlaceAt(3, 5);
            while (lexer->Find()) {
            }
        },
        ::testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR),
        "Error - " + FatalMessage("Unknown symbol: &", 3, 7));
}

// Token text reaches the messages as data, never as a format.
TEST_F(LexerDeathTest, TokenTextInMessagesIsNotAFormat) {
    // The eight characters and two quotes end at column 10, so the message says 11. As a printf
    // format, %n would write through an argument that was not passed.
    EXPECT_EXIT(MakeLexer("\"%s%n%s%n\"")->GetNumber(), ::testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR),
                FatalMessage("%s%n%s%n is not a number", 1, 11));
}

TEST(Lexer, TypedGetters) {
    // The second round turns blanks and quotes into tokens. The getters must give the same values,
    // which means they pass over blanks and read a string in spite of LF_QUOTES.
    for (unsigned int flags : {0u, static_cast<unsigned int>(zl::LF_BLANKS | zl::LF_QUOTES)}) {
        std::unique_ptr<zanLexer> lexer = MakeLexer(
            "12 -3 2.5 \"a string\" name {1 2} {1 2 3} { 1 2 3 4 } \"1 2\" \"4 5 6\" \"7 8 9 10\" \"1.5\"",
            flags);
        EXPECT_EQ(12, lexer->GetNumber());
        EXPECT_EQ(-3, lexer->GetNumber());
        EXPECT_FLOAT_EQ(2.5f, lexer->GetFloat());
        lexer->GetString();
        EXPECT_STREQ("a string", lexer->GetToken());
        // GetString leaves the text in the ordinary token and in the string token, so both are
        // checked.
        EXPECT_STREQ("a string", lexer->GetStringToken());
        EXPECT_EQ(flags, lexer->GetFlags()) << "the quote flag comes back after a string read";
        lexer->GetIdentifier();
        EXPECT_STREQ("name", lexer->GetToken());

        // The braced getters read '{', the numbers and '}' as separate tokens, so blanks inside
        // the braces make no difference.
        const zanVec2 v2 = lexer->GetVector2();
        EXPECT_EQ(1.0f, v2.x);
        EXPECT_EQ(2.0f, v2.y);
        const zanVec3 v3 = lexer->GetVector3();
        EXPECT_EQ(3.0f, v3.z);
        const zanVec4 v4 = lexer->GetVector4();
        EXPECT_EQ(1.0f, v4.x);
        EXPECT_EQ(4.0f, v4.w);

        // These getters read one quoted string and take the numbers out of its text.
        const zanVec2 s2 = lexer->GetVectorString2();
        EXPECT_EQ(2.0f, s2.y);
        const zanVec3 s3 = lexer->GetVectorString3();
        EXPECT_EQ(4.0f, s3.x);
        EXPECT_EQ(6.0f, s3.z);
        const zanVec4 s4 = lexer->GetVectorString4();
        EXPECT_EQ(7.0f, s4.x);
        EXPECT_EQ(10.0f, s4.w);
        // The string holds the single number 1.5, and the components without a number are 0.
        const zanVec3 partial = lexer->GetVectorString3();
        EXPECT_EQ(1.5f, partial.x);
        EXPECT_EQ(0.0f, partial.y);
        EXPECT_EQ(0.0f, partial.z);
        EXPECT_FALSE(lexer->Find());
    }
}

TEST(Lexer, NumberValuesAreWhatAtoiAndAtofMake) {
    // "3-4" is one number token, and atoi stops at the second '-', which leaves 3. The lone '-' is
    // a number token too, and its value is 0.
    std::unique_ptr<zanLexer> lexer = MakeLexer("3-4 1.5e3 - 0.25");
    EXPECT_EQ(3, lexer->GetNumber());
    EXPECT_FLOAT_EQ(1.5f, lexer->GetFloat());
    // Takes the rest of "1.5e3", which would otherwise meet the next GetNumber and be refused.
    lexer->GetIdentifier(); // e3
    EXPECT_EQ(0, lexer->GetNumber());
    EXPECT_FLOAT_EQ(0.25f, lexer->GetFloat());
}

TEST_F(LexerDeathTest, GettersRefuseTheWrongToken) {
    // The lambdas in the table capture nothing, so they convert to this plain function pointer.
    struct getterCase_t {
        const char *text;
        void (*read)(zanLexer &lexer);
        const char *message;
    };
    // The pair at the end of a message is the type found and then the type expected: a comma is 17
    // as the found token in one row and 17 as the expected one in the last. A change in the
    // numbering of the token types has to be repeated here.
    const getterCase_t cases[] = {
        {"abc", [](zanLexer &l) { l.GetNumber(); }, "abc is not a number"},
        {"x", [](zanLexer &l) { l.GetFloat(); }, "x is not a float"},
        {"", [](zanLexer &l) { l.GetFloat(); }, " is not a float"},
        {"12", [](zanLexer &l) { l.GetString(); }, "Expected a string, but found: 12 (1 : 2)"},
        {"12", [](zanLexer &l) { l.GetIdentifier(); }, "12 is not a identifier"},
        {"1 2 3", [](zanLexer &l) { l.GetVector3(); }, "Expected {, but found: 1 (1 : 11)"},
        {"{1 2 3 4}", [](zanLexer &l) { l.GetVector3(); }, "Expected }, but found: 4 (1 : 12)"},
        {"{1 x}", [](zanLexer &l) { l.GetVector2(); }, "x is not a float"},
        {"x", [](zanLexer &l) { l.ExpectNextToken(zl::TK_EQUAL); }, "Invalid token: x"},
        {",", [](zanLexer &l) { l.ExpectNextToken(zl::TK_SEMICOLON); },
         "Expected a semicolon, but found: , (17 : 5)"},
        {"$", [](zanLexer &l) { l.ExpectNextToken(zl::TK_POUND); },
         "Expected a pound sign, but found: $ (8 : 3)"},
        {"a",
         [](zanLexer &l) {
             // MustMatchToken looks at the current token and reads none, so one has to be read
             // first. ExpectNextToken does its own reading.
             l.Find();
             l.MustMatchToken(zl::TK_COMMA);
         },
         "Expected a comma, but found: a (18 : 17)"},
    };
    for (const getterCase_t &c : cases) {
        EXPECT_EXIT(
            {
                std::unique_ptr<zanLexer> lexer = MakeLexer(c.text);
                c.read(*lexer);
            },
            ::testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR), FatalMessage(c.message))
            << c.text;
    }
}

TEST(Lexer, ExpectationsSkipBlankTokensAndSuspendQuotes) {
    // With these flags a plain Find would return a blank token first, and the quote as a token of
    // its own.
    std::unique_ptr<zanLexer> lexer = MakeLexer("  {  \"q\" ", zl::LF_BLANKS | zl::LF_QUOTES);
    lexer->ExpectNextToken(zl::TK_LBRACE);
    // Asking for TK_STRING sets LF_QUOTES aside for this one read; the check of GetFlags below
    // shows that it comes back.
    lexer->ExpectNextToken(zl::TK_STRING);
    EXPECT_STREQ("q", lexer->GetStringToken());
    EXPECT_EQ(zl::LF_BLANKS | zl::LF_QUOTES, lexer->GetFlags());
    // Only a blank is left. Find would return it as a token, but this method passes over blanks
    // and so reaches the end.
    EXPECT_FALSE(lexer->FindNextValidToken());
}

TEST(Lexer, EscapedStringToken) {
    struct escapeCase_t {
        const char *text;
        const char *expected;
    };
    // The raw literals hand the lexer a backslash and a letter, not the control character. A known
    // escape becomes its character, and an unknown one such as \x loses only the backslash.
    const escapeCase_t cases[] = {
        {R"("plain")", "plain"},
        {R"("a\nb\rc\td")", "a\nb\rc\td"},
        {R"("back\\slash")", "back\\slash"},
        {R"("\q\"")", "q"}, // the string ends at the second quote: its text is \q\ and the last backslash
                            // goes
        {R"("keep \x")", "keep x"},
    };
    for (const escapeCase_t &c : cases) {
        std::unique_ptr<zanLexer> lexer = MakeLexer(c.text);
        // EscapedStringToken converts the string read last, so it has to be read first.
        lexer->GetString();
        EXPECT_STREQ(c.expected, lexer->EscapedStringToken().c_str()) << c.text;
    }
}

// UnFind goes back to where the token began, whatever it consumed or turned into.
TEST_F(LexerDefines, UnFindReturnsToWhereTheTokenStarted) {
    // A define's token has the length of its value, not of its name. One value here is longer than
    // its name and the other shorter, so a step back by token length would miss the start in
    // either direction.
    defineItem_t *longer = zanLexer::defines.Add("UNFIND_LONGER", zan::hb_static);
    strcpy(longer->value, "a replacement far longer than its name");
    longer->valueType = zl::TK_STRING;
    longer->fileName = "defs.txt";
    defineItem_t *shorter = zanLexer::defines.Add("UNFIND_SHORTER_THAN_ITS_NAME", zan::hb_static);
    strcpy(shorter->value, "9");
    shorter->valueType = zl::TK_NUMBER;
    shorter->fileName = "defs.txt";

    struct unfindCase_t {
        std::string text;
        unsigned int flags;
        int skipTokens; // tokens read before the one put back
    };
    // The rows put each kind of trouble before or inside the token: a comment and a line feed,
    // text cut by 0x7F, and flags under which a line feed, a run of blanks or a quote is itself
    // the token.
    const unfindCase_t cases[] = {
        {"UNFIND_LONGER rest", 0, 0},
        {"x UNFIND_SHORTER_THAN_ITS_NAME rest", 0, 1},
        {"  /* c */ \"two\nlines\" rest", 0, 0},
        {std::string("\"cut\x7F"
                     "after\" rest"),
         0, 0},
        {"ident 12.5 <= rest", 0, 2},
        {"a\n  b", zl::LF_NEWLINES, 1},
        {"a  \t b", zl::LF_BLANKS, 1},
        {"\"q\" rest", zl::LF_QUOTES, 0},
    };
    for (const unfindCase_t &c : cases) {
        std::unique_ptr<zanLexer> lexer = MakeLexer(c.text, c.flags);
        for (int i = 0; i < c.skipTokens; i++) {
            ASSERT_TRUE(lexer->Find());
        }
        ASSERT_TRUE(lexer->Find());
        // The token and the state after it are kept, because a second read must end in exactly the
        // same place.
        const token_t first = {lexer->GetTokenType(), lexer->GetToken(), lexer->GetLine()};
        int line, column;
        size_t position;
        lexer->GetState(line, column, position);
        int startLine, startColumn;
        // Asked before UnFind, to be compared with the place that UnFind then goes to.
        lexer->GetTokenStart(startLine, startColumn);

        lexer->UnFind();
        int backLine, backColumn;
        size_t backPosition;
        lexer->GetState(backLine, backColumn, backPosition);
        EXPECT_LE(backPosition, position);
        // The start is told without going back.
        EXPECT_EQ(backLine, startLine) << c.text;
        EXPECT_EQ(backColumn, startColumn) << c.text;

        // Reading again must repeat the token with its define replaced as before, and not show the
        // bare name.
        ASSERT_TRUE(lexer->Find());
        EXPECT_EQ(first, (token_t{lexer->GetTokenType(), lexer->GetToken(), lexer->GetLine()})) << c.text;
        int againLine, againColumn;
        size_t againPosition;
        lexer->GetState(againLine, againColumn, againPosition);
        EXPECT_EQ(line, againLine) << c.text;
        EXPECT_EQ(column, againColumn) << c.text;
        EXPECT_EQ(position, againPosition) << c.text;
    }

    // The exact spot: the start of the string, before its line feed.
    std::unique_ptr<zanLexer> lexer = MakeLexer("x\n  \"a\nb\"");
    lexer->Find();
    lexer->Find();
    lexer->UnFind();
    int line, column;
    size_t position;
    lexer->GetState(line, column, position);
    EXPECT_EQ(2, line);
    EXPECT_EQ(3, column);
    EXPECT_EQ(4u, position);
}

// A taken text outlives its lexer, which reads it on until it goes: a free by both, or by
// neither, shows under the address sanitizer. A lexer over a text it does not own has none to
// give.
TEST(Lexer, ATakenTextIsTheCallersToFree) {
    std::unique_ptr<zanLexer> lexer = MakeLexer("first second");
    ASSERT_TRUE(lexer->Find());
    // From here the caller owns the buffer, but the lexer still points to it and goes on reading.
    // A second call has nothing more to hand over and gives null.
    unsigned char *text = lexer->TakeText();
    ASSERT_EQ(lexer->GetText(), text);
    EXPECT_EQ(nullptr, lexer->TakeText());
    ASSERT_TRUE(lexer->Find());
    EXPECT_STREQ("second", lexer->GetToken());
    // The lexer goes before the text is looked at, so the comparison below fails if the destructor
    // freed the buffer.
    lexer.reset();
    EXPECT_EQ(0, memcmp(text, "first second", 12));
    zanFree(text);

    const unsigned char kept[] = "kept";
    // The borrowText_t argument picks the constructor that leaves ownership with the caller, as
    // this array was never allocated. The length 4 leaves out the literal's closing zero.
    zanLexer borrowing("kept.txt", kept, 4, zanLexer::borrowText_t{});
    EXPECT_EQ(nullptr, borrowing.TakeText());
    ASSERT_TRUE(borrowing.Find());
    EXPECT_STREQ("kept", borrowing.GetToken());
}

TEST(Lexer, RawBytesAndLines) {
    std::unique_ptr<zanLexer> lexer = MakeLexer("ab\x7F\ncd\nlast");
    EXPECT_EQ('a', lexer->GetChar());
    EXPECT_EQ('b', lexer->GetChar());
    // The byte reads as 0, the same value as at the end of the text, but it is consumed: the
    // column has moved on to 4.
    EXPECT_EQ(0, lexer->GetChar()); // 0x7F
    EXPECT_EQ(4, lexer->GetColumn());
    // Goes back one byte, so the next GetChar reads the 0x7F again.
    lexer->Rewind();
    EXPECT_EQ(0, lexer->GetChar());
    lexer->SkipLine(); // past the first line feed
    EXPECT_EQ(2, lexer->GetLine());
    EXPECT_EQ(1, lexer->GetColumn());
    EXPECT_EQ('c', lexer->GetChar());
    lexer->SkipLine();
    ASSERT_TRUE(lexer->Find());
    EXPECT_STREQ("last", lexer->GetToken());
    EXPECT_EQ(3, lexer->GetLine());
    lexer->SkipLine(); // to the end: no line feed left
    EXPECT_FALSE(lexer->Find());

    // Returns to the first byte and also sets line and column back to 1.
    lexer->Reset();
    EXPECT_EQ(1, lexer->GetLine());
    EXPECT_EQ(1, lexer->GetColumn());
    EXPECT_EQ('a', lexer->GetChar());

    std::unique_ptr<zanLexer> start = MakeLexer("z");
    start->Rewind(); // nothing before the start
    EXPECT_EQ('z', start->GetChar());
}

TEST(Lexer, RemainingLine) {
    struct remainingCase_t {
        const char *text;
        unsigned int flags;
        const char *expected;
        const char *next; // the token read after
    };
    // The rest of the line is put together from tokens, so blanks between them are lost unless
    // LF_BLANKS keeps them: "my file.mtl" gives "myfile.mtl". A block comment that crosses the
    // line feed ends the line, and what follows it belongs to the next read.
    const remainingCase_t cases[] = {
        {"mtllib my file.mtl\nnext", 0, "myfile.mtl", "next"},
        {"mtllib\nnext", 0, "", "next"},
        {"mtllib \"quoted name\" x\nnext", 0, "quoted namex", "next"},
        {"mtllib a b\nnext", zl::LF_BLANKS, " a b", "next"},
        {"mtllib a b\nnext", zl::LF_NEWLINES, "ab", "next"},
        {"mtllib a /* c\n */ b\nnext", 0, "a", "b"},
        {"mtllib to the end", 0, "totheend", ""},
    };
    for (const remainingCase_t &c : cases) {
        std::unique_ptr<zanLexer> lexer = MakeLexer(c.text, c.flags);
        ASSERT_TRUE(lexer->Find());
        EXPECT_STREQ(c.expected, lexer->GetRemainingLine().c_str()) << c.text;
        // The result is not checked because the last row has nothing left to read; its token is
        // then empty. In the LF_NEWLINES row this call must give next, so the line feed has gone
        // with the line.
        lexer->Find();
        EXPECT_STREQ(c.next, lexer->GetToken()) << c.text;
    }
}

// Each id equals its index, and the entry with the null name ends the list.
const sctokens_t keywords[] = {
    {0, "mass"}, {1, "scale"}, {2, "name"}, {3, "offset"}, {4, "weights"}, {5, "visible"}, {-1, nullptr},
};

TEST(Lexer, TokenListLookup) {
    EXPECT_EQ(1, zanLexer::GetIDForTokenList(keywords, "scale"));
    EXPECT_EQ(0, zanLexer::GetIDForTokenList(keywords, "mass"));
    // A miss gives 6, the index of the closing entry and so the number of real keywords, and not
    // the -1 stored in that entry.
    EXPECT_EQ(6, zanLexer::GetIDForTokenList(keywords, "Scale")); // case-sensitive: not found
    EXPECT_EQ(6, zanLexer::GetIDForTokenList(keywords, "nothing"));

    std::unique_ptr<zanLexer> lexer = MakeLexer("offset");
    // Reads the next token itself and requires the keyword with this id.
    lexer->ExpectTokenListID(keywords, 3);
    EXPECT_STREQ("offset", lexer->GetToken());
}

TEST(Lexer, AssignmentsFromTokenLists) {
    std::unique_ptr<zanLexer> lexer = MakeLexer("mass = 12 mass = 7 scale = 0.5 visible = 3 visible = 0 "
                                                "name = \"crate\" offset = {1 2 3}\n"
                                                "scale = 4");
    unsigned int mass = 0;
    // With the last argument true the call reads the whole of "mass = 12": it requires the keyword
    // with id 0, then the '=', then the value. The type of the target pointer picks the overload
    // and so the kind of value.
    lexer->AssignFromTokenList(keywords, &mass, 0, true);
    EXPECT_EQ(12u, mass);
    unsigned short shortMass = 0;
    lexer->AssignFromTokenList(keywords, &shortMass, 0, true);
    EXPECT_EQ(7, shortMass);
    float scale = 0.0f;
    lexer->AssignFromTokenList(keywords, &scale, 1, true);
    EXPECT_EQ(0.5f, scale);
    bool visible = false;
    // The value is 3, so any number but zero counts as true.
    lexer->AssignFromTokenList(keywords, &visible, 5, true);
    EXPECT_TRUE(visible);
    lexer->AssignFromTokenList(keywords, &visible, 5, true);
    EXPECT_FALSE(visible);
    // Five letters and the closing zero fill this buffer exactly. AssignmentsRefuseBadInput uses
    // the same size for a word one letter longer.
    char name[6];
    lexer->AssignFromTokenList(keywords, name, sizeof(name), 2, true);
    EXPECT_STREQ("crate", name);
    float offset[3] = {};
    // The 3 is the number of floats and the last keyword id of the table is not involved: it is
    // also the id of offset.
    lexer->AssignVectorFromTokenList(keywords, offset, 3, true);
    EXPECT_EQ(1.0f, offset[0]);
    EXPECT_EQ(3.0f, offset[2]);

    // Without check the caller has read and matched the keyword itself.
    ASSERT_TRUE(lexer->Find());
    ASSERT_EQ(1, zanLexer::GetIDForTokenList(keywords, lexer->GetToken()));
    // The keyword has been read above, so this call starts at the '='.
    lexer->AssignFromTokenList(keywords, &scale, 1, false);
    EXPECT_EQ(4.0f, scale);
}

TEST(Lexer, ArraysFromTokenLists) {
    std::unique_ptr<zanLexer> lexer = MakeLexer("weights = { 1 -2 3 } weights = {4 5} weights = {0.5 1.5} "
                                                "weights = {0.1} weights = {1 2 3 4 5 6} weights = {9}");
    void *array = nullptr;
    // The number after the array pointer is the count of elements, which must agree with the
    // braces. The call allocates the array in the given zone, and the caller frees it.
    lexer->AssignFromTokenList(keywords, AT_SHORT, &array, 3, 4, true, zan::hb_static);
    EXPECT_EQ(-2, static_cast<int16_t *>(array)[1]);
    // The block has exactly the size of three 16-bit values, 6 bytes, with no spare room.
    EXPECT_EQ(3 * sizeof(int16_t), zanHeap::GetBlock(array, __FILE__, __LINE__)->size);
    zanFree(array);

    lexer->AssignFromTokenList(keywords, AT_INT, &array, 2, 4, true, zan::hb_static);
    EXPECT_EQ(5, static_cast<int32_t *>(array)[1]);
    zanFree(array);

    lexer->AssignFromTokenList(keywords, AT_FLOAT, &array, 2, 4, true, zan::hb_static);
    EXPECT_EQ(1.5f, static_cast<float *>(array)[1]);
    zanFree(array);

    // 0.1 serves well here because 0.1f widened to a double is a different number, so a detour
    // through float would show.
    lexer->AssignFromTokenList(keywords, AT_DOUBLE, &array, 1, 4, true, zan::hb_static);
    EXPECT_EQ(0.1, static_cast<double *>(array)[0]); // read as a double, not through a float
    zanFree(array);

    // For AT_VECTOR the count is in vectors of three floats: 2 stands for the six numbers, written
    // in one flat pair of braces. Index 5 is the last of them.
    lexer->AssignFromTokenList(keywords, AT_VECTOR, &array, 2, 4, true, zan::hb_static);
    EXPECT_EQ(6.0f, static_cast<float *>(array)[5]);
    EXPECT_EQ(6 * sizeof(float), zanHeap::GetBlock(array, __FILE__, __LINE__)->size);
    zanFree(array);

    // Reads the keyword weights, since the next call is told not to.
    ASSERT_TRUE(lexer->Find());
    lexer->AssignFromTokenList(keywords, AT_INT, &array, 1, 4, false, zan::hb_static);
    EXPECT_EQ(9, static_cast<int32_t *>(array)[0]);
    zanFree(array);
}

TEST_F(LexerDeathTest, AssignmentsRefuseBadInput) {
    // Each lambda makes one call that must end the process, so its target needs no initial value.
    struct assignCase_t {
        const char *text;
        void (*assign)(zanLexer &lexer);
        const char *message;
    };
    const assignCase_t cases[] = {
        {"scale = 1",
         [](zanLexer &l) {
             float f;
             l.AssignFromTokenList(keywords, &f, 0, true);
         },
         "Expected \"mass\" but found scale"},
        {"mass 12",
         [](zanLexer &l) {
             // The '=' is missing, so the value is met where the sign is required.
             unsigned m;
             l.AssignFromTokenList(keywords, &m, 0, true);
         },
         "Invalid token: 12"},
        {"mass = x",
         [](zanLexer &l) {
             unsigned m;
             l.AssignFromTokenList(keywords, &m, 0, true);
         },
         "x is not a number"},
        {"name = 5",
         [](zanLexer &l) {
             char n[8];
             l.AssignFromTokenList(keywords, n, sizeof(n), 2, true);
         },
         "Expected a string, but found: 5 (1 : 2)"},
        // The value must fit the caller's buffer with its terminator.
        {"name = \"crates\"",
         [](zanLexer &l) {
             // Six letters and the closing zero need 7 bytes, one more than there are.
             char n[6];
             l.AssignFromTokenList(keywords, n, sizeof(n), 2, true);
         },
         "string is too long"},
        {"offset = {1 2}",
         [](zanLexer &l) {
             // With too few numbers the closing brace is read as the third value and refused as a
             // float.
             float v[3];
             l.AssignVectorFromTokenList(keywords, v, 3, true);
         },
         "} is not a float"},
        {"weights = {1 2}",
         [](zanLexer &l) {
             void *a;
             l.AssignFromTokenList(keywords, AT_INT, &a, 3, 4, true, zan::hb_static);
         },
         "} is not a number"},
        {"weights = {1 2 3}",
         [](zanLexer &l) {
             // With too many numbers the call reads the two it was asked for and then requires the
             // closing brace, where it finds the 3.
             void *a;
             l.AssignFromTokenList(keywords, AT_INT, &a, 2, 4, true, zan::hb_static);
         },
         "Expected }, but found: 3 (1 : 12)"},
        {"weights = 1",
         [](zanLexer &l) {
             void *a;
             l.AssignFromTokenList(keywords, AT_INT, &a, 1, 4, true, zan::hb_static);
         },
         "Expected {, but found: 1 (1 : 11)"},
        // A count below 1 is refused with and without check, a huge one before any allocation.
        {"weights = {}",
         [](zanLexer &l) {
             void *a;
             l.AssignFromTokenList(keywords, AT_INT, &a, 0, 4, true, zan::hb_static);
         },
         "Parsing \"weights\" array with count = 0"},
        {"weights = {}",
         [](zanLexer &l) {
             void *a;
             // No keyword is read without check, so the name in the message comes from the list
             // entry with id 4.
             l.AssignFromTokenList(keywords, AT_INT, &a, 0, 4, false, zan::hb_static);
         },
         "Parsing \"weights\" array with count = 0"},
        {"weights = {}",
         [](zanLexer &l) {
             void *a;
             l.AssignFromTokenList(keywords, AT_DOUBLE, &a, -1, 4, true, zan::hb_static);
         },
         "Parsing \"weights\" array with count = -1"},
        {"weights = {}",
         [](zanLexer &l) {
             void *a;
             // One above the limit of 16777216 elements. The braces are empty, yet the message is
             // about the count, so the count is looked at before the values.
             l.AssignFromTokenList(keywords, AT_VECTOR, &a, zanLexer::MAX_ARRAY_COUNT + 1, 4, true,
                                   zan::hb_static);
         },
         "Parsing \"weights\" array with count = 16777217"},
    };
    for (const assignCase_t &c : cases) {
        EXPECT_EXIT(
            {
                std::unique_ptr<zanLexer> lexer = MakeLexer(c.text);
                c.assign(*lexer);
            },
            ::testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR), FatalMessage(c.message))
            << c.text;
    }
}

// Warnings printed while a test runs.
std::string g_printed;
// Appends to g_printed, so a test has to clear it before it installs this function. The colour is
// ignored.
void CapturePrint(const zanColor &, const char *text) {
    g_printed += text;
}

// What the parser does on a "#define" line: the lexer stands after the directive's name.
TEST_F(LexerDefines, DefinesReplaceIdentifiersInEveryLaterFile) {
    std::unique_ptr<zanLexer> first = MakeLexer("DEF_SPEED 5 after\nDEF_SPEED", 0, "defs/a.txt");
    // Reads the name and one value token and stores them in the shared table. The type of the
    // value is stored too, which lets a later use of the name pass as a number.
    first->ParseAndAddDefineMacro();
    const zanHashList<defineItem_t>::hashKey_t *node = zanLexer::defines.Find("DEF_SPEED");
    ASSERT_NE(nullptr, node);
    EXPECT_STREQ("5", node->data.value);
    EXPECT_EQ(zl::TK_NUMBER, node->data.valueType);
    EXPECT_STREQ("defs/a.txt", node->data.fileName.c_str());
    EXPECT_EQ(1, node->data.line);
    // The stored place is the one just after the name, not its start: the nine letters of
    // DEF_SPEED take columns 1 to 9 and positions 0 to 8.
    EXPECT_EQ(10, node->data.column);
    EXPECT_EQ(9u, node->data.position);

    // The rest of the define line is ordinary text.
    ASSERT_TRUE(first->Find());
    EXPECT_STREQ("after", first->GetToken());
    // The second DEF_SPEED, on the next line of the same file, already reads as 5.
    EXPECT_EQ(5, first->GetNumber());

    std::unique_ptr<zanLexer> later = MakeLexer("{DEF_SPEED}", 0, "defs/b.txt");
    later->ExpectNextToken(zl::TK_LBRACE);
    EXPECT_EQ(5, later->GetNumber());
    // The length is that of the value "5", not of the nine letters in the source.
    EXPECT_EQ(1u, later->GetTokenLength());

    std::unique_ptr<zanLexer> greeting =
        MakeLexer("DEF_GREETING \"hello there\"\nDEF_GREETING", 0, "defs/a.txt");
    greeting->ParseAndAddDefineMacro();
    // The name stands where a string is required; it passes because the stored value is of type
    // string.
    greeting->GetString();
    EXPECT_STREQ("hello there", greeting->GetStringToken());
}

TEST_F(LexerDefines, RedefinitionKeepsTheFirstValue) {
    g_printed.clear();
    zan::cLog->SetPrintTarget(CapturePrint);

    // Same file: the name on its own define line stays a name; the line is skipped silently.
    std::unique_ptr<zanLexer> lexer =
        MakeLexer("DEF_SIZE DEF_BIG\nDEF_SIZE small ignored\nDEF_SIZE", 0, "defs/size.txt");
    lexer->ParseAndAddDefineMacro();
    lexer->ParseAndAddDefineMacro();
    EXPECT_EQ(3, lexer->GetLine());
    EXPECT_EQ(1, lexer->GetColumn());
    lexer->GetIdentifier();
    EXPECT_STREQ("DEF_BIG", lexer->GetToken());
    EXPECT_EQ("", g_printed);

    // Another file: its name reads as the value first, so only a define whose value is its own
    // name is found again, with the warning.
    std::unique_ptr<zanLexer> self = MakeLexer("DEF_SELF DEF_SELF\n", 0, "defs/a.txt");
    self->ParseAndAddDefineMacro();
    std::unique_ptr<zanLexer> other = MakeLexer("DEF_SELF 3 skipped\nnext", 0, "defs/b.txt");
    // The name is replaced by its value, which is again DEF_SELF, and so it is found in the table.
    // The rest of the line is skipped and next is the first token after it.
    other->ParseAndAddDefineMacro();
    EXPECT_EQ("zanLexer::ParseAndAddDefineMacro: DEF_SELF is already defined in defs/a.txt\n", g_printed);
    EXPECT_STREQ("DEF_SELF", zanLexer::defines.Find("DEF_SELF")->data.value);
    ASSERT_TRUE(other->Find());
    EXPECT_STREQ("next", other->GetToken());

    // Ends the capture, so the output of later tests does not go to g_printed.
    zan::cLog->SetPrintTarget(nullptr);
}

// Skipping a brace's body leaves the lexer where a loop of Find counting braces does, or
// gives up with nothing changed wherever that loop would meet an error, a define that reads as
// a brace or the end of the text.
TEST_F(LexerDefines, SkippingABraceBodyEndsWhereTheTokensDo) {
    // Fills a define record directly, without a lexer, because a brace as the value is easier to
    // set than to parse.
    const auto addDefine = [](const char *name, const char *value, int type) {
        defineItem_t *define = zanLexer::defines.Add(name, zan::hb_static);
        strcpy(define->value, value);
        define->valueType = type;
        define->fileName = "defs.txt";
    };
    addDefine("SKIP_NUMBER", "5", zl::TK_NUMBER);
    addDefine("SKIP_OPEN", "{", zl::TK_LBRACE);
    addDefine("SKIP_CLOSE", "}", zl::TK_RBRACE);
    // One character below MAX_TOKEN_LENGTH, the longest that SkipToClosingBrace passes over. With
    // one more w the token would still fit for Find, but the rows below expect the skip to give
    // up.
    const std::string longest(zl::MAX_TOKEN_LENGTH - 1, 'w');

    // One body, and whether the skip takes it. Where skipped is false the method must return false
    // and leave the lexer as it was.
    struct skipCase_t {
        std::string text; // the lexer's first token is the '{'
        bool skipped;
        unsigned int flags = 0;
    };
    const skipCase_t cases[] = {
        {"{ a b } after", true},
        {"{}", true},
        {"{ x { y { z } } w }\nnext", true},
        {"{ shader \"progs/world\"\n  sampler \"d\" 0 \"_white\" { filter linear }\n}", true},
        {"{ \"}\" \"{{\" }", true},
        {"{ \"two\nlines }\" }", true},
        {"{ // } hidden\n } x", true},
        {"{ /* } \n { */ } x", true},
        {"{ /*/ } */ }", true},
        {"{ a/**/b/ c }", true},
        {"{ -1.5e3 .5- a-b.c 1a }", true},
        {"{ ( ) , ; = [ ] < <= > >= # $ ' : / }", true},
        {"{\r\n\ta\x7F"
         "b \xC3\xA9t\xC3\xA9 }",
         true},
        {"{ SKIP_NUMBER SKIP_NUMBERS }", true},
        {"{ " + longest + " \"" + longest + "\" }", true},
        {"{ a & }", false},
        {"{ a ! }", false},
        {"{ a b", false},
        {"{ { }", false},
        {"{ \"open }", false},
        {"{ /* } ", false},
        {"{ // }", false},
        {std::string("{ a \0 }", 7), false},
        {std::string("{ \"a\0\" }", 8), false},
        {"{ " + longest + "w }", false},
        {"{ \"" + longest + "w\" }", false},
        {"{ SKIP_OPEN } } }", false},
        {"{ SKIP_CLOSE more }", false},
        {"{ a }", false, zl::LF_NEWLINES},
        {"{ a }", false, zl::LF_SYMBOLS},
    };
    for (const skipCase_t &c : cases) {
        // Cuts the name of the case for messages, since some texts are as long as the token limit.
        const std::string shown = c.text.substr(0, 24);
        // Two lexers get the same text: this one skips, and the other reads token by token and
        // serves as the measure.
        std::unique_ptr<zanLexer> skipping = MakeLexer(c.text, c.flags);
        std::unique_ptr<zanLexer> reading = MakeLexer(c.text, c.flags);
        ASSERT_TRUE(skipping->Find()) << shown;
        ASSERT_TRUE(reading->Find()) << shown;
        ASSERT_EQ(zl::TK_LBRACE, skipping->GetTokenType()) << shown;
        // Placed as a block cut from a larger text is, so the first line's columns are offsets.
        skipping->PlaceAt(4, 9);
        reading->PlaceAt(4, 9);
        int line = 0;
        int column = 0;
        size_t position = 0;
        skipping->GetState(line, column, position);
        const bool skipped = skipping->SkipToClosingBrace();
        EXPECT_EQ(c.skipped, skipped) << shown;
        // After a refusal position and current token are unchanged, so the caller can still read
        // the body with Find. There is no end position to compare, hence the continue.
        if (!skipped) {
            int afterLine = 0;
            int afterColumn = 0;
            size_t afterPosition = 0;
            skipping->GetState(afterLine, afterColumn, afterPosition);
            EXPECT_EQ(line, afterLine) << shown;
            EXPECT_EQ(column, afterColumn) << shown;
            EXPECT_EQ(position, afterPosition) << shown;
            EXPECT_EQ(zl::TK_LBRACE, skipping->GetTokenType()) << shown;
            continue;
        }
        // The opening brace has been read already, so the count starts at 1 and reaches 0 at its
        // partner. For "{ x { y { z } } w }" it climbs to 3 on the way.
        int depth = 1;
        while (depth > 0 && reading->Find()) {
            depth += reading->GetTokenType() == zl::TK_LBRACE ? 1 : 0;
            depth -= reading->GetTokenType() == zl::TK_RBRACE ? 1 : 0;
        }
        ASSERT_EQ(0, depth) << shown;
        int readLine = 0;
        int readColumn = 0;
        size_t readPosition = 0;
        reading->GetState(readLine, readColumn, readPosition);
        skipping->GetState(line, column, position);
        EXPECT_EQ(readLine, line) << shown;
        EXPECT_EQ(readColumn, column) << shown;
        EXPECT_EQ(readPosition, position) << shown;
        // The start of the last token must agree too, as if the closing brace had been read by
        // Find and not jumped to.
        EXPECT_EQ(reading->GetTokenStartPosition(), skipping->GetTokenStartPosition()) << shown;
        reading->GetTokenStart(readLine, readColumn);
        skipping->GetTokenStart(line, column);
        EXPECT_EQ(readLine, line) << shown;
        EXPECT_EQ(readColumn, column) << shown;
        EXPECT_EQ(zl::TK_RBRACE, skipping->GetTokenType()) << shown;
        EXPECT_STREQ("}", skipping->GetToken()) << shown;
        // Both read on alike.
        while (reading->Find()) {
            // Reading on shows that the skip left nothing behind that the position alone would not
            // tell.
            ASSERT_TRUE(skipping->Find()) << shown;
            EXPECT_STREQ(reading->GetToken(), skipping->GetToken()) << shown;
            EXPECT_EQ(reading->GetLine(), skipping->GetLine()) << shown;
            EXPECT_EQ(reading->GetColumn(), skipping->GetColumn()) << shown;
        }
        EXPECT_FALSE(skipping->Find()) << shown;
    }
}

// The second case adds DEF_COUNT inside the death statement, so only the child process holds it,
// and this test can do without the LexerDefines fixture.
TEST_F(LexerDeathTest, DefineLinesNeedAName) {
    // A define's name must be an identifier. The number fills columns 1 and 2, so the error stands
    // at column 3.
    EXPECT_EXIT(MakeLexer("12 value")->ParseAndAddDefineMacro(),
                ::testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR), FatalMessage("Invalid token: 12", 1, 3));
    // In another file the name already reads as its number value.
    EXPECT_EXIT(
        {
            MakeLexer("DEF_COUNT 5", 0, "defs/a.txt")->ParseAndAddDefineMacro();
            std::unique_ptr<zanLexer> lexer = MakeLexer("DEF_COUNT 6");
            lexer->ParseAndAddDefineMacro();
        },
        ::testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR), FatalMessage("Invalid token: 5", 1, 10));
}

} // namespace
