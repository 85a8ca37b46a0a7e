/*
 * Holds the one command line object that zanCore hands out; a switch search starts at index 1,
 * which leaves 0 free for "not found".
 */
#include "core/commandLine.h"

#include "core/coreWiring.h"
#include "framework/zstring.h"

constinit static zanCommandLine commandLineLocal;
constinit zanCommandLine *zan::cCommandLine = nullptr;

zanCommandLine &zanCore::CommandLine() {
    return commandLineLocal;
}

int zanCommandLine::CheckParam(const char *name) const {
    for (int i = 1; i < argc; i++) {
        if (argv[i] != nullptr && !zanStr::Compare(argv[i], name)) {
            return i;
        }
    }
    return 0;
}
