// The window and its GL context, opened for real on the X display the tests run under (Xvfb
// with Mesa's software OpenGL in CI). Each test is a process of its own, so every test starts
// from the settings' defaults.
#include "system/sdl/windowSDL.h"

#include "core/cmd.h"
#include "core/commandLine.h"
#include "core/cvar.h"
#include "framework/array.h"
#include "framework/log.h"
#include "math/color.h"
#include "support/printCapture.h"
#include "system/system.h"

// Must come before glcorearb.h, which declares functions such as glGetIntegerv only when this is
// defined; the context test calls them directly.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <SDL.h>
#include <gtest/gtest.h>
// After GoogleTest: the X11 headers it pulls in define macros (None, Bool) that GoogleTest's
// own headers use as names.
#include <SDL_syswm.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using displayMode = zanWindowSDL::displayMode_t;

// The command line a test runs with; argument 0 is the program.
class CommandLine {
  public:
    // The program name goes in before any pointer is taken, because inserting at the front moves
    // the strings and would leave earlier pointers dangling. The strings and the pointer table
    // then live as long as this object, so it has to stay in scope while the command line is in
    // use.
    explicit CommandLine(std::vector<std::string> arguments) : words(std::move(arguments)) {
        words.insert(words.begin(), "zan");
        for (const std::string &word : words) {
            pointers.push_back(word.c_str());
        }
        zan::cCommandLine->SetCommandLine(static_cast<int>(pointers.size()), pointers.data());
    }
    // Emptied while the vectors still exist, so the next CommandLine, or code that runs without
    // one, does not meet words of a finished case.
    ~CommandLine() { zan::cCommandLine->SetCommandLine(0, nullptr); }

  private:
    std::vector<std::string> words;
    std::vector<const char *> pointers;
};

// Collects what the command writes to standard output. Lines longer than the buffer arrive in
// pieces and are joined again by appending. The exit status is dropped and a pipe that cannot be
// opened gives an empty text, so callers add 2>&1 to have a tool's error message show up in the
// failed expectation.
std::string RunCommand(const std::string &command) {
    std::string output;
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    char buffer[256];
    while (fgets(buffer, sizeof(buffer), pipe) != nullptr) {
        output += buffer;
    }
    pclose(pipe);
    return output;
}

// Gives the X server's id of the window, for tools that look at it from another process. On
// failure it records a test failure and returns 0 without stopping the test, so a caller that
// cannot go on has to check for 0.
unsigned long X11WindowOf(SDL_Window *window) {
    SDL_SysWMinfo info;
    // SDL reads the version from the structure to know its layout, so it is filled in before the
    // query.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        ADD_FAILURE() << "no X11 window: " << SDL_GetError();
        return 0;
    }
    return static_cast<unsigned long>(info.info.x11.window);
}

// The length is compared first because the subtraction is unsigned: with a text of 3 and a tail of
// 5 characters it would wrap to a huge position and compare would throw.
bool EndsWith(const std::string &text, const std::string &tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Printed text goes to standard error, where a death test can see it.
void PrintToStandardError(const zanColor &, const char *text) {
    fputs(text, stderr);
}

// A child killed by a signal does not count, so a crash cannot pass for the orderly fatal exit the
// death tests expect.
bool ExitedWithFailure(int status) {
    return WIFEXITED(status) && WEXITSTATUS(status) != 0;
}

// Starts SDL's video around each test but leaves the window closed, so a test can change settings
// and the command line before it calls InitVideo.
class WindowSDL : public testing::Test {
  protected:
    void SetUp() override {
        // GoogleTest runs TearDown after a skip too, so ShutdownVideo also has to cope with a
        // window that was never opened.
        if (getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "needs an X display (the test command runs Xvfb)";
        }
        ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    }
    void TearDown() override {
        // The window and its context belong to SDL's video system, so they go before SDL_Quit.
        // Tests that closed the window themselves pass through here again.
        window.ShutdownVideo();
        SDL_Quit();
    }

    zanWindowSDL window;
};

} // namespace

TEST(WindowSDLRules, SettingsAreRegisteredAsTheConfigurationExpects) {
    struct Case {
        const char *name;
        uint32_t flags;
        const char *defaultValue;
        const char *description;
    };
    // Defaults are compared as text and flags for equality, so an additional flag fails just as a
    // missing one does. v_displayrestart is the one row without CVF_CONFIG.
    const Case cases[] = {
        {"v_width", CVF_INT | CVF_CONFIG, "1024", "Video resoultion width"},
        {"v_height", CVF_INT | CVF_CONFIG, "768", "Video resolution height"},
        {"v_windowed", CVF_BOOL | CVF_CONFIG, "0", "Set either windowed or fullscreen mode"},
        {"v_borderless", CVF_BOOL | CVF_CONFIG, "0", "Hide window border for non-fullscreen mode"},
        {"v_refresh", CVF_INT | CVF_CONFIG, "60", "Video refresh rate (fullscreen only)"},
        {"v_vsync", CVF_INT | CVF_CONFIG, "1", "Vertical sync (0 = off, 1 = on, -1 = adaptive)"},
        {"v_depthsize", CVF_INT | CVF_CONFIG, "24", "Set video depth size"},
        {"v_stencilsize", CVF_INT | CVF_CONFIG, "8", "Set video stencil size"},
        {"v_buffersize", CVF_INT | CVF_CONFIG, "32", "Set video color buffer size"},
        {"v_displaymonitor", CVF_INT | CVF_CONFIG, "0", "Set index for which monitor to display"},
        {"v_displayrestart", CVF_INT, "-1", "Internal use only - do not modify"},
    };
    for (const Case &c : cases) {
        const zanCvar *cvar = zan::cCvars->Get(c.name);
        // Stops the test here, since the lines below go through the pointer.
        ASSERT_NE(nullptr, cvar) << c.name;
        EXPECT_EQ(c.flags, cvar->GetFlags()) << c.name;
        EXPECT_STREQ(c.defaultValue, cvar->GetValue()) << c.name;
        EXPECT_STREQ(c.description, cvar->GetDescription()) << c.name;
    }
}

// Both sizes are taken or neither is: one bad or missing value leaves width and height at the 0
// they had before the call. The order of the switches and the case of their letters do not matter,
// and the limits 1 and 16384 are themselves accepted.
TEST(WindowSDLRules, CommandLineSizeNeedsBothSwitchesWithPositiveValues) {
    struct Case {
        std::vector<std::string> arguments;
        bool taken;
        int width;
        int height;
        const char *warning; // the one warning printed, "" for none
    };
    // The shared end of the range warning. A row holds its beginning, so "-width 0" is checked as
    // "-width 0 is not a size from 1 to 16384 pixels; ignored" behind the function's name.
    const std::string range = " is not a size from 1 to 16384 pixels; ignored\n";
    const Case cases[] = {
        {{"-width", "800", "-height", "600"}, true, 800, 600, ""},
        {{"-HEIGHT", "480", "-Width", "640"}, true, 640, 480, ""},
        {{"-width", "16384", "-height", "1"}, true, 16384, 1, ""},
        {{"-width", "800"}, false, 0, 0, ""},
        {{"-height", "600"}, false, 0, 0, ""},
        {{"-width", "0", "-height", "600"}, false, 0, 0, "-width 0"},
        {{"-width", "800", "-height", "abc"}, false, 0, 0, "-height abc"},
        {{"-width", "-800", "-height", "600"}, false, 0, 0, "-width -800"},
        {{"-width", "-5", "-height", "600"}, false, 0, 0, "-width -5"},
        {{"-width", "100000", "-height", "600"}, false, 0, 0, "-width 100000"},
        {{"-width", "800px", "-height", "600"}, false, 0, 0, "-width 800px"},
        {{"-width", "99999999999", "-height", "600"}, false, 0, 0, "-width 99999999999"},
        // A switch without a value after it.
        {{"-height", "600", "-width"}, false, 0, 0, "needs"},
        {{}, false, 0, 0, ""},
    };
    for (const Case &c : cases) {
        // Made anew for each row, so the switches of one row are gone before the next is read.
        CommandLine line(c.arguments);
        int width = 0;
        int height = 0;
        PrintCapture printed;
        EXPECT_EQ(c.taken, zanWindowSDL::CommandLineSize(width, height))
            << testing::PrintToString(c.arguments);
        EXPECT_EQ(c.width, width) << testing::PrintToString(c.arguments);
        EXPECT_EQ(c.height, height) << testing::PrintToString(c.arguments);
        // The column is a shorthand with three forms: empty text means nothing at all may be
        // printed, "needs" stands for the message about a missing value, and anything else is the
        // switch and value that open the range warning.
        const std::string warning = c.warning;
        if (warning.empty()) {
            EXPECT_EQ("", printed.Text()) << testing::PrintToString(c.arguments);
        } else if (warning == "needs") {
            EXPECT_TRUE(printed.Has(
                zanColor::yellow, "zanWindowSDL::CommandLineSize: -width needs a size in pixels; ignored\n"))
                << printed.Text();
        } else {
            EXPECT_TRUE(printed.Has(zanColor::yellow, "zanWindowSDL::CommandLineSize: " + warning + range))
                << printed.Text();
        }
    }
}

// Each setting is judged by itself. From 32, 0 and 15 all three are replaced, giving 24, 8 and 32,
// while a color buffer of 24 next to the unreadable depth "abc" is kept. The replacement does not
// depend on how far off the value was: depth -1 and depth 32 both become 24.
TEST(WindowSDLRules, BufferSettingsOutsideTheirChoicesAreCorrectedAndStored) {
    struct Case {
        const char *depth, *stencil, *buffer;
        const char *depthAfter, *stencilAfter, *bufferAfter;
    };
    const Case cases[] = {
        {"24", "8", "32", "24", "8", "32"}, {"8", "8", "8", "8", "8", "8"},
        {"16", "8", "16", "16", "8", "16"}, {"32", "0", "15", "24", "8", "32"},
        {"-1", "16", "0", "24", "8", "32"}, {"abc", "", "24", "24", "8", "24"},
    };
    for (const Case &c : cases) {
        // The settings are static and keep the previous row's result, so all three are set again
        // for every row.
        zanWindowSDL::cvarVidDepthSize.Set(c.depth);
        zanWindowSDL::cvarVidStencilSize.Set(c.stencil);
        zanWindowSDL::cvarVidBuffSize.Set(c.buffer);
        zanWindowSDL::CorrectBufferSettings();
        // Read back from the setting, since the correction has to be stored there and not just
        // used for one window.
        EXPECT_STREQ(c.depthAfter, zanWindowSDL::cvarVidDepthSize.GetValue()) << c.depth;
        EXPECT_STREQ(c.stencilAfter, zanWindowSDL::cvarVidStencilSize.GetValue()) << c.stencil;
        EXPECT_STREQ(c.bufferAfter, zanWindowSDL::cvarVidBuffSize.GetValue()) << c.buffer;
    }
}

TEST(WindowSDLRules, DisplayIndexStaysOnADisplayThatExists) {
    struct Case {
        int requested, displays, expected;
    };
    // An index past the end moves to the last display, as 3 of 2 gives 1, and a negative one moves
    // to 0. With no displays at all the lower limit wins: 5 of 0 gives 0, where the last index
    // would have been -1.
    const Case cases[] = {
        {0, 1, 0}, {1, 2, 1}, {3, 2, 1}, {2, 2, 1}, {-1, 2, 0}, {-100, 1, 0}, {0, 0, 0}, {5, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.expected, zanWindowSDL::ClampDisplayIndex(c.requested, c.displays))
            << c.requested << " of " << c.displays;
    }
}

TEST(WindowSDLRules, FullscreenFallbackIsFourByThreeBelowTheDisplayHeight) {
    struct Case {
        bool known;
        int modeHeight, width, height;
    };
    // The height is the mode's less 64, and the width is four thirds of that, rounded down to a
    // multiple of 8. For 1080 this is 1016, then 1354 and so 1352; for 720 it is 656, then 874 and
    // so 872. A mode of 64 would leave a height of 0, so it gets 1024 x 768 like an unknown mode.
    const Case cases[] = {
        {true, 1080, 1352, 1016},
        {true, 720, 872, 656},
        {true, 768, 936, 704},
        // An unreadable or tiny mode would give a zero or negative window.
        {false, 1080, 1024, 768},
        {false, 0, 1024, 768},
        {true, 0, 1024, 768},
        {true, 64, 1024, 768},
    };
    for (const Case &c : cases) {
        // No row expects -1, so an output the function failed to write would show up.
        int width = -1;
        int height = -1;
        zanWindowSDL::FallbackWindowSize(c.known, c.modeHeight, width, height);
        EXPECT_EQ(c.width, width) << c.known << " " << c.modeHeight;
        EXPECT_EQ(c.height, height) << c.known << " " << c.modeHeight;
    }
}

TEST(WindowSDLRules, ModesOfTheSameSizeAndRefreshAreListedOnce) {
    zanArray<displayMode> modes;
    // Already listed entries stay in front and count as duplicates too.
    zanWindowSDL::AppendUniqueMode(modes, 1920, 1080, 60);
    // With the entry added above, seven modes go in and four stay. The second 800x600 at 60, the
    // 1920x1080 and the last 640x480 are dropped, while 800x600 at 75 is kept because the refresh
    // rate is part of what makes a mode distinct.
    const int listed[][3] = {
        {640, 480, 60}, {800, 600, 60}, {800, 600, 60}, {800, 600, 75}, {1920, 1080, 60}, {640, 480, 60},
    };
    for (const auto &mode : listed) {
        zanWindowSDL::AppendUniqueMode(modes, mode[0], mode[1], mode[2]);
    }
    const int expected[][3] = {{1920, 1080, 60}, {640, 480, 60}, {800, 600, 60}, {800, 600, 75}};
    // Guards the loop below, which reads four entries by index.
    ASSERT_EQ(4u, modes.Length());
    for (unsigned i = 0; i < 4; i++) {
        EXPECT_EQ(expected[i][0], modes[i].width) << i;
        EXPECT_EQ(expected[i][1], modes[i].height) << i;
        EXPECT_EQ(expected[i][2], modes[i].refresh) << i;
        // Both sides are converted before dividing; whole-number division would make 800 by 600 a
        // ratio of 1.
        EXPECT_FLOAT_EQ(static_cast<float>(expected[i][0]) / static_cast<float>(expected[i][1]),
                        modes[i].aspect)
            << i;
    }
}

// The day a build's source was compiled, from a date in the compiler's "Mmm dd yyyy" form.
time_t CompileDay(const std::string &date) {
    // Zeroed because the format fills in just the date; leftover hours or minutes would shift the
    // result.
    tm day = {};
    const char *end = strptime(date.c_str(), "%b %d %Y", &day);
    // The whole text has to be used up, so anything after the year makes the date unreadable,
    // which is reported as -1. Taking the day as UTC keeps daylight saving out of the difference
    // between two dates: neighbouring days are exactly 86400 seconds apart.
    return end != nullptr && *end == '\0' ? timegm(&day) : -1;
}

TEST(WindowSDLRules, TitleNamesTheGameAndTheBuildDate) {
    const std::string prefix = "Vantor EX - Version Date: ";
    const std::string title = zanWindowSDL::BaseTitle();
    // Position 0 and not merely found, because the substr below cuts the prefix off the front to
    // get at the date.
    ASSERT_EQ(0u, title.find(prefix)) << title;
    // The window's source and this test's may be compiled on either side of a midnight.
    const time_t built = CompileDay(title.substr(prefix.size()));
    ASSERT_NE(-1, built) << title;
    EXPECT_LE(std::llabs(static_cast<long long>(built - CompileDay(__DATE__))), 86400LL) << title;
}

// Every call here comes before any InitVideo. Queries have to answer with null, zero or empty
// text, and actions have to return without touching SDL's missing window.
TEST(WindowSDLRules, WithoutAWindowNothingActs) {
    zanWindowSDL window;
    EXPECT_EQ(nullptr, zanWindowSDL::Current());
    EXPECT_STREQ("", window.GetWindowTitle());
    EXPECT_EQ(0u, window.GetWindowFlags());
    EXPECT_EQ(nullptr, window.GetDisplayName(0));
    window.SetWindowTitle("x");
    window.SetWindowGrab(true);
    window.WarpMouseToCenter();
    window.SwapBuffers();
    // No context: the interval is not touched and the setting keeps its value.
    window.SetVSync(2);
    // An open window treats such a value differently: in the swap interval test below, 7 is
    // rewritten to 0.
    zanWindowSDL::cvarVidVSync.Set(5);
    EXPECT_STREQ("5", zanWindowSDL::cvarVidVSync.GetValue());
    // Closing what was never opened must be harmless; the fixture's TearDown relies on it.
    window.ShutdownVideo();

    PrintCapture printed;
    // With no window there are no modes to list, so the heading has to be the entire output.
    zan::cCommands->Execute("listresolutions");
    EXPECT_EQ("\nAvailable Resolutions:\n", printed.Text());
}

TEST_F(WindowSDL, CommandLineSizeOpensThatWindowAndKeepsTheSettings) {
    // The -window switch is needed because v_windowed defaults to 0, which would open fullscreen.
    CommandLine line({"-window", "-width", "800", "-height", "600"});
    PrintCapture printed;
    window.InitVideo(false, nullptr);

    ASSERT_NE(nullptr, window.SDLWindow());
    EXPECT_EQ(&window, zanWindowSDL::Current());
    int width = 0;
    int height = 0;
    // SDL is asked first and the class second, so a size that was merely remembered from the
    // request, and never given to the window, is noticed.
    SDL_GetWindowSize(window.SDLWindow(), &width, &height);
    EXPECT_EQ(800, width);
    EXPECT_EQ(600, height);
    EXPECT_EQ(800, window.GetVideoWidth());
    EXPECT_EQ(600, window.GetVideoHeight());
    EXPECT_FLOAT_EQ(800.0f / 600.0f, window.GetAspect());
    // One divided by the pixel count, here 1 / 480000.
    EXPECT_FLOAT_EQ(1.0f / (800.0f * 600.0f), window.GetInvPixelCount());
    EXPECT_TRUE(window.IsWindowed());
    EXPECT_FALSE(window.VideoRestartPending());
    // The size was for this run only: the configuration keeps the old one.
    EXPECT_STREQ("1024", zanWindowSDL::cvarVidWidth.GetValue());
    EXPECT_STREQ("768", zanWindowSDL::cvarVidHeight.GetValue());
    EXPECT_STREQ("0", zanWindowSDL::cvarVidWindowed.GetValue());

    const uint32_t flags = window.GetWindowFlags();
    EXPECT_TRUE(flags & SDL_WINDOW_OPENGL);
    EXPECT_TRUE(flags & SDL_WINDOW_SHOWN);
    EXPECT_FALSE(flags & SDL_WINDOW_FULLSCREEN);
    EXPECT_FALSE(flags & SDL_WINDOW_BORDERLESS);
    EXPECT_STREQ(zanWindowSDL::BaseTitle(), window.GetWindowTitle());

    // What the X server itself says about the window.
    const unsigned long x11 = X11WindowOf(window.SDLWindow());
    ASSERT_NE(0u, x11);
    // xdotool asks the server over a connection of its own, so SDL gets to handle its pending X
    // traffic first.
    SDL_PumpEvents();
    const std::string geometry = RunCommand("xdotool getwindowgeometry " + std::to_string(x11) + " 2>&1");
    EXPECT_NE(std::string::npos, geometry.find("Geometry: 800x600")) << geometry;
    const std::string name = RunCommand("xdotool getwindowname " + std::to_string(x11) + " 2>&1");
    EXPECT_EQ(std::string(zanWindowSDL::BaseTitle()) + "\n", name);

    const std::string text = printed.Text();
    const size_t displays = text.find("Available video displays: 1\n");
    const size_t monitor = text.find(std::string("Display monitor: ") + SDL_GetDisplayName(0) + "\n");
    const size_t done = text.find("Video Initialized\n");
    EXPECT_NE(std::string::npos, displays) << text;
    // The three messages must come in this order. A missing text is found at npos, the largest
    // size_t, so a missing monitor line fails the second comparison; a missing last line would
    // slip through it and is caught by the EndsWith check.
    EXPECT_LT(displays, monitor) << text;
    EXPECT_LT(monitor, done) << text;
    EXPECT_TRUE(EndsWith(text, "Video Initialized\n")) << text;
}

TEST_F(WindowSDL, SizeBelowOnePixelOpensTheSmallestWindowSDLMakes) {
    zanWindowSDL::cvarVidWidth.Set(0);
    zanWindowSDL::cvarVidHeight.Set(-5);
    // No -width or -height here, so the sizes come from the two settings.
    CommandLine line({"-window"});
    window.InitVideo(false, nullptr);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window.SDLWindow(), &width, &height);
    // The class has to report the window SDL really made and not the 0 x -5 it was asked for.
    EXPECT_EQ(width, window.GetVideoWidth());
    EXPECT_EQ(height, window.GetVideoHeight());
    EXPECT_EQ(1, width);
    // The ratios the renderer divides by stay finite.
    EXPECT_FLOAT_EQ(1.0f, window.GetAspect());
    // This also proves the height: with a width of 1, the inverse pixel count is 1 only when the
    // height is 1 too.
    EXPECT_FLOAT_EQ(1.0f, window.GetInvPixelCount());
}

TEST_F(WindowSDL, ContextIsCurrentGL32CoreWithTheCorrectedBuffers) {
    // Three values outside the accepted choices, the same as one row of the buffer settings test,
    // so the expected replacements are 24, 8 and 32.
    zanWindowSDL::cvarVidDepthSize.Set(32);
    zanWindowSDL::cvarVidStencilSize.Set(0);
    zanWindowSDL::cvarVidBuffSize.Set(15);
    CommandLine line({"-window"});
    window.InitVideo(false, nullptr);

    // Corrected before the context was made, and kept for the configuration.
    EXPECT_STREQ("24", zanWindowSDL::cvarVidDepthSize.GetValue());
    EXPECT_STREQ("8", zanWindowSDL::cvarVidStencilSize.GetValue());
    EXPECT_STREQ("32", zanWindowSDL::cvarVidBuffSize.GetValue());

    ASSERT_NE(nullptr, window.GLContext());
    // The GL calls below go to whatever context is current on this thread, so this has to hold for
    // their answers to describe the window's context.
    EXPECT_EQ(window.GLContext(), SDL_GL_GetCurrentContext());
    EXPECT_EQ(window.SDLWindow(), SDL_GL_GetCurrentWindow());
    GLint major = 0;
    GLint minor = 0;
    GLint profile = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    // A driver may answer a request for 3.2 with a newer version. 3.3 and 4.0 therefore pass,
    // while 3.1 does not.
    EXPECT_TRUE(major > 3 || (major == 3 && minor >= 2)) << major << "." << minor;
    EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT) << profile;
    EXPECT_EQ(nullptr, glGetString(GL_EXTENSIONS)) << "a core context has no extension string";

    int depth = 0;
    int stencil = 0;
    int doubleBuffer = 0;
    // With a context current, SDL reports the sizes the framebuffer really has and not the ones
    // requested, so this shows that the corrected settings reached the driver.
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
    SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencil);
    SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &doubleBuffer);
    EXPECT_EQ(24, depth);
    EXPECT_EQ(8, stencil);
    EXPECT_EQ(1, doubleBuffer);

    // GL entry points come through SDL as well.
    EXPECT_NE(nullptr, window.GetGraphicsProcAddress("glGetStringi"));
    window.SwapBuffers();

    window.ShutdownVideo();
    EXPECT_EQ(nullptr, window.SDLWindow());
    EXPECT_EQ(nullptr, window.GLContext());
    EXPECT_EQ(nullptr, zanWindowSDL::Current());
    // A second close finds nothing left to free, and TearDown adds a third.
    window.ShutdownVideo();
}

TEST_F(WindowSDL, SwapIntervalFollowsVSyncAndARefusalTurnsItOff) {
    // Set before the window exists, so the value is corrected while InitVideo sets up the context;
    // the loop below covers changes to a running window.
    zanWindowSDL::cvarVidVSync.Set(2);
    CommandLine line({"-window"});
    window.InitVideo(false, nullptr);
    // Out of range: interval 0, and 0 stored.
    EXPECT_EQ(0, SDL_GL_GetSwapInterval());
    EXPECT_STREQ("0", zanWindowSDL::cvarVidVSync.GetValue());

    // Through the setting's callback. Whether the driver takes an interval decides between
    // keeping it and turning vertical sync off; either way interval and setting agree.
    struct Case {
        int mode;
        bool alwaysOff;
    };
    // Modes 7 and -2 are out of range and 0 asks for off, so these have to end at 0 on any driver.
    // The closing 1 checks that vertical sync can still be asked for after a refused value.
    const Case cases[] = {{1, false}, {-1, false}, {0, true}, {7, true}, {-2, true}, {1, false}};
    for (const Case &c : cases) {
        zanWindowSDL::cvarVidVSync.Set(c.mode);
        // Read after the change, because the setting may have been rewritten to 0 in the meantime.
        // With mode 7 both this and the swap interval must be 0.
        const int stored = zanWindowSDL::cvarVidVSync.GetInt();
        EXPECT_EQ(stored, SDL_GL_GetSwapInterval()) << c.mode;
        if (c.alwaysOff) {
            EXPECT_EQ(0, stored) << c.mode;
        } else {
            EXPECT_TRUE(stored == c.mode || stored == 0) << c.mode;
        }
    }
}

TEST_F(WindowSDL, DisplayMonitorOutsideTheDisplaysOpensOnOneThatExists) {
    for (const char *requested : {"3", "-2"}) {
        zanWindowSDL::cvarVidDisplayMonitor.Set(requested);
        CommandLine line({"-window"});
        PrintCapture printed;
        window.InitVideo(false, nullptr);
        // With a single display this is 0 for both requests: 3 is pulled down to the last display
        // and -2 up to the first.
        EXPECT_EQ(window.GetNumDisplays() - 1, window.GetDisplayIndex()) << requested;
        // The setting itself is not rewritten.
        EXPECT_STREQ(requested, zanWindowSDL::cvarVidDisplayMonitor.GetValue());
        EXPECT_NE(std::string::npos, printed.Text().find(std::string("Display monitor: ") +
                                                         SDL_GetDisplayName(window.GetDisplayIndex())))
            << printed.Text();
        // The same window object is opened again for the next request, so it has to start closed.
        window.ShutdownVideo();
    }
    // One below the first valid index and one past the last.
    EXPECT_EQ(nullptr, window.GetDisplayName(-1));
    EXPECT_EQ(nullptr, window.GetDisplayName(window.GetNumDisplays()));
}

TEST_F(WindowSDL, FirstRunTakesTheDesktopMode) {
    SDL_DisplayMode desktop = {};
    ASSERT_EQ(0, SDL_GetDesktopDisplayMode(0, &desktop));
    // A value the first run has to overwrite, since display 0 is expected afterwards; left at its
    // default of 0, the setting would prove nothing.
    zanWindowSDL::cvarVidDisplayMonitor.Set(1);
    CommandLine line({"-window"});
    // The true marks a first run, in which the desktop's size and refresh rate replace the stored
    // settings. The other tests pass false and keep theirs.
    window.InitVideo(true, nullptr);
    EXPECT_EQ(desktop.w, zanWindowSDL::cvarVidWidth.GetInt());
    EXPECT_EQ(desktop.h, zanWindowSDL::cvarVidHeight.GetInt());
    EXPECT_EQ(desktop.refresh_rate, zanWindowSDL::cvarVidRefresh.GetInt());
    EXPECT_EQ(0, zanWindowSDL::cvarVidDisplayMonitor.GetInt());
    if (SDL_GetNumVideoDisplays() == 1) {
        // One display: no reason for a borderless window instead of a mode.
        EXPECT_STREQ("0", zanWindowSDL::cvarVidWindowed.GetValue());
        EXPECT_STREQ("0", zanWindowSDL::cvarVidBorderless.GetValue());
    } else {
        EXPECT_STREQ("1", zanWindowSDL::cvarVidWindowed.GetValue());
        EXPECT_STREQ("1", zanWindowSDL::cvarVidBorderless.GetValue());
    }
    EXPECT_EQ(desktop.w, window.GetVideoWidth());
    EXPECT_EQ(desktop.h, window.GetVideoHeight());
}

TEST_F(WindowSDL, FullscreenOpensOnTheDisplayWithItsMode) {
    // When both switches are given, -fullscreen wins.
    CommandLine line({"-fullscreen", "-window"});
    window.InitVideo(false, nullptr);
    EXPECT_FALSE(window.IsWindowed());
    EXPECT_TRUE(window.GetWindowFlags() & SDL_WINDOW_FULLSCREEN);
    SDL_DisplayMode mode = {};
    ASSERT_EQ(0, SDL_GetWindowDisplayMode(window.SDLWindow(), &mode));
    // SDL picks the closest mode the display offers, which need not be the 1024 x 768 of the
    // settings, so any positive size will do.
    EXPECT_GT(mode.w, 0);
    EXPECT_GT(mode.h, 0);
}

TEST_F(WindowSDL, RefusedFullscreenFallsBackToAWindowAndSavesWindowed) {
    SDL_DisplayMode current = {};
    // Read before the window opens, since a fullscreen window may change the display's mode. The
    // expected size comes from the rule tested above: a display 768 high gives 936 x 704.
    ASSERT_EQ(0, SDL_GetCurrentDisplayMode(0, &current));
    int fallbackWidth = 0;
    int fallbackHeight = 0;
    zanWindowSDL::FallbackWindowSize(true, current.h, fallbackWidth, fallbackHeight);

    // Wider than SDL allows, so the fullscreen window is refused. The command line refuses such
    // a size; a configuration file does not.
    zanWindowSDL::cvarVidWindowed.Set(0);
    zanWindowSDL::cvarVidWidth.Set(70000);
    zanWindowSDL::cvarVidHeight.Set(600);
    PrintCapture printed;
    window.InitVideo(false, nullptr);

    // The part in parentheses is SDL's own error text, so it has to be picked up before another
    // SDL call can replace it.
    EXPECT_TRUE(printed.Has(zanColor::yellow,
                            "zanSystem::InitVideo: Unable to set fullscreen (Window is too large.); "
                            "trying windowed mode...\n"))
        << printed.Text();
    EXPECT_STREQ("1", zanWindowSDL::cvarVidWindowed.GetValue());
    // The requested style is what the rest of the run goes by.
    EXPECT_FALSE(window.IsWindowed());
    ASSERT_NE(nullptr, window.SDLWindow());
    // The window itself is checked as well, because IsWindowed still answers for the fullscreen
    // style that was requested.
    EXPECT_FALSE(window.GetWindowFlags() & SDL_WINDOW_FULLSCREEN);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window.SDLWindow(), &width, &height);
    EXPECT_EQ(fallbackWidth, width);
    EXPECT_EQ(fallbackHeight, height);
    EXPECT_EQ(fallbackWidth, window.GetVideoWidth());
    EXPECT_EQ(fallbackHeight, window.GetVideoHeight());
    EXPECT_NE(nullptr, window.GLContext());
}

// A size no window can have, written into config.cfg by hand, once stopped every start until the
// file was mended: the window now opens at the size the display offers, and the settings keep
// that size for the next start. The command line refuses such sizes itself.
TEST_F(WindowSDL, ASizeNoWindowCanHaveFallsBackAndTheSettingsKeepTheFallback) {
    SDL_DisplayMode current = {};
    ASSERT_EQ(0, SDL_GetCurrentDisplayMode(0, &current));
    int fallbackWidth = 0;
    int fallbackHeight = 0;
    zanWindowSDL::FallbackWindowSize(true, current.h, fallbackWidth, fallbackHeight);
    struct Case {
        int width;
        int height;
    };
    // A width too large by itself, both sizes too large, and a height that is the largest int. One
    // size out of range is enough for the window to be refused.
    const Case cases[] = {{70000, 600}, {100000, 100000}, {800, 2147483647}};
    for (const Case &c : cases) {
        // The previous case left the fallback in both settings, so both are set again.
        zanWindowSDL::cvarVidWidth.Set(c.width);
        zanWindowSDL::cvarVidHeight.Set(c.height);
        CommandLine line({"-window"});
        PrintCapture printed;
        window.InitVideo(false, nullptr);

        // Built from the case and not from the settings, which hold the fallback by the time
        // InitVideo returns. The first case gives "no window of 70000 x 600".
        const std::string warning = "zanSystem::InitVideo: no window of " + std::to_string(c.width) + " x " +
                                    std::to_string(c.height) +
                                    " (Window is too large.); trying the size the display offers instead of "
                                    "v_width and v_height...\n";
        EXPECT_TRUE(printed.Has(zanColor::yellow, warning)) << printed.Text();
        ASSERT_NE(nullptr, window.SDLWindow()) << c.width;
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(window.SDLWindow(), &width, &height);
        EXPECT_EQ(fallbackWidth, width) << c.width;
        EXPECT_EQ(fallbackHeight, height) << c.width;
        EXPECT_EQ(fallbackWidth, window.GetVideoWidth());
        EXPECT_EQ(fallbackHeight, window.GetVideoHeight());
        EXPECT_NE(nullptr, window.GLContext());
        // Unlike a size from the command line, which leaves the settings alone, the fallback is
        // written back.
        EXPECT_EQ(fallbackWidth, zanWindowSDL::cvarVidWidth.GetInt()) << "the next config.cfg holds it";
        EXPECT_EQ(fallbackHeight, zanWindowSDL::cvarVidHeight.GetInt());
        window.ShutdownVideo();
    }
}

TEST_F(WindowSDL, RefusedContextIsFatal) {
    // In this style the child runs the test again from the start, so it opens its own connection
    // to the X server instead of sharing the parent's across a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in the child alone, so the changed environment never reaches the parent. The
    // pattern asks for at least one character between the parentheses, so a message without a
    // reason fails.
    EXPECT_EXIT(
        {
            // Mesa then offers no context of the 3.2 core profile the window asks for.
            setenv("MESA_GL_VERSION_OVERRIDE", "3.1", 1);
            CommandLine line({"-window"});
            window.InitVideo(false, nullptr);
        },
        ExitedWithFailure, "Error - zanSystem::InitVideo: Failed to create opengl context \\(.+\\)");
}

TEST(WindowSDLRules, ContextFailureNeverReadsAsSuccess) {
    // A real reason passes through unchanged. A text that reports success, or no text at all, is
    // replaced, because either would mislead in a message about a failure.
    EXPECT_STREQ("GLXBadFBConfig", zanWindowSDL::ContextFailureReason("GLXBadFBConfig"));
    EXPECT_STREQ("An unknown error occurred",
                 zanWindowSDL::ContextFailureReason("The operation completed successfully."));
    EXPECT_STREQ("An unknown error occurred", zanWindowSDL::ContextFailureReason(nullptr));
}

TEST_F(WindowSDL, WithoutGLBothWindowsAreRefusedAndTheSecondIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // SetUp has already started SDL on the X display, and the driver's name is read when video
    // starts, so the block quits SDL and starts it again. Without -window the default is
    // fullscreen, which is refused first; the windowed try then fails as well and ends the
    // program. The middle of the pattern lets other lines stand between the two messages but fixes
    // their order.
    EXPECT_EXIT(
        {
            // SDL's dummy video driver has no OpenGL, so no GL window can be made.
            SDL_Quit();
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            SDL_Init(SDL_INIT_VIDEO);
            zan::cLog->SetPrintTarget(PrintToStandardError);
            CommandLine line({});
            window.InitVideo(false, nullptr);
        },
        ExitedWithFailure,
        "Unable to set fullscreen \\(.*OpenGL.*\\); trying windowed mode...\n"
        "(.|\n)*Error - zanSystem::InitVideo: Failed to create window \\(.*OpenGL.*\\)");
}

TEST_F(WindowSDL, DisplayModesAreListedSmallestFirstWithoutRepeats) {
    CommandLine line({"-window"});
    window.InitVideo(false, nullptr);

    zanArray<displayMode> modes;
    window.GetAvailableDisplayModes(modes);
    ASSERT_GT(modes.Length(), 0u);
    // Each mode is compared with all those before it, which covers every pair once, so a repeat is
    // found even when other modes stand between the two.
    for (unsigned i = 0; i < modes.Length(); i++) {
        EXPECT_GT(modes[i].width, 0);
        EXPECT_FLOAT_EQ(static_cast<float>(modes[i].width) / static_cast<float>(modes[i].height),
                        modes[i].aspect);
        for (unsigned j = 0; j < i; j++) {
            EXPECT_FALSE(modes[i].width == modes[j].width && modes[i].height == modes[j].height &&
                         modes[i].refresh == modes[j].refresh)
                << i << " repeats " << j;
        }
        if (i > 0) {
            // Ordered by pixel count, so 640x480 with 307200 pixels comes before 800x600 with
            // 480000. Equal counts are allowed, as one size may appear with several refresh rates.
            EXPECT_LE(modes[i - 1].width * modes[i - 1].height, modes[i].width * modes[i].height) << i;
        }
    }

    PrintCapture printed;
    zan::cCommands->Execute("listresolutions");
    // The heading and one text per mode. It stops the test on a mismatch because the loop below
    // reads the texts by index.
    ASSERT_EQ(modes.Length() + 1, printed.Texts().size()) << printed.Text();
    EXPECT_TRUE(printed.Has(zanColor::cyan, "\nAvailable Resolutions:\n"));
    for (unsigned i = 0; i < modes.Length(); i++) {
        const std::string row = std::to_string(modes[i].width) + "x" + std::to_string(modes[i].height) +
                                " (" + std::to_string(modes[i].refresh) + ")\n";
        // Shifted by one because the heading is text 0. A row reads like "800x600 (60)".
        EXPECT_TRUE(PrintCapture::SameColor(zanColor::green, printed.Texts()[i + 1].color)) << row;
        EXPECT_EQ(row, printed.Texts()[i + 1].text);
    }
}

TEST_F(WindowSDL, ModeChosenInTheMenuIsKeptOnlyWhenItIsInTheList) {
    CommandLine line({"-window"});
    window.InitVideo(false, nullptr);
    zanArray<displayMode> modes;
    window.GetAvailableDisplayModes(modes);
    ASSERT_GT(modes.Length(), 0u);
    const int count = static_cast<int>(modes.Length());

    struct Case {
        int chosen;
        bool kept;
    };
    // Valid choices run from 0 to count - 1, so count itself is the first one refused at the upper
    // end. With a single mode the two kept cases are the same index.
    const Case cases[] = {{-1, false}, {count, false}, {count + 5, false},
                          {-7, false}, {0, true},      {count - 1, true}};
    for (const Case &c : cases) {
        // Markers that are set again for each case: a refused choice must leave 320, 200 and 1 as
        // they are, and a kept one must replace all three.
        zanWindowSDL::cvarVidWidth.Set(320);
        zanWindowSDL::cvarVidHeight.Set(200);
        zanWindowSDL::cvarVidRefresh.Set(1);
        // The menu's choice travels through this setting as an index into the mode list; the call
        // below looks it up and copies the mode into the other settings.
        zanWindowSDL::cvarVidDisplayRestart.Set(c.chosen);
        window.SaveUpdatedVideoDisplay();
        // A refused choice is no valid index, so mode 0 stands in to give the reference something
        // to refer to. Its values are not used, as the comparisons below then take the markers.
        const displayMode &mode = modes[c.kept ? static_cast<unsigned>(c.chosen) : 0];
        EXPECT_EQ(c.kept ? mode.width : 320, zanWindowSDL::cvarVidWidth.GetInt()) << c.chosen;
        EXPECT_EQ(c.kept ? mode.height : 200, zanWindowSDL::cvarVidHeight.GetInt()) << c.chosen;
        EXPECT_EQ(c.kept ? mode.refresh : 1, zanWindowSDL::cvarVidRefresh.GetInt()) << c.chosen;
    }
}

TEST_F(WindowSDL, BorderlessSettingHidesTheBorderInAWindow) {
    zanWindowSDL::cvarVidBorderless.Set(1);
    // The switch matters here, as the border setting is meant for windows that are not fullscreen.
    CommandLine line({"-window", "-width", "640", "-height", "480"});
    window.InitVideo(false, nullptr);
    EXPECT_TRUE(window.GetWindowFlags() & SDL_WINDOW_BORDERLESS);
}

TEST_F(WindowSDL, TitleGrabAndPointer) {
    CommandLine line({"-window", "-width", "640", "-height", "480"});
    window.InitVideo(false, nullptr);

    window.SetWindowTitle("another title");
    EXPECT_STREQ("another title", window.GetWindowTitle());

    // The request, not the grab itself: X grants the grab only to the focused window, and
    // tests running alongside on the same display take the focus.
    window.SetWindowGrab(true);
    EXPECT_TRUE(window.GetWindowFlags() & SDL_WINDOW_MOUSE_GRABBED);
    // Letting go has to clear the flag again, or the pointer would stay bound to the window.
    window.SetWindowGrab(false);
    EXPECT_FALSE(window.GetWindowFlags() & SDL_WINDOW_MOUSE_GRABBED);

    // The pointer is shared with every other client of the display, which may move it between
    // the warp and the read; a warp to the wrong place misses on every try.
    int windowX = 0;
    int windowY = 0;
    // SDL_GetGlobalMouseState answers in desktop coordinates, so the window's position is needed
    // to tell where its centre lies.
    SDL_GetWindowPosition(window.SDLWindow(), &windowX, &windowY);
    bool centred = false;
    int pointerX = 0;
    int pointerY = 0;
    for (int attempt = 0; attempt < 5 && !centred; attempt++) {
        window.WarpMouseToCenter();
        SDL_PumpEvents();
        SDL_GetGlobalMouseState(&pointerX, &pointerY);
        // Half of 640 x 480 added to the window's corner: for a window at 192,144 the pointer has
        // to be at 512,384.
        centred = pointerX == windowX + 320 && pointerY == windowY + 240;
    }
    EXPECT_TRUE(centred) << pointerX << "," << pointerY << " for a window at " << windowX << "," << windowY;
}

TEST_F(WindowSDL, IconComesFromTheFolderUnlessStartedFromTheRoot) {
    // The shell's own lookup decides, so a machine without the tool skips the test instead of
    // failing it.
    if (system("command -v xprop >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "needs xprop (x11-utils) to read the window's icon";
    }
    // An array and not a pointer to a literal, because mkdtemp writes the name it made over the X
    // characters.
    char pattern[] = "/tmp/zan_window_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const std::string folder = pattern;
    // The masks put red, green and blue in the three low bytes and leave out alpha, so the fill
    // below is plain green.
    SDL_Surface *picture = SDL_CreateRGBSurface(0, 16, 16, 32, 0xff0000, 0xff00, 0xff, 0);
    ASSERT_NE(nullptr, picture);
    SDL_FillRect(picture, nullptr, 0x00ff00);
    ASSERT_EQ(0, SDL_SaveBMP(picture, (folder + "/icon.bmp").c_str()));
    SDL_FreeSurface(picture);

    // Asks the X server for the icon from another process, so the answer shows what reached the
    // window and not what SDL was told.
    const auto iconProperty = [&]() {
        SDL_PumpEvents();
        return RunCommand("xprop -id " + std::to_string(X11WindowOf(window.SDLWindow())) +
                          " _NET_WM_ICON 2>&1");
    };
    struct Case {
        const char *workingFolder;
        const char *iconFolder;
        bool hasIcon;
    };
    // The first two rows name the same folder with the icon in it and differ in the working folder
    // alone, so the missing icon in the second comes from starting in the root. The folder's
    // characters are borrowed from the string above, which has to outlive the table.
    const Case cases[] = {{"/tmp", folder.c_str(), true},
                          {"/", folder.c_str(), false},
                          {"/tmp", "/nonexistent", false},
                          {"/tmp", "", false}};
    const std::string before = std::filesystem::current_path().string();
    for (const Case &c : cases) {
        ASSERT_EQ(0, chdir(c.workingFolder));
        CommandLine line({"-window", "-width", "320", "-height", "240"});
        window.InitVideo(false, c.iconFolder);
        // The working folder matters while InitVideo runs and is put back at once, so the checks
        // and the next case start from where the test began.
        ASSERT_EQ(0, chdir(before.c_str()));
        const std::string property = iconProperty();
        EXPECT_EQ(c.hasIcon, property.find("_NET_WM_ICON(CARDINAL)") != std::string::npos)
            << c.workingFolder << " " << c.iconFolder << ": " << property;
        // Every case opens a new window, so an icon from the case before cannot be mistaken for
        // its own.
        window.ShutdownVideo();
    }
    std::filesystem::remove_all(folder);
}
