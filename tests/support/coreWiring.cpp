// Linked into every test program that links the core: zanBinFile opens files through the package
// file system once the core's wiring has run, as the program's start-up runs it first
// (source/startup.cpp). gtest runs the environment's SetUp inside RUN_ALL_TESTS, after every
// static object and before the first test.
#include "core/coreWiring.h"

#include <gtest/gtest.h>

namespace {

class zanCoreWiring : public ::testing::Environment {
  public:
    void SetUp() override { zanCore::Wire(); }
};

::testing::Environment *const coreWiring = ::testing::AddGlobalTestEnvironment(new zanCoreWiring);

} // namespace
