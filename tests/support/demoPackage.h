// Mounts the build's demo package for a test; without it the test fails saying what builds it.
//
//     void SetUp() override { zanTest::MountDemoPackage(); }
#pragma once

#include "core/qar/pakFile.h"

#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace zanTest {

inline void MountDemoPackage() {
    const std::string package = ZAN_BUILD_DIR "/game.qar";
    ASSERT_EQ(0, access(package.c_str(), R_OK)) << package << " (the content target builds it)";
    zan::cPakFiles->LoadZipFile(package.c_str(), false, false);
}

} // namespace zanTest
