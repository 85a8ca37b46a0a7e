/*
 * Runs the screen capture code against a scratch folder and judges it by the files left there and
 * the lines printed. The bugit and screenshot commands only queue a request; WritePendingBugReport
 * or CaptureFinishedFrame serves it later, so the tests look at the state both before and after
 * that call. Command tests go through the shared object behind zanRender::ScreenCapture(), while
 * others use a capture object of their own. The last test draws in a real GL window, since a
 * picture needs a frame to read.
 */
#include "renderer/screenshotsLocal.h"

#include "core/cmd.h"
#include "core/cvar.h"
#include "core/gameLoop.h"
#include "core/session.h"
#include "support/fullDisk.h"
#include "support/glTestWindow.h"
#include "support/printCapture.h"
#include "support/testFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// A game whose state dump is one known line.
class dumpingGame_c : public zanGameLoop {
  public:
    void PrintInfo(FILE *file) override { fputs("state dump\n", file); }
    void Draw() override { draws++; }
    int draws = 0;
};

// The base folder is a scratch folder while the test runs.
class ScreenCaptureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The base path is a global setting that outlives the fixture, so its value is kept here
        // for TearDown to put back.
        savedBase = zan::cvarBasePath.GetValue();
        zan::cvarBasePath.Set(base.Path().c_str());
    }
    void TearDown() override { zan::cvarBasePath.Set(savedBase.c_str()); }

    bool Exists(const std::string &name) const { return std::filesystem::exists(base / name); }
    // Binary mode keeps line ends as written. A file that cannot be opened reads as empty text.
    std::string Read(const std::string &name) const {
        std::ifstream in(base / name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Nothing but the expected files: no temporary file is left behind.
    size_t FileCount() const {
        // The iterator does not descend: a subfolder counts as one entry and its contents are not
        // counted.
        size_t count = 0;
        for (const auto &entry : std::filesystem::directory_iterator(base.Path())) {
            (void)entry;
            count++;
        }
        return count;
    }

    zanTestFolder base;
    // New for each test, unlike the shared object the console commands use, whose requests a test
    // must serve before it ends.
    zanScreenCaptureLocal capture;

  private:
    std::string savedBase;
};

TEST_F(ScreenCaptureTest, TitlesArePlainFileNames) {
    struct Case {
        const char *title;
        bool valid;
    };
    // Two dots are refused as the whole title but accepted inside one, as in "x..y". Backslash and
    // colon are refused on every platform, and so are the bytes above 127 in the last title.
    const Case cases[] = {
        {"crash", true},   {"Level-2_boss.v1", true}, {".hidden", true},      {"", false},
        {"..", false},     {"../x", false},           {"x..y", true},         {"sub/x", false},
        {"sub\\x", false}, {"/tmp/x", false},         {"c:x", false},         {"two words", true},
        {"%s%n", false},   {"tab\there", false},      {"caf\xc3\xa9", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.valid, zanScreenCaptureLocal::IsValidTitle(c.title)) << c.title;
    }
    EXPECT_FALSE(zanScreenCaptureLocal::IsValidTitle(nullptr));
}

TEST_F(ScreenCaptureTest, BugitTakesOneTitleQuotedWhenItHasSeveralWords) {
    struct Case {
        const char *command;
        bool queued;
    };
    // Must outlive the table below, which holds only a pointer to its characters.
    const std::string tooLong = "bugit " + std::string(300, 'x');
    const Case cases[] = {
        {"bugit", false},
        {"bugit two words", false},
        {"bugit ../../escape", false},
        {"bugit /tmp/escape", false},
        {tooLong.c_str(), false},
        {"bugit crash", true},
    };
    // The accepted title has to come last: its request stays pending, so a refused command after
    // it would still find one queued.
    for (const Case &c : cases) {
        PrintCapture printed;
        zan::cCommands->Execute(c.command);
        EXPECT_EQ(c.queued, zanRender::ScreenCapture().IsBugReportPending()) << c.command;
        EXPECT_EQ(c.queued ? "" : "bugit <title for the bug to report>\n", printed.Text()) << c.command;
    }
    // A null game is allowed: the report file is written all the same.
    zanRender::ScreenCapture().WritePendingBugReport(nullptr);
    EXPECT_FALSE(zanRender::ScreenCapture().IsBugReportPending());
    EXPECT_TRUE(Exists("crash.txt"));
    // A title of several words goes in quotes and names the files with its blanks.
    {
        PrintCapture printed;
        zan::cCommands->Execute("bugit \"stuck in the wall\"");
        EXPECT_TRUE(zanRender::ScreenCapture().IsBugReportPending());
        EXPECT_EQ("", printed.Text());
    }
    zanRender::ScreenCapture().WritePendingBugReport(nullptr);
    EXPECT_TRUE(Exists("stuck in the wall.txt"));
    EXPECT_FALSE(std::filesystem::exists(base.Path() + "/../escape.txt"));
}

TEST_F(ScreenCaptureTest, BugReportWritesTheGameStateDump) {
    dumpingGame_c game;
    PrintCapture printed;
    ASSERT_TRUE(capture.RequestBugReport("crash"));
    capture.WritePendingBugReport(&game);
    // The session's clock follows the game's dump (tests/renderer/sessionFrame.cpp runs the tics).
    EXPECT_EQ("state dump\n\n------------Session-------------\nticCount = " +
                  std::to_string(zan::cSession->GetTicCount()) + "\n",
              Read("crash.txt"));
    EXPECT_EQ("Wrote " + (base / "crash.txt") + "\n", printed.Text());
    // Without the GPU interface there is no frame to read, so no picture is written.
    EXPECT_FALSE(Exists("crash.png"));
    EXPECT_EQ(1u, FileCount());

    // A report served once is not written again.
    printed.Clear();
    capture.WritePendingBugReport(&game);
    EXPECT_EQ("", printed.Text());
}

TEST_F(ScreenCaptureTest, BugReportThatCannotBeOpenedWarnsAndWritesNothing) {
    // This folder is never created, so opening a report inside it fails.
    const std::string missing = base / "missing";
    zan::cvarBasePath.Set(missing.c_str());
    PrintCapture printed;
    // Called directly, without queueing a request first.
    capture.DoBugReport("crash", nullptr);
    EXPECT_TRUE(printed.Has(zanColor::yellow, "Unable to open " + missing + "/crash.txt\n"))
        << printed.Text();
    // Counts in the scratch folder itself, not at the changed base path, so zero also shows that
    // the missing folder was not created.
    EXPECT_EQ(0u, FileCount());
}

TEST_F(ScreenCaptureTest, ScreenShotsTakeTheFirstFreeNumber) {
    zanStr path;
    ASSERT_TRUE(zanScreenCaptureLocal::NextScreenShotPath(path));
    EXPECT_EQ(base / "shot000.png", path.c_str());

    base.Write("shot000.png", "x");
    base.Write("shot001.png", "x");
    base.Write("shot003.png", "x");
    ASSERT_TRUE(zanScreenCaptureLocal::NextScreenShotPath(path));
    EXPECT_EQ(base / "shot002.png", path.c_str()) << "a gap is filled first";

    for (int i = 0; i < zanScreenCaptureLocal::MAX_SCREENSHOTS; i++) {
        base.Write(zanStr::Format("shot%03d.png", i), "x");
    }
    // The path still holds shot002.png from the call before, so the empty string below shows that
    // a failed search clears it.
    EXPECT_FALSE(zanScreenCaptureLocal::NextScreenShotPath(path));
    EXPECT_STREQ("", path.c_str());
    PrintCapture printed;
    EXPECT_FALSE(capture.WriteScreenShot());
    EXPECT_EQ("", printed.Text()) << "with every name taken nothing is printed";
}

TEST_F(ScreenCaptureTest, ScreenshotCommandWaitsForTheFinishedFrame) {
    PrintCapture printed;
    // The semicolons make three commands of this line, and the pending count rises by one for
    // each.
    zan::cCommands->Execute("screenshot;screenshot;screenshot");
    EXPECT_EQ(3, zanRender::ScreenCaptureLocal().GetScreenShotsPending())
        << "each request is a file of its own";
    EXPECT_EQ(0u, FileCount()) << "nothing is read before the frame is drawn";
    // One call serves the whole queue: all three requests are gone afterwards, even though no
    // picture could be written.
    zanRender::ScreenCapture().CaptureFinishedFrame();
    EXPECT_FALSE(zanRender::ScreenCapture().IsScreenShotPending());
    // Without the GPU interface there is no frame: no file, not even half of one, and no claim.
    EXPECT_EQ(0u, FileCount());
    EXPECT_EQ("", printed.Text());
}

// A real frame to write, on a disk with no room for it.
class ScreenCaptureFrame : public zanGLTestWindow {};

TEST_F(ScreenCaptureFrame, ScreenshotOnAFullDiskWarnsAndLeavesNoFile) {
    zanTestFolder base;
    // This fixture has no scratch folder of its own, so the base path is saved here and restored
    // on the last line. The checks between are EXPECTs, which carry on after a failure and so
    // still reach it.
    const std::string savedBase = zan::cvarBasePath.GetValue();
    zan::cvarBasePath.Set(base.Path().c_str());
    zanScreenCaptureLocal capture;
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    PrintCapture printed;
    {
        // The inner block ends the full disk before the second attempt, which needs room to
        // succeed.
        FullDisk full(16);
        EXPECT_FALSE(capture.WriteScreenShot());
    }
    EXPECT_TRUE(printed.Has(zanColor::yellow, "zanScreenCapture::WriteScreenShot: unable to write " +
                                                  (base / "shot000.png") + "\n"))
        << printed.Text();
    EXPECT_EQ(std::string::npos, printed.Text().find("Saved Screenshot"));
    // An empty folder rules out a partly written picture as well as a leftover temporary file.
    EXPECT_TRUE(std::filesystem::is_empty(base.Path()));

    // With room again the same request writes the file.
    printed.Clear();
    // The failed attempt left no file, so the first free number is still 000 and the same name is
    // used again.
    EXPECT_TRUE(capture.WriteScreenShot());
    EXPECT_TRUE(printed.Has(zanColor::white, "Saved Screenshot " + (base / "shot000.png") + "\n"))
        << printed.Text();
    zan::cvarBasePath.Set(savedBase.c_str());
}

} // namespace
