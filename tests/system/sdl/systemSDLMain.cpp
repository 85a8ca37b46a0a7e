/*
 * Checks the splash picture and the quit and testerror commands of the SDL system service. The
 * splash tests run on SDL's dummy video driver, feed the global command line with made-up switches
 * and then ask the service for the picture path or for the splash itself. Commands that end the
 * process run in a child process, whose exit code and error text are compared.
 */
#include "system/sdl/systemSDL.h"

#include "core/cmd.h"
#include "core/commandLine.h"
#include "core/cvar.h"
#include "framework/log.h"
#include "math/color.h"
#include "support/printCapture.h"
#include "support/testFolder.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

zanSystemSDL &System() {
    return *static_cast<zanSystemSDL *>(zan::cSystem);
}

// A 24-bit BMP of width x height pixels, all one colour.
std::string SmallBitmap(int width, int height) {
    // Rows in a BMP are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, rounded up to 16,
    // so 3 rows make 48 and the file 102.
    const int rowBytes = (width * 3 + 3) & ~3;
    const int pixels = rowBytes * height;
    std::string bmp;
    // BMP numbers are little-endian, so the lowest byte goes out first whatever the machine's own
    // order.
    auto put = [&bmp](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; i++) {
            bmp += static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    };
    bmp += "BM";
    put(54 + pixels, 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(width, 4);
    put(height, 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(pixels, 4);
    put(2835, 4);
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    bmp += std::string(pixels, '\x40');
    return bmp;
}

// The window system SDL offers without a display.
class SplashTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // SDL picks the video driver during SDL_Init, so the variable has to be set before it.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    }
    void TearDown() override {
        System().DestroySplash();
        zan::cCommandLine->SetCommandLine(0, nullptr);
        SDL_Quit();
    }
    void Arguments(std::vector<std::string> list) {
        // Pointers are taken only after the list has reached its member, since moving or replacing
        // it could leave earlier ones dangling.
        arguments = std::move(list);
        pointers.clear();
        for (const std::string &argument : arguments) {
            pointers.push_back(argument.c_str());
        }
        zan::cCommandLine->SetCommandLine(static_cast<int>(pointers.size()), pointers.data());
    }

    zanTestFolder base;
    std::vector<std::string> arguments;
    std::vector<const char *> pointers;
};

} // namespace

TEST_F(SplashTest, PicturePathFollowsTheBasePathSwitch) {
    const std::string directory = std::string(zan::cSystem->GetBaseDirectory()) + "splash/splash.bmp";
    struct Case {
        std::vector<std::string> arguments;
        std::string path;
    };
    // The switch is matched without regard to case, backslashes become slashes, and a switch with
    // no folder after it counts as absent.
    const Case cases[] = {
        {{"zan", "-basepath", "/games/zan"}, "/games/zan/splash/splash.bmp"},
        {{"zan", "-BASEPATH", "C:\\games"}, "C:/games/splash/splash.bmp"},
        {{"zan"}, directory},
        {{"zan", "-basepath"}, directory},
    };
    for (const Case &c : cases) {
        Arguments(c.arguments);
        EXPECT_STREQ(c.path.c_str(), System().SplashPicturePath().c_str()) << c.arguments.size();
    }
}

TEST_F(SplashTest, ShownAtLeastATenthOfASecondOnlyWithAReadablePicture) {
    base.Write("splash/splash.bmp", SmallBitmap(5, 3));
    {
        PrintCapture printed;
        Arguments({"zan", "-basepath", base.Path()});
        const uint32_t start = SDL_GetTicks();
        System().InitializeSplash();
        EXPECT_GE(SDL_GetTicks() - start, 100u);
        ASSERT_TRUE(System().HasSplash());
        System().DestroySplash();
        EXPECT_FALSE(System().HasSplash());
        EXPECT_EQ("", printed.Text());
    }

    zanTestFolder damaged;
    damaged.Write("splash/splash.bmp", "BM not really a picture");
    zanTestFolder empty;
    struct Case {
        const char *what;
        std::vector<std::string> arguments;
    };
    // The first case uses the folder whose picture was just shown, so only the switch can keep it
    // away.
    const Case cases[] = {
        {"-nosplash", {"zan", "-NoSplash", "-basepath", base.Path()}},
        {"damaged picture", {"zan", "-basepath", damaged.Path()}},
        {"no picture", {"zan", "-basepath", empty.Path()}},
    };
    for (const Case &c : cases) {
        PrintCapture printed;
        Arguments(c.arguments);
        System().InitializeSplash();
        EXPECT_FALSE(System().HasSplash()) << c.what;
        EXPECT_EQ("", printed.Text()) << c.what;
    }
}

TEST(SystemMainDeathTest, QuitAndTestErrorCommands) {
    // This style starts the program anew for the child instead of merely forking, which matters
    // when other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(zan::cCommands->Execute("quit"), ::testing::ExitedWithCode(0), "");
    struct Case {
        const char *command;
        const char *error;
    };
    // The last case passes printf directives, which must appear as typed and not be interpreted.
    const Case cases[] = {
        {"testerror", "^Error - Test error\n"},
        {"testerror boom", "^Error - boom\n"},
        {"testerror \"%s %n\"", "^Error - %s %n\n"},
    };
    for (const Case &c : cases) {
        EXPECT_EXIT(zan::cCommands->Execute(c.command), ::testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR),
                    c.error)
            << c.command;
    }
}
