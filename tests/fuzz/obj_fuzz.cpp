// libFuzzer entry for the OBJ reader of convertobj: any text must be refused or read whole, never
// read outside its buffer, and an OBJ that is read converts to a model file the model reader
// accepts, or is refused for the model file's range. The surfaces are the OBJ's own usemtl names,
// so every face read reaches the writer. A fatal lexer error (a token over 511 bytes) refuses the
// input.
#include "core/parser/lexer.h"
#include "framework/binFile/binFile.h"
#include "framework/heap.h"
#include "renderer/model.h"
#include "tools/objConverter.h"

#include "fuzzSystem.h"

#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool installed = (zanFuzzSystem::Install(), true);
    (void)installed;
    // The lexer owns its text, a heap block; the heap refuses empty blocks.
    auto *text = static_cast<unsigned char *>(zanMalloc(size > 0 ? size : 1, zan::hb_static));
    memcpy(text, data, size);
    std::unique_ptr<zanLexer> lexer(new zanLexer("fuzz.obj", text, size));
    wavefrontObj_t obj;
    zanStr reason;
    try {
        if (!zanObjConverter::ReadObj(*lexer, obj, reason)) {
            return 0;
        }
    } catch (const zanFuzzRefusal &) {
        return 0;
    }
    zanBinFile out;
    out.CreateBuffer(4096);
    if (!zanObjConverter::WriteModel(obj, obj.materialNames, out, reason)) {
        return 0;
    }
    const size_t length = static_cast<size_t>(out.Length());
    std::unique_ptr<uint8_t[]> file(new uint8_t[length]);
    unsigned char *bytes = out.ReleaseBuffer();
    memcpy(file.get(), bytes, length);
    zanFree(bytes);
    zanVantorModel model;
    if (!model.ParseFile(file.get(), length, reason)) {
        __builtin_trap();
    }
    return 0;
}
