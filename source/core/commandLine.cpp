#include "core/commandLine.h"

#include "framework/zstring.h"

constinit static zanCommandLine commandLineLocal;
constinit zanCommandLine *zan::cCommandLine = &commandLineLocal;

int zanCommandLine::CheckParam(const char *name) const {
    for (int i = 1; i < argc; i++) {
        if (argv[i] != nullptr && !zanStr::Compare(argv[i], name)) {
            return i;
        }
    }
    return 0;
}
