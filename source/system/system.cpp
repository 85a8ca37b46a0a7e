#include "system/system.h"

#include "core/input.h"

// Filled with the platform's implementation by the program's wiring; null before.
constinit zanSystem *zan::cSystem = nullptr;

void zanSystem::QuitIfRequested() {
    if (QuitSignalled() || (zan::cInput != nullptr && zan::cInput->QuitPending())) {
        RequestQuit();
    }
}
