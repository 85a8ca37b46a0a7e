// Linked into every test program that links the core: zanBinFile opens files through the package
// file system once the core's wiring has run, as the program's start-up runs it first.
#include "core/coreWiring.h"

#include "support/wiringEnvironment.h"

namespace {
::testing::Environment *const coreWiring = zanTest::AddWiring<zanCore::Wire>();
} // namespace
