// Points the package system at a test's own folder: the command line holds only the program's
// name, the base folder is the test's, and developer mode (loose) reads its files before any
// package; without it only packages are read.
//
//     zanTestFolder base;
//     zanTest::UseBaseFolder(base, true);
#pragma once

#include "core/commandLine.h"
#include "core/cvar.h"
#include "support/testFolder.h"

namespace zanTest {

inline void UseBaseFolder(const zanTestFolder &base, bool loose) {
    static const char *const arguments[] = {"zan"};
    zan::cCommandLine->SetCommandLine(1, arguments);
    zan::cvarBasePath.Set(base.Path().c_str());
    zan::cvarDeveloper.Set(loose ? "1" : "0");
}

} // namespace zanTest
