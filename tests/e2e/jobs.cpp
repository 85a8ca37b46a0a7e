// The job manager through the game program: one idle worker per hardware thread, started after
// input and stopped right after the session, with the processing units of jobs_concurrentThreads.
#include "e2e/support.h"
#include "support/threadNames.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <thread>
#include <vector>

namespace {

using zanE2E::StampedTexts;
using zanE2E::zanGameBase;
using zanE2E::zanGameProcess;

using zanE2E::QUICK_START;

// Matches by prefix, so "zthread_job_1" would count zthread_job_10 to zthread_job_19 as well.
int Count(const std::vector<std::string> &names, const std::string &prefix) {
    int count = 0;
    for (const std::string &name : names) {
        count += name.rfind(prefix, 0) == 0 ? 1 : 0;
    }
    return count;
}

// The standard lets hardware_concurrency return 0 when the number is unknown, which becomes 1
// here; a machine of 64 threads gives 32.
unsigned HardwareThreads() {
    const unsigned threads = std::thread::hardware_concurrency();
    return threads < 1 ? 1 : threads > 32 ? 32 : threads;
}

TEST(Jobs, StartUpStartsAWorkerPerHardwareThreadAndShutdownStopsThemAfterTheSession) {
    zanGameBase base;
    zanGameProcess game(QUICK_START, base.Path());
    ASSERT_TRUE(game.WaitForOutput("Running game session")) << game.Stdout() << game.Stderr();
    // The names have to be taken while the process still runs, and after the session line, by
    // which time the job manager has started.
    const std::vector<std::string> names = zanTest::ThreadNames(game.Pid());
    const unsigned threads = HardwareThreads();
    EXPECT_EQ(static_cast<int>(threads), Count(names, "zthread_job_"));
    EXPECT_EQ(1, Count(names, "zthread_job_0"));
    // The highest number is safe to count by prefix: with 12 workers, no other name begins with
    // zthread_job_11.
    EXPECT_EQ(1, Count(names, "zthread_job_" + std::to_string(threads - 1)));
    game.Signal(SIGTERM);
    ASSERT_EQ(0, game.Wait()) << game.Stdout() << game.Stderr();
    const std::vector<std::string> lines = StampedTexts(game.Stdout());
    // The limit printed without a saved setting is half the clamped count, while the cores line
    // has the unclamped one: 64 hardware threads give 16 and 64.
    EXPECT_TRUE(zanE2E::InOrder(
        lines, {"Cvar System Initialized", "Max Worker Threads: " + std::to_string(threads / 2),
                "Max Logical CPU Cores: " + std::to_string(std::thread::hardware_concurrency()),
                "Parallel Job Manager Initialized", "Sound System Initialized", "Video Initialized",
                "Running game session", "Shutting down job manager system", "Shutting down audio",
                "Shutting down SDL"}));
}

TEST(Jobs, TheSavedThreadSettingChangesTheWorkerCount) {
    zanGameBase base;
    base.Write("config.cfg", "seta jobs_concurrentThreads \"3\"\n");
    zanGameProcess game(QUICK_START, base.Path());
    ASSERT_TRUE(game.WaitForOutput("Running game session")) << game.Stdout() << game.Stderr();
    game.Signal(SIGTERM);
    ASSERT_EQ(0, game.Wait());
    // The setting is capped by the machine: 3 on eight hardware threads, 2 on two.
    const unsigned expected = HardwareThreads() < 3 ? HardwareThreads() : 3;
    EXPECT_TRUE(
        zanE2E::InOrder(StampedTexts(game.Stdout()), {"Max Worker Threads: " + std::to_string(expected)}));
    // The saved value stays 3 even where the cap lowered the number in use.
    EXPECT_NE(std::string::npos, base.Read("config.cfg").find("seta jobs_concurrentThreads \"3\""));
}

} // namespace
