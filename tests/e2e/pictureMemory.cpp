// The game program given a picture that would cost gigabytes: a package under mods/ whose
// mouse cursor, loaded at start, is a 16384-square picture of zeros in a file of about a
// megabyte. The game refuses it from its header, names the file and keeps its memory small.
#include "e2e/support.h"
#include "renderer/imageFixtures.h"
#include "support/zipWriter.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using zanE2E::zanGameBase;
using zanE2E::zanGameProcess;

// The process's peak resident size in kB, from its status file; -1 when it cannot be read.
long PeakKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

} // namespace

TEST(PictureMemory, AHugePictureInAModPackageIsRefusedAtStartAndCostsLittle) {
    zanGameBase base;
    std::filesystem::create_directories(base / "mods");
    zanTest::zipWriter zip;
    zip.Add("gfx/cursor.png", zanTestImages::ZeroPNG(16384));
    ASSERT_TRUE(zip.WriteTo(base / "mods/huge.qar"));
    zanGameProcess game(zanE2E::QUICK_START, base.Path());
    ASSERT_TRUE(game.WaitForOutput("Running game session")) << game.Stdout() << game.Stderr();
    const long peak = PeakKilobytes(game.Pid());
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();
    const std::string output = game.Stdout() + game.Stderr();
    EXPECT_NE(std::string::npos, output.find("gfx/cursor.png: its size 16384 x 16384")) << output;
    ASSERT_GT(peak, 0);
    // The decoded picture alone would take a gigabyte; the sanitized program with its layers'
    // libraries and the demo package starts at about 300 MB.
    EXPECT_LT(peak, 450L * 1024) << "peak resident size " << peak << " kB";
}
