// libFuzzer entry for the save game readers: the input is the file of slot 1 in a scratch base
// folder, asked for its version and its name and then loaded as the load menu loads it, up to
// the restore of the progress when the saved map loads. A damaged file must be refused; a read
// outside the file or a leak is a finding. So is a file the game writes and then refuses:
// whatever a load restored is saved to slot 2, which must load again. The test command seeds it
// with saves the game wrote (tests/fuzz/seeds).
#include "fuzz/fuzzSystem.h"
#include "fuzz/saveGameSetup.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string MakeBaseFolder() {
    char pattern[] = "/tmp/zan_save_fuzz_XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        abort();
    }
    return pattern;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool installed = (zanFuzzSystem::Install(), true);
    (void)installed;
    static const std::string base = MakeBaseFolder();
    static zanSaveGameSetup setup(base);
    zanGameLocal &game = setup.game;
    setup.Reset();
    FILE *file = fopen((base + "/saves/save_01.sav").c_str(), "wb");
    if (file == nullptr) {
        return 0;
    }
    fwrite(data, 1, size, file);
    fclose(file);
    try {
        game.requests.CheckSaveGameVersion(1);
        zanStr title;
        zanStr date;
        game.requests.GetSaveName(title, date, 1);
        if (game.requests.LoadGame(1)) {
            game.LoadNewMap();
            if (game.progress.currentMapID >= 0 && game.requests.SaveGame(2)) {
                if (game.requests.CheckSaveGameVersion(2) != 1 || !game.requests.LoadGame(2)) {
                    __builtin_trap();
                }
                game.LoadNewMap();
            }
        }
    } catch (const zanFuzzRefusal &) {
    }
    setup.Reset();
    return 0;
}
