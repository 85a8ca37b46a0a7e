// A game benchmark's level: the build's game.qar mounted from the build folder (developer mode on,
// its log lines off) and one of its maps loaded, then both taken down again; and the program's
// main, which wires the game's rooms as the program does, runs the benchmarks and frees what the
// benchmarks kept.
//
//     zanBench::LoadPackageMap("maps/room.map");   // ends the program when the map does not load
//     int main(int argc, char **argv) { return zanBench::RunGameBenchmarks(argc, argv, FreeLevel); }
#pragma once

#include "core/cvar.h"
#include "core/qar/pakFile.h"
#include "framework/log.h"
#include "game/play/game.h"
#include "game/world/world.h"

#include "support/benchMain.h"

#include <cstdlib>

namespace zanBench {

inline void LoadPackageMap(const char *map) {
    zan::cvarBasePath.Set(ZAN_BUILD_DIR);
    zan::cvarDeveloper.Set("1");
    zan::cLog->SetDeveloperMode(false);
    zan::cPakFiles->Init();
    zan::cPakFiles->LoadZipFile(ZAN_BUILD_DIR "/game.qar", false, false);
    if (!zanGame::cWorld->LoadMap(map)) {
        abort();
    }
}

inline void UnloadPackageMap() {
    zanGame::cWorld->UnloadMap();
    zan::cPakFiles->Shutdown();
}

inline int RunGameBenchmarks(int argc, char **argv, void (*freeLevel)()) {
    zanGame::WireRooms();
    const int status = RunBenchmarks(argc, argv);
    freeLevel();
    return status;
}

} // namespace zanBench
