// The tools' test data and their base folder: a hand-written cube OBJ with a two-material
// library, and a fixture that points the package file system at a fresh base folder in loose
// mode, so that a tool reads what the test wrote there and writes beside it.
#pragma once

#include "core/cvar.h"
#include "core/qar/pakFile.h"

#include "support/looseBase.h"
#include "support/testFolder.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace zanToolTest {

// Eight corners of a cube of side 2 around the origin; each side has its own normal, and its
// four corners their own texture coordinates, so the 24 triples are 24 vertices. The first three
// sides are "red", the last three "blue". Comments, a group, an object name and smoothing lines
// are there because every exporter writes them.
inline const char *const cubeObj = "# a cube\n"
                                   "mtllib cube.mtl\n"
                                   "o cube\n"
                                   "v -1.0 -1.0 -1.0\n"
                                   "v 1.0 -1.0 -1.0\n"
                                   "v 1.0 1.0 -1.0\n"
                                   "v -1.0 1.0 -1.0\n"
                                   "v -1.0 -1.0 1.0\n"
                                   "v 1.0 -1.0 1.0\n"
                                   "v 1.0 1.0 1.0\n"
                                   "v -1.0 1.0 1.0\n"
                                   "vt 0.0 0.0\n"
                                   "vt 1.0 0.0\n"
                                   "vt 1.0 1.0\n"
                                   "vt 0.0 1.0\n"
                                   "vn 0.0 0.0 -1.0\n"
                                   "vn 0.0 0.0 1.0\n"
                                   "vn 0.0 -1.0 0.0\n"
                                   "vn 0.0 1.0 0.0\n"
                                   "vn -1.0 0.0 0.0\n"
                                   "vn 1.0 0.0 0.0\n"
                                   "g sides\n"
                                   "s off\n"
                                   "usemtl red\n"
                                   "f 1/1/1 4/4/1 3/3/1\n"
                                   "f 1/1/1 3/3/1 2/2/1\n"
                                   "f 5/1/2 6/2/2 7/3/2\n"
                                   "f 5/1/2 7/3/2 8/4/2\n"
                                   "f 1/1/3 2/2/3 6/3/3\n"
                                   "f 1/1/3 6/3/3 5/4/3\n"
                                   "usemtl blue\n"
                                   "f 4/1/4 8/2/4 7/3/4\n"
                                   "f 4/1/4 7/3/4 3/4/4\n"
                                   "f 1/1/5 5/2/5 8/3/5\n"
                                   "f 1/1/5 8/3/5 4/4/5\n"
                                   "f 2/1/6 3/2/6 7/3/6\n"
                                   "f 2/1/6 7/3/6 6/4/6\n";

inline const char *const cubeMtl = "# two materials\n"
                                   "newmtl red\n"
                                   "Kd 1.0 0.0 0.0\n"
                                   "newmtl blue\n"
                                   "Kd 0.0 0.0 1.0\n";

class ToolTest : public ::testing::Test {
  protected:
    void SetUp() override { zanTest::UseBaseFolder(base, true); }
    void TearDown() override {
        zan::cPakFiles->Shutdown();
        zan::cvarDeveloper.Set("0");
    }

    std::string Read(const std::string &name) const { return zanTest::ReadFile(base / name); }
    bool Exists(const std::string &name) const { return std::filesystem::exists(base / name); }

    zanTestFolder base;
};

} // namespace zanToolTest
