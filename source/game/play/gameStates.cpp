#include "game/play/gameStates.h"

#include "framework/diskFile.h"
#include "framework/log.h"
#include "game/play/playLoop.h"
#include "math/random.h"
#include "system/timer.h"

bool zanGameStates::MapCanLoad(const char *caller, const char *file) {
    if (file == nullptr || !zanStr::IsPathInsideBase(file)) {
        zan::cLog->Warning("%s: %s is outside the base folder; the level goes on\n", caller,
                           file != nullptr ? file : "(null)");
        return false;
    }
    // A loose file that is a link out of the base folder is never read: the load would fail only
    // after the level went.
    zanStr path;
    if (zanStr::FormatCheckedPath(file, path) && zanDiskFile::IsRegularFile(path.c_str()) &&
        !zanDiskFile::IsInsideBase(path.c_str())) {
        zan::cLog->Warning("%s: %s leads outside the base folder; the level goes on\n", caller, file);
        return false;
    }
    return true;
}

void zanGameStates::RequestMap(const char *caller, const char *file) {
    // Checked here, while the level is still loaded: a change refused only after it went would
    // leave nothing to play.
    if (!MapCanLoad(caller, file)) {
        return;
    }
    pendingState = GS_CHANGEMAP;
    mapName = file;
}

bool zanGameStates::Switch() {
    if (pendingState == GS_CHANGEMAP) {
        currentLoop = &idleLoop;
        pendingState = 0;
        return true;
    }
    currentLoop = pendingState == GS_PLAY ? playLoop : &idleLoop;
    state = pendingState;
    pendingState = 0;
    zanRand::SetSeed(static_cast<int>(zan::cTimer->GetTicks() / 16u));
    currentLoop->Start();
    return false;
}

zanGameLoop *zanGameStates::ProgramPlayLoop() {
    return zanGame::cPlayloop;
}
