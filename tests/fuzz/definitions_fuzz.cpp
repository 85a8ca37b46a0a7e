// libFuzzer entry for the lexer and the parser over definition text, as the definition managers
// and the shader sources read it: the first byte picks the lexer flags (the shader reader's
// symbols, blanks, quotes and newlines among them) and the reader (named blocks, numbered
// blocks, or every token through the parser's own #include and #define), the rest is the text.
// The blocks' keys are read as the integer and float keys of definitions are.
// A fatal parse error refuses the input; any read outside a buffer, leak or hang is a finding.
#include "core/defManager.h"
#include "core/parser/lexer.h"
#include "core/parser/parser.h"
#include "framework/array.h"
#include "framework/dict.h"
#include "framework/heap.h"
#include "fuzz/fuzzSystem.h"

#include <cstdint>
#include <cstring>

namespace {

enum reader_e { NAMED_BLOCKS, NUMBERED_BLOCKS, TOKENS, NUM_READERS };

// Every key of the block read as each kind of number a definition key is: the checked
// conversion must refuse or take each value without an undefined conversion.
void ReadNumbers(const zanDict *block) {
    if (block == nullptr) {
        return;
    }
    zanArray<zanStr> keys;
    block->GetAllKeyNames(keys);
    for (unsigned i = 0; i < keys.Length() && i < 64; i++) {
        const char *key = keys[i].c_str();
        int whole = 0;
        unsigned positive = 0;
        short small = 0;
        unsigned char byte = 0;
        float number = 0.0f;
        block->GetInt(key, whole, 1);
        block->GetInt(key, positive, 1u);
        block->GetInt(key, small, 1);
        block->GetInt(key, byte, 1);
        block->GetFloat(key, number, 1.0f);
    }
}

void ReadTokens(zanLexer *lexer) {
    while (zan::cParser->Process(&lexer) && lexer->Find()) {
        lexer->GetToken();
        if (lexer->GetTokenType() == zanLexer::TK_IDENTIFIER && lexer->Matches("vec3")) {
            lexer->GetVector3();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool installed = (zanFuzzSystem::Install(), true);
    (void)installed;
    if (size == 0) {
        return 0;
    }
    const unsigned flags = data[0] & 0x1F;
    const reader_e reader = static_cast<reader_e>((data[0] >> 5) % NUM_READERS);
    // The lexer frees its text when it is closed. The heap refuses empty blocks: an empty text
    // still gets one byte, which the lexer is not told of.
    const size_t length = size - 1;
    auto *text = static_cast<unsigned char *>(zanMalloc(length > 0 ? length : 1, zan::hb_static));
    memcpy(text, data + 1, length);
    try {
        zanLexer *lexer = zan::cParser->OpenBuffer("defs/fuzz.txt", text, length);
        if (lexer != nullptr) {
            lexer->SetFlags(flags);
            if (reader == NAMED_BLOCKS) {
                zanDefManager blocks;
                blocks.Parse(lexer);
                for (unsigned i = 0; i < blocks.GetNames().Length() && i < 8; i++) {
                    ReadNumbers(blocks.GetEntry(blocks.GetNames()[i]));
                }
            } else if (reader == NUMBERED_BLOCKS) {
                zanIndexDefManager blocks;
                blocks.Parse(lexer);
                ReadNumbers(blocks.GetEntry(1));
                blocks.FindHighestIndex();
            } else {
                ReadTokens(lexer);
            }
        }
    } catch (const zanFuzzRefusal &) {
    }
    while (zan::cParser->GetNumLexers() > 0) {
        zan::cParser->Close();
    }
    return 0;
}
