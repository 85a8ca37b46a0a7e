// libFuzzer entry for files read through the preprocessor: the input is a font description
// or a definition table (the first byte picks which), written as a loose file of a scratch
// base folder and read as the game reads it, through mcpp and the package file system. A
// preprocessor diagnostic or a parse error is fatal and refuses the input; any read outside a
// buffer (libmcpp's own included), leak or hang is a finding.
#include "core/cvar.h"
#include "core/defManager.h"
#include "core/parser/parser.h"
#include "fuzz/fuzzSystem.h"
#include "renderer/font.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum reader_e { FONT_DESCRIPTION, NAMED_TABLE, NUMBERED_TABLE, NUM_READERS };

const char *const FILE_NAMES[NUM_READERS] = {"fonts/fuzz.zfont", "defs/named.txt", "defs/numbered.txt"};

// Loose files win in developer mode, so the input needs no package around it.
std::string MakeBaseFolder() {
    char pattern[] = "/tmp/zan_mcpp_fuzz_XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        abort();
    }
    const std::string base = pattern;
    mkdir((base + "/fonts").c_str(), 0755);
    mkdir((base + "/defs").c_str(), 0755);
    zan::cvarBasePath.Set(base.c_str());
    zan::cvarDeveloper.Set("1");
    return base;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool installed = (zanFuzzSystem::Install(), true);
    (void)installed;
    static const std::string base = MakeBaseFolder();
    if (size == 0) {
        return 0;
    }
    const reader_e reader = static_cast<reader_e>(data[0] % NUM_READERS);
    const std::string path = base + "/" + FILE_NAMES[reader];
    FILE *file = fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return 0;
    }
    fwrite(data + 1, 1, size - 1, file);
    fclose(file);
    try {
        if (reader == FONT_DESCRIPTION) {
            // One font, loaded again for every input: fonts are never removed from their list.
            static zanFont *const font = zanFont::Alloc("fuzz");
            font->LoadZFont(FILE_NAMES[reader]);
        } else if (reader == NAMED_TABLE) {
            zanDefManager table;
            table.LoadFile(FILE_NAMES[reader]);
        } else {
            zanIndexDefManager table;
            table.LoadFile(FILE_NAMES[reader]);
            table.FindHighestIndex();
        }
    } catch (const zanFuzzRefusal &) {
    }
    while (zan::cParser->GetNumLexers() > 0) {
        zan::cParser->Close();
    }
    return 0;
}
