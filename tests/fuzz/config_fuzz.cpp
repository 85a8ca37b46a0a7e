// libFuzzer entry for the command tokenizer and exec: the input is a config.cfg in a scratch
// base folder, executed as start-up executes it, with the game's rooms wired as they are when the
// game object reads its configuration, so that every command a line can reach finds the
// services it finds in the game. Then the round trip: what the settings and
// bindings write as config.cfg must read back to the same file, so a second write equals the
// first. A quit or a fatal error refuses the input; a difference, a read outside a buffer, a
// leak or a hang (configuration files that exec each other) is a finding.
#include "core/cvar.h"
#include "core/inputAction.h"
#include "fuzz/fuzzSystem.h"
#include "game/ui/uiWiring.h"

#include "support/text.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

std::string baseFolder;

void RemoveBaseFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(baseFolder, ignored);
}

// Under the temporary folder the test command gives, and gone when the run ends.
std::string MakeBaseFolder() {
    const char *folder = getenv("TMPDIR");
    std::string pattern =
        std::string(folder != nullptr && folder[0] != 0 ? folder : "/tmp") + "/zan_config_fuzz_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        abort();
    }
    baseFolder = pattern;
    atexit(RemoveBaseFolder);
    return baseFolder;
}

using zanTest::ReadFile;

// The fuzzed text cannot move the base folder (it is read-only by name); the harness itself
// points it at the scratch folder, where the files are written.
void Write(const std::string &base) {
    zan::cvarBasePath.Set(base.c_str());
    zan::cSystem->WriteConfigFile("config.cfg");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool installed = (zanFuzzSystem::Install(), zanGameUI::WireGame(), MakeBaseFolder(), true);
    (void)installed;
    const std::string &base = baseFolder;
    const std::string path = base + "/config.cfg";
    FILE *file = fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return 0;
    }
    fwrite(data, 1, size, file);
    fclose(file);

    zan::cvarBasePath.Set(base.c_str());
    zan::cCvars->ResetToDefaults();
    zan::cActions->ClearAllBinds();
    try {
        zan::cSystem->ReadConfigFile("config.cfg");
        Write(base);
        const std::string first = ReadFile(path);
        zan::cCvars->ResetToDefaults();
        zan::cActions->ClearAllBinds();
        zan::cSystem->ReadConfigFile("config.cfg");
        Write(base);
        if (ReadFile(path) != first) {
            __builtin_trap();
        }
    } catch (const zanFuzzRefusal &) {
    }
    zan::cvarBasePath.Set(base.c_str());
    return 0;
}
