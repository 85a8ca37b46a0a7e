// The composition root: the one place that knows every layer. Lower layers offer registration
// points (the session's clock and hooks, the input's focus listeners, the console's platform,
// the package file system's platform folder); Wire fills them with the upper layers' services
// before the system object starts the process. main calls it first thing after the store's
// checks:
//
//     zanStartup::Wire();
//     zan::cSystem->Main( argc, argv );
#pragma once

namespace zanStartup {
// Registers the upper services into the lower layers; once, before start-up.
void Wire();
} // namespace zanStartup
