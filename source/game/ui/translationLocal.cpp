// The localization tables: the reader of the table files, the conversion of their UTF-8 into the
// fonts' one-byte characters, the key lookups and "dumplocalizedtext".
#include "game/ui/translationLocal.h"

#include "core/cmd.h"
#include "core/parser/parser.h"
#include "framework/dict.h"
#include "framework/log.h"
#include "math/color.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

zanTranslationLocal translationLocal;

// The payload bits of a lead byte, by the number of continuation bytes that follow it.
const unsigned char g_trailingMask[6] = {0x7F, 0x1F, 0x0F, 0x07, 0x03, 0x01};

// The fonts draw one byte per character, and a 0 byte would end the text there: a character
// that comes out as 0 is shown as a question mark instead.
void AppendFontByte(zanStr &out, uint32_t code) {
    const char byte = static_cast<char>(code & 0xFF);
    out += byte != 0 ? byte : '?';
}

// The number after "$str_", read as atoi reads it; a number no table can reach (one beyond the
// range of int included) gives -1, an index that never has an entry.
int KeyIndex(const char *digits) {
    errno = 0;
    const long value = strtol(digits, nullptr, 10);
    if (errno == ERANGE || value < INT_MIN || value > INT_MAX) {
        return -1;
    }
    return static_cast<int>(value);
}

void FCmd_DumpLocalizedText() {
    translationLocal.Dump();
}
zanCommandItem cmd_dumplocalizedtext("dumplocalizedtext", FCmd_DumpLocalizedText);

} // namespace

const char *const zanTranslationLocal::g_pLocalizationFiles[NUM_LANGUAGES] = {
    "loc_english.txt", "loc_french.txt", "loc_german.txt", "loc_italian.txt", "loc_spanish.txt",
};

zanTranslationLocal &zanGameUI::Translation() {
    return translationLocal;
}

void zanTranslationLocal::Init() {
    // A second start reads the files again rather than stacking a second copy behind the first,
    // which would leave every "$str_" key pointing at the old copy.
    for (int language = 0; language < NUM_LANGUAGES; language++) {
        strings[language].Empty();
        names[language].Empty();
    }
    for (int language = 0; language < NUM_LANGUAGES; language++) {
        ParseLocalizationFile(g_pLocalizationFiles[language], static_cast<languages_t>(language));
    }
}

const char *zanTranslationLocal::GetString(int index) {
    currentLanguage = GetLanguage();
    const zanArray<zanStr> &table = strings[currentLanguage];
    if (index < 0 || static_cast<unsigned>(index) >= table.Length()) {
        return nullptr;
    }
    return table[static_cast<unsigned>(index)].c_str();
}

const char *zanTranslationLocal::GetString(const char *name) {
    currentLanguage = GetLanguage();
    const auto *node = names[currentLanguage].Find(name);
    if (node == nullptr) {
        return nullptr;
    }
    return GetString(static_cast<int>(node->value));
}

const char *zanTranslationLocal::TranslateString(const char *text) {
    if (text == nullptr) {
        text = "";
    }
    if (text[0] != '$') {
        return text;
    }
    const char *found = strncmp(text, "$str_", 5) == 0 ? GetString(KeyIndex(text + 5)) : GetString(text + 1);
    return found != nullptr ? found : text;
}

zanStr zanTranslationLocal::TranslateStringWithArgs(const char *text, const zanDict &args) {
    return zanStr(TranslateString(text)).ReplaceAll(args);
}

void zanTranslationLocal::Dump() const {
    for (int language = 0; language < NUM_LANGUAGES; language++) {
        zan::cLog->CPrintf(zanColor::green, "--- %s ---\n", g_pLocalizationFiles[language]);
        const zanArray<zanStr> &table = strings[language];
        for (unsigned i = 0; i < table.Length(); i++) {
            zan::cLog->CPrintf(zanColor::cyan, "%i: %s\n", static_cast<int>(i), table[i].c_str());
        }
        zan::cLog->Printf("\n");
    }
}

void zanTranslationLocal::ParseLocalizationFile(const char *file, languages_t language) {
    const zanStr path = zanStr("localization/") + file;
    // The parser warns about a missing file; the language then stays empty and shows its keys.
    zanLexer *lexer = zan::cParser->OpenNoPreprocessor(path.c_str());
    if (lexer == nullptr) {
        return;
    }
    enum { EXPECT_ENTRY, EXPECT_EQUAL, EXPECT_STRING } expected = EXPECT_ENTRY;
    while (lexer->CheckState() && lexer->Find()) {
        const int type = lexer->GetTokenType();
        switch (expected) {
        case EXPECT_ENTRY:
            if (type == zanLexer::TK_STRING) {
                UTF8ToString(language, lexer->GetToken());
            } else if (type == zanLexer::TK_EQUAL) {
                expected = EXPECT_STRING;
            } else if (type == zanLexer::TK_IDENTIFIER) {
                // The name points at the string that comes next.
                names[language].Add(lexer->GetToken(), strings[language].Length());
                expected = EXPECT_EQUAL;
            }
            break;
        case EXPECT_EQUAL:
            if (type != zanLexer::TK_EQUAL) {
                zan::cParser->Error("zanTranslationLocal::ParseLocalizationFile: Malformed string identifier "
                                    "assignment");
            }
            expected = EXPECT_STRING;
            break;
        case EXPECT_STRING:
            if (type != zanLexer::TK_STRING) {
                zan::cParser->Error("zanTranslationLocal::ParseLocalizationFile: Malformed string identifier "
                                    "assignment");
            }
            UTF8ToString(language, lexer->GetToken());
            expected = EXPECT_ENTRY;
            break;
        }
    }
    zan::cParser->Close();
}

void zanTranslationLocal::UTF8ToString(languages_t language, const char *text) {
    zanStr out;
    bool escape = false;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    while (*p != 0) {
        const unsigned char c = *p++;
        if (c < 0x80) {
            // The only escapes are \t (four blanks) and \n; a backslash before anything else drops
            // that character with it.
            if (c == '\\') {
                escape = true;
            } else if (escape) {
                escape = false;
                if (c == 't') {
                    out += "    ";
                } else if (c == 'n') {
                    out += '\n';
                }
            } else {
                out += static_cast<char>(c);
            }
            continue;
        }
        if (c < 0xC0) {
            // A continuation byte without its lead byte.
            AppendFontByte(out, c & 0x7Fu);
            continue;
        }
        // The lead bytes 0xFE and 0xFF, which no sequence starts, count as six-byte leads.
        int trailing = zanUCS4Str::CharLengthUTF8(c) - 1;
        if (trailing < 1) {
            trailing = 5;
        }
        uint32_t code = c & g_trailingMask[trailing];
        bool cut = false;
        for (int k = 0; k < trailing; k++) {
            // A sequence cut short by the end of the string must not read past it.
            if (*p == 0) {
                cut = true;
                break;
            }
            code = code * 64 + (*p++ & 0x3Fu);
        }
        // Characters up to U+00FF are their ISO 8859-1 byte; a higher one keeps only its low byte.
        AppendFontByte(out, cut ? static_cast<uint32_t>('?') : code);
    }
    strings[language].Push(out);
}
