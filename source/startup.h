// The composition root: the one place that knows every layer. It holds the order in which the
// services start and stop (the system object's Main and Shutdown run it), and the wiring: lower
// layers offer registration points (the package file system as the source of named files; the
// platform's service pointers: system object, log sink, user data, threads, timer, window and
// input; the session's clock, hooks and frame renderer, the input's focus listeners, the game's
// rooms, the script host, the console's platform and view, the screen capture, the package file
// system's platform folder, the user-data check) that Wire fills with the upper layers' services,
// one layer's wiring function after the other, before the system object starts the process.
// Until then the lower layers' defaults answer, so no static object may reach these services,
// and nothing else assigns them (scripts/check-wiring.py). main calls it first thing after the
// store's checks:
//
//     zanStartup::Wire();
//     zan::cSystem->Main( argc, argv );
#pragma once

#include "system/system.h"

// Start-up: SDL, the splash, the timer, cvars, runtime classes, packages, the configuration,
// input, the job manager, sound and music, the video, the RHI, the console, the renderer, and the
// splash's removal. Shutdown: the display choice, the session (the game's Stop), the
// configuration, the job manager, music and sound, the renderer, packages, cvars, input, runtime
// classes, the static and object zones, the timer, the RHI, the window, SDL, the store.
class zanStartupSequenceLocal : public zanStartupSequence {
  public:
    void StartUp() override;
    void ShutDown() override;
};

namespace zanStartup {
// Registers the upper services into the lower layers; once, before start-up.
void Wire();
// The game's steps call the actor factory, the player and the translation tables without asking
// whether they are there: Wire ends with this check, a fatal error naming the first one missing.
void CheckWiring();
} // namespace zanStartup
