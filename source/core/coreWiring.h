// The core's registration into the foundation: zanBinFile opens files by name through the
// package file system. The program's start-up wiring calls it first, before anything reads a
// file; the test programs that link the core call it before their first test.
#pragma once

namespace zanCore {
void Wire();
} // namespace zanCore
