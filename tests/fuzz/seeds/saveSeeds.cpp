// Writes the save fuzzer's seeds through the game's own save writer: slot 0 a fresh game,
// slot 1 one with progress in every block. The argument is the base folder; the saves land in
// its saves/ folder.
#include "core/coreWiring.h"
#include "fuzz/saveGameSetup.h"
#include "game/play/gameWiring.h"
#include "renderer/renderWiring.h"
#include "social/gog/socialWiring.h"
#include "system/sdl/systemSDL.h"

#include <cstdio>

int main(int argc, char **argv) {
    // The saves go through the system object's user data, as in the game.
    zanCore::Wire();
    zanSystemSDL::InstallServices();
    zanRender::Wire();
    zanSocial::Wire();
    zanGame::WireRooms();
    if (argc != 2) {
        fprintf(stderr, "usage: %s <base folder>\n", argv[0]);
        return 2;
    }
    zanSaveGameSetup setup(argv[1]);
    const bool fresh = setup.game.requests.SaveGame(0);
    setup.Progress();
    const bool progress = setup.game.requests.SaveGame(1);
    if (!fresh || !progress) {
        fprintf(stderr, "%s: the game wrote no save into %s/saves\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
