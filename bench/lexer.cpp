// Tokens per second of the lexer over a few MB of generated definition text, in the plain mode
// of definition files and in the shader preprocessor's mode (blanks and newlines as tokens).
#include "core/parser/lexer.h"
#include "framework/heap.h"
#include "support/benchMain.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Numbered blocks like the definition tables: strings, numbers, vectors, comments.
const std::string &DefinitionText() {
    static const std::string text = [] {
        std::string generated;
        char block[512];
        for (int i = 0; generated.size() < 4u * 1024u * 1024u; i++) {
            snprintf(block, sizeof(block),
                     "// actor %d\n"
                     "actor_%d %d\n"
                     "{\n"
                     "    name \"Generated Actor %d\"\n"
                     "    health %d\n"
                     "    speed %d.25\n"
                     "    offset { %d -%d.5 0.125 }\n"
                     "    /* flags for the\n       spawner */ flags = %d;\n"
                     "}\n",
                     i, i, i, i, 100 + i % 50, i % 16, i % 7, i % 3, i & 0xFF);
            generated += block;
        }
        return generated;
    }();
    return text;
}

void LexWholeText(benchmark::State &state, unsigned int flags) {
    const std::string &text = DefinitionText();
    int64_t tokens = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The lexer owns and frees its text, so each pass gets a fresh heap copy.
        auto *bytes = static_cast<unsigned char *>(zanMalloc(text.size(), zan::hb_static));
        memcpy(bytes, text.data(), text.size());
        zanLexer lexer("bench.txt", bytes, text.size());
        lexer.SetFlags(flags);
        state.ResumeTiming();
        while (lexer.Find()) {
            tokens++;
        }
        benchmark::DoNotOptimize(lexer.GetTokenType());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["tokens"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
}

void BM_LexerDefinitionText(benchmark::State &state) {
    LexWholeText(state, 0);
}
BENCHMARK(BM_LexerDefinitionText)->Unit(benchmark::kMillisecond);

void BM_LexerShaderMode(benchmark::State &state) {
    LexWholeText(state, zanLexer::LF_SYMBOLS | zanLexer::LF_BLANKS | zanLexer::LF_NEWLINES |
                            zanLexer::LF_DOT_ENDS_IDENTIFIER);
}
BENCHMARK(BM_LexerShaderMode)->Unit(benchmark::kMillisecond);

} // namespace

ZAN_BENCHMARK_MAIN();
