// The lexer: turns one text buffer into tokens. Every text format of the engine is read through
// it (definition tables, materials, fonts, sound shaders, effects, localization, shader
// sources). The parser opens files, pushes one zanLexer per open file and hands it to the
// reader, which pulls tokens and typed values:
//
//     zanLexer *lexer = zan::cParser->Open("defs/mapInfo.txt", nullptr);
//     while ( zan::cParser->Process(&lexer) && lexer->Find() ) {
//         if ( lexer->Matches("title") ) { lexer->GetString(); title = lexer->GetStringToken(); }
//         else if ( lexer->Matches("music") ) { music = lexer->GetNumber(); }
//     }
//
// A token's text is at most 511 bytes; strings lose their quotes. Identifiers that name a define
// (the engine's own #define lines, kept in one process-wide table) read as the define's value.
// Text formats fail hard: every error is fatal and names the file, the line and the column,
// "<file> : <message>\n(line = N, pos = M)". The lexer never reads past its buffer, whether or
// not the buffer ends with a 0 byte; a 0 byte inside it ends the text.
//
// Main thread only: lexers share the character classes and the define table without locks.
#pragma once

#include "framework/hashList.h"
#include "framework/zstring.h"
#include "math/vector.h"

#include <array>
#include <cstddef>
#include <cstdint>

class zanHeapBlock;

// Keyword lists for AssignFromTokenList and friends, ended by an entry with id -1.
struct sctokens_t {
    int id;
    const char *name;
};

// Element types of the arrays AssignFromTokenList builds; the values are the file grammar's.
enum arraytype_t : int {
    AT_SHORT = 0,  // int16_t
    AT_INT = 1,    // int32_t
    AT_FLOAT = 2,  // float
    AT_DOUBLE = 3, // double
    AT_VECTOR = 4, // three floats per element
};

// One record of the define table.
struct defineItem_t {
    char value[512];   // the text of the value token
    zanStr fileName;   // the file whose #define line made it
    int valueType = 0; // the value token's type
    int line = 0;      // where the define was read
    int column = 0;
    uint64_t position = 0;
};

class zanLexer {
  public:
    static constexpr int TOKEN_SIZE = 512;
    static constexpr int MAX_TOKEN_LENGTH = TOKEN_SIZE - 1;
    // Arrays of keyword assignments hold at most this many elements.
    static constexpr int MAX_ARRAY_COUNT = 1 << 24;

    // Token types; the numbers are shared with every reader of the engine.
    enum tokenType_e : int {
        TK_SYMBOL = 0, // any other printable symbol, with LF_SYMBOLS
        TK_NUMBER = 1,
        TK_STRING = 2,
        TK_POUND = 3,
        TK_COLON = 4,
        TK_SEMICOLON = 5,
        TK_QUOTE = 7, // ', or " with LF_QUOTES
        TK_DOLLAR = 8,
        TK_FORWARDSLASH = 9,
        TK_EQUAL = 10,
        TK_LBRACE = 11,
        TK_RBRACE = 12,
        TK_LPAREN = 13,
        TK_RPAREN = 14,
        TK_LBRACKET = 15,
        TK_RBRACKET = 16,
        TK_COMMA = 17,
        TK_IDENTIFIER = 18,
        TK_GREATER = 19,
        TK_GEQUAL = 20,
        TK_LESS = 21,
        TK_LEQUAL = 22,
        TK_EOF = 24,
        TK_WHITESPACE = 25, // with LF_BLANKS
        TK_NEWLINE = 26,    // with LF_NEWLINES
    };

    // Options a reader sets. The shader preprocessor uses SYMBOLS | BLANKS | NEWLINES |
    // DOT_ENDS_IDENTIFIER; every other reader uses none.
    enum flags_e : unsigned int {
        LF_SYMBOLS = 0x1,              // an unknown symbol is a TK_SYMBOL token, not "Unknown symbol"
        LF_BLANKS = 0x2,               // runs of blanks and tabs are TK_WHITESPACE tokens; getters skip them
        LF_QUOTES = 0x4,               // " is a TK_QUOTE token; getters that expect a string suspend this
        LF_NEWLINES = 0x8,             // each line feed outside comments is a TK_NEWLINE token "\n"
        LF_DOT_ENDS_IDENTIFIER = 0x10, // "a.b" is a, ".", b; "a1.5" stays whole
    };

    // Character classes: what a byte does where a token may start.
    enum charClass_e : uint8_t {
        CC_NUMBER = 0,  // '0'-'9', '-', '.'
        CC_LETTER = 1,  // 'A'-'Z', 'a'-'z', '_'
        CC_SYMBOL = 2,  // every other printable byte
        CC_STRING = 3,  // '"'
        CC_IGNORED = 4, // controls and bytes 0x80-0xFF (which do continue words and strings)
        CC_CR = 5,
        CC_LF = 6,
        CC_BLANK = 7,
        CC_TAB = 8,
        CC_DELETE = 9, // 0x7F, read as 0: ends a word, cuts a string's text, never ends the text
    };
    static constexpr std::array<uint8_t, 256> charClass = [] {
        std::array<uint8_t, 256> table{};
        table.fill(CC_IGNORED);
        for (int c = 0x21; c <= 0x7E; c++) {
            table[c] = CC_SYMBOL;
        }
        for (int c = '0'; c <= '9'; c++) {
            table[c] = CC_NUMBER;
        }
        table['-'] = CC_NUMBER;
        table['.'] = CC_NUMBER;
        for (int c = 'A'; c <= 'Z'; c++) {
            table[c] = CC_LETTER;
            table[c + ('a' - 'A')] = CC_LETTER;
        }
        table['_'] = CC_LETTER;
        table['"'] = CC_STRING;
        table['\r'] = CC_CR;
        table['\n'] = CC_LF;
        table[' '] = CC_BLANK;
        table['\t'] = CC_TAB;
        table[0x7F] = CC_DELETE;
        return table;
    }();

    // The process-wide define table: records are never removed, so a define made while reading
    // one file applies to every file read after it. Constant-initialised.
    static zanHashList<defineItem_t> defines;

    // A lexer over size bytes of text that it owns: the text comes from the engine heap and is
    // freed with the lexer. name is the file name shown in errors; the caller's string must
    // outlive the lexer.
    zanLexer(const char *name, unsigned char *text, size_t size);
    // A lexer over size bytes of text the caller keeps, unchanged, until the lexer is destroyed.
    struct borrowText_t {};
    zanLexer(const char *name, const unsigned char *text, size_t size, borrowText_t);
    ~zanLexer();
    zanLexer(const zanLexer &) = delete;
    zanLexer &operator=(const zanLexer &) = delete;

    // Reading tokens.
    // The next token into the token text, type and length; false (type TK_EOF) at the end.
    bool Find();
    // True while there is text left and the position is not on a 0 byte; else type TK_EOF.
    bool CheckState();
    // Just after a '{': past the '}' that closes it, as a loop of Find counting braces would go,
    // without making the tokens between. True when that loop would meet no error, no define
    // that reads as a brace and no end of the text: then the position, line and column are
    // where that loop leaves them and the token is the '}'. False, with nothing changed, in any
    // other case and whenever a flag is set, so that such a loop reads the same text and
    // reports what it meets.
    bool SkipToClosingBrace();
    // Find, repeated past TK_WHITESPACE tokens when LF_BLANKS is set.
    bool FindNextValidToken();
    // Goes back to exactly where the current token started (position, line and column), so the
    // next Find reads it again.
    void UnFind();
    // The next raw byte (0x7F reads as 0; 0 at the end), advancing position and column.
    char GetChar();
    // One byte back.
    void Rewind();
    // Past the next line feed (or to the end); then the next line, column 1.
    void SkipLine();
    // The texts of the remaining tokens of the current line, joined without separators; the
    // position is left before the first token of the next line.
    zanStr GetRemainingLine();
    // Empties the token and sets its type to TK_SYMBOL.
    void ClearToken();
    // Back to the start of the text: also line 1, column 1, no define line being read.
    void Reset();
    void GetState(int &outLine, int &outColumn, size_t &outPosition) const;
    // Where the current token started (what UnFind goes back to), without reading it again.
    void GetTokenStart(int &outLine, int &outColumn) const;
    // The byte of the text at which the current token started.
    size_t GetTokenStartPosition() const { return static_cast<size_t>(tokenStart.position); }
    // The whole text; GetState's and GetTokenStartPosition's positions index it.
    const unsigned char *GetText() const { return buffer; }
    // The text the lexer owns, handed to the caller (a block of the engine heap, which the caller
    // frees); the lexer still reads it until it is destroyed. Null when the lexer owns none.
    unsigned char *TakeText();
    // For a buffer cut from a larger text: its first byte stands at line and column of that text,
    // so that errors and positions read as the whole text's.
    void PlaceAt(int atLine, int atColumn);
    // The token equals text exactly (case-sensitive).
    bool Matches(const char *text) const;

    // Typed getters: each reads the next token (skipping TK_WHITESPACE under LF_BLANKS); a
    // token of the wrong type is fatal.
    int GetNumber();      // "%s is not a number"
    float GetFloat();     // "%s is not a float"
    void GetString();     // the contents are then in the token and in GetStringToken()
    void GetIdentifier(); // "%s is not a identifier"
    // '{', two, three or four numbers, '}'.
    zanVec2 GetVector2();
    zanVec3 GetVector3();
    zanVec4 GetVector4();
    // A string holding two, three or four floats separated by blanks; missing ones stay 0.
    zanVec2 GetVectorString2();
    zanVec3 GetVectorString3();
    zanVec4 GetVectorString4();
    // The last string with \\, \n, \r and \t turned into their bytes; a backslash before any
    // other character is dropped and the character kept.
    zanStr EscapedStringToken() const;

    // Expectations: "Expected %s, but found: %s (%i : %i)" (the expected type's name, the
    // token, the found and the expected type), or "Invalid token: %s" for a type without a name.
    // Reads the next token as the getters do and requires the type.
    void ExpectNextToken(int type);
    // Requires the current token's type.
    void MustMatchToken(int type);
    // "a number", "{", ... for the types errors name; null for the others.
    static const char *GetTokenTypeName(int type);

    // Keyword assignments: "keyword = value" lines whose keywords come from a token list.
    // The id of the entry named text exactly, or the number of entries when none is.
    static int GetIDForTokenList(const sctokens_t *list, const char *text);
    // Reads a token; it must be the keyword of entry id: "Expected \"%s\" but found %s".
    void ExpectTokenListID(const sctokens_t *list, int id);
    // With check the keyword is read first and must be entry id; then '=' and the value. A
    // string that does not fit out (outSize bytes with its 0) is "string is too long".
    void AssignFromTokenList(const sctokens_t *list, char *out, size_t outSize, int id, bool check);
    void AssignFromTokenList(const sctokens_t *list, unsigned int *out, int id, bool check);
    void AssignFromTokenList(const sctokens_t *list, unsigned short *out, int id, bool check);
    void AssignFromTokenList(const sctokens_t *list, float *out, int id, bool check);
    void AssignFromTokenList(const sctokens_t *list, bool *out, int id, bool check); // non-zero is true
    // Keyword, '=', then '{' x y z '}' into out[0..2].
    void AssignVectorFromTokenList(const sctokens_t *list, float *out, int id, bool check);
    // Keyword, '=', '{', count values, '}' into a new array of the zone, stored in *out. A count
    // below 1 or above MAX_ARRAY_COUNT is "Parsing \"%s\" array with count = %d".
    void AssignFromTokenList(const sctokens_t *list, arraytype_t type, void **out, int count, int id,
                             bool check, zanHeapBlock &zone);

    // After "#define": reads the name and the value token into the define table. A name that
    // already has a define keeps the first one; the rest of the line is skipped, with a warning
    // when that define came from another file.
    void ParseAndAddDefineMacro();

    // The fatal parse error: "<file> : <message>\n(line = N, pos = M)" with this lexer's file,
    // line and column. The message is cut to 1023 characters.
    [[noreturn]] void Error(const char *format, ...) __attribute__((format(printf, 2, 3)));

    const char *GetToken() const { return token; }
    const char *GetStringToken() const { return stringToken; }
    int GetTokenType() const { return tokenType; }
    unsigned int GetTokenLength() const { return tokenLength; }
    unsigned int GetFlags() const { return flags; }
    void SetFlags(unsigned int newFlags) { flags = newFlags; }
    const char *GetName() const { return name; }
    int GetLine() const { return line; }
    int GetColumn() const { return column; }
    int GetChainId() const { return chainId; }

  private:
    // The parser pushes and pops lexers, restores their state around its own directives and
    // keeps chainId and defining.
    friend class zanParser;

    // Where a token began; UnFind goes back here.
    struct tokenStart_t {
        uint64_t position;
        int line;
        int column;
    };

    bool AtEnd() const { return position >= size || buffer[position] == 0; }
    unsigned char PeekByte() const { return position < size ? buffer[position] : 0; }
    unsigned char TakeByte() {
        column++;
        return buffer[position++];
    }
    void NewLine() {
        line++;
        column = 1;
    }
    void SetToken(const char *text, int type);
    void AppendToToken(unsigned char c);
    void ReadNumber(unsigned char first);
    void ReadIdentifier(unsigned char first);
    void ReadString();
    void ReadBlanks(unsigned char first);
    void ReadSymbol(unsigned char c);
    void ReplaceDefine();
    // The next token must be a number; returns its text ("%s is not a float" otherwise).
    const char *ReadFloatText();
    // GetString with LF_QUOTES suspended for the read.
    void ReadStringToken();
    // The keyword and '=' of an assignment.
    void ReadAssignmentHead(const sctokens_t *list, int id, bool check);
    static const char *GetTokenListName(const sctokens_t *list, int id);

    char token[TOKEN_SIZE];
    char stringToken[TOKEN_SIZE];
    const unsigned char *buffer;
    bool ownsText;
    int line;
    int column;
    uint64_t position;
    uint64_t size;
    int tokenType;
    unsigned int tokenLength;
    unsigned int flags;
    const char *name;
    bool defining;
    int chainId;
    tokenStart_t tokenStart;
};
