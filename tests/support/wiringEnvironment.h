// A test program's wiring, run once before its first test through the wiring function the
// program's start-up runs (source/startup.cpp). gtest runs an environment's SetUp inside
// RUN_ALL_TESTS, after every static object, so nothing is installed from a static initialiser.
//
//     ::testing::Environment *const coreWiring = zanTest::AddWiring<zanCore::Wire>();
#pragma once

#include <gtest/gtest.h>

namespace zanTest {

template <void (*wire)()> class Wiring : public ::testing::Environment {
  public:
    void SetUp() override { wire(); }
};

// gtest owns the environment.
template <void (*wire)()>::testing::Environment *AddWiring() {
    return ::testing::AddGlobalTestEnvironment(new Wiring<wire>);
}

} // namespace zanTest
