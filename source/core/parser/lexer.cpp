/*
 * Splits a text into tokens and reads typed values from them. Find takes the next token: it skips
 * comments, chooses a reader by the first byte's class and leaves the result in token, tokenType
 * and, for strings, stringToken, which the later methods check and convert. The flags decide
 * whether blanks, line feeds and quotes become tokens of their own. One table of defines, shared
 * by all lexers, swaps names for their values as they are read. A token of the wrong kind ends in
 * Error, which does not return, so callers go on without testing for failure.
 */
#include "core/parser/lexer.h"

#include "framework/assertion.h"
#include "framework/heap.h"
#include "framework/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Being static, the table outlives each lexer: a name defined in one text is also replaced in
// texts opened later.
constinit zanHashList<defineItem_t> zanLexer::defines;

// Only the texts' first bytes are set: a token is always read up to its 0, and the two buffers
// are a kilobyte that every opened text would otherwise clear.
zanLexer::zanLexer(const char *fileName, const unsigned char *text, size_t textSize, borrowText_t)
    : buffer(text), ownsText(false), line(1), column(1), position(0), size(text != nullptr ? textSize : 0),
      tokenType(TK_SYMBOL), tokenLength(0), flags(0), name(fileName), defining(false),
      chainId(0), tokenStart{0, 1, 1} {
    // A null text was given size 0 whatever textSize says, so loops guarded by position < size do
    // not touch the buffer.
    token[0] = 0;
    stringToken[0] = 0;
}

// Takes ownership of the text, which must be a block that zanFree accepts, since the destructor
// frees it.
zanLexer::zanLexer(const char *fileName, unsigned char *text, size_t textSize)
    : zanLexer(fileName, text, textSize, borrowText_t{}) {
    ownsText = true;
}

zanLexer::~zanLexer() {
    if (ownsText) {
        zanFree(const_cast<unsigned char *>(buffer));
    }
}

// Hands the text to the caller, who must then free it. The lexer still points at it, so the text
// has to outlive further reading. Null when the text was borrowed or already taken.
unsigned char *zanLexer::TakeText() {
    if (!ownsText) {
        return nullptr;
    }
    ownsText = false;
    return const_cast<unsigned char *>(buffer);
}

void zanLexer::Error(const char *format, ...) {
    char message[1024];
    va_list args;
    va_start(args, format);
    zanStr::VSNPrintf(message, sizeof(message), format, args);
    va_end(args);
    // The line and column are where reading stands, usually just past the offending token, not
    // where that token began.
    zan::cLog->Error("%s : %s\n(line = %i, pos = %i)", name != nullptr ? name : "", message, line, column);
    // The compiler cannot see through the virtual call; a reader must never go on after an error.
    abort();
}

// Leaves stringToken alone, so the last string stays readable while other tokens are read.
void zanLexer::ClearToken() {
    token[0] = 0;
    tokenLength = 0;
    tokenType = TK_SYMBOL;
}

// Goes back to the first byte for another pass. The flags and the shared defines are kept.
void zanLexer::Reset() {
    ClearToken();
    line = 1;
    column = 1;
    position = 0;
    defining = false;
    tokenStart = {0, 1, 1};
}

// Gives the place where the next read starts; GetTokenStart gives the place where the last token
// began.
void zanLexer::GetState(int &outLine, int &outColumn, size_t &outPosition) const {
    outLine = line;
    outColumn = column;
    outPosition = position;
}

void zanLexer::GetTokenStart(int &outLine, int &outColumn) const {
    outLine = tokenStart.line;
    outColumn = tokenStart.column;
}

// Changes just the numbers used in messages, not the byte position. The token start gets them too,
// so that UnFind does not bring the old ones back.
void zanLexer::PlaceAt(int atLine, int atColumn) {
    line = atLine;
    column = atColumn;
    tokenStart.line = atLine;
    tokenStart.column = atColumn;
}

bool zanLexer::Matches(const char *text) const {
    return strcmp(token, text) == 0;
}

void zanLexer::SetToken(const char *text, int type) {
    const size_t length = strnlen(text, static_cast<size_t>(MAX_TOKEN_LENGTH));
    // memmove, because the text may lie inside token itself. Text beyond MAX_TOKEN_LENGTH is cut
    // here, while AppendToToken raises an error.
    memmove(token, text, length);
    token[length] = 0;
    tokenLength = static_cast<unsigned int>(length);
    tokenType = type;
}

// Every token kind shares the buffer's limit; a longer one would be cut into a different token.
void zanLexer::AppendToToken(unsigned char c) {
    if (tokenLength >= static_cast<unsigned int>(MAX_TOKEN_LENGTH)) {
        Error("token is too long");
    }
    token[tokenLength++] = static_cast<char>(c);
    // Ending the token after each byte keeps it a valid string at whatever byte the reader stops.
    token[tokenLength] = 0;
}

// Sets the token type at the end of the text and otherwise leaves the token as it was.
bool zanLexer::CheckState() {
    if (AtEnd()) {
        tokenType = TK_EOF;
        return false;
    }
    return true;
}

bool zanLexer::Find() {
    enum { NO_COMMENT, BLOCK_COMMENT, LINE_COMMENT } comment = NO_COMMENT;
    ClearToken();
    for (;;) {
        // Noted again before each byte, so on return it marks the token's own first byte, past the
        // blanks and comments before it. UnFind depends on this.
        tokenStart = {position, line, column};
        // An unclosed block comment also ends here, as a plain end of text and without an error.
        if (AtEnd()) {
            tokenType = TK_EOF;
            return false;
        }
        const unsigned char c = TakeByte();
        if (c == '\n') {
            if (comment == NO_COMMENT && (flags & LF_NEWLINES) != 0) {
                SetToken("\n", TK_NEWLINE);
                // Counted here too, so errors in text read with newline tokens name the right line.
                NewLine();
                return true;
            }
            // The line feed that closes a // comment comes this way even with LF_NEWLINES set, so
            // such a line gives no newline token.
            NewLine();
            if (comment == LINE_COMMENT) {
                comment = NO_COMMENT;
            }
            continue;
        }
        if (comment == BLOCK_COMMENT) {
            if (c == '*' && PeekByte() == '/') {
                TakeByte();
                comment = NO_COMMENT;
            }
            continue;
        }
        if (comment == LINE_COMMENT) {
            continue;
        }
        if (c == '/') {
            const unsigned char next = PeekByte();
            if (next == '*' || next == '/') {
                TakeByte();
                comment = next == '*' ? BLOCK_COMMENT : LINE_COMMENT;
                continue;
            }
        }

        // A '/' that opened no comment arrives here as an ordinary symbol.
        switch (charClass[c]) {
        case CC_NUMBER:
            ReadNumber(c);
            return true;
        case CC_LETTER:
            ReadIdentifier(c);
            return true;
        case CC_SYMBOL:
            ReadSymbol(c);
            return true;
        case CC_STRING:
            if ((flags & LF_QUOTES) != 0) {
                // With LF_QUOTES the quote is a token by itself, and the text after it is read as
                // ordinary tokens up to the next quote.
                SetToken("\"", TK_QUOTE);
            } else {
                ReadString();
            }
            return true;
        case CC_BLANK:
        case CC_TAB:
            if ((flags & LF_BLANKS) != 0) {
                ReadBlanks(c);
                return true;
            }
            break;
        // Bytes of the remaining classes are dropped, and the loop goes on to the next byte.
        default:
            break;
        }
    }
}

namespace {

// What a byte does where the brace skip may meet a token, one table read a byte: the cases Find
// reads differently from the plain text (an error, the end) give up, the rest are counted.
enum skipAction_e : uint8_t {
    SKIP_PLAIN,  // blanks, controls, high bytes and the symbols Find reads alone
    SKIP_LINE,   // a line feed
    SKIP_SLASH,  // a comment, or a '/' symbol
    SKIP_NUMBER, // a number, to its last digit
    SKIP_NAME,   // a name, which a define may turn into a brace
    SKIP_STRING,
    SKIP_OPEN,
    SKIP_CLOSE,
    SKIP_GIVE_UP, // a 0 byte or a symbol Find refuses
};
// Bit 0: the byte continues a number; bit 1: it continues a name (as ReadNumber and
// ReadIdentifier read them with no flags).
constexpr uint8_t CONTINUES_NUMBER = 1;
constexpr uint8_t CONTINUES_NAME = 2;

// The first table is asked about a byte that may start a token, the second about the bytes that
// follow inside a number or name.
struct skipTables_t {
    uint8_t action[256];
    uint8_t continues[256];
};

// Built at compile time from charClass, so a change of a byte's class reaches Find and the brace
// skip together.
constexpr skipTables_t skipTables = [] {
    skipTables_t tables{};
    for (int c = 0; c < 256; c++) {
        const uint8_t cls = zanLexer::charClass[c];
        uint8_t action = SKIP_PLAIN;
        // The 0 byte, the line feed and the slash are picked out before the class is asked, since
        // the skip treats them differently from others of their class.
        if (c == 0) {
            action = SKIP_GIVE_UP;
        } else if (c == '\n') {
            action = SKIP_LINE;
        } else if (c == '/') {
            action = SKIP_SLASH;
        } else if (cls == zanLexer::CC_NUMBER) {
            action = SKIP_NUMBER;
        } else if (cls == zanLexer::CC_LETTER) {
            action = SKIP_NAME;
        } else if (cls == zanLexer::CC_STRING) {
            action = SKIP_STRING;
        } else if (cls == zanLexer::CC_SYMBOL) {
            // These cases must be symbols that ReadSymbol knows. One added there but not here
            // still works: the skip gives up and Find reads it.
            switch (c) {
            case '{':
                action = SKIP_OPEN;
                break;
            case '}':
                action = SKIP_CLOSE;
                break;
            case '#':
            case '$':
            case '\'':
            case '(':
            case ')':
            case ',':
            case ':':
            case ';':
            case '=':
            case '[':
            case ']':
            case '<':
            case '>':
                // Keeps SKIP_PLAIN. "<=" needs no case of its own, as passing its two bytes one by
                // one leaves the depth the same.
                break;
            default:
                action = SKIP_GIVE_UP; // "Unknown symbol"
                break;
            }
        }
        tables.action[c] = action;
        const bool high = c >= 0x80;
        // Letters continue a name but not a number, so "12ab" is the number 12 followed by the
        // name ab, just as Find splits it.
        tables.continues[c] = static_cast<uint8_t>(
            (high || cls == zanLexer::CC_NUMBER ? CONTINUES_NUMBER : 0) |
            (high || cls == zanLexer::CC_NUMBER || cls == zanLexer::CC_LETTER ? CONTINUES_NAME : 0));
    }
    return tables;
}();

} // namespace

// Call it with the opening brace already read. It runs ahead on local variables and writes to the
// lexer only once the matching brace is found, so after false the caller can go on with Find from
// the same place. On true the state is as if Find had just returned that brace.
bool zanLexer::SkipToClosingBrace() {
    // Flags change which tokens Find makes, and the tables describe reading without them.
    if (flags != 0) {
        return false;
    }
    // Every case Find reads differently from the plain text (an error, a define, the end) gives
    // up rather than copy Find's handling: the caller's Find loop then meets it itself.
    const unsigned char *const text = buffer;
    const uint64_t end = size;
    uint64_t at = position;
    int lines = 0;
    uint64_t lineStart = 0; // where the last line feed left the column at 1, when lines > 0
    // Counts the caller's opening brace. In "a { b } c }" the depth goes 2, 1, 0, and the last
    // brace is the match.
    int depth = 1;
    char word[TOKEN_SIZE];
    while (at < end) {
        const unsigned char c = text[at++];
        switch (skipTables.action[c]) {
        case SKIP_PLAIN:
            break;
        case SKIP_LINE:
            lines++;
            lineStart = at;
            break;
        case SKIP_SLASH:
            if (at >= end || (text[at] != '*' && text[at] != '/')) {
                break; // the symbol '/'
            }
            if (text[at++] == '/') {
                // Stops in front of the line feed, so that the main loop counts the line.
                while (at < end && text[at] != '\n' && text[at] != 0) {
                    at++;
                }
                if (at >= end || text[at] == 0) {
                    return false;
                }
                break;
            }
            for (;;) {
                if (at >= end || text[at] == 0) {
                    return false;
                }
                const unsigned char inside = text[at++];
                if (inside == '\n') {
                    lines++;
                    lineStart = at;
                } else if (inside == '*' && at < end && text[at] == '/') {
                    at++;
                    break;
                }
            }
            break;
        case SKIP_NUMBER:
        case SKIP_NAME: {
            // The first byte was already taken from the text, hence the step back by one.
            const uint64_t start = at - 1;
            const bool name = skipTables.action[c] == SKIP_NAME;
            const uint8_t continues = name ? CONTINUES_NAME : CONTINUES_NUMBER;
            while (at < end && (skipTables.continues[text[at]] & continues) != 0) {
                at++;
            }
            const uint64_t length = at - start;
            // Find settles names and numbers at or over the limit. This also bounds the copy into
            // word.
            if (length >= static_cast<uint64_t>(MAX_TOKEN_LENGTH)) {
                return false;
            }
            // Most names have no define, and most of the table's buckets are empty: the name is
            // copied out and looked up only when its bucket holds something.
            const auto *piece = reinterpret_cast<const char *>(text + start);
            if (name && defines.Bucket(static_cast<int>(zanStr::Hash(piece, length) &
                                                        zanHashList<defineItem_t>::BUCKET_MASK)) != nullptr) {
                memcpy(word, piece, length);
                word[length] = 0;
                const zanHashList<defineItem_t>::hashKey_t *node = defines.Find(word);
                // A define with another value cannot change the depth, so such names are passed
                // like plain ones.
                if (node != nullptr &&
                    (node->data.valueType == TK_LBRACE || node->data.valueType == TK_RBRACE)) {
                    return false;
                }
            }
            break;
        }
        case SKIP_STRING: {
            const uint64_t start = at;
            // Braces inside a string are passed over without counting, but its line feeds still
            // move the line.
            while (at < end && text[at] != '"' && text[at] != 0) {
                if (text[at] == '\n') {
                    lines++;
                    lineStart = at + 1;
                }
                at++;
            }
            if (at >= end || text[at] == 0 || at - start >= static_cast<uint64_t>(MAX_TOKEN_LENGTH)) {
                return false;
            }
            at++;
            break;
        }
        case SKIP_OPEN:
            depth++;
            break;
        case SKIP_CLOSE:
            if (--depth == 0) {
                const uint64_t brace = at - 1;
                // Columns count bytes from the line's start, as TakeByte and NewLine do.
                const auto columnOf = [&](uint64_t byte) {
                    return lines > 0 ? static_cast<int>(byte - lineStart) + 1
                                     : column + static_cast<int>(byte - position);
                };
                tokenStart = {brace, line + lines, columnOf(brace)};
                // columnOf reads the old column and position, so both places are worked out before
                // position changes.
                column = columnOf(at);
                line += lines;
                position = at;
                SetToken("}", TK_RBRACE);
                return true;
            }
            break;
        default:
            return false;
        }
    }
    // The text ended with a brace still open. The lexer has not moved, and the caller's own loop
    // will reach that end.
    return false;
}

// Passes over the whitespace tokens that LF_BLANKS produces. Newline tokens are still returned, so
// callers using LF_NEWLINES must expect them.
bool zanLexer::FindNextValidToken() {
    for (;;) {
        if (!Find()) {
            return false;
        }
        if (tokenType != TK_WHITESPACE || (flags & LF_BLANKS) == 0) {
            return true;
        }
    }
}

// Puts the last token back, to be read again by the next Find. One start is remembered, so a
// second call in a row goes no further back. The token text and type stay as they are.
void zanLexer::UnFind() {
    position = tokenStart.position;
    line = tokenStart.line;
    column = tokenStart.column;
}

// Bytes 0x80-0xFF continue a word that has started, so UTF-8 text stays whole inside it.
void zanLexer::ReadNumber(unsigned char first) {
    tokenType = TK_NUMBER;
    AppendToToken(first);
    // The byte that ends the number is not taken; it starts the next token.
    while (position < size) {
        const unsigned char c = buffer[position];
        if (charClass[c] != CC_NUMBER && c < 0x80) {
            break;
        }
        AppendToToken(TakeByte());
    }
}

void zanLexer::ReadIdentifier(unsigned char first) {
    tokenType = TK_IDENTIFIER;
    AppendToToken(first);
    while (position < size) {
        const unsigned char c = buffer[position];
        const uint8_t cls = charClass[c];
        if (cls != CC_NUMBER && cls != CC_LETTER && c < 0x80) {
            break;
        }
        // With the flag, "model.x" stops after "model", but "a1.5" stays whole because a digit
        // stands before the dot. The token holds at least its first byte, so looking back one byte
        // is within it.
        if (c == '.' && (flags & LF_DOT_ENDS_IDENTIFIER) != 0) {
            const unsigned char previous = static_cast<unsigned char>(token[tokenLength - 1]);
            if (charClass[previous] == CC_LETTER || previous == '.') {
                break;
            }
        }
        AppendToToken(TakeByte());
    }
    // Looked up after the last byte, so that a define matches a whole name and not the beginning
    // of a longer one.
    ReplaceDefine();
}

// The replacement is a single step: the value put in the token is not looked up again.
void zanLexer::ReplaceDefine() {
    const zanHashList<defineItem_t>::hashKey_t *node = defines.Find(token);
    if (node == nullptr) {
        return;
    }
    const defineItem_t &define = node->data;
    // The name on its own #define line must stay a name.
    if (defining && strcmp(name != nullptr ? name : "", define.fileName.c_str()) == 0) {
        return;
    }
    // The type changes with the text, so a name defined as 12 passes wherever GetNumber expects a
    // number.
    SetToken(define.value, define.valueType);
    if (define.valueType == TK_STRING) {
        // String readers take their text from stringToken, so a define that stands for a string
        // must fill it as well.
        memcpy(stringToken, token, tokenLength + 1);
    }
}

// Strings are literal: no escapes, line feeds included. 0x7F cuts the text at that point, but
// the string still runs to its closing quote.
void zanLexer::ReadString() {
    // Find has taken the opening quote and cleared the token, so the length starts at 0.
    tokenType = TK_STRING;
    int contentBytes = 0;
    bool cut = false;
    for (;;) {
        if (AtEnd()) {
            Error("missing closing quote");
        }
        const unsigned char c = TakeByte();
        if (c == '"') {
            break;
        }
        // Counts the bytes after a cut as well. The token is never longer than this count, so the
        // check also guards the buffer; a string of exactly MAX_TOKEN_LENGTH bytes passes.
        if (contentBytes >= MAX_TOKEN_LENGTH) {
            Error("string is too long");
        }
        contentBytes++;
        if (c == '\n') {
            NewLine();
        }
        if (c == 0x7F) {
            cut = true;
        }
        if (!cut) {
            token[tokenLength++] = static_cast<char>(c);
        }
    }
    token[tokenLength] = 0;
    memcpy(stringToken, token, tokenLength + 1);
}

// A run of blanks and tabs makes one token. A line feed ends it and is left for Find.
void zanLexer::ReadBlanks(unsigned char first) {
    tokenType = TK_WHITESPACE;
    AppendToToken(first);
    while (position < size &&
           (charClass[buffer[position]] == CC_BLANK || charClass[buffer[position]] == CC_TAB)) {
        AppendToToken(TakeByte());
    }
}

void zanLexer::ReadSymbol(unsigned char c) {
    int type;
    switch (c) {
    case '#':
        type = TK_POUND;
        break;
    case '$':
        type = TK_DOLLAR;
        break;
    case '\'':
        type = TK_QUOTE;
        break;
    case '(':
        type = TK_LPAREN;
        break;
    case ')':
        type = TK_RPAREN;
        break;
    case ',':
        type = TK_COMMA;
        break;
    case '/':
        type = TK_FORWARDSLASH;
        break;
    case ':':
        type = TK_COLON;
        break;
    case ';':
        type = TK_SEMICOLON;
        break;
    case '=':
        type = TK_EQUAL;
        break;
    case '[':
        type = TK_LBRACKET;
        break;
    case ']':
        type = TK_RBRACKET;
        break;
    case '{':
        type = TK_LBRACE;
        break;
    case '}':
        type = TK_RBRACE;
        break;
    case '<':
    case '>':
        // Just these two symbols look one byte ahead. "==" comes out as two separate equal tokens.
        if (PeekByte() == '=') {
            TakeByte();
            SetToken(c == '<' ? "<=" : ">=", c == '<' ? TK_LEQUAL : TK_GEQUAL);
            return;
        }
        type = c == '<' ? TK_LESS : TK_GREATER;
        break;
    default:
        // With LF_SYMBOLS an unlisted symbol becomes a TK_SYMBOL token instead of an error.
        if ((flags & LF_SYMBOLS) == 0) {
            Error("Unknown symbol: %c", c);
        }
        type = TK_SYMBOL;
        break;
    }
    const char text[2] = {static_cast<char>(c), 0};
    SetToken(text, type);
}

// Takes one raw byte, without skipping comments or touching the token. The result 0 stands for the
// end of the text and also for a 0x7F byte.
char zanLexer::GetChar() {
    if (position >= size) {
        return 0;
    }
    const unsigned char c = TakeByte();
    return c == 0x7F ? 0 : static_cast<char>(c);
}

// Steps back over one byte; at the start of the text it does nothing.
void zanLexer::Rewind() {
    if (position == 0) {
        return;
    }
    position--;
    column--;
}

void zanLexer::SkipLine() {
    while (position < size) {
        // The line feed is taken too, so the next token comes from the following line.
        if (TakeByte() == '\n') {
            break;
        }
    }
    NewLine();
}

// Joins the tokens' texts, not the source bytes: comments and string quotes drop out, defines are
// replaced, and "a b" gives "ab" unless LF_BLANKS supplies the blank as a token.
zanStr zanLexer::GetRemainingLine() {
    zanStr text;
    const int currentLine = line;
    while (Find()) {
        if (tokenType == TK_NEWLINE) {
            break;
        }
        // Without newline tokens the end of the line shows only when a token from a later line
        // turns up. That token is put back for the next read.
        if (tokenStart.line != currentLine) {
            UnFind();
            break;
        }
        text += token;
    }
    return text;
}

// Null for a type without a wording here, such as an identifier or an equal sign; MustMatchToken
// then uses its general message.
const char *zanLexer::GetTokenTypeName(int type) {
    switch (type) {
    case TK_NUMBER:
        return "a number";
    case TK_STRING:
        return "a string";
    case TK_POUND:
        return "a pound sign";
    case TK_COLON:
        return "a colon";
    case TK_SEMICOLON:
        return "a semicolon";
    case TK_DOLLAR:
        return "a dollarsign";
    case TK_LBRACE:
        return "{";
    case TK_RBRACE:
        return "}";
    case TK_LPAREN:
        return "(";
    case TK_RPAREN:
        return ")";
    case TK_LBRACKET:
        return "[";
    case TK_RBRACKET:
        return "]";
    case TK_COMMA:
        return "a comma";
    case TK_GREATER:
        return ">";
    case TK_GEQUAL:
        return ">=";
    case TK_LESS:
        return "<";
    case TK_LEQUAL:
        return "<=";
    default:
        return nullptr;
    }
}

// Tests the token already read and takes nothing from the text. The two numbers in the longer
// message are the type found and the type wanted.
void zanLexer::MustMatchToken(int type) {
    if (tokenType == type) {
        return;
    }
    const char *expected = GetTokenTypeName(type);
    if (expected == nullptr) {
        Error("Invalid token: %s", token);
    }
    Error("Expected %s, but found: %s (%i : %i)", expected, token, tokenType, type);
}

void zanLexer::ExpectNextToken(int type) {
    // Strings take their own path because LF_QUOTES would deliver the opening quote alone.
    if (type == TK_STRING) {
        ReadStringToken();
        return;
    }
    // The result can be ignored: at the end of the text the type is TK_EOF, which then fails the
    // match.
    FindNextValidToken();
    MustMatchToken(type);
}

void zanLexer::ReadStringToken() {
    const unsigned int savedFlags = flags;
    // Switched off for this one token, so that the quoted text arrives whole; the caller's flags
    // are put back before the check.
    flags &= ~static_cast<unsigned int>(LF_QUOTES);
    FindNextValidToken();
    flags = savedFlags;
    MustMatchToken(TK_STRING);
}

int zanLexer::GetNumber() {
    FindNextValidToken();
    if (tokenType != TK_NUMBER) {
        Error("%s is not a number", token);
    }
    // atoi stops at the first character that is not a digit, so a token "3.7" gives 3.
    return atoi(token);
}

const char *zanLexer::ReadFloatText() {
    FindNextValidToken();
    if (tokenType != TK_NUMBER) {
        Error("%s is not a float", token);
    }
    // Points into the lexer's own buffer, so the text must be used before another token is read.
    return token;
}

float zanLexer::GetFloat() {
    return static_cast<float>(atof(ReadFloatText()));
}

// Returns nothing; the text is left in stringToken, or in EscapedStringToken's form with its
// escapes resolved.
void zanLexer::GetString() {
    ReadStringToken();
}

void zanLexer::GetIdentifier() {
    FindNextValidToken();
    // Checked after defines are replaced, so a name that stands for a number is refused.
    if (tokenType != TK_IDENTIFIER) {
        Error("%s is not a identifier", token);
    }
}

// "{ x y ... }": a math value's float components in braces, in the order given.
template <class T, class... Components>
static T GetBracedComponents(zanLexer &lexer, Components... components) {
    T value;
    // The numbers are separated by blanks: "{ 1 2 3 }" is read, while a comma between them is a
    // token of its own and ends in GetFloat's error.
    lexer.ExpectNextToken(zanLexer::TK_LBRACE);
    // A comma fold reads left to right.
    ((value.*components = lexer.GetFloat()), ...);
    lexer.ExpectNextToken(zanLexer::TK_RBRACE);
    return value;
}

zanVec2 zanLexer::GetVector2() {
    return GetBracedComponents<zanVec2>(*this, &zanVec2::x, &zanVec2::y);
}

zanVec3 zanLexer::GetVector3() {
    return GetBracedComponents<zanVec3>(*this, &zanVec3::x, &zanVec3::y, &zanVec3::z);
}

zanVec4 zanLexer::GetVector4() {
    return GetBracedComponents<zanVec4>(*this, &zanVec4::x, &zanVec4::y, &zanVec4::z, &zanVec4::w);
}

// The components stand together in one quoted string, "1 2", instead of in the braces that
// GetVector2 expects.
zanVec2 zanLexer::GetVectorString2() {
    zanVec2 v;
    ReadStringToken();
    sscanf(stringToken, "%f %f", &v.x, &v.y);
    return v;
}

zanVec3 zanLexer::GetVectorString3() {
    zanVec3 v;
    ReadStringToken();
    sscanf(stringToken, "%f %f %f", &v.x, &v.y, &v.z);
    return v;
}

zanVec4 zanLexer::GetVectorString4() {
    zanVec4 v;
    ReadStringToken();
    sscanf(stringToken, "%f %f %f %f", &v.x, &v.y, &v.z, &v.w);
    return v;
}

// ReadString stores backslashes as they are, and this resolves them on request: the four bytes
// a\nb become a, a line feed and b. A quote cannot be escaped, because ReadString ends at it.
zanStr zanLexer::EscapedStringToken() const {
    zanStr text;
    // Escapes only shorten the text.
    text.CheckSize(static_cast<int>(strlen(stringToken)) + 1, false);
    for (const char *c = stringToken; *c != 0; c++) {
        if (*c != '\\') {
            text += *c;
            continue;
        }
        c++;
        switch (*c) {
        // A backslash at the very end has nothing to escape and is dropped. Returning here also
        // keeps the loop's step from passing the closing 0.
        case 0:
            return text;
        case 'n':
            text += '\n';
            break;
        case 'r':
            text += '\r';
            break;
        case 't':
            text += '\t';
            break;
        default:
            text += *c;
            break; // "\\" and any other character: the character itself
        }
    }
    return text;
}

// The list ends at the entry with id -1. An unknown text gives the number of entries: 5 for a list
// with ids 0 to 4, which matches none of them.
int zanLexer::GetIDForTokenList(const sctokens_t *list, const char *text) {
    int count = 0;
    for (const sctokens_t *entry = list; entry->id != -1; entry++, count++) {
        if (strcmp(entry->name, text) == 0) {
            return entry->id;
        }
    }
    return count;
}

const char *zanLexer::GetTokenListName(const sctokens_t *list, int id) {
    for (const sctokens_t *entry = list; entry->id != -1; entry++) {
        if (entry->id == id) {
            return entry->name;
        }
    }
    return "";
}

// Reads the next token and demands the word that the list gives for the id; an unknown word fails
// because its result is the entry count.
void zanLexer::ExpectTokenListID(const sctokens_t *list, int id) {
    FindNextValidToken();
    if (GetIDForTokenList(list, token) != id) {
        Error("Expected \"%s\" but found %s", GetTokenListName(list, id), token);
    }
}

// Reads the "name =" that comes before a value. With check false the caller has already read the
// name, so only the equal sign is expected.
void zanLexer::ReadAssignmentHead(const sctokens_t *list, int id, bool check) {
    if (check) {
        ExpectTokenListID(list, id);
    }
    ExpectNextToken(TK_EQUAL);
}

void zanLexer::AssignFromTokenList(const sctokens_t *list, char *out, size_t outSize, int id, bool check) {
    zanAssert(outSize > 0);
    ReadAssignmentHead(list, id, check);
    ReadStringToken();
    // One byte is needed for the closing 0: an outSize of 16 takes up to 15 characters. A longer
    // string is an error and is not cut.
    if (tokenLength >= outSize) {
        Error("string is too long");
    }
    memcpy(out, stringToken, tokenLength + 1);
}

void zanLexer::AssignFromTokenList(const sctokens_t *list, unsigned int *out, int id, bool check) {
    ReadAssignmentHead(list, id, check);
    *out = static_cast<unsigned int>(GetNumber());
}

void zanLexer::AssignFromTokenList(const sctokens_t *list, unsigned short *out, int id, bool check) {
    ReadAssignmentHead(list, id, check);
    *out = static_cast<unsigned short>(GetNumber());
}

void zanLexer::AssignFromTokenList(const sctokens_t *list, float *out, int id, bool check) {
    ReadAssignmentHead(list, id, check);
    *out = GetFloat();
}

// The value is written as a number, 0 for false and others for true. Words are refused unless a
// define turns them into numbers.
void zanLexer::AssignFromTokenList(const sctokens_t *list, bool *out, int id, bool check) {
    ReadAssignmentHead(list, id, check);
    *out = GetNumber() != 0;
}

// The caller's array must have room for three floats.
void zanLexer::AssignVectorFromTokenList(const sctokens_t *list, float *out, int id, bool check) {
    ReadAssignmentHead(list, id, check);
    const zanVec3 v = GetVector3();
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

void zanLexer::AssignFromTokenList(const sctokens_t *list, arraytype_t type, void **out, int count, int id,
                                   bool check, zanHeapBlock &zone) {
    // A count from data must neither reach Malloc(0) nor turn negative into a huge size.
    if (count < 1 || count > MAX_ARRAY_COUNT) {
        Error("Parsing \"%s\" array with count = %d", GetTokenListName(list, id), count);
    }
    // The bytes of one element, in the order of arraytype_t.
    static constexpr size_t elementSizes[] = {sizeof(int16_t), sizeof(int32_t), sizeof(float), sizeof(double),
                                              3 * sizeof(float)};
    // A type outside the enum gets size 0 instead of an index past the table; the check below then
    // returns before a token is read or out is set.
    const size_t elementSize = type >= AT_SHORT && type <= AT_VECTOR ? elementSizes[type] : 0;
    if (!zanCheck(elementSize != 0)) {
        return;
    }
    ReadAssignmentHead(list, id, check);
    ExpectNextToken(TK_LBRACE);
    // The product is formed in 64 bits; 10 vectors of 3 floats take 120 bytes. The block is passed
    // to the caller through out, who owns it from then on.
    void *array = zanMalloc(static_cast<uint64_t>(count) * elementSize, zone);
    // Exactly count elements must stand between the braces: with too few, the closing brace fails
    // as a number, and with too many, the next number fails as the brace.
    for (int i = 0; i < count; i++) {
        switch (type) {
        case AT_SHORT:
            static_cast<int16_t *>(array)[i] = static_cast<int16_t>(GetNumber());
            break;
        case AT_INT:
            static_cast<int32_t *>(array)[i] = static_cast<int32_t>(GetNumber());
            break;
        case AT_FLOAT:
            static_cast<float *>(array)[i] = GetFloat();
            break;
        case AT_DOUBLE:
            // Converted from the text directly, because GetFloat would round the value to a float
            // first.
            static_cast<double *>(array)[i] = atof(ReadFloatText());
            break;
        case AT_VECTOR:
            for (int axis = 0; axis < 3; axis++) {
                // Vectors lie flat, three floats each: element 2 fills places 6 to 8.
                static_cast<float *>(array)[3 * i + axis] = GetFloat();
            }
            break;
        }
    }
    ExpectNextToken(TK_RBRACE);
    *out = array;
}

// Expects "#define" to have been read, so that the next token is the name. While defining is set,
// names defined by a text of this same name are not replaced.
void zanLexer::ParseAndAddDefineMacro() {
    defining = true;
    FindNextValidToken();
    MustMatchToken(TK_IDENTIFIER);

    const zanHashList<defineItem_t>::hashKey_t *existing = defines.Find(token);
    if (existing != nullptr) {
        const char *fileName = name != nullptr ? name : "";
        if (strcmp(existing->data.fileName.c_str(), fileName) != 0) {
            zan::cLog->Warning("zanLexer::ParseAndAddDefineMacro: %s is already defined in %s\n", token,
                               existing->data.fileName.c_str());
        }
        // The first definition stays. Its new value is passed over with the rest of the line, so
        // that it is not read as a token of the text.
        SkipLine();
        // Must be cleared on both ways out; left set, it would stop this text's own defines from
        // being replaced.
        defining = false;
        return;
    }

    defineItem_t *define = defines.Add(token, zan::hb_static);
    define->line = line;
    define->column = column;
    define->position = position;
    // Named before the value is read, so "#define X X" keeps its value a name.
    define->fileName = name != nullptr ? name : "";
    // The value is a single token kept with its type: "#define SPEED 12" stores "12" as a number.
    // Anything after it on the line is left for the next read.
    FindNextValidToken();
    zanStr::Strncpy(define->value, token, sizeof(define->value));
    define->valueType = tokenType;
    defining = false;
}
